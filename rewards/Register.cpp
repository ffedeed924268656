#include "rewards/Register.h"

#include "engine/reflect/TypeRegistry.h"
#include "rewards/AdsInitialization.h"
#include "rewards/AdsManager.h"
#include "rewards/DoubleRewardVideoAds.h"
#include "rewards/GameplayAdManager.h"
#include "rewards/MenuAdManager.h"
#include "rewards/RewardedVideoAds.h"

void RegisterRewardsTypes(TypeRegistry& reg) {
    reg.Component<AdsManager>("AdsManager")
        .Field("_androidGameId", &AdsManager::_androidGameId)
        .Field("_iOSGameId", &AdsManager::_iOSGameId)
        .Field("GAME_ID", &AdsManager::GAME_ID)
        .Field("bannerPosition", &AdsManager::bannerPosition)
        .Field("testMode", &AdsManager::testMode)
        .Field("hasShownAdOneTime", &AdsManager::hasShownAdOneTime)
        .Field("isLevelMenu", &AdsManager::isLevelMenu)
        .Field("reward", &AdsManager::reward)
        .Method("Initialize", &AdsManager::Initialize)
        .Method("ToggleBanner", &AdsManager::ToggleBanner)
        .Method("LoadRewardedAd", &AdsManager::LoadRewardedAd)
        .Method("LoadNonRewardedAd", &AdsManager::LoadNonRewardedAd)
        .Method("ShowRewardedAd", &AdsManager::ShowRewardedAd)
        .Method("Show2xRewardedAd", &AdsManager::Show2xRewardedAd)
        .Method("ShowNonRewardedAd", &AdsManager::ShowNonRewardedAd)
        .Method("OnGameIDFieldChanged", &AdsManager::OnGameIDFieldChanged)
        .Method("ToggleTestMode", &AdsManager::ToggleTestMode);

    reg.Component<AdsInitialization>("AdsInitialization")
        .Field("Initialization_ID", &AdsInitialization::Initialization_ID);
    reg.Component<DoubleRewardVideoAds>("DoubleRewardVideoAds")
        .Method("Show2xRewardedAd", &DoubleRewardVideoAds::Show2xRewardedAd);
    reg.Component<RewardedVideoAds>("RewardedVideoAds")
        .Method("ShowRewardedAd", &RewardedVideoAds::ShowRewardedAd);
    reg.Component<GameplayAdManager>("GameplayAdManager");
    reg.Component<MenuAdManager>("MenuAdManager");

    // The result screens' interstitial works in every scene, with or without an adapter in it.
    AdsManager::InstallWinLoseHook();
}
