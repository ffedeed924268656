// RewardedVideoAds: a button hook kept for scenes that carry it; its
// operation does nothing.
#pragma once

#include "engine/core/Component.h"

class RewardedVideoAds : public Component {
  public:
    void ShowRewardedAd();
};
