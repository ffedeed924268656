// Frame pacing, frame statistics, the focus pause, keys and control looks.
#include "frontend/FocusPause.h"
#include "frontend/FramePacer.h"
#include "frontend/FrameStats.h"
#include "frontend/GamepadInput.h"
#include "frontend/KeyMap.h"
#include "frontend/SelectableTint.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/PointerEvent.h"
#include "engine/ui/Button.h"
#include "support/TestWorld.h"

#include <SDL.h>

#include <gtest/gtest.h>

namespace {

// With vertical sync on, the swap sets the pace and the timer must run out a little earlier: at 60
// Hz, 1 / 63 s is about 15.9 ms against a refresh of 16.7 ms. A timer as long as the refresh could
// miss it and drop a frame. With vertical sync off the timer is the sole limit, so it takes the
// full frame time.
TEST(FramePacer, FollowsVSyncCountAndTargetFrameRate) {
    struct Case {
        int target, vsync, hz;
        int swap;
        double minFrame;
    } cases[] = {
        {-1, 1, 60, 1, 1.0 / (60 * 1.05)},  // the swap waits; the timer only backs it up
        {30, 1, 60, 1, 1.0 / (60 * 1.05)},  // with vertical sync the target rate is not used
        {-1, 2, 60, 1, 2.0 / (60 * 1.05)},  // every second refresh
        {30, 0, 60, 0, 1.0 / 30},           // no vertical sync: the target rate
        {-1, 0, 144, 0, 1.0 / 144},         // no target: the display's rate
        {-1, 0, 0, 0, 1.0 / 60},            // a display that does not tell its rate
        {100000, 0, 60, 0, 1.0 / 1000},     // absurd targets are held to 1000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << " fps, vsync " << c.vsync << ", " << c.hz << " Hz");
        const PacingPlan plan = FramePacer::Plan(c.target, c.vsync, c.hz);
        EXPECT_EQ(plan.swapInterval, c.swap);
        EXPECT_NEAR(plan.minFrameSeconds, c.minFrame, 1e-9);
    }
}

// The ring holds 4 frames, so the fifth record pushes out the oldest and index 0 moves on to the
// next. Total is update plus render, here 2, 3, 4 and 5 ms.
TEST(FrameStats, PercentilesByNearestRankOverTheLastFrames) {
    FrameStats stats(4);
    // With nothing recorded yet a percentile answers 0 instead of reading an empty buffer.
    EXPECT_EQ(stats.Percentile(FrameStats::Part::Total, 50), 0.0);
    for (double ms : {9.0, 1.0, 2.0, 3.0, 4.0}) stats.Record({ms, 1.0});  // the 9 falls out
    EXPECT_EQ(stats.Count(), 4u);
    EXPECT_DOUBLE_EQ(stats.At(0).updateMs, 1.0);
    EXPECT_DOUBLE_EQ(stats.Last().updateMs, 4.0);
    EXPECT_DOUBLE_EQ(stats.Percentile(FrameStats::Part::Update, 50), 2.0);
    // Nearest rank rounds up and does not interpolate: 50% of 4 frames is rank 2, the value 2,
    // while 51% is 2.04, so rank 3, the value 3.
    EXPECT_DOUBLE_EQ(stats.Percentile(FrameStats::Part::Update, 51), 3.0);
    EXPECT_DOUBLE_EQ(stats.Percentile(FrameStats::Part::Update, 100), 4.0);
    // Rank 0 does not exist, so 0% gives the smallest total, 1 + 1 = 2.
    EXPECT_DOUBLE_EQ(stats.Percentile(FrameStats::Part::Total, 0), 2.0);
    EXPECT_DOUBLE_EQ(stats.Mean(FrameStats::Part::Render), 1.0);
}

TEST(FocusPause, TimeAndSoundStopInTheBackgroundAndComeBack) {
    TestWorld world;
    Time& time = world.time();
    AudioSystem& audio = world.engine().GetSystem<AudioSystem>();
    // A scale other than 1 shows that the game's own value comes back and not a default.
    time.SetTimeScale(0.5f);
    FocusPause pause(world.engine());
    pause.FocusLost();
    // A second loss that saved the scale again would keep 0, and the game would stay frozen after
    // the focus returns.
    pause.FocusLost();  // twice: still the game's own scale kept
    EXPECT_EQ(time.TimeScale(), 0.0f);
    EXPECT_TRUE(audio.Paused());
    EXPECT_TRUE(pause.Muted());
    EXPECT_FLOAT_EQ(pause.KeptTimeScale(), 0.5f);
    world.Tick();
    pause.FocusGained();
    EXPECT_FLOAT_EQ(time.TimeScale(), 0.5f);
    EXPECT_FALSE(audio.Paused());
    EXPECT_FALSE(pause.Muted());
}

// Regaining focus undoes just what the pause itself did. Sound that was paused before the loss
// stays paused, and a time scale that is no longer 0 was set by somebody else and is kept.
TEST(FocusPause, WhatTheGameSetMeanwhileStands) {
    TestWorld world;
    Time& time = world.time();
    AudioSystem& audio = world.engine().GetSystem<AudioSystem>();
    audio.SetPaused(true);  // a result screen holds the sound already
    FocusPause pause(world.engine());
    pause.FocusLost();
    time.SetTimeScale(0.000001f);  // a frozen screen opened in the background
    pause.FocusGained();
    // This comparison is relative, within a few float steps, so neither 0 nor the earlier scale
    // would pass for 0.000001.
    EXPECT_FLOAT_EQ(time.TimeScale(), 0.000001f);
    EXPECT_TRUE(audio.Paused());
}

// Scancodes name positions, so the W entry is the same physical key on a French keyboard, where it
// types Z. Several codes may share one key, as Escape and Android's Back do, and codes without a
// counterpart give None. In SDL the 0 key comes after 9, so it needs its own entry besides the run
// from 1 to 9.
TEST(KeyMap, KeysByTheirPlaceOnTheKeyboard) {
    struct Case {
        SDL_Scancode code;
        Key key;
    } cases[] = {
        {SDL_SCANCODE_W, Key::W},           {SDL_SCANCODE_A, Key::A},
        {SDL_SCANCODE_Z, Key::Z},           {SDL_SCANCODE_UP, Key::Up},
        {SDL_SCANCODE_SPACE, Key::Space},   {SDL_SCANCODE_LSHIFT, Key::LeftShift},
        {SDL_SCANCODE_ESCAPE, Key::Escape}, {SDL_SCANCODE_AC_BACK, Key::Escape},
        {SDL_SCANCODE_1, Key::Alpha1},      {SDL_SCANCODE_9, Key::Alpha9},
        {SDL_SCANCODE_0, Key::Alpha0},      {SDL_SCANCODE_KP_ENTER, Key::Return},
        {SDL_SCANCODE_F1, Key::None},       {SDL_SCANCODE_UNKNOWN, Key::None},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyMap::FromScancode(c.code), c.key) << SDL_GetScancodeName(c.code);
}

// The states pile up on one button that is never released, which shows their rank: disabled beats
// pressed, and pressed beats hovered. The second argument says whether the pointer is over it.
TEST(SelectableTint, PressedSwitchedOffAndHoveredLooks) {
    TestWorld world;
    auto* button = world.Add<Button>("Button");
    EXPECT_EQ(SelectableTint::VisualOf(*button, false), SelectableVisual::Normal);
    EXPECT_EQ(SelectableTint::VisualOf(*button, true), SelectableVisual::Highlighted);
    button->OnPointerDown(PointerEventData{});
    EXPECT_EQ(SelectableTint::VisualOf(*button, true), SelectableVisual::Pressed);
    button->interactable = false;
    EXPECT_EQ(SelectableTint::VisualOf(*button, true), SelectableVisual::Disabled);
    EXPECT_LT(SelectableTint::TintFor(SelectableVisual::Pressed).r, 1.0f);
    EXPECT_LT(SelectableTint::TintFor(SelectableVisual::Disabled).a, 1.0f);
}

// The dead zone is 0.15 of full travel, and the rest is stretched back to 0..1 so that steering
// starts from 0 at its edge without a jump. A stick at 3000 is 0.09 and gives 0; 16384 is about
// 0.5 and gives 0.35 / 0.85, about 0.41.
TEST(GamepadInput, SticksAndTriggersWithADeadZone) {
    struct Case {
        int stick, left, right;
        float steer, brake, throttle;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},         {3000, 1000, 1000, 0, 0, 0},  // resting pads drift a little
        {32767, 0, 32767, 1, 0, 1}, {-32768, 32767, 0, -1, 1, 0}, {16384, 0, 0, (0.5f - 0.15f) / 0.85f, 0, 0},
    };
    for (const Case& c : cases) {
        const VehicleInput in = GamepadInput::FromAxes(c.stick, c.left, c.right, false);
        // The tolerance also takes in the uneven integer range, where -32768 / 32767 is slightly
        // below -1.
        EXPECT_NEAR(in.steer, c.steer, 1e-3f);
        EXPECT_NEAR(in.brake, c.brake, 1e-3f);
        EXPECT_NEAR(in.throttle, c.throttle, 1e-3f);
    }
}

}  // namespace
