/*
 * Turns a draw call into a recorded command for the engine's GuiSystem. The overload without an
 * engine looks up the current one and forwards to the other, which checks the texture before
 * reading its colour.
 */
#include "engine/ui/Gui.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/GuiSystem.h"

namespace {
Color ColorOf(const Texture& t) {
    // Bytes 0 to 255 map to 0 to 1, so 51 becomes 0.2.
    if (t.rgba.size() >= 4)
        return Color(t.rgba[0] / 255.0f, t.rgba[1] / 255.0f, t.rgba[2] / 255.0f, t.rgba[3] / 255.0f);
    return t.color;
}
}  // namespace

void Gui::DrawTexture(const Rect& screenRect, const std::shared_ptr<Texture>& texture, Color tint) {
    Engine* engine = Engine::Current();
    if (!engine) {
        Log::Error("Gui::DrawTexture: no engine is running");
        return;
    }
    DrawTexture(*engine, screenRect, texture, tint);
}

void Gui::DrawTexture(Engine& engine, const Rect& screenRect, const std::shared_ptr<Texture>& texture,
                      Color tint) {
    if (!texture) {
        Log::Error("Gui::DrawTexture: there is no texture to draw");
        return;
    }
    GuiDrawCommand command;
    command.screenRect = screenRect;
    command.texture = texture;
    command.tint = tint;
    // The colour is copied now, because the texture is shared and may change after the draw.
    command.textureColor = ColorOf(*texture);
    engine.GetSystem<GuiSystem>().Add(std::move(command));
}
