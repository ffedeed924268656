/*
 * Turns game requests into calls on the ads service and turns the service's callbacks into log
 * lines and cash. A rewarded request records what it is worth in two fields, reward for a
 * completed show and paidIfNotShown_ for a failed one. The matching callback takes its amount,
 * clears both and adds the amount to the stored total. Requests made by an instance pass it as
 * listener, while the static win/lose request passes none.
 */
#include "rewards/AdsManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/packages/ads/AdsService.h"
#include "engine/store/SettingsStore.h"
#include "gameplay/StoreKeys.h"
#include "gameplay/WinLoseAds.h"
#include "rewards/StoredTotals.h"

#include <fmt/format.h>

namespace {

// The flag reads false until SetRunningOnIPhone is called, which selects the Android identifier.
bool& IPhoneFlag() {
    static bool iPhone = false;
    return iPhone;
}

}  // namespace

// --- Statics ---------------------------------------------------------------------

std::vector<AdsManager::DebugLogHandler>& AdsManager::OnDebugLog() {
    static std::vector<DebugLogHandler> handlers;
    return handlers;
}

void AdsManager::SetRunningOnIPhone(bool iPhone) {
    IPhoneFlag() = iPhone;
}

bool AdsManager::RunningOnIPhone() {
    return IPhoneFlag();
}

// Being static, it can run without any AdsManager in the scene, so it asks for the current service
// and handles null instead of going through GetEngine.
void AdsManager::ShowNonRewardedAdOnWinLose() {
    AdsService* service = AdsService::Current();
    if (!service) {
        Log::Warning("AdsManager: no engine runs; the win/lose interstitial is not requested");
        return;
    }
    ShowAndReload(*service, VIDEO_PLACEMENT, nullptr, nullptr);
}

void AdsManager::ShowAndReload(AdsService& service, const std::string& placementId,
                               AdsListenerRef<AdsShowListener> show, AdsListenerRef<AdsLoadListener> load) {
    service.Show(placementId, std::move(show));
    service.Load(placementId, std::move(load));
}

void AdsManager::InstallWinLoseHook() {
    WinLoseAds::Install(&AdsManager::ShowNonRewardedAdOnWinLose);
}

// --- Operations ------------------------------------------------------------------

AdsService* AdsManager::Service() {
    return &GetEngine().GetSystem<AdsService>();
}

void AdsManager::DebugLog(const std::string& msg) {
    // By index: a subscriber may add another while it is told.
    auto& handlers = OnDebugLog();
    // An empty handler is skipped, because calling an empty std::function throws.
    for (size_t i = 0; i < handlers.size(); ++i)
        if (handlers[i]) handlers[i](msg);
    Log::Info(msg);
}

// The identifier is picked anew on each call, so SetRunningOnIPhone has to come first to matter.
// Passing this as listener brings the outcome to the two OnInitialization callbacks.
void AdsManager::Initialize() {
    GAME_ID = RunningOnIPhone() ? _iOSGameId : _androidGameId;
    Service()->Initialize(GAME_ID, testMode, this);
}

void AdsManager::ToggleBanner() {
    AdsService* service = Service();
    service->SetBannerPosition(bannerPosition);
    service->ShowBanner(BANNER_PLACEMENT);
}

void AdsManager::LoadRewardedAd() {
    Service()->Load(REWARDED_VIDEO_PLACEMENT, this);
}

void AdsManager::LoadNonRewardedAd() {
    Service()->Load(VIDEO_PLACEMENT, this);
}

// Replaces a reward still pending from an earlier request. Both callers then set paidIfNotShown_
// themselves.
void AdsManager::RequestRewardedShow(int32_t amount) {
    ShowAndReload(*Service(), REWARDED_VIDEO_PLACEMENT, this, this);
    reward = amount;
}

void AdsManager::ShowRewardedAd(int32_t rewardValue) {
    RequestRewardedShow(rewardValue);
    paidIfNotShown_ = 0;
}

// For 50 this leaves reward at 100 and paidIfNotShown_ at 50: a completed show adds 100, a failed
// one 50. A plain sum could overflow int32_t, hence SaturatingAdd.
void AdsManager::Show2xRewardedAd(int32_t rewardValue) {
    RequestRewardedShow(StoredTotals::SaturatingAdd(rewardValue, rewardValue));
    paidIfNotShown_ = rewardValue;  // the collection itself is never lost
}

void AdsManager::ShowNonRewardedAd() {
    ShowAndReload(*Service(), VIDEO_PLACEMENT, this, this);
}

void AdsManager::OnGameIDFieldChanged(std::string newInput) {
    GAME_ID = std::move(newInput);
}

// Takes effect at the next Initialize, which hands the flag to the service.
void AdsManager::ToggleTestMode(bool isOn) {
    testMode = isOn;
}

// --- Lifecycle -------------------------------------------------------------------

void AdsManager::Awake() {
    InstallWinLoseHook();
    if (Service()->IsInitialized()) {
        DebugLog("Ads service already initialised");
        LoadRewardedAd();
        LoadNonRewardedAd();
    } else {
        Initialize();
    }
    ToggleBanner();
}

void AdsManager::Update() {
    if (isLevelMenu && !hasShownAdOneTime) {
        // Set before the delayed call is scheduled, so the following frames do not schedule
        // another. The method is named as text below, so renaming it means changing that string
        // too.
        hasShownAdOneTime = true;
        DelayedCall("ShowNonRewardedAd", 2.0f);
    }
}

// --- Callbacks -------------------------------------------------------------------

void AdsManager::OnInitializationComplete() {
    DebugLog("Init Success");
}

void AdsManager::OnInitializationFailed(AdsInitializationError error, const std::string& message) {
    DebugLog(fmt::format("Init Failed: [{0}]: {1}", ToString(error), message));
}

void AdsManager::OnPlacementLoaded(const std::string& placementId) {
    DebugLog("Load Success: " + placementId);
}

void AdsManager::OnPlacementLoadFailed(const std::string& placementId, AdsLoadError error,
                                       const std::string& message) {
    DebugLog(fmt::format("Load Failed: [{0}:{1}] {2}", ToString(error), placementId, message));
}

void AdsManager::OnShowFailed(const std::string& placementId, AdsShowError error,
                              const std::string& message) {
    DebugLog(fmt::format("OnShowFailed [{}]: {}", ToString(error), message));
    // A doubled reward that could not be shown pays its single amount.
    if (placementId != REWARDED_VIDEO_PLACEMENT) return;
    // Both amounts are cleared before anything is paid, so a repeated callback finds 0. After
    // ShowRewardedAd this amount is 0 anyway and nothing is added.
    const int32_t amount = paidIfNotShown_;
    paidIfNotShown_ = 0;
    reward = 0;
    if (amount != 0) StoredTotals::Add(GetEngine().Store(), StoreKeys::TotalCash, amount);
}

void AdsManager::OnShowStarted(const std::string& placementId) {
    DebugLog("OnShowStarted " + placementId);
}

void AdsManager::OnShowClicked(const std::string& placementId) {
    DebugLog("OnShowClicked " + placementId);
}

void AdsManager::OnShowCompleted(const std::string& placementId, AdsShowCompletionState state) {
    DebugLog(fmt::format("OnShowCompleted [{}]: {}", ToString(state), placementId));
    // Only the rewarded video pays, skipped or watched to the end, and only once.
    if (placementId != REWARDED_VIDEO_PLACEMENT) return;
    const int32_t amount = reward;
    reward = 0;
    // Clears the fallback too, so a later failure callback cannot pay the single amount on top.
    paidIfNotShown_ = 0;
    StoredTotals::Add(GetEngine().Store(), StoreKeys::TotalCash, amount);
}
