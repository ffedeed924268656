// The ads adapter against the local ads service: initialisation and the
// banner, loads, the callbacks' debug lines, rewarded videos paying once,
// interstitials paying nothing, the start-up interstitial of a level menu,
// and the small scene hooks.
#include "engine/anim/RegisterMedia.h"
#include "engine/core/Log.h"
#include "engine/packages/RegisterPackages.h"
#include "engine/packages/ads/AdsService.h"
#include "engine/reflect/TypeRegistry.h"
#include "gameplay/Register.h"
#include "gameplay/StoreKeys.h"
#include "gameplay/WinLoseAds.h"
#include "rewards/AdsInitialization.h"
#include "rewards/AdsManager.h"
#include "rewards/DoubleRewardVideoAds.h"
#include "rewards/Register.h"
#include "rewards/RewardedVideoAds.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

// Drives AdsManager and the small ad components against the engine's AdsService in a simulated
// world. A test sets the service's options, makes an adapter, requests a show and runs the clock
// on; the service's answers reach the adapter, which writes log lines and pays cash into the
// store, where the test reads it. A placement has to be loaded before it can be shown, so tests
// run half a second between making the adapter and the first request. The type registry, the
// adapter's debug listeners and its iPhone flag are static and outlive each world.
void RegisterOnce() {
    // The initialiser of a function's static runs on the first call only, so the many worlds made
    // in loops do not register the types again.
    static const bool done = [] {
        TypeRegistry& reg = TypeRegistry::Global();
        RegisterPackageTypes(reg);
        RegisterGameplayTypes(reg);
        RegisterRewardsTypes(reg);
        return true;
    }();
    (void)done;
}

// A world with the ads service; `ready` initialises it (and lets it finish) before the adapter is made.
struct AdsWorld {
    // Steps of 0.02 s and shows of 1 s set the waits used below: 1.5 s covers a whole show and the
    // load that follows it. With `ready` the service is already up, so an adapter goes straight to
    // loading; without it the adapter has to initialise the service itself.
    explicit AdsWorld(bool ready = true) : w(0.02f) {
        RegisterOnce();
        service().Options().showDuration = 1.0f;
        if (ready) {
            service().Initialize("citybus-android");
            w.RunSeconds(1.0f);
        }
    }
    AdsService& service() { return w.engine().GetSystem<AdsService>(); }
    // The object stays inactive while the fields are filled in, because the adapter reads its game
    // identifier and isLevelMenu once it wakes. Activated first, it could start with an empty
    // identifier, which the service refuses.
    AdsManager* MakeAdapter(bool levelMenu = false) {
        SceneObject* o = w.Create("Ads");
        o->SetActive(false);
        auto* ads = o->AddComponent<AdsManager>();
        ads->_androidGameId = "citybus-android";
        ads->_iOSGameId = "citybus-ios";
        ads->isLevelMenu = levelMenu;
        o->SetActive(true);  // made: the adapter wakes with its configuration
        return ads;
    }
    // Reads the store, not the adapter, so a test sees the saved balance; in a new world it is 0.
    int32_t Cash() { return w.store().GetInt(StoreKeys::TotalCash); }
    TestWorld w;
};

}  // namespace

TEST(AdsManagerTest, FirstAdapterInitialisesTheServiceAndShowsTheBanner) {
    for (bool iPhone : {false, true}) {
        AdsWorld a(false);
        LogCapture log;
        std::vector<std::string> heard;
        // The listener holds references to `heard` and `log`, which live for one pass of the loop.
        // The list is static, so it has to be cleared at the end of the pass or the next world
        // would call into dead objects.
        AdsManager::OnDebugLog().push_back([&](const std::string& line) {
            heard.push_back(line);
            EXPECT_FALSE(log.Contains(line)) << "subscribers hear a line before the log";
        });
        // Set before the adapter wakes, since that is when it picks one of its two identifiers,
        // and put back right after so that no later adapter inherits it. GAME_ID keeps the choice.
        AdsManager::SetRunningOnIPhone(iPhone);
        AdsManager* ads = a.MakeAdapter();
        ads->testMode = false;
        AdsManager::SetRunningOnIPhone(false);
        const std::string id = iPhone ? "citybus-ios" : "citybus-android";
        EXPECT_EQ(ads->GAME_ID, id);
        EXPECT_EQ(a.service().GameId(), id);
        EXPECT_TRUE(a.service().Banner().requested);
        EXPECT_EQ(a.service().Banner().placementId, "Banner_Android");
        EXPECT_EQ(a.service().Banner().position, BannerPosition::BottomCenter);
        a.w.RunSeconds(1.0f);
        EXPECT_TRUE(a.service().IsInitialized());
        EXPECT_TRUE(a.service().Banner().visible) << "the banner appears once the service is up";
        EXPECT_TRUE(log.Contains("Init Success"));
        EXPECT_EQ(heard, (std::vector<std::string>{"Init Success"}));
        EXPECT_FALSE(a.service().IsLoaded("Rewarded_Android"))
            << "nothing is loaded after this initialisation";
        AdsManager::OnDebugLog().clear();
    }
}

TEST(AdsManagerTest, LaterAdaptersLoadBothPlacements) {
    // The ready world stands in for an earlier adapter's work: the service is up, so this adapter
    // loads the placements instead of initialising.
    AdsWorld a;
    LogCapture log;
    AdsManager* ads = a.MakeAdapter();
    ads->bannerPosition = BannerPosition::TopLeft;
    ads->ToggleBanner();
    a.w.RunSeconds(0.5f);
    EXPECT_TRUE(log.Contains("Ads service already initialised"));
    EXPECT_TRUE(log.Contains("Load Success: Rewarded_Android"));
    EXPECT_TRUE(log.Contains("Load Success: Interstitial_Android"));
    EXPECT_TRUE(a.service().IsLoaded("Rewarded_Android"));
    EXPECT_TRUE(a.service().IsLoaded("Interstitial_Android"));
    EXPECT_EQ(a.service().Banner().position, BannerPosition::TopLeft);
    EXPECT_TRUE(a.service().Banner().visible);
}

TEST(AdsManagerTest, RewardedVideoPaysOnCompletionSkippedOrNot) {
    // `ending` is the completion state the service is made to report, left empty where the show
    // fails, and `paid` is the rise over the starting balance. A doubled request for 50 ends at 7
    // + 100 = 107 however it completes, but at 57 when it fails; a plain one that fails stays at
    // 7.
    struct Case {
        const char* name;
        std::optional<AdsShowCompletionState> ending;
        bool failShow;
        bool doubled;
        int32_t paid;
    } cases[] = {
        {"2x completed", AdsShowCompletionState::Completed, false, true, 100},
        {"2x skipped", AdsShowCompletionState::Skipped, false, true, 100},
        {"2x indeterminate", AdsShowCompletionState::Indeterminate, false, true, 100},
        {"2x failed: the collection pays once", std::nullopt, true, true, 50},
        {"1x failed", std::nullopt, true, false, 0},
        {"1x completed", AdsShowCompletionState::Completed, false, false, 50},
    };
    for (const Case& c : cases) {
        AdsWorld a;
        LogCapture log;
        AdsManager* ads = a.MakeAdapter();
        a.w.RunSeconds(0.5f);
        // A balance other than zero shows that the payment is added and does not replace what was
        // there.
        a.w.store().SetInt(StoreKeys::TotalCash, 7);
        a.service().Options().forcedCompletion = c.ending;
        a.service().Options().failShow = c.failShow;
        if (c.doubled)
            ads->Show2xRewardedAd(50);
        else
            ads->ShowRewardedAd(50);
        // The amount is fixed when the show is requested, already doubled, and waits in `reward`
        // until the show ends.
        EXPECT_EQ(ads->reward, c.doubled ? 100 : 50) << c.name;
        EXPECT_EQ(a.Cash(), 7) << c.name << ": nothing before the show ends";
        a.w.RunSeconds(2.0f);
        EXPECT_EQ(a.Cash(), 7 + c.paid) << c.name;
        if (c.failShow)
            EXPECT_TRUE(log.Contains("OnShowFailed [VideoPlayerError]: the ad could not be played"))
                << c.name;
        else
            EXPECT_TRUE(log.Contains("OnShowStarted Rewarded_Android")) << c.name;
    }
}

TEST(AdsManagerTest, ARewardIsPaidOnceAndInterstitialsPayNothing) {
    AdsWorld a;
    LogCapture log;
    AdsManager* ads = a.MakeAdapter();
    a.w.RunSeconds(0.5f);
    ads->ShowRewardedAd(30);
    a.w.RunSeconds(1.5f);
    EXPECT_EQ(a.Cash(), 30);
    // An interstitial's completion is logged by the adapter just as a rewarded one is, so a reward
    // still pending here could be paid a second time by the next show.
    EXPECT_EQ(ads->reward, 0) << "paid and cleared";
    EXPECT_TRUE(log.Contains("OnShowCompleted [Completed]: Rewarded_Android"));

    ads->ShowNonRewardedAd();
    a.w.RunSeconds(1.5f);
    EXPECT_TRUE(log.Contains("OnShowCompleted [Completed]: Interstitial_Android"));
    EXPECT_EQ(a.Cash(), 30) << "a later interstitial pays nothing";

    // A rewarded request whose show fails leaves nothing for an interstitial to pay either.
    a.service().Options().failShow = true;
    ads->ShowRewardedAd(40);
    // A failed show ends at once instead of lasting its full second, so 0.2 s is enough.
    a.w.RunSeconds(0.2f);
    EXPECT_TRUE(log.Contains("OnShowFailed [VideoPlayerError]: the ad could not be played"));
    a.service().Options().failShow = false;
    // This one must play to its end, hence failShow is switched off first: a leftover 40 would be
    // paid at completion and make the balance 70.
    ads->ShowNonRewardedAd();
    a.w.RunSeconds(1.5f);
    EXPECT_EQ(a.Cash(), 30);
}

TEST(AdsManagerTest, WinLoseInterstitialHasNoListenerAndPaysNothing) {
    AdsWorld a;
    LogCapture log;
    AdsManager* ads = a.MakeAdapter();
    a.w.RunSeconds(0.5f);
    ads->reward = 25;  // even with a reward pending
    // Request goes through an installed handler, so the test stops here if there is none.
    ASSERT_TRUE(WinLoseAds::Installed());
    WinLoseAds::Request();  // as the result screens do
    a.w.Tick();
    EXPECT_TRUE(a.service().IsShowing());
    EXPECT_EQ(a.service().CurrentShow()->placementId, "Interstitial_Android");
    a.w.RunSeconds(1.5f);
    EXPECT_FALSE(a.service().IsShowing());
    // An interstitial shown through the adapter's ShowNonRewardedAd does log this line; its
    // absence tells the two routes apart.
    EXPECT_FALSE(log.Contains("OnShowStarted")) << "no callback reaches the adapter";
    EXPECT_EQ(a.Cash(), 0);
    AdsManager::ShowNonRewardedAdOnWinLose();  // loaded again after the first: the next level shows one too
    a.w.Tick();
    EXPECT_TRUE(a.service().IsShowing());
    a.w.RunSeconds(1.5f);
    EXPECT_EQ(a.Cash(), 0);
}

// A show uses its placement's load up; the adapter loads it again at once, so
// every later request of a menu visit or a level shows and pays.
TEST(AdsManagerTest, EveryShowLoadsItsPlacementAgain) {
    AdsWorld a;
    LogCapture log;
    AdsManager* ads = a.MakeAdapter();
    a.w.RunSeconds(0.5f);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        // Each round pays 2 x 20, so the balance reads 40, 80 and 120; the interstitial in between
        // must not change it.
        ads->Show2xRewardedAd(20);
        // One second of show and half a second for the new load, which the next round depends on.
        a.w.RunSeconds(1.5f);
        EXPECT_EQ(a.Cash(), 40 * i);
        EXPECT_TRUE(a.service().IsLoaded(AdsManager::REWARDED_VIDEO_PLACEMENT));
        ads->ShowNonRewardedAd();
        a.w.Tick();
        EXPECT_TRUE(a.service().IsShowing());
        a.w.RunSeconds(1.5f);
        EXPECT_TRUE(a.service().IsLoaded(AdsManager::VIDEO_PLACEMENT));
    }
    EXPECT_FALSE(log.Contains("OnShowFailed"));
}

TEST(AdsManagerTest, LevelMenuShowsOneInterstitialTwoSecondsAfterItsFirstFrame) {
    for (bool levelMenu : {false, true}) {
        AdsWorld a;
        LogCapture log;
        AdsManager* ads = a.MakeAdapter(levelMenu);
        a.w.Tick();
        const double first = a.w.time().GameTime();
        // The flag is set when the delayed call is scheduled, not when the ad appears two seconds
        // later.
        EXPECT_EQ(ads->hasShownAdOneTime, levelMenu);
        EXPECT_EQ(ads->IsDelayedCallPending("ShowNonRewardedAd"), levelMenu);
        while (!a.service().IsShowing() && a.w.time().GameTime() - first < 5.0) a.w.Tick();
        // The wait above gives up after 5 s, which is how the case without a level menu ends. With
        // one, the call falls due on a frame boundary or just after it, so the show is seen
        // between 2.00 and 2.02 s; 1e-6 absorbs rounding in the summed time.
        if (levelMenu) {
            EXPECT_GE(a.w.time().GameTime() - first, 2.0 - 1e-6) << "2 s after the first frame";
            EXPECT_LT(a.w.time().GameTime() - first, 2.0 + 0.02 + 1e-6);
        } else {
            EXPECT_FALSE(a.service().IsShowing());
        }
        // Long enough for the show to finish and for a repeated one to start and be counted.
        a.w.RunSeconds(8.0f);
        EXPECT_EQ(log.Count("OnShowStarted Interstitial_Android"), levelMenu ? 1 : 0);
    }
}

TEST(AdsManagerTest, FailuresAreLoggedInTheirFormats) {
    {
        AdsWorld a(false);
        LogCapture log;
        // Set before the adapter is made, because its waking starts the initialisation that has to
        // fail.
        a.service().Options().failInitialization = true;
        a.MakeAdapter();
        a.w.RunSeconds(1.0f);
        EXPECT_TRUE(log.Contains("Init Failed: [InternalError]: the ads service could not be reached"));
    }
    {
        AdsWorld a(false);
        LogCapture log;
        SceneObject* o = a.w.Create("Ads");
        o->AddComponent<AdsManager>();  // no game identifier configured
        a.w.Tick();
        EXPECT_TRUE(log.Contains("Init Failed: [InvalidArgument]: the game identifier is empty"));
    }
    {
        AdsWorld a;
        LogCapture log;
        // The service is up in this world, so the adapter gets as far as loading, and the failure
        // belongs to the placement.
        a.service().Options().failLoad = true;
        a.MakeAdapter();
        a.w.RunSeconds(1.0f);
        EXPECT_TRUE(
            log.Contains("Load Failed: [NoFill:Rewarded_Android] no ad is available for the placement"));
    }
}

TEST(AdsManagerTest, OperationsForControlsAndTheCashLimit) {
    AdsWorld a;
    AdsManager* ads = a.MakeAdapter();
    std::string error;
    TypeRegistry& reg = TypeRegistry::Global();
    // Calls the operation by name with a JSON argument list, as a control bound in a scene would;
    // a failed call puts its reason in `error`.
    ASSERT_TRUE(
        reg.Invoke(*ads, "OnGameIDFieldChanged", JsonValue::array({"typed-id"}), nullptr, nullptr, &error))
        << error;
    ASSERT_TRUE(reg.Invoke(*ads, "ToggleTestMode", JsonValue::array({true}), nullptr, nullptr, &error))
        << error;
    EXPECT_EQ(ads->GAME_ID, "typed-id");
    EXPECT_TRUE(ads->testMode);

    a.w.RunSeconds(0.5f);
    // Both sums would overflow 32 bits: twice 2147483647 would wrap to -2, and 2147483637 +
    // 2147483647 to -12. Each has to stop at 2147483647 instead.
    a.w.store().SetInt(StoreKeys::TotalCash, std::numeric_limits<int32_t>::max() - 10);
    ads->Show2xRewardedAd(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(ads->reward, std::numeric_limits<int32_t>::max()) << "doubling stops at the limit";
    a.w.RunSeconds(1.5f);
    EXPECT_EQ(a.Cash(), std::numeric_limits<int32_t>::max()) << "the cash stops at the limit";
}

TEST(AdsManagerTest, SceneHooks) {
    {
        AdsWorld a(false);
        // The identifier is assigned after AddComponent on an active object, which works because
        // the hook does not read it until the world runs.
        a.w.Create("Init")->AddComponent<AdsInitialization>()->Initialization_ID = "hook-id";
        a.w.RunSeconds(1.0f);
        EXPECT_TRUE(a.service().IsInitialized());
        EXPECT_EQ(a.service().GameId(), "hook-id");
        EXPECT_FALSE(a.service().TestMode());
    }
    {
        AdsWorld a;  // already up: the hook leaves the service alone
        LogCapture log;
        a.w.Create("Init")->AddComponent<AdsInitialization>()->Initialization_ID = "hook-id";
        a.w.RunSeconds(0.5f);
        EXPECT_EQ(a.service().GameId(), "citybus-android");
        EXPECT_FALSE(log.Contains("hook-id"));
    }
    {
        AdsWorld a;
        LogCapture log;
        // No adapter exists in this world to load the placement, so the test does it, with no
        // listener.
        a.service().Load("Rewarded_Android", nullptr);
        a.w.RunSeconds(0.5f);
        a.w.Create("Double")->AddComponent<DoubleRewardVideoAds>()->Show2xRewardedAd();
        a.w.Create("Plain")->AddComponent<RewardedVideoAds>()->ShowRewardedAd();
        a.w.Tick();
        // Stops the test before CurrentShow is dereferenced with no show running.
        ASSERT_TRUE(a.service().IsShowing());
        EXPECT_EQ(a.service().CurrentShow()->placementId, "Rewarded_Android");
        a.w.RunSeconds(1.5f);
        EXPECT_EQ(a.Cash(), 0) << "nobody listens, nothing is paid";
        EXPECT_EQ(log.Count("Ads service: showing"), 1) << "the plain hook does nothing";
    }
}
