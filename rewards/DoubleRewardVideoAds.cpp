/*
 * Shows the rewarded placement through the adapter's static call, so no AdsManager instance is
 * looked up here.
 */
#include "rewards/DoubleRewardVideoAds.h"

#include "engine/core/Engine.h"
#include "engine/packages/ads/AdsService.h"
#include "rewards/AdsManager.h"

void DoubleRewardVideoAds::Show2xRewardedAd() {
    AdsManager::ShowAndReload(GetEngine().GetSystem<AdsService>(), AdsManager::REWARDED_VIDEO_PLACEMENT,
                              nullptr, nullptr);
}
