/*
 * Draws the engine's current notice as a red strip with centred text, and nothing while there is
 * no notice to show.
 */
#include "frontend/NoticeOverlay.h"

#include "engine/core/Engine.h"
#include "engine/ui/PlayerNotice.h"
#include "frontend/TextCache.h"
#include "frontend/TextureCache.h"
#include "frontend/UiBatch.h"
#include "frontend/UiRenderer.h"

#include <algorithm>

void NoticeOverlay::Draw(Engine& engine, Vec2 screen, UiBatch& batch, TextCache& text,
                         TextureCache& textures) {
    const PlayerNotice* notice = engine.FindSystem<PlayerNotice>();
    if (!notice || !notice->Visible()) return;
    // Sizes are meant for a screen 720 high, so a height of 1080 gives 1.5.
    const float scale = screen.y > 0 ? screen.y / 720.0f : 1.0f;
    // Fades out over its last half second.
    const float alpha = std::clamp(notice->SecondsLeft() / 0.5f, 0.0f, 1.0f);
    const float w = std::min(screen.x * 0.9f, 1000.0f * scale);
    const float h = 96.0f * scale;
    // Centred across and 16 units in from the high-y edge. A 1280 by 720 screen gives a width of
    // 1000, x = 140 and y = 608.
    const Rect r{(screen.x - w) * 0.5f, screen.y - h - 16.0f * scale, w, h};
    const GLuint white = textures.White();
    // The fade multiplies the strip's own 0.92, so at 0.25 seconds left it is drawn at 0.46.
    batch.Rect(white, r.x, r.y, r.width, r.height, {0.55f, 0.08f, 0.08f, 0.92f * alpha});
    const float pad = 20.0f * scale;
    const std::array<Vec2, 4> corners = {Vec2{r.x + pad, r.y}, Vec2{r.x + pad, r.yMax()},
                                         Vec2{r.xMax() - pad, r.yMax()}, Vec2{r.xMax() - pad, r.y}};
    UiRenderer::DrawText(batch, text, notice, corners, notice->Text(), "", false, {1, 1, 1, alpha}, 26, scale,
                         TextAnchor::MiddleCenter);
}
