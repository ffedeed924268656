// The black layer over the screen: 0.2 of opacity per second of game time
// towards black or clear, drawn over the whole screen on every GUI pass.
#include "TrafficTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/GuiSystem.h"
#include "gameplay/FadeCamera.h"

#include <gtest/gtest.h>

namespace {

// An 8-bit channel stores opacity in steps of 1/255, so a rounded value is off by at most half a
// step, about 0.002; the small extra covers float error.
constexpr float kPixelStep = 0.5f / 255.0f + 1e-6f;

struct Fade {
    TestWorld w{0.02f};
    FadeCamera* fade = nullptr;

    // The opacity is set before the first tick, so the fade starts from this value.
    Fade(bool on, float alpha) {
        RegisterTrafficForTests();
        SceneObject* o = w.Create("FadeCamera");
        fade = o->AddComponent<FadeCamera>();
        fade->IsFadeOn = on;
        fade->_alpha = alpha;
    }
    // The layer's opacity as its 8-bit pixel holds it.
    float Drawn() const { return fade->_texture->GetPixel(0, 0).a; }
};

}  // namespace

TEST(FadeCameraTest, AFullFadeTakesFiveSecondsOfGameTime) {
    struct Case {
        bool on;
        float from, to;
        const char* line;
    } cases[] = {
        {false, 1.0f, 0.0f, "FalseIsFade + _alpha"},
        {true, 0.0f, 1.0f, "TrueIsFade + _alpha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Fade f(c.on, c.from);
        LogCapture log;
        f.w.Tick();  // starts, then the first step
        // 125 frames of 0.02 s are 2.5 s, and at 0.2 per second that is a change of 0.5.
        f.w.Ticks(124);
        EXPECT_NEAR(f.fade->_alpha, c.from + (c.to - c.from) * 0.5f, 1e-4f) << "half way at 2.5 s";
        EXPECT_NEAR(f.Drawn(), f.fade->_alpha, kPixelStep) << "the layer shows the current opacity";
        f.w.Ticks(124);
        EXPECT_NE(f.fade->_alpha, c.to) << "not there before 5 s";
        // Frames 250 and 251: the second leaves room for rounding left over from adding 0.004 at a
        // time.
        f.w.Ticks(2);
        EXPECT_EQ(f.fade->_alpha, c.to) << "there at 5 s and held at the end";
        EXPECT_EQ(f.Drawn(), c.to);
        const Color pixel = f.fade->_texture->GetPixel(0, 0);
        EXPECT_EQ(pixel.r + pixel.g + pixel.b, 0.0f) << "always black";
        // One line is written per step, and 250 steps of 0.004 cover the full range, although 251
        // frames have run.
        EXPECT_EQ(log.Count(c.line), 250);
        // Cleared so that the count of zero below covers only frames after the end was reached.
        log.Clear();
        f.w.Ticks(10);
        EXPECT_EQ(f.fade->_alpha, c.to);
        EXPECT_EQ(log.Count("IsFade"), 0) << "nothing more to do, nothing written";
    }
}

TEST(FadeCameraTest, AtItsEndAlreadyNothingChangesAndNothingIsWritten) {
    struct Case {
        bool on;
        float alpha;
    } cases[] = {{false, 0.0f}, {true, 1.0f}};
    for (const Case& c : cases) {
        Fade f(c.on, c.alpha);
        LogCapture log;
        f.w.Ticks(30);
        EXPECT_EQ(f.fade->_alpha, c.alpha);
        EXPECT_NEAR(f.Drawn(), c.alpha, kPixelStep);
        EXPECT_EQ(log.Count("IsFade"), 0);
    }
}

TEST(FadeCameraTest, TheFrozenScreenHoldsTheFade) {
    Fade f(false, 1.0f);
    f.w.Tick();
    f.w.time().SetTimeScale(0.000001f);
    // The first tick left 0.996; these frames take off only about 0.000002 more.
    f.w.RunSeconds(10.0f);
    EXPECT_GT(f.fade->_alpha, 0.99f);
    EXPECT_LT(f.fade->_alpha, 1.0f) << "almost still, not frozen";
    f.w.time().SetTimeScale(1.0f);
    // 5 s would remove 1.0, more than the 0.996 left, so the exact 0 also shows that the opacity
    // stops at its limit.
    f.w.RunSeconds(5.0f);
    EXPECT_EQ(f.fade->_alpha, 0.0f);
}

TEST(FadeCameraTest, DrawsTheLayerOverTheWholeScreen) {
    Fade f(true, 0.25f);
    f.w.engine().GetSystem<InputSystem>().SetScreenSize(800, 480);
    // Two steps of 0.004 raise 0.25 to 0.258. A single draw command after two frames shows that
    // the list holds the latest frame only.
    f.w.Ticks(2);
    const auto& draws = f.w.engine().GetSystem<GuiSystem>().Commands();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].screenRect, Rect(0, 0, 800, 480));
    EXPECT_EQ(draws[0].texture, f.fade->_texture);
    EXPECT_NEAR(draws[0].textureColor.a, 0.25f + 2 * 0.02f * 0.2f, kPixelStep);
    // One pixel is enough, since the layer has one colour and is stretched over the screen
    // rectangle.
    EXPECT_EQ(f.fade->_texture->width, 1);
    EXPECT_EQ(f.fade->_texture->height, 1);
}
