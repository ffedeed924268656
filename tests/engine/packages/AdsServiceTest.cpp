// The local ads service: callback sequences of initialisation, load and show,
// the failures (refused requests and injected ones), delivery only from the
// frame step, listeners that die before their callback, and the settings text.
#include "engine/packages/ads/AdsService.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Appends one line per callback.
class AdsRecorder : public AdsInitializationListener, public AdsLoadListener, public AdsShowListener {
  public:
    // One log takes the callbacks of all three listener interfaces, so an exact comparison checks
    // their order across kinds as well as their number.
    std::vector<std::string> calls;
    // Runs after "init" is in the log, so code hooked in here can check that nothing further was
    // recorded during the callback.
    std::function<void()> onInitComplete;

    void OnInitializationComplete() override {
        calls.push_back("init");
        if (onInitComplete) onInitComplete();
    }
    void OnInitializationFailed(AdsInitializationError error, const std::string& message) override {
        calls.push_back("initFailed:" + std::string(ToString(error)) + ":" + message);
    }
    void OnPlacementLoaded(const std::string& placementId) override {
        calls.push_back("loaded:" + placementId);
    }
    // The message is dropped, unlike in OnInitializationFailed, so the tests compare load and show
    // failures by error code alone.
    void OnPlacementLoadFailed(const std::string& placementId, AdsLoadError error,
                               const std::string&) override {
        calls.push_back("loadFailed:" + placementId + ":" + std::string(ToString(error)));
    }
    void OnShowFailed(const std::string& placementId, AdsShowError error, const std::string&) override {
        calls.push_back("showFailed:" + placementId + ":" + std::string(ToString(error)));
    }
    void OnShowStarted(const std::string& placementId) override { calls.push_back("start:" + placementId); }
    void OnShowClicked(const std::string& placementId) override { calls.push_back("click:" + placementId); }
    void OnShowCompleted(const std::string& placementId, AdsShowCompletionState state) override {
        calls.push_back("complete:" + placementId + ":" + std::string(ToString(state)));
    }
};

// A listener that is a component, as the game's adapter is.
class AdsListenerComponent : public Component, public AdsRecorder {};

using Calls = std::vector<std::string>;

// Gives each test its own world stepping 0.05 s a frame, with the three delays pinned so that
// frames can be counted: initialisation takes 10 frames, a load 5 and a headless show 60. Changing
// the step or a delay shifts the waits written out in the tests.
class AdsServiceTest : public ::testing::Test {
  protected:
    AdsServiceTest() : ads(world.engine().GetSystem<AdsService>()), rec(std::make_shared<AdsRecorder>()) {
        // Puts every option back to its default first, so that the three set below are the ones
        // that differ.
        ads.Options() = AdsServiceOptions{};
        ads.Options().initializationDelay = 0.5f;
        ads.Options().loadDelay = 0.25f;
        ads.Options().showDuration = 3.0f;
    }

    // Brings the service to the initialised state in test mode, waiting 0.6 s against a delay of
    // 0.5 s, and empties the log. A failed ASSERT here leaves just this helper; the calling test
    // carries on.
    void InitializeNow() {
        ads.Initialize("1234567", true, rec);
        world.RunSeconds(0.6f);
        ASSERT_TRUE(ads.IsInitialized());
        rec->calls.clear();
    }
    // Needs an initialised service, failLoad off and a loadDelay under 0.3 s. Clearing the log
    // drops the "loaded" line, so a test compares what follows from an empty list.
    void LoadNow(const std::string& placement) {
        ads.Load(placement, rec);
        world.RunSeconds(0.3f);
        ASSERT_TRUE(ads.IsLoaded(placement));
        rec->calls.clear();
    }

    // Must stay declared before ads: members are initialised in declaration order, and ads is a
    // reference fetched from this world's engine.
    TestWorld world{0.05f};
    AdsService& ads;
    std::shared_ptr<AdsRecorder> rec;
};

TEST_F(AdsServiceTest, InitializationCompletesAfterTheDelayAndNeverInsideTheCall) {
    ads.Initialize("1234567", true, rec);
    EXPECT_TRUE(rec->calls.empty());
    EXPECT_EQ(ads.GetState(), AdsService::State::Initializing);
    EXPECT_FALSE(ads.IsInitialized());
    world.Ticks(9);  // 0.45 s
    EXPECT_TRUE(rec->calls.empty());
    EXPECT_FALSE(ads.IsInitialized());
    world.Tick();  // 0.5 s
    EXPECT_EQ(rec->calls, Calls{"init"});
    EXPECT_TRUE(ads.IsInitialized());
    EXPECT_TRUE(ads.TestMode());
    EXPECT_EQ(ads.GameId(), "1234567");

    // Asking again once initialised completes on the next frame.
    ads.Initialize("1234567", true, rec);
    // Still one entry: even with nothing left to wait for, the answer does not come inside the
    // call.
    EXPECT_EQ(rec->calls.size(), 1u);
    world.Tick();
    EXPECT_EQ(rec->calls, (Calls{"init", "init"}));
}

TEST_F(AdsServiceTest, InitializationFailures) {
    struct Case {
        const char* name;
        std::string gameId;
        bool inject;
        std::string expected;
    } cases[] = {
        {"empty identifier", "", false, "initFailed:InvalidArgument:the game identifier is empty"},
        {"injected", "1234567", true, "initFailed:InternalError:the ads service could not be reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case keeps a failed or finished initialisation from reaching the
        // next one. The fixture's delays do not apply to this service, so the 1 s waits have to
        // cover its default delay.
        TestWorld w(0.05f);
        AdsService& service = w.engine().GetSystem<AdsService>();
        service.Options().failInitialization = c.inject;
        auto r = std::make_shared<AdsRecorder>();
        service.Initialize(c.gameId, false, r);
        // Even the empty identifier, which could be refused on the spot, is not reported inside
        // the call.
        EXPECT_TRUE(r->calls.empty());
        w.RunSeconds(1.0f);
        EXPECT_EQ(r->calls, Calls{c.expected});
        EXPECT_FALSE(service.IsInitialized());
        // A failure returns the state to NotInitialized rather than leaving it at Initializing,
        // which is what lets the retry below start afresh.
        EXPECT_EQ(service.GetState(), AdsService::State::NotInitialized);

        // A later attempt without the failure succeeds.
        service.Options().failInitialization = false;
        service.Initialize("1234567", false, r);
        w.RunSeconds(1.0f);
        // Looks at the last entry because the log still begins with the failure from the first
        // attempt.
        EXPECT_EQ(r->calls.back(), "init");
        EXPECT_TRUE(service.IsInitialized());
    }
}

TEST_F(AdsServiceTest, InitializeWithTheIdentifierOnlyAndASecondRequestWhileUnderWay) {
    ads.Initialize("42");
    // The first request has no listener, so the single "init" expected below belongs to this one:
    // joining must add the listener without starting a second initialisation.
    ads.Initialize("42", false, rec);  // joins the one under way
    world.RunSeconds(0.6f);
    EXPECT_TRUE(ads.IsInitialized());
    EXPECT_FALSE(ads.TestMode());
    EXPECT_EQ(rec->calls, Calls{"init"});
}

TEST_F(AdsServiceTest, LoadAndShowCallbackSequence) {
    InitializeNow();
    ads.Load("Rewarded_Android", rec);
    EXPECT_FALSE(ads.IsLoaded("Rewarded_Android"));
    world.RunSeconds(0.3f);
    EXPECT_EQ(rec->calls, Calls{"loaded:Rewarded_Android"});
    EXPECT_TRUE(ads.IsLoaded("Rewarded_Android"));
    rec->calls.clear();

    ads.Show("Rewarded_Android", rec);
    EXPECT_TRUE(rec->calls.empty());
    ASSERT_NE(ads.CurrentShow(), nullptr);
    EXPECT_EQ(ads.CurrentShow()->placementId, "Rewarded_Android");
    // The flag comes from the Initialize call in InitializeNow, which passes true; Show itself
    // takes no such argument.
    EXPECT_TRUE(ads.CurrentShow()->testMode);
    world.Tick();
    EXPECT_EQ(rec->calls, Calls{"start:Rewarded_Android"});
    ads.ClickShow();
    world.RunSeconds(2.8f);  // 2.85 s into the ad
    EXPECT_EQ(rec->calls, (Calls{"start:Rewarded_Android", "click:Rewarded_Android"}));
    EXPECT_TRUE(ads.IsShowing());
    // Four more frames bring the ad from 2.85 s to 3.05 s, just past its duration of 3 s.
    world.RunSeconds(0.2f);
    EXPECT_EQ(rec->calls, (Calls{"start:Rewarded_Android", "click:Rewarded_Android",
                                 "complete:Rewarded_Android:Completed"}));
    EXPECT_FALSE(ads.IsShowing());

    // The show used the load up.
    EXPECT_FALSE(ads.IsLoaded("Rewarded_Android"));
    rec->calls.clear();
    ads.Show("Rewarded_Android", rec);
    world.Tick();
    EXPECT_EQ(rec->calls, Calls{"showFailed:Rewarded_Android:NotReady"});
}

TEST_F(AdsServiceTest, RefusedRequestsAreReportedThroughTheFailureCallbacks) {
    // Before initialisation.
    ads.Load("Interstitial_Android", rec);
    ads.Show("Interstitial_Android", rec);
    // Both refusals are queued, and the next frame delivers them in the order of the requests.
    EXPECT_TRUE(rec->calls.empty());
    world.Tick();
    EXPECT_EQ(rec->calls, (Calls{"loadFailed:Interstitial_Android:NotInitialized",
                                 "showFailed:Interstitial_Android:NotInitialized"}));
    rec->calls.clear();

    InitializeNow();
    ads.Show("Interstitial_Android", rec);  // not loaded
    ads.Load("", rec);
    ads.Show("", rec);
    world.Tick();
    // The doubled colon is an empty placement name between its two separators. All three answers
    // arrive in one frame, again in request order.
    EXPECT_EQ(rec->calls, (Calls{"showFailed:Interstitial_Android:NotReady", "loadFailed::InvalidArgument",
                                 "showFailed::InvalidArgument"}));
    rec->calls.clear();

    // A second full-screen ad while one is on screen.
    LoadNow("Interstitial_Android");
    LoadNow("Rewarded_Android");
    ads.Show("Interstitial_Android", rec);
    // Asked for before any frame has run, so the first ad has not reported its start yet; it
    // counts as showing from the Show call on.
    ads.Show("Rewarded_Android", rec);
    world.Tick();
    EXPECT_EQ(rec->calls,
              (Calls{"start:Interstitial_Android", "showFailed:Rewarded_Android:AlreadyShowing"}));
    // A refused show does not use up the load, unlike one that ran.
    EXPECT_TRUE(ads.IsLoaded("Rewarded_Android"));
}

TEST_F(AdsServiceTest, InjectedLoadAndShowFailures) {
    InitializeNow();
    ads.Options().failLoad = true;
    ads.Load("Rewarded_Android", rec);
    // The injected failure is awaited as long as a successful load would be: 0.3 s against a
    // loadDelay of 0.25 s.
    world.RunSeconds(0.3f);
    EXPECT_EQ(rec->calls, Calls{"loadFailed:Rewarded_Android:NoFill"});
    EXPECT_FALSE(ads.IsLoaded("Rewarded_Android"));
    rec->calls.clear();

    ads.Options().failLoad = false;
    LoadNow("Rewarded_Android");
    ads.Options().failShow = true;
    ads.Show("Rewarded_Android", rec);
    // Runs past the 3 s an ad would last, so a stray "start" or "complete" would turn up in the
    // exact comparison.
    world.RunSeconds(4.0f);
    EXPECT_EQ(rec->calls, Calls{"showFailed:Rewarded_Android:VideoPlayerError"});
    EXPECT_FALSE(ads.IsShowing());
}

TEST_F(AdsServiceTest, AShowWithoutAListenerStillShowsButCallsNoOne) {
    InitializeNow();
    LoadNow("Interstitial_Android");
    ads.Show("Interstitial_Android");
    world.Tick();
    EXPECT_TRUE(ads.IsShowing());
    world.RunSeconds(3.0f);
    EXPECT_FALSE(ads.IsShowing());
    // rec listened to the load of this placement, yet the show must not fall back on it.
    EXPECT_TRUE(rec->calls.empty());
    EXPECT_EQ(ads.PendingCallbacks(), 0u);
}

TEST_F(AdsServiceTest, HowAShowEnds) {
    struct Case {
        const char* name;
        bool interactive;
        std::optional<AdsShowCompletionState> forced;
        float closeAfter;  // seconds; < 0: never closed by the viewer
        std::string expected;
    } cases[] = {
        {"headless runs its time", false, std::nullopt, -1.0f, "complete:P:Completed"},
        {"forced indeterminate", false, AdsShowCompletionState::Indeterminate, -1.0f,
         "complete:P:Indeterminate"},
        {"forced skipped", false, AdsShowCompletionState::Skipped, -1.0f, "complete:P:Skipped"},
        {"closed early", true, std::nullopt, 1.0f, "complete:P:Skipped"},
        {"closed after its time", true, std::nullopt, 3.5f, "complete:P:Completed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These services run on default options apart from the two set below. The 0.6 s and 0.3 s
        // waits must therefore cover the default delays, and the default duration must lie between
        // the 1 s and 3.5 s closing times for those cases to differ.
        TestWorld w(0.05f);
        AdsService& service = w.engine().GetSystem<AdsService>();
        service.Options().interactive = c.interactive;
        service.Options().forcedCompletion = c.forced;
        auto r = std::make_shared<AdsRecorder>();
        service.Initialize("1", false, r);
        w.RunSeconds(0.6f);
        service.Load("P", r);
        w.RunSeconds(0.3f);
        r->calls.clear();
        service.Show("P", r);
        if (c.closeAfter >= 0) {
            w.RunSeconds(c.closeAfter);
            // Holds at 3.5 s too: an interactive ad whose time is up stays on screen until it is
            // closed.
            EXPECT_TRUE(service.IsShowing());
            EXPECT_TRUE(service.CloseShow());
        } else {
            w.RunSeconds(10.0f);  // an interactive ad would wait for ever; a headless one ends
        }
        // CloseShow queues the completion, and this frame delivers it.
        w.Tick();
        EXPECT_EQ(r->calls, (Calls{"start:P", c.expected}));
        EXPECT_FALSE(service.IsShowing());
        // With no ad on screen there is nothing to close, and the call says so by returning false.
        EXPECT_FALSE(service.CloseShow());
    }
}

TEST_F(AdsServiceTest, AnInteractiveAdWaitsForItsCloseControl) {
    ads.Options().interactive = true;
    InitializeNow();
    LoadNow("P");
    ads.Show("P", rec);
    world.RunSeconds(30.0f);
    // Has to be an ASSERT, since the next line dereferences CurrentShow(), which is null when no
    // ad is up.
    ASSERT_TRUE(ads.IsShowing());
    EXPECT_TRUE(ads.CurrentShow()->canComplete());
    EXPECT_EQ(rec->calls, Calls{"start:P"});
}

TEST_F(AdsServiceTest, AdsRunOnRealTimeWhileTheGameIsPaused) {
    InitializeNow();
    LoadNow("Interstitial_Android");
    // Set after the load, so the zero scale covers the show alone.
    world.time().SetTimeScale(0.0f);
    ads.Show("Interstitial_Android", rec);
    world.RunSeconds(3.1f);
    EXPECT_EQ(rec->calls, (Calls{"start:Interstitial_Android", "complete:Interstitial_Android:Completed"}));
}

TEST_F(AdsServiceTest, ACallbackThatAsksForMoreGetsItsAnswerOnALaterFrame) {
    // With no delay on the load, the frame-step rule is the one thing that can hold its answer
    // back.
    ads.Options().loadDelay = 0.0f;
    // Captures by reference on purpose: the function is stored in the recorder itself, and a
    // copied shared_ptr would make the recorder own itself and never be freed.
    rec->onInitComplete = [&] {
        ads.Load("Rewarded_Android", rec);
        EXPECT_EQ(rec->calls, Calls{"init"});  // not inside the callback
    };
    ads.Initialize("1", false, rec);
    // Ten frames reach the 0.5 s delay exactly. The tenth delivers "init" and takes the new load
    // request, but must not answer it in the same pass.
    world.RunSeconds(0.5f);
    EXPECT_EQ(rec->calls, Calls{"init"});
    world.Tick();
    EXPECT_EQ(rec->calls, (Calls{"init", "loaded:Rewarded_Android"}));
}

TEST_F(AdsServiceTest, AListenerDestroyedBeforeItsCallbackHearsNothing) {
    auto* listener = world.Add<AdsListenerComponent>("Adapter");
    ads.Initialize("1", false, listener);
    world.Ticks(2);
    world.scene().Destroy(&listener->Object());
    world.RunSeconds(1.0f);  // the callback comes due after the component is gone
    // Losing the listener does not cancel the request; initialisation completes with nobody to
    // tell.
    EXPECT_TRUE(ads.IsInitialized());

    // A live component gets its callbacks; one destroyed in the same frame does not.
    auto* kept = world.Add<AdsListenerComponent>("Kept");
    auto* doomed = world.Add<AdsListenerComponent>("Doomed");
    ads.Load("P", kept);
    ads.Load("P", doomed);
    // Four frames, one short of the 0.25 s load delay, so the component is destroyed with its
    // callback still pending.
    world.RunSeconds(0.2f);
    world.scene().Destroy(doomed);
    world.RunSeconds(0.2f);
    // Only the surviving component is read; doomed may already point to a freed object.
    EXPECT_EQ(kept->calls, Calls{"loaded:P"});

    // A shared listener released before the callback.
    auto gone = std::make_shared<AdsRecorder>();
    ads.Show("P", gone);
    std::weak_ptr<AdsRecorder> weak = gone;
    gone.reset();
    world.RunSeconds(4.0f);
    // Once the show is over, nothing in the service keeps the released listener alive.
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(ads.IsShowing());
}

TEST_F(AdsServiceTest, TheBannerAppearsOnceTheServiceIsInitialised) {
    ads.SetBannerPosition(BannerPosition::TopRight);
    ads.ShowBanner("Banner_Android");
    EXPECT_TRUE(ads.Banner().requested);
    // The request is remembered but has no effect yet, and it need not be repeated after
    // initialisation.
    EXPECT_FALSE(ads.Banner().visible);
    ads.Initialize("1", false, rec);
    world.RunSeconds(0.6f);
    EXPECT_TRUE(ads.Banner().visible);
    EXPECT_EQ(ads.Banner().placementId, "Banner_Android");
    EXPECT_EQ(ads.Banner().position, BannerPosition::TopRight);
    ads.SetBannerPosition(BannerPosition::BottomCenter);
    EXPECT_EQ(ads.Banner().position, BannerPosition::BottomCenter);

    ads.HideBanner();
    EXPECT_FALSE(ads.Banner().visible);
    // The injected show failure applies to banners as well as to full-screen ads.
    ads.Options().failShow = true;
    ads.ShowBanner("Banner_Android");
    EXPECT_FALSE(ads.Banner().visible);
}

TEST_F(AdsServiceTest, PlaceholderLayoutAndPressesOnAFullScreenAd) {
    const Vec2 screen{1280, 720};
    // The origin is bottom left with y upwards. On 1280 by 720, a 468 by 60 banner at the top has
    // y = 720 - 60 = 660, at the right x = 1280 - 468 = 812, and centred x = (1280 - 468) / 2 =
    // 406.
    struct Case {
        BannerPosition position;
        Rect expected;
    } cases[] = {
        {BannerPosition::TopLeft, {0, 660, 468, 60}},      {BannerPosition::TopCenter, {406, 660, 468, 60}},
        {BannerPosition::TopRight, {812, 660, 468, 60}},   {BannerPosition::BottomLeft, {0, 0, 468, 60}},
        {BannerPosition::BottomCenter, {406, 0, 468, 60}}, {BannerPosition::BottomRight, {812, 0, 468, 60}},
        {BannerPosition::Center, {406, 330, 468, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.position));
        ads.SetBannerPosition(c.position);
        EXPECT_EQ(ads.BannerRect(screen), c.expected);
    }
    // A narrow screen: the banner never grows wider than it.
    EXPECT_EQ(ads.BannerRect({400, 1440}).width, 400.0f);

    EXPECT_FALSE(ads.PressAt(screen, {640, 360}));  // no ad up
    ads.Options().interactive = true;
    InitializeNow();
    LoadNow("P");
    ads.Show("P", rec);
    world.Tick();
    EXPECT_TRUE(ads.PressAt(screen, {640, 360}));
    const Rect close = ads.CloseControlRect(screen);
    // A 64-unit square set 16 in from the top right corner: 1280 - 64 - 16 = 1200 and 720 - 64 -
    // 16 = 640.
    EXPECT_EQ(close, (Rect{1200, 640, 64, 64}));
    EXPECT_TRUE(ads.PressAt(screen, close.Center()));
    world.Tick();
    // The press on the close control adds no second click, and closing long before the 3 s are up
    // counts as skipped.
    EXPECT_EQ(rec->calls, (Calls{"start:P", "click:P", "complete:P:Skipped"}));
}

TEST_F(AdsServiceTest, SettingsText) {
    std::string error;
    ASSERT_TRUE(
        ads.Configure("fail=init,show; show_seconds=1.5;completion=indeterminate;interactive=1", error))
        << error;
    // One "fail" entry takes a comma-separated list, and the blank after the semicolon is
    // accepted. Load is not listed, so it stays off.
    EXPECT_TRUE(ads.Options().failInitialization);
    EXPECT_FALSE(ads.Options().failLoad);
    EXPECT_TRUE(ads.Options().failShow);
    EXPECT_FLOAT_EQ(ads.Options().showDuration, 1.5f);
    EXPECT_EQ(ads.Options().forcedCompletion, AdsShowCompletionState::Indeterminate);
    EXPECT_TRUE(ads.Options().interactive);
    ASSERT_TRUE(ads.Configure("fail=none;init_delay=0", error)) << error;
    EXPECT_FALSE(ads.Options().failInitialization);
    EXPECT_FALSE(ads.Options().failShow);
    EXPECT_FLOAT_EQ(ads.Options().initializationDelay, 0.0f);

    // Unknown values, a negative number, text that is no number, trailing characters after a
    // number, an unknown key, and a key without a value.
    const char* bad[] = {"fail=everything", "show_seconds=-1",   "show_seconds=abc", "load_delay=1x",
                         "colour=red",      "interactive=maybe", "completion=done",  "fail"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // A copy, not a reference, or the comparisons below would set the options against
        // themselves.
        const AdsServiceOptions before = ads.Options();
        // Emptied so that a message left by the previous text cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(ads.Configure(text, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(ads.Options().showDuration, before.showDuration);
        EXPECT_EQ(ads.Options().failShow, before.failShow);
    }
}

TEST_F(AdsServiceTest, CurrentIsTheServiceOfTheRunningEngine) {
    EXPECT_EQ(AdsService::Current(), &ads);
}

}  // namespace
