// The window's input as the game's: mouse and touches as pointers (several
// fingers at once), keys, high-DPI coordinates, and presses that go to a
// full-screen ad instead of the game.
#include "frontend/InputMapper.h"

#include "engine/input/InputSystem.h"
#include "engine/packages/ads/AdsService.h"
#include "support/TestWorld.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <cstring>

namespace {

// SDL_Event is a union, so the member filled in has to be the one that belongs to the type: motion
// for a move, button for a press or a release. Coordinates are window points counted from the top
// left.
SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// SDL gives touches as fractions of the window, 0 to 1 from the top left, and tells fingers apart
// by fingerId alone.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The tests read the queue of pointer events straight after Handle, with no tick in between, so
// events stay there in the order they came.
class InputMapperTest : public ::testing::Test {
  protected:
    InputSystem& input() { return world.engine().GetSystem<InputSystem>(); }
    const std::vector<PointerInput>& pending() { return input().PendingEvents(); }
    // Has to stand before the mapper: members are built in the order of declaration and the mapper
    // is given this world's engine. They go in reverse, so the mapper goes first.
    TestWorld world;
    WindowMetrics m{640, 360, 1280, 720};  // a high-DPI window: two pixels a point
    InputMapper mapper{world.engine()};
};

// Points are scaled by 2 and y is turned over: (320, 360) becomes x = 640 and y = 720 - 720 = 0. A
// touch at (0.25, 0.75) skips the point size and gives 1280 * 0.25 = 320 and 720 * 0.25 = 180.
TEST_F(InputMapperTest, WindowPointsBecomeScreenPixelsFromTheBottomLeft) {
    EXPECT_EQ(InputMapper::WindowToScreen(0, 0, m), Vec2(0, 720));
    EXPECT_EQ(InputMapper::WindowToScreen(320, 360, m), Vec2(640, 0));
    EXPECT_EQ(InputMapper::TouchToScreen(0.25f, 0.75f, m), Vec2(320, 180));
    EXPECT_EQ(InputMapper::TouchToScreen(1.5f, -1.0f, m), Vec2(1280, 720));  // held on the screen
}

TEST_F(InputMapperTest, TheMouseIsATouchPointer) {
    EXPECT_TRUE(mapper.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 10, 350), m));
    EXPECT_TRUE(mapper.Handle(Mouse(SDL_MOUSEMOTION, 20, 340), m));
    EXPECT_TRUE(mapper.Handle(Mouse(SDL_MOUSEBUTTONUP, 30, 330), m));
    // Handle answers false and queues nothing here, yet the position is still noted, which the
    // last check of this test reads as (80, 80).
    EXPECT_FALSE(mapper.Handle(Mouse(SDL_MOUSEMOTION, 40, 320), m));  // moving without a press is no drag
    ASSERT_EQ(pending().size(), 3u);
    EXPECT_EQ(pending()[0].phase, PointerPhase::Down);
    EXPECT_EQ(pending()[0].pointerId, InputMapper::kMousePointer);
    EXPECT_EQ(pending()[0].position, Vec2(20, 20));
    EXPECT_EQ(pending()[1].phase, PointerPhase::Drag);
    EXPECT_EQ(pending()[2].phase, PointerPhase::Up);
    EXPECT_EQ(pending()[2].position, Vec2(60, 60));
    ASSERT_TRUE(mapper.MousePosition());
    EXPECT_EQ(*mapper.MousePosition(), Vec2(80, 80));
}

// Pointer ids start at 1 and the lowest free one is given out. Finger 77 gets 1 and 78 gets 2;
// once 77 is lifted, 79 takes 1 while 78 keeps 2 for its whole press.
TEST_F(InputMapperTest, EachFingerIsAPointerOfItsOwn) {
    mapper.Handle(Finger(SDL_FINGERDOWN, 77, 0.1f, 0.9f), m);  // steering button
    mapper.Handle(Finger(SDL_FINGERDOWN, 78, 0.9f, 0.9f), m);  // accelerator
    mapper.Handle(Finger(SDL_FINGERUP, 77, 0.1f, 0.9f), m);
    mapper.Handle(Finger(SDL_FINGERDOWN, 79, 0.5f, 0.5f), m);  // takes the first free id again
    mapper.Handle(Finger(SDL_FINGERMOTION, 78, 0.8f, 0.9f), m);
    ASSERT_EQ(pending().size(), 5u);
    EXPECT_EQ(pending()[0].pointerId, 1);
    EXPECT_EQ(pending()[1].pointerId, 2);
    EXPECT_EQ(pending()[2].pointerId, 1);
    EXPECT_EQ(pending()[2].phase, PointerPhase::Up);
    EXPECT_EQ(pending()[3].pointerId, 1);
    EXPECT_EQ(pending()[4].pointerId, 2);
    EXPECT_EQ(pending()[4].phase, PointerPhase::Drag);
    // A lost focus lets go of both fingers still down, where they are.
    mapper.ReleaseAll();
    ASSERT_EQ(pending().size(), 7u);
    EXPECT_EQ(pending()[5].phase, PointerPhase::Up);
    EXPECT_EQ(pending()[6].phase, PointerPhase::Up);
    // The release uses the last place the finger moved to, 0.8 * 1280 = 1024, and not the 0.9
    // where it went down. A touch y of 0.9 from the top is 0.1 from the bottom, 72 pixels.
    EXPECT_NEAR(pending()[6].position.x, 0.8f * 1280, 1e-3f);
    EXPECT_NEAR(pending()[6].position.y, 0.1f * 720, 1e-3f);
}

TEST_F(InputMapperTest, MoreFingersThanTheGameFollowsAreLeftOut) {
    for (int f = 0; f < InputMapper::kMaxFingers + 2; ++f)
        mapper.Handle(Finger(SDL_FINGERDOWN, 100 + f, 0.5f, 0.5f), m);
    EXPECT_EQ(pending().size(), static_cast<size_t>(InputMapper::kMaxFingers));
    // This finger was the first one over the limit and never got a pointer, so lifting it must not
    // send an Up without a Down.
    EXPECT_FALSE(mapper.Handle(Finger(SDL_FINGERUP, 100 + InputMapper::kMaxFingers, 0.5f, 0.5f), m));
}

TEST_F(InputMapperTest, KeysAndTypedText) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    // Only the scancode is filled in, because keys are mapped by position and not by the symbol
    // they type.
    down.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    EXPECT_TRUE(mapper.Handle(down, m));
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "Ana");
    mapper.Handle(text, m);
    // Keys and text are asked for after a tick, unlike the pointer events, which are read from the
    // queue directly.
    world.Tick();
    EXPECT_TRUE(input().GetKeyDown(Key::Escape));  // the Back key
    EXPECT_EQ(input().FrameText(), "Ana");
}

TEST_F(InputMapperTest, PressesGoToAFullScreenAdAndNotToTheGame) {
    AdsService& ads = world.engine().GetSystem<AdsService>();
    std::string error;
    // Zero delays let each step finish within a few ticks, and ten seconds of showing keep the ad
    // from ending by itself before the click.
    ASSERT_TRUE(ads.Configure("init_delay=0;load_delay=0;show_seconds=10;interactive=1", error)) << error;
    ads.Initialize("1234", true, nullptr);
    world.Ticks(3);
    ads.Load("Interstitial_Android", nullptr);
    world.Ticks(3);
    ads.Show("Interstitial_Android", nullptr);
    world.Ticks(2);
    ASSERT_TRUE(ads.IsShowing());
    const Rect close = ads.CloseControlRect(input().ScreenSize());
    const WindowMetrics flat{1280, 720, 1280, 720};
    const Vec2 c = close.Center();
    // The close control is given from the bottom left and mouse events count from the top, so y is
    // turned back with 720 - y. The flat metrics have one pixel a point, so no scaling comes in
    // between.
    mapper.Handle(Mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(c.x), static_cast<int>(720 - c.y)), flat);
    mapper.Handle(Mouse(SDL_MOUSEBUTTONUP, static_cast<int>(c.x), static_cast<int>(720 - c.y)), flat);
    // The click closes the ad, but neither its press nor its release may reach the game's queue,
    // or a button beneath the ad would react too.
    EXPECT_TRUE(pending().empty());
    EXPECT_FALSE(ads.IsShowing());
}

}  // namespace
