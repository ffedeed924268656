#include "rewards/DoubleRewardVideoAds.h"

#include "engine/core/Engine.h"
#include "engine/packages/ads/AdsService.h"
#include "rewards/AdsManager.h"

void DoubleRewardVideoAds::Show2xRewardedAd() {
    GetEngine().GetSystem<AdsService>().Show(AdsManager::REWARDED_VIDEO_PLACEMENT, nullptr);
}
