// DoubleRewardVideoAds: a button hook that puts the rewarded video on screen
// with nobody listening, so nothing is paid for it.
#pragma once

#include "engine/core/Component.h"

class DoubleRewardVideoAds : public Component {
  public:
    void Show2xRewardedAd();
};
