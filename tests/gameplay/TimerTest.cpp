/*
 * Runs a countdown frame by frame in a small test world and checks the time left, the text shown
 * and what happens when it runs out. The scene wires the timer to two text fields, a recorder of
 * result-screen calls and a counter of ad requests. A test ticks once with the countdown off, sets
 * the length and the start flag, then ticks on, so the length counts from that earlier frame.
 */
#include "FakeResultScreens.h"
#include "GameplayTestSupport.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "gameplay/Timer.h"
#include "gameplay/WinLoseAds.h"

#include <gtest/gtest.h>

namespace {

struct TimerScene {
    TestWorld w{0.02f};
    Timer* timer = nullptr;
    Text* mins = nullptr;
    Text* secs = nullptr;
    FakeResultScreens* screens = nullptr;
    int adRequests = 0;

    TimerScene() {
        RegisterGameplayForTests();
        mins = w.Add<Text>("Mins");
        secs = w.Add<Text>("Secs");
        screens = w.Add<FakeResultScreens>("Canvas");
        timer = w.Add<Timer>("Controller");
        timer->mins = mins;
        timer->secs = secs;
        timer->gameManager = &screens->Object();
        screens->timer = timer;
        // The callback captures this scene's address, so the scene must stay where it was built
        // while the callback is installed.
        WinLoseAds::Install([this] { ++adRequests; });
    }
    // Without this, a later ad request would increment a counter in a destroyed scene.
    ~TimerScene() { WinLoseAds::Install(nullptr); }

    std::string Shown() const { return mins->text + ":" + secs->text; }
};

}  // namespace

TEST(TimerTest, DisplayRoundsDownToWholeMinutesAndSeconds) {
    // Fractions are dropped, not rounded: 89.98 gives 89 whole seconds, so 1 minute 29. Minutes
    // have no upper limit and may take three digits, as 7500 s gives 125.
    struct Case {
        float remaining;
        const char* shown;
    } cases[] = {
        {89.98f, "01:29"}, {59.5f, "00:59"},    {0.4f, "00:00"}, {60.0f, "01:00"},
        {7.0f, "00:07"},   {7500.0f, "125:00"}, {0.0f, "00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remaining);
        int32_t m = 0, s = 0;
        Timer::Split(c.remaining, m, s);
        EXPECT_EQ(Timer::TwoDigits(m) + ":" + Timer::TwoDigits(s), c.shown);
    }
}

// The same, through the running countdown: 90 s with 0.02, 30.5 and 89.6 s gone.
TEST(TimerTest, RunningCountdownShowsTheTruncatedTimeLeft) {
    TimerScene s;
    s.w.Tick();
    EXPECT_EQ(s.Shown(), "00:00") << "off: zero";
    s.timer->gameTime = 90.0f;
    s.timer->isTimeStart = true;
    s.w.Tick();  // the countdown measures from the last frame before it was switched on
    EXPECT_NEAR(s.timer->RemainingTime, 89.98f, 1e-4f);
    EXPECT_EQ(s.Shown(), "01:29");
    // 1524 frames of 0.02 s are 30.48 s; with the frame already run that makes 30.5 s, leaving
    // 59.5 s.
    s.w.Ticks(1524);  // 30.5 s gone
    EXPECT_NEAR(s.timer->RemainingTime, 59.5f, 1e-3f);
    EXPECT_EQ(s.Shown(), "00:59");
    s.w.Ticks(2955);  // 89.6 s gone
    EXPECT_NEAR(s.timer->RemainingTime, 0.4f, 1e-3f);
    EXPECT_EQ(s.Shown(), "00:00");
    EXPECT_TRUE(s.screens->calls.empty());
}

TEST(TimerTest, TimeOutFailsTheLevelOnce) {
    TimerScene s;
    s.w.Tick();
    s.timer->gameTime = 1.0f;
    s.timer->isTimeStart = true;
    LogCapture log;
    s.w.Ticks(7, 0.125f);  // frames of an exact binary length reach 0 exactly
    EXPECT_TRUE(s.screens->calls.empty());
    EXPECT_EQ(s.timer->RemainingTime, 0.125f);
    s.w.Tick(0.125f);  // 1 s gone
    EXPECT_EQ(s.timer->RemainingTime, 0.0f);
    EXPECT_EQ(s.screens->calls, std::vector<std::string>{"showLevelFailed"});
    EXPECT_EQ(s.adRequests, 1);
    EXPECT_TRUE(log.Contains("GameTime :1"));
    EXPECT_EQ(log.Count("LevelFailed"), 1);
    s.w.Ticks(100);
    EXPECT_EQ(s.screens->calls.size(), 1u);
    EXPECT_EQ(s.adRequests, 1);
    EXPECT_EQ(s.Shown(), "00:00");
    EXPECT_EQ(s.timer->RemainingTime, 0.0f) << "the last time left is kept for the time bonus";
}

TEST(TimerTest, LogsTheCountdownLengthAsTheEngineWritesFloats) {
    TimerScene s;
    s.w.Tick();
    s.timer->gameTime = 0.25f;
    s.timer->isTimeStart = true;
    LogCapture log;
    // 20 frames are 0.4 s, well past the 0.25 s countdown. Comparing the whole log proves the
    // order of the two lines and that neither is repeated.
    s.w.Ticks(20);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"GameTime :0.25", "LevelFailed"}));
}

TEST(TimerTest, NearZeroTimeScaleHoldsTheCountdownAndResumingDoesNotJump) {
    TimerScene s;
    s.w.Tick();
    s.timer->gameTime = 90.0f;
    s.timer->isTimeStart = true;
    s.w.Ticks(50);  // 1 s
    const float before = s.timer->RemainingTime;
    EXPECT_NEAR(before, 89.0f, 1e-3f);
    s.w.time().SetTimeScale(0.000001f);
    // 3000 frames move game time by only about 0.00006 s. That is still enough to put the time
    // left just under 89 s, so the display reads 01:28.
    s.w.Ticks(3000);  // a minute of pause
    EXPECT_NEAR(s.timer->RemainingTime, before, 1e-3f);
    EXPECT_EQ(s.Shown(), "01:28");
    s.w.time().SetTimeScale(1.0f);
    s.w.Tick();
    EXPECT_NEAR(s.timer->RemainingTime, before - 0.02f, 1e-3f);
}

TEST(TimerTest, WithoutResultScreensTheTimeOutStillRunsOnce) {
    TimerScene s;
    // Cleared before the first tick, so the time-out has no object to call; it must still log once
    // and switch the countdown off.
    s.timer->gameManager = nullptr;
    s.w.Tick();
    s.timer->gameTime = 0.1f;
    s.timer->isTimeStart = true;
    LogCapture log;
    s.w.Ticks(20);
    EXPECT_EQ(log.Count("LevelFailed"), 1);
    EXPECT_FALSE(s.timer->isTimeStart);
}
