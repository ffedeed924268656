/*
 * Checks what immediate-mode drawing leaves in the GUI system's command list. A component draws
 * from OnGUI during a tick, or a test calls Gui directly, and the recorded commands are then read
 * back. A command holds the texture's colour by value, so later changes to the texture do not
 * alter it.
 */
#include "engine/input/InputSystem.h"
#include "engine/ui/Gui.h"
#include "engine/ui/GuiSystem.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// A black layer over the screen whose opacity falls by a quarter each frame.
class FadeLayer : public Component {
  public:
    std::shared_ptr<Texture> texture = std::make_shared<Texture>();
    FadeLayer() { texture->rgba = {0, 0, 0, 255}; }
    // Computed as int so that going below zero can be clamped instead of wrapping: 255, 191, 127,
    // 63, then 0.
    void Update() override {
        const int a = texture->rgba[3] - 64;
        texture->rgba[3] = static_cast<uint8_t>(a < 0 ? 0 : a);
    }
    void OnGUI() override {
        const Vec2 screen = GetEngine().GetSystem<InputSystem>().ScreenSize();
        Gui::DrawTexture(Rect(0, 0, screen.x, screen.y), texture);
    }
};
}  // namespace

TEST(GuiTest, EachFrameRecordsItsOwnDraws) {
    TestWorld w;
    auto* fade = w.Add<FadeLayer>("Fade");
    GuiSystem& gui = w.engine().GetSystem<GuiSystem>();
    // Update runs before OnGUI within the tick, so the first recorded alpha is already 191, not
    // 255.
    w.Tick();
    ASSERT_EQ(gui.Commands().size(), 1u);
    const GuiDrawCommand& c = gui.Commands()[0];
    EXPECT_EQ(c.screenRect, Rect(0, 0, 1280, 720));
    EXPECT_EQ(c.texture, fade->texture);
    EXPECT_EQ(c.tint, Color::White());
    EXPECT_NEAR(c.textureColor.a, 191 / 255.0f, 1e-6f);
    EXPECT_EQ(c.frame, w.time().FrameCount());

    w.Tick();
    ASSERT_EQ(gui.Commands().size(), 1u) << "draws do not pile up from frame to frame";
    EXPECT_NEAR(gui.Commands()[0].textureColor.a, 127 / 255.0f, 1e-6f) << "the colour as it was when drawn";

    // A disabled component draws nothing, and the previous frame's command must not linger.
    fade->SetEnabled(false);
    w.Tick();
    EXPECT_TRUE(gui.Commands().empty());
}

TEST(GuiTest, DrawingNothingIsAnError) {
    TestWorld w;
    LogCapture log;
    Gui::DrawTexture(Rect(0, 0, 1, 1), nullptr);
    EXPECT_TRUE(log.Contains("no texture"));
    EXPECT_TRUE(w.engine().GetSystem<GuiSystem>().Commands().empty());
}

TEST(GuiTest, FlatColourTexturesReportTheirColour) {
    TestWorld w;
    auto t = std::make_shared<Texture>();
    t->color = Color(0.2f, 0.4f, 0.6f, 0.5f);
    // The red tint must stay separate from the texture's colour, not be multiplied into it.
    Gui::DrawTexture(w.engine(), Rect(1, 2, 3, 4), t, Color(1, 0, 0, 1));
    const auto& commands = w.engine().GetSystem<GuiSystem>().Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].textureColor, t->color);
    EXPECT_EQ(commands[0].tint, Color(1, 0, 0, 1));
}
