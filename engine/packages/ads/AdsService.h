// AdsService: the platform's ads service, as a local stand-in with no network.
//
// The game initialises it with a game identifier, loads placements and shows
// them (full-screen ads with start, click and completion callbacks) and keeps
// a banner on screen. Every callback is queued and delivered on the game
// thread from the service's frame step (the animation step of the frame),
// never inside the call that caused it; a callback raised by another callback
// comes on a later frame at the earliest. The service counts real (unscaled)
// time, as an ad on a phone does: a paused game does not hold an ad.
//
// Readiness: a placement must be loaded before it is shown; a show uses the
// load up, so the placement must be loaded again for the next show. Requests
// that break these rules are answered through the failure callbacks.
//
// The front end draws the banner and the full-screen ad as marked placeholders
// (Banner(), CurrentShow()) and reports clicks and the close control
// (ClickShow, CloseShow). Headless, a full-screen ad completes by itself after
// the configured time.
#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/packages/ads/AdsInitializationListener.h"
#include "engine/packages/ads/AdsListenerRef.h"
#include "engine/packages/ads/AdsLoadListener.h"
#include "engine/packages/ads/AdsServiceOptions.h"
#include "engine/packages/ads/AdsShowListener.h"
#include "engine/packages/ads/AdsTypes.h"
#include "engine/ui/Rect.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Engine;

class AdsService final : public EngineSystem {
  public:
    enum class State { NotInitialized, Initializing, Initialized };

    struct BannerState {
        bool requested = false;  // ShowBanner was asked for and not hidden since
        bool visible = false;    // requested, and the service is initialised
        std::string placementId;
        BannerPosition position = BannerPosition::BottomCenter;
    };

    struct ShowState {
        std::string placementId;
        double elapsed = 0.0;   // real seconds since the ad appeared
        double duration = 0.0;  // how long the ad runs
        bool testMode = false;  // the service was initialised for test ads
        bool canComplete() const { return elapsed >= duration; }
    };

    explicit AdsService(Engine& engine);

    // The ads service of the running engine (made on first use); nullptr when
    // no engine runs.
    static AdsService* Current();

    int Order() const override { return 50; }  // after animations and tweens
    void OnAnimate(float dt, float unscaledDt) override;

    // --- Initialisation -------------------------------------------------
    bool IsInitialized() const { return state_ == State::Initialized; }
    State GetState() const { return state_; }
    // Completes after the initialisation delay; an empty identifier fails with
    // InvalidArgument. While an initialisation is under way, a second request
    // waits for the same outcome. Once initialised, a request completes at once
    // (on the next delivery).
    void Initialize(const std::string& gameId, bool testMode,
                    AdsListenerRef<AdsInitializationListener> listener);
    // The identifier only: no test mode, no listener.
    void Initialize(const std::string& gameId) { Initialize(gameId, false, nullptr); }
    const std::string& GameId() const { return gameId_; }
    bool TestMode() const { return testMode_; }

    // --- Placements -----------------------------------------------------
    void Load(const std::string& placementId, AdsListenerRef<AdsLoadListener> listener);
    bool IsLoaded(std::string_view placementId) const;
    void Show(const std::string& placementId, AdsListenerRef<AdsShowListener> listener = nullptr);

    // --- Banner ---------------------------------------------------------
    void SetBannerPosition(BannerPosition position);
    // Shows the banner of the placement; it appears once the service is initialised.
    void ShowBanner(const std::string& placementId);
    void HideBanner();
    const BannerState& Banner() const { return banner_; }

    // --- The full-screen ad on screen (for the front end) ------------------
    bool IsShowing() const { return showing_; }
    // nullptr while no full-screen ad is on screen.
    const ShowState* CurrentShow() const { return showing_ ? &show_ : nullptr; }
    // The viewer clicked the ad.
    void ClickShow();
    // The viewer used the close control: "completed" once the ad has run its
    // time, else "skipped". False when no ad is on screen.
    bool CloseShow();
    // Ends the ad on screen with the given state. False when none is on screen.
    bool EndShow(AdsShowCompletionState state);

    // --- Placeholder layout (screen pixels, origin bottom-left) -------------
    // The banner: a 468 x 60 strip at 720 pixels of screen height, scaled with
    // the height, at the banner position.
    Rect BannerRect(Vec2 screen) const;
    // The close control of a full-screen ad: a square in the top-right corner.
    Rect CloseControlRect(Vec2 screen) const;
    // A press on the screen while a full-screen ad is up: on the close control
    // it closes the ad, anywhere else it is a click on the ad. False (nothing
    // happens) while no full-screen ad is on screen.
    bool PressAt(Vec2 screen, Vec2 point);

    // --- Settings -------------------------------------------------------
    AdsServiceOptions& Options() { return options_; }
    const AdsServiceOptions& Options() const { return options_; }
    // Applies settings given as text (see AdsServiceOptions.h). On an error
    // nothing changes and `error` says what was wrong.
    bool Configure(std::string_view settings, std::string& error);

    // Real seconds the service has counted; callbacks waiting to be delivered.
    double Clock() const { return clock_; }
    size_t PendingCallbacks() const { return queue_.size(); }

  private:
    enum class Kind {
        InitComplete,
        InitFailed,
        Loaded,
        LoadFailed,
        ShowFailed,
        ShowStarted,
        ShowClicked,
        ShowCompleted,
    };
    struct Callback {
        Kind kind = Kind::InitComplete;
        double due = 0.0;
        uint64_t order = 0;
        std::string placementId;
        std::string message;
        int code = 0;  // the error or completion state
        AdsListenerRef<AdsInitializationListener> init;
        AdsListenerRef<AdsLoadListener> load;
        AdsListenerRef<AdsShowListener> show;
    };
    struct PendingLoad {
        std::string placementId;
        double due = 0.0;
        bool fails = false;
    };

    void Queue(Callback callback, double delay);
    void Deliver(Callback& callback);
    void FinishInitialization();
    void FinishLoads();
    void FinishShow(AdsShowCompletionState state);
    void ShowFailed(const std::string& placementId, AdsShowError error, std::string message,
                    AdsListenerRef<AdsShowListener> listener);

    AdsServiceOptions options_;
    State state_ = State::NotInitialized;
    std::string gameId_;
    bool testMode_ = false;
    double initDue_ = 0.0;
    bool initFails_ = false;
    std::vector<AdsListenerRef<AdsInitializationListener>> initWaiting_;

    std::vector<std::string> loaded_;
    std::vector<PendingLoad> loading_;
    std::vector<std::pair<std::string, AdsListenerRef<AdsLoadListener>>> loadWaiting_;

    bool showing_ = false;
    ShowState show_;
    AdsListenerRef<AdsShowListener> showListener_;

    BannerState banner_;

    double clock_ = 0.0;
    uint64_t nextOrder_ = 0;
    std::vector<Callback> queue_;
    std::vector<Callback> due_;
};
