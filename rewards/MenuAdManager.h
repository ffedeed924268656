// MenuAdManager: a hook of the menu scene kept for scenes that carry it; its
// static video request does nothing.
#pragma once

#include "engine/core/Component.h"

class MenuAdManager : public Component {
  public:
    static void showVideoAd();
};
