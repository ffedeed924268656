// GameplayAdManager: a hook of the gameplay scene kept for scenes that carry
// it. It does nothing on its frames (so it takes no frame updates), and
// neither does its static video request.
#pragma once

#include "engine/core/Component.h"

class GameplayAdManager : public Component {
  public:
    static void showVideoAd();
};
