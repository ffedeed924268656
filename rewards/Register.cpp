/*
 * Enters the reward module's components, records and enum in the type registry, tying string names
 * to C++ members. One pass does it all: the ads components, then the experience levels, then the
 * daily reward, with the records of the last two groups entered ahead of their components. The
 * closing call installs the result screens' interstitial hook, so running this function does more
 * than fill the registry.
 */
#include "rewards/Register.h"

#include "engine/reflect/TypeRegistry.h"
#include "rewards/AdsInitialization.h"
#include "rewards/AdsManager.h"
#include "rewards/DailyRewardBtn.h"
#include "rewards/DailyRewardManager.h"
#include "rewards/DailyRewardStatus.h"
#include "rewards/DailyRewardStore.h"
#include "rewards/Demo.h"
#include "rewards/DoubleRewardVideoAds.h"
#include "rewards/GameplayAdManager.h"
#include "rewards/MenuAdManager.h"
#include "rewards/RewardedVideoAds.h"
#include "rewards/XPManagerCharacter.h"
#include "rewards/XpManager.h"

// The strings are the names by which scene events call methods such as CollectReward. A C++ member
// can be renamed as long as its string stays; changing the string breaks the scenes that use it.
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
    // AdsManager has a method registered under this same name. The entries are separate, and this
    // one shows the video with no listener, so it matters which component a button is wired to.
    reg.Component<DoubleRewardVideoAds>("DoubleRewardVideoAds")
        .Method("Show2xRewardedAd", &DoubleRewardVideoAds::Show2xRewardedAd);
    reg.Component<RewardedVideoAds>("RewardedVideoAds")
        .Method("ShowRewardedAd", &RewardedVideoAds::ShowRewardedAd);
    // This type and the next are entered by name alone. Their static showVideoAd is not offered to
    // the registry, so it can be called from C++ but not through these entries.
    reg.Component<GameplayAdManager>("GameplayAdManager");
    reg.Component<MenuAdManager>("MenuAdManager");

    // Experience levels.
    reg.Record<CurveKey>("CurveKey").Field("time", &CurveKey::time).Field("value", &CurveKey::value);
    // Some names differ only in case. "levelMax" reaches the stored member directly, while
    // "LevelMax" goes through the getter and SetLevelMax, so whatever the setter does beyond
    // storing is skipped when the field is written. The same holds for xpMin and xpMax.
    reg.Record<XPGroup>("XPGroup")
        .Field("GraphName", &XPGroup::GraphName)
        .Field("levelMax", &XPGroup::levelMax)
        .Property("LevelMax", &XPGroup::LevelMax, &XPGroup::SetLevelMax)
        .Field("xpMin", &XPGroup::xpMin)
        .Property("XpMin", &XPGroup::XpMin, &XPGroup::SetXpMin)
        .Field("xpMax", &XPGroup::xpMax)
        .Property("XpMax", &XPGroup::XpMax, &XPGroup::SetXpMax)
        .Field("UseCurve", &XPGroup::UseCurve)
        .Field("CurveValue", &XPGroup::CurveValue)
        .Field("XPValueList", &XPGroup::XPValueList)
        .Field("isOpen", &XPGroup::isOpen)
        .Field("isShowListMode", &XPGroup::isShowListMode)
        .Field("ShowValues", &XPGroup::ShowValues)
        .Field("listModeScroll", &XPGroup::listModeScroll)
        .Field("BoxColor", &XPGroup::BoxColor);
    // GetXPValue can return kNoGraph or kNoLevel in place of a value, so a caller that reaches it
    // by name has to test for both, as Demo::OnButton does.
    reg.Component<XpManager>("XpManager")
        .Field("XPGroupList", &XpManager::XPGroupList)
        .Field("windowId", &XpManager::windowId)
        .Method("GetXPValue", &XpManager::GetXPValue);
    reg.Component<XPManagerCharacter>("XPManagerCharacter")
        .Field("Level", &XPManagerCharacter::Level)
        .Field("CurrentXP", &XPManagerCharacter::CurrentXP)
        .Field("myslider", &XPManagerCharacter::myslider)
        .Field("levelText", &XPManagerCharacter::levelText)
        .Field("ExperienceText", &XPManagerCharacter::ExperienceText)
        .Field("sliderMinValue", &XPManagerCharacter::sliderMinValue)
        .Field("sliderMaxValue", &XPManagerCharacter::sliderMaxValue)
        .Field("XPComponent", &XPManagerCharacter::XPComponent)
        .Method("addXP", &XPManagerCharacter::addXP)
        .Method("UpdateValues", &XPManagerCharacter::UpdateValues)
        .Method("CheckLevel", &XPManagerCharacter::CheckLevel);
    // The two methods are the handlers for the panel's button and slider; OnSliderChange takes the
    // slider's new value as a float.
    reg.Component<Demo>("Demo")
        .Field("FieldInputGraphName", &Demo::FieldInputGraphName)
        .Field("FieldLevelSlider", &Demo::FieldLevelSlider)
        .Field("FieldLevel", &Demo::FieldLevel)
        .Field("FieldXpValueResult", &Demo::FieldXpValueResult)
        .Field("XpScript", &Demo::XpScript)
        .Method("OnButton", &Demo::OnButton)
        .Method("OnSliderChange", &Demo::OnSliderChange);

    // Daily reward.
    {
        using namespace Velmora::DailyReward;
        using namespace Velmora::DailyReward::Internals;
        // Each name is paired with its enumerator explicitly, so the order of this list does not
        // matter, but a new enumerator needs its own pair here.
        reg.Enum<DailyRewardStatus>("DailyRewardStatus",
                                    {{"UNCLAIMED_AVAILABLE", DailyRewardStatus::UNCLAIMED_AVAILABLE},
                                     {"UNCLAIMED_UNAVAILABLE", DailyRewardStatus::UNCLAIMED_UNAVAILABLE},
                                     {"CLAIMED", DailyRewardStatus::CLAIMED}});
        // The saved JSON does not depend on this entry: Util::ToJson and Util::FromJson spell out
        // their own keys, so renaming a member here leaves stored records readable, and a change
        // to the stored form has to be made there.
        reg.Record<DailyRewardStore>("DailyRewardStore")
            .Field("lastTime", &DailyRewardStore::lastTime)
            .Field("currDay", &DailyRewardStore::currDay)
            .Field("canClaimReward", &DailyRewardStore::canClaimReward);
        // Three of these fields are events that the manager invokes: onClick after a successful
        // claim, onRewardCollect from CollectReward, and on2XRewardCollect from Collect2XReward as
        // soon as the video has been asked for, before its show completes.
        reg.Component<DailyRewardBtn>("DailyRewardBtn")
            .Field("btn", &DailyRewardBtn::btn)
            .Field("day", &DailyRewardBtn::day)
            .Field("OnClaimState", &DailyRewardBtn::OnClaimState)
            .Field("OnClaimedState", &DailyRewardBtn::OnClaimedState)
            .Field("OnClaimUnAvailableState", &DailyRewardBtn::OnClaimUnAvailableState)
            .Field("onRewardCollect", &DailyRewardBtn::onRewardCollect)
            .Field("on2XRewardCollect", &DailyRewardBtn::on2XRewardCollect)
            .Field("onClick", &DailyRewardBtn::onClick)
            .Field("isInitialized", &DailyRewardBtn::isInitialized)
            .Method("Init", &DailyRewardBtn::Init);
        // SetRewardCash has to run before either collect method, since both work from cash, which
        // starts at 0: after SetRewardCash(50), CollectReward adds 50 and Collect2XReward asks for
        // a video paying 100. The private bookkeeping of armed buttons and the countdown is not
        // registered.
        reg.Component<DailyRewardManager>("DailyRewardManager")
            .Field("timeCounterText", &DailyRewardManager::timeCounterText)
            .Field("cash", &DailyRewardManager::cash)
            .Field("isInitialized", &DailyRewardManager::isInitialized)
            .Field("canRefreshUI", &DailyRewardManager::canRefreshUI)
            .Field("activeBtn", &DailyRewardManager::activeBtn)
            .Field("adsManager", &DailyRewardManager::adsManager)
            .Method("SetRewardCash", &DailyRewardManager::SetRewardCash)
            .Method("CollectReward", &DailyRewardManager::CollectReward)
            .Method("Collect2XReward", &DailyRewardManager::Collect2XReward);
    }

    // The result screens' interstitial works in every scene, with or without an adapter in it.
    AdsManager::InstallWinLoseHook();
}
