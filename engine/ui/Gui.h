// Gui: immediate-mode drawing from a component's OnGUI, in screen pixels with
// the origin at the bottom-left (like every screen coordinate of the game).
//
//     void FadeCamera::OnGUI() {
//         const Vec2 screen = GetEngine().GetSystem<InputSystem>().ScreenSize();
//         Gui::DrawTexture(Rect(0, 0, screen.x, screen.y), texture_, Color::White());
//     }
//
// Draws are recorded in the GuiSystem of the engine that runs now.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/Rect.h"

#include <memory>

class Engine;

class Gui {
  public:
    // Draws `texture` stretched over `screenRect`, multiplied by `tint`.
    // A missing texture draws nothing and logs an error.
    static void DrawTexture(const Rect& screenRect, const std::shared_ptr<Texture>& texture,
                            Color tint = Color::White());
    static void DrawTexture(Engine& engine, const Rect& screenRect, const std::shared_ptr<Texture>& texture,
                            Color tint = Color::White());
};
