/*
 * Turns the UI system's draw list and the GUI pass's commands into textured quads in a UiBatch.
 * DrawCanvases gathers the items anew, works out hover and focus once, then picks a texture, uv
 * and colour per item. Text items go on through DrawLabel, which finds the pixel scale, to
 * DrawText, which places each laid-out piece. Nothing here begins or ends the batch, so the caller
 * does that around these calls. Quads are drawn in the order they are added, so DrawGuiPass has to
 * come after DrawCanvases to lie on top.
 */
#include "frontend/UiRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/packages/vehicle/VehicleInputButton.h"
#include "engine/ui/GuiSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "frontend/SelectableTint.h"
#include "frontend/TextCache.h"
#include "frontend/TextureCache.h"
#include "frontend/UiBatch.h"

#include <cmath>

namespace {

// Drops z and keeps the corner order (bottom-left, top-left, top-right, bottom-right) that
// UiBatch::Quad expects.
std::array<Vec2, 4> Flat(const std::array<Vec3, 4>& c) {
    return {Vec2(c[0]), Vec2(c[1]), Vec2(c[2]), Vec2(c[3])};
}

// Texture coordinates of a sprite's rectangle (the whole texture when it is empty).
std::array<Vec2, 4> SpriteUv(const Sprite* sprite) {
    // x, y, width and height as fractions of the texture. A 64 x 32 rectangle at (128, 0) in a 256
    // x 128 texture gives (0.5, 0, 0.25, 0.25), so u runs from 0.5 to 0.75 and v from 0 to 0.25.
    Vec4 r{0, 0, 1, 1};
    if (sprite && sprite->texture && sprite->rect.z > 0 && sprite->rect.w > 0) {
        const float w = static_cast<float>(std::max(sprite->texture->width, 1));
        const float h = static_cast<float>(std::max(sprite->texture->height, 1));
        r = {sprite->rect.x / w, sprite->rect.y / h, sprite->rect.z / w, sprite->rect.w / h};
    }
    return {Vec2{r.x, r.y}, Vec2{r.x, r.y + r.w}, Vec2{r.x + r.z, r.y + r.w}, Vec2{r.x + r.z, r.y}};
}

}  // namespace

// Builds a pixel-sized frame from the quad's top-left corner, lays the text out in it and adds one
// quad per piece, so rotated labels work without a special path.
std::array<Vec2, 2> UiRenderer::DrawText(UiBatch& batch, TextCache& text, const void* owner,
                                         const std::array<Vec2, 4>& c, const std::string& content,
                                         const std::string& fontFile, bool rich, Color color, int fontSize,
                                         float scale, TextAnchor alignment) {
    const Vec2 right = c[2] - c[1], down = c[0] - c[1];
    const float width = glm::length(right), height = glm::length(down);
    // Also guards the divisions below against a collapsed quad; the left edge then serves as the
    // caret.
    if (width < 0.5f || height < 0.5f) return {c[0], c[1]};
    const Vec2 ex = right / width, ey = down / height;  // one pixel right and one down, in screen pixels
    const bool straight = std::fabs(ex.y) < 1e-4f && std::fabs(ey.x) < 1e-4f;
    const TextLayoutResult& layout =
        text.Layout(owner, fontFile, content, rich, color, fontSize, scale, alignment, {width, height});
    // Maps layout coordinates (right and down from the top-left corner) to the screen.
    auto at = [&](float x, float y) { return c[1] + ex * x + ey * y; };
    for (const TextPiece& piece : layout.pieces) {
        const TextTexture& t = text.Get(fontFile, piece.text, piece.style);
        if (!t.id) continue;
        float x = piece.x, y = piece.y;
        if (straight) {  // whole pixels keep small text sharp
            const Vec2 p = at(x, y);
            // Layout y runs down while screen y runs up, hence the opposite signs. With the top
            // edge at 100 and y = 10.3, the point is at 89.7; rounding adds 0.3, y becomes 10 and
            // the point lands on 90.
            x += std::round(p.x) - p.x;
            y -= std::round(p.y) - p.y;
        }
        const float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
        // Here v is 0 along the piece's top edge, the reverse of SpriteUv, where v grows upwards.
        batch.Quad(t.id, {at(x, y + h), at(x, y), at(x + w, y), at(x + w, y + h)},
                   {Vec2{0, 1}, Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}}, piece.color);
    }
    return {at(layout.caret.x, layout.caret.y + layout.caretHeight), at(layout.caret.x, layout.caret.y)};
}

void UiRenderer::DrawLabel(UiBatch& batch, TextCache& text, const Text& label, const UiDrawItem& item,
                           Color color, bool caret, double realTime, GLuint white) {
    const RectTransform* rect = label.GetRectTransform();
    const auto corners = Flat(item.corners);
    const float pixelsWide = glm::length(corners[2] - corners[1]);
    const float unitsWide = rect ? rect->Size().x : 0.0f;
    const float pixelsHigh = glm::length(corners[0] - corners[1]);
    const float unitsHigh = rect ? rect->Size().y : 0.0f;
    // Pixels per canvas unit: a label 200 units wide that covers 300 pixels gives 1.5. Height is
    // used when the width is next to nothing, and 1 when both are.
    const float scale =
        unitsWide > 1e-3f ? pixelsWide / unitsWide : (unitsHigh > 1e-3f ? pixelsHigh / unitsHigh : 1.0f);
    const std::string file = label.font ? label.font->file : std::string();
    const auto caretAt = DrawText(batch, text, &label, corners, label.text, file, label.IsRichText(), color,
                                  label.fontSize, scale, label.alignment);
    // The caret blinks: shown for the first 0.55 of each second.
    if (caret && std::fmod(realTime, 1.0) < 0.55) {
        const Vec2 up = caretAt[1] - caretAt[0];
        const float len = glm::length(up);
        if (len > 0.5f) {
            // The up vector turned a quarter clockwise, so the caret thickens to the right even in
            // a rotated label. For up = (0, 20) and scale 2 this is (3, 0); it is at least one
            // pixel thick.
            const Vec2 side = Vec2{up.y, -up.x} / len * std::max(1.0f, scale * 1.5f);
            batch.Quad(white, {caretAt[0], caretAt[1], caretAt[1] + side, caretAt[0] + side},
                       {Vec2{0, 0}, Vec2{0, 1}, Vec2{1, 1}, Vec2{1, 0}}, color);
        }
    }
}

void UiRenderer::DrawCanvases(Engine& engine, UiBatch& batch, TextCache& text, TextureCache& textures,
                              std::optional<Vec2> mouse, double realTime) {
    // Cleared before the early return, so LastItemCount is 0 when there is no UI system.
    items_.clear();
    UISystem* ui = engine.FindSystem<UISystem>();
    if (!ui) return;
    ui->CollectDrawList(items_);
    const SceneObject* hovered = mouse ? ui->HandlerAt(*mouse) : nullptr;
    const InputField* focused = ui->FocusedField();
    const Text* caretLabel = focused ? focused->textComponent.Get() : nullptr;
    for (const UiDrawItem& item : items_) {
        const Graphic* g = item.graphic;
        if (!g) continue;
        Color color = g->color;
        // A graphic that belongs to a control has its own colour multiplied by the tint for the
        // control's present state; hover counts only when the handler under the mouse is that
        // control's object.
        if (const Selectable* control = SelectableTint::ControlOf(*g)) {
            const bool over = hovered && hovered == &control->Object();
            color = SelectableTint::Multiply(
                color, SelectableTint::TintFor(SelectableTint::VisualOf(*control, over)));
        }
        if (const auto* label = dynamic_cast<const Text*>(g)) {
            // A label that is a control's graphic takes the control's look too.
            DrawLabel(batch, text, *label, item, color, label == caretLabel, realTime, textures.White());
        } else if (const auto* raw = dynamic_cast<const RawImage*>(g)) {
            batch.Quad(textures.Get(raw->texture), Flat(item.corners), SpriteUv(nullptr), color);
        } else if (const auto* image = dynamic_cast<const Image*>(g)) {
            const Sprite* sprite = image->sprite.get();
            // An image without a sprite or texture becomes a plain rectangle in its colour.
            const GLuint id = sprite && sprite->texture ? textures.Get(sprite->texture) : textures.White();
            batch.Quad(id, Flat(item.corners), SpriteUv(sprite), color);
        } else {
            batch.Quad(textures.White(), Flat(item.corners), SpriteUv(nullptr), color);
        }
    }
}

void UiRenderer::DrawGuiPass(Engine& engine, UiBatch& batch, TextureCache& textures) {
    GuiSystem* gui = engine.FindSystem<GuiSystem>();
    if (!gui) return;
    for (const GuiDrawCommand& cmd : gui->Commands()) {
        const Rect& r = cmd.screenRect;
        // The pixel's colour goes into the tint, so the texture cache is not asked for such a
        // layer. A command without a texture takes the other branch.
        if (cmd.texture && cmd.texture->width * cmd.texture->height <= 1) {
            // A one-pixel layer (the fade): its colour as it was when drawn.
            batch.Rect(textures.White(), r.x, r.y, r.width, r.height,
                       SelectableTint::Multiply(cmd.textureColor, cmd.tint));
        } else {
            batch.Rect(textures.Get(cmd.texture), r.x, r.y, r.width, r.height, cmd.tint);
        }
    }
}
