// AdsManager: the game's adapter to the platform's ads service. When it is
// made it initialises the service (or, when that is done already, loads the
// rewarded and interstitial placements) and puts the banner on screen. It
// loads and shows the placements on request, writes every callback of the
// service to the debug log, and pays a rewarded video into "TotalCash" when
// the service reports the show complete.
//
// A pending reward is paid once: the completion of the rewarded show adds it
// and clears it, skipped or not. Interstitials never pay, and a show that
// fails pays nothing.
//
// A show uses its placement's load up, so every show request loads the
// placement again at once: the next request finds it ready. A doubled reward
// whose video cannot be shown pays the single amount, so what the player
// collected is never lost.
//
// The interstitial after a won or lost level is the static
// ShowNonRewardedAdOnWinLose(); the result screens reach it through the
// WinLoseAds hook, which this class installs.
#pragma once

#include "engine/core/Component.h"
#include "engine/packages/ads/AdsInitializationListener.h"
#include "engine/packages/ads/AdsListenerRef.h"
#include "engine/packages/ads/AdsLoadListener.h"
#include "engine/packages/ads/AdsShowListener.h"
#include "engine/packages/ads/AdsTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AdsService;

class AdsManager : public Component,
                   public AdsInitializationListener,
                   public AdsLoadListener,
                   public AdsShowListener {
  public:
    static constexpr const char* BANNER_PLACEMENT = "Banner_Android";
    static constexpr const char* VIDEO_PLACEMENT = "Interstitial_Android";
    static constexpr const char* REWARDED_VIDEO_PLACEMENT = "Rewarded_Android";

    std::string _androidGameId;  // game identifier at the service (Android)
    std::string _iOSGameId;      // game identifier (iPhone)
    std::string GAME_ID;         // identifier of the last initialisation
    BannerPosition bannerPosition = BannerPosition::BottomCenter;
    bool testMode = false;           // passed to the service at initialisation
    bool hasShownAdOneTime = false;  // the start-up interstitial was requested
    bool isLevelMenu = false;        // this scene shows one interstitial after 2 s
    int32_t reward = 0;              // pending reward of the last rewarded request

    // Every debug line of the adapter goes to these subscribers before the log.
    using DebugLogHandler = std::function<void(const std::string&)>;
    static std::vector<DebugLogHandler>& OnDebugLog();

    // The device the game runs on decides which game identifier is used.
    // The engine reports no device, so the app (or a test) says so here.
    static void SetRunningOnIPhone(bool iPhone);
    static bool RunningOnIPhone();

    // --- Operations ----------------------------------------------------------
    void Initialize();
    void ToggleBanner();
    void LoadRewardedAd();
    void LoadNonRewardedAd();
    void ShowRewardedAd(int32_t rewardValue);
    void Show2xRewardedAd(int32_t rewardValue);
    void ShowNonRewardedAd();
    // The interstitial after a level: no listener, nothing is paid.
    static void ShowNonRewardedAdOnWinLose();
    void OnGameIDFieldChanged(std::string newInput);
    void ToggleTestMode(bool isOn);

    // Routes the win/lose interstitial requests of route play to
    // ShowNonRewardedAdOnWinLose (once per process is enough; repeating is harmless).
    static void InstallWinLoseHook();

    // Asks the service to show `placementId`, then loads it again for the next show.
    static void ShowAndReload(AdsService& service, const std::string& placementId,
                              AdsListenerRef<AdsShowListener> show, AdsListenerRef<AdsLoadListener> load);

    // --- Lifecycle -----------------------------------------------------------
    void Awake() override;
    void Update() override;

    // --- Callbacks of the ads service ----------------------------------------
    void OnInitializationComplete() override;
    void OnInitializationFailed(AdsInitializationError error, const std::string& message) override;
    void OnPlacementLoaded(const std::string& placementId) override;
    void OnPlacementLoadFailed(const std::string& placementId, AdsLoadError error,
                               const std::string& message) override;
    void OnShowFailed(const std::string& placementId, AdsShowError error,
                      const std::string& message) override;
    void OnShowStarted(const std::string& placementId) override;
    void OnShowClicked(const std::string& placementId) override;
    void OnShowCompleted(const std::string& placementId, AdsShowCompletionState state) override;

  private:
    void DebugLog(const std::string& msg);
    AdsService* Service();
    void RequestRewardedShow(int32_t amount);

    int32_t paidIfNotShown_ = 0;  // what the pending rewarded request pays when its video fails
};
