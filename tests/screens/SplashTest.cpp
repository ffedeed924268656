// The splash screen: the fade-in, hold, fade-out and scene load on its
// timetable, the ads initialisation with the device's game identifier, its
// outcome in the debug lines (subscribers first), a splash that never waits
// for the ads service, and the debug event's subscriptions.
#include "engine/core/Log.h"
#include "engine/packages/ads/AdsService.h"
#include "rewards/AdsManager.h"
#include "screens/SplashScreen.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A splash with two texts in a world of 0.02 s frames. With `start` false the object stays
// inactive, so a test can set service options or subscribe first and then activate it.
struct Splash {
    TestWorld w{0.02f};
    SplashScreen* splash = nullptr;
    RichText* title = nullptr;
    RichText* subtitle = nullptr;

    // The splash as the scene file makes it: configured before it wakes.
    explicit Splash(float fadingTime, std::string androidId = "city-android", bool start = true) {
        // An in-code scene stands for the menu, so the load needs no asset files and Loaded can
        // tell it from the world's own scene by name.
        w.engine().RegisterScene("MainMenu", [](Scene& scene, std::string&) {
            scene.CreateObject("Menu");
            return true;
        });
        title = w.Add<RichText>("Title");
        subtitle = w.Add<RichText>("Subtitle");
        SceneObject* o = w.Create("Splash");
        // Adding the component to an inactive object delays its waking until the fields below are
        // set.
        o->SetActive(false);
        splash = o->AddComponent<SplashScreen>();
        splash->splashText = title;
        splash->splashText1 = subtitle;
        splash->loadLevel = "MainMenu";
        splash->fadingTime = fadingTime;
        splash->_androidGameId = std::move(androidId);
        splash->_iOSGameId = "city-ios";
        splash->testMode = true;
        if (start) o->SetActive(true);
    }
    AdsService& ads() { return w.engine().GetSystem<AdsService>(); }
    bool Loaded() { return w.scene().Name() == "MainMenu"; }
    // Runs to `seconds` after the splash was made.
    void RunTo(float seconds) { w.RunSeconds(seconds - static_cast<float>(w.time().UnscaledTime())); }
};

}  // namespace

// With fadingTime 3 the alpha rises over the first second, holds until 3 s and falls over the
// next, so it is about 0.5 at both 0.5 s and 3.5 s. The load is bracketed by checks at 3.95 s and
// 4.05 s.
TEST(SplashScreenTest, FadesInHoldsFadesOutAndLoadsTheNextScene) {
    Splash s(3.0f);
    s.w.Tick();
    EXPECT_LT(s.title->color.a, 0.05f) << "the texts start invisible";
    EXPECT_LT(s.subtitle->color.a, 0.05f);
    s.RunTo(0.5f);
    EXPECT_NEAR(s.title->color.a, 0.5f, 0.05f);
    s.RunTo(1.1f);
    EXPECT_FLOAT_EQ(s.title->color.a, 1.0f);
    EXPECT_FLOAT_EQ(s.subtitle->color.a, 1.0f);
    s.RunTo(2.95f);
    EXPECT_FLOAT_EQ(s.title->color.a, 1.0f) << "held until 3 s";
    s.RunTo(3.5f);
    EXPECT_NEAR(s.title->color.a, 0.5f, 0.05f);
    EXPECT_NEAR(s.subtitle->color.a, 0.5f, 0.05f);
    s.RunTo(3.95f);
    EXPECT_FALSE(s.Loaded());
    s.RunTo(4.05f);
    EXPECT_TRUE(s.Loaded()) << "the next scene at fadingTime + 1";
}

// At 0.4 s the fade-in has reached only alpha 0.4, and the fade-out starts from there, so the peak
// stays near 0.4 and the load comes at 1.4 s. The 3 s limit ends the loop if no scene loads.
TEST(SplashScreenTest, ShortHoldFadesOutBeforeTheFadeInEnds) {
    Splash s(0.4f);
    s.w.Tick();
    float highest = 0.0f;
    while (!s.Loaded() && s.w.time().UnscaledTime() < 3.0) {
        highest = std::max(highest, s.title->color.a);
        s.w.Tick();
    }
    EXPECT_TRUE(s.Loaded());
    EXPECT_NEAR(s.w.time().UnscaledTime(), 1.4, 0.08) << "fadingTime + 1";
    EXPECT_NEAR(highest, 0.4f, 0.05f) << "the fade-out takes over from where the fade-in stood";
}

TEST(SplashScreenTest, GameIdentifierOfTheDevice) {
    struct Case {
        bool iPhone;
        const char* id;
    } cases[] = {{false, "city-android"}, {true, "city-ios"}};
    for (const Case& c : cases) {
        AdsManager::SetRunningOnIPhone(c.iPhone);
        Splash s(1.0f);
        // The flag is static, so it is put back at once for later tests. The checks still hold
        // because the identifier was chosen while the splash was being made.
        AdsManager::SetRunningOnIPhone(false);
        EXPECT_EQ(s.splash->GAME_ID, c.id);
        EXPECT_EQ(s.ads().GameId(), c.id) << "requested as soon as the splash is made";
        EXPECT_TRUE(s.ads().TestMode());
    }
}

// Success, an empty identifier and a failing service must all keep the same timetable: fadingTime
// 1 loads at 2 s, checked at 1.95 s and 2.05 s.
TEST(SplashScreenTest, AdsOutcomeIsLoggedAndNeverHoldsTheSplash) {
    struct Case {
        const char* androidId;
        bool serviceFails;
        const char* line;
    } cases[] = {
        {"city-android", false, "Init Success"},
        {"", false, "Init Failed: [InvalidArgument]: the game identifier is empty"},
        {"city-android", true, "Init Failed: [InternalError]: the ads service could not be reached"},
    };
    for (const Case& c : cases) {
        Splash s(1.0f, c.androidId, false);
        s.ads().Options().failInitialization = c.serviceFails;
        LogCapture log;
        std::vector<std::string> heard;
        // The event is static while this subscriber holds references to `log` and `heard`, which
        // end with the loop pass, so it has to be removed before then.
        const auto token = SplashScreen::OnDebugLog().Add([&](const std::string& line) {
            heard.push_back(line);
            EXPECT_FALSE(log.Contains(line)) << "subscribers hear a line before the log";
        });
        s.splash->Object().SetActive(true);
        s.RunTo(1.95f);
        EXPECT_FALSE(s.Loaded());
        s.RunTo(2.05f);
        EXPECT_TRUE(s.Loaded()) << c.line;
        EXPECT_EQ(heard, std::vector<std::string>{c.line});
        EXPECT_EQ(log.Count(c.line), 1) << c.line;
        EXPECT_TRUE(SplashScreen::OnDebugLog().Remove(token));
    }
}

// The splash is over at 1 s but the outcome is due only after 3 s. The ASSERT stops the test if
// the scene has not changed, as the rest would then prove nothing.
TEST(SplashScreenTest, AdsOutcomeAfterTheSplashIsGone) {
    Splash s(0.0f, "city-android", false);
    s.ads().Options().initializationDelay = 3.0f;
    s.splash->Object().SetActive(true);
    s.RunTo(1.5f);
    ASSERT_TRUE(s.Loaded());
    s.RunTo(4.0f);  // the outcome finds no splash to tell: dropped, nothing breaks
    EXPECT_TRUE(s.ads().IsInitialized());
}

// With fadingTime 0 a load would come at 1 s, so still being on the splash at 1.5 s shows that
// none was made.
TEST(SplashScreenTest, NoSceneNamedStaysOnTheSplash) {
    Splash s(0.0f, "city-android", false);
    s.splash->loadLevel.clear();
    LogCapture log;
    s.splash->Object().SetActive(true);
    s.RunTo(1.5f);
    EXPECT_FALSE(s.Loaded());
    EXPECT_TRUE(log.Contains("loadLevel is empty"));
}

// Changes the subscriptions from inside a call. During "a" the first subscriber adds `late`, which
// hears nothing until "b", and removes `second`, which is skipped although its turn had not come.
TEST(SplashScreenTest, DebugEventSubscriptions) {
    SplashScreen::DebugEvent event;
    std::vector<std::string> calls;
    // The lambda below reads both tokens by reference when it runs, so it sees `second` although
    // that is assigned later. Zero in `late` means not yet added, which keeps "b" from adding it
    // twice.
    SplashScreen::DebugEvent::Token second = 0, late = 0;
    const auto first = event.Add([&](const std::string& m) {
        calls.push_back("1:" + m);
        if (!late) late = event.Add([&](const std::string& n) { calls.push_back("late:" + n); });
        event.Remove(second);  // told no more, from this very line on
    });
    second = event.Add([&](const std::string& m) { calls.push_back("2:" + m); });
    event.Invoke("a");
    event.Invoke("b");
    EXPECT_EQ(calls, (std::vector<std::string>{"1:a", "1:b", "late:b"}));
    EXPECT_EQ(event.Count(), 2u);
    // Already removed during "a", so a second removal reports false.
    EXPECT_FALSE(event.Remove(second));
    EXPECT_TRUE(event.Remove(first));
    EXPECT_TRUE(event.Remove(late));
    calls.clear();
    event.Invoke("c");
    EXPECT_TRUE(calls.empty());
}
