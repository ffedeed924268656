// GuiSystem: the draw list of the immediate-mode GUI pass.
//
// Components draw from their OnGUI through Gui (Gui::DrawTexture). The list
// is emptied when a frame's GUI pass begins and is complete once every
// component's OnGUI has run, so after a frame it holds exactly that frame's
// draws, in the order they were made; the front end draws them over the
// scene and the UI, and headless tests read them.
#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/Rect.h"

#include <cstdint>
#include <memory>
#include <vector>

struct GuiDrawCommand {
    Rect screenRect;                   // screen pixels, origin bottom-left
    std::shared_ptr<Texture> texture;  // the texture drawn (kept alive until the next pass)
    Color tint = Color::White();
    // The texture's colour when it was drawn: its first pixel, or its flat
    // colour when it has no pixels (what a one-pixel fade layer shows).
    Color textureColor = Color::White();
    int64_t frame = 0;
};

class GuiSystem final : public EngineSystem {
  public:
    explicit GuiSystem(Engine& engine) : EngineSystem(engine) {}

    void OnGuiBegin() override { commands_.clear(); }

    void Add(GuiDrawCommand command);
    const std::vector<GuiDrawCommand>& Commands() const { return commands_; }

  private:
    std::vector<GuiDrawCommand> commands_;
};
