/*
 * Draws placeholder ads over the game's picture through the UI batch. Each call asks the ads
 * service for its current state and keeps none of its own: a banner strip while one is visible and
 * no full-screen ad runs, or a nearly opaque backdrop with a card, a time counter and a close
 * control. The service also supplies the rectangles of the banner and the close control.
 */
#include "frontend/AdsOverlay.h"

#include "engine/core/Engine.h"
#include "engine/packages/ads/AdsService.h"
#include "frontend/TextCache.h"
#include "frontend/TextureCache.h"
#include "frontend/UiBatch.h"
#include "frontend/UiRenderer.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

namespace {

// The order is bottom-left, top-left, top-right, bottom-right, as in UiDrawItem::corners.
std::array<Vec2, 4> Corners(const Rect& r) {
    return {Vec2{r.x, r.y}, Vec2{r.x, r.yMax()}, Vec2{r.xMax(), r.yMax()}, Vec2{r.xMax(), r.y}};
}

// The four strips lie inside the rectangle and overlap at its corners, which stays invisible
// because both callers pass an opaque colour.
void Frame(UiBatch& batch, GLuint white, const Rect& r, float t, Color c) {
    batch.Rect(white, r.x, r.y, r.width, t, c);
    batch.Rect(white, r.x, r.yMax() - t, r.width, t, c);
    batch.Rect(white, r.x, r.y, t, r.height, c);
    batch.Rect(white, r.xMax() - t, r.y, t, r.height, c);
}

}  // namespace

void AdsOverlay::Draw(Engine& engine, Vec2 screen, UiBatch& batch, TextCache& text, TextureCache& textures) {
    AdsService* ads = engine.FindSystem<AdsService>();
    if (!ads) return;
    const GLuint white = textures.White();
    // Sizes are given for a screen 720 pixels high: at 1080 the scale is 1.5 and the banner's
    // border grows from 2 to 3 pixels.
    const float scale = screen.y > 0 ? screen.y / 720.0f : 1.0f;
    // Kept between calls so that its storage is reused; it has to be cleared before each text.
    static thread_local std::string line;

    if (ads->Banner().visible && !ads->IsShowing()) {
        const Rect r = ads->BannerRect(screen);
        batch.Rect(white, r.x, r.y, r.width, r.height, {0.12f, 0.12f, 0.16f, 0.92f});
        Frame(batch, white, r, std::max(1.0f, 2.0f * scale), {0.95f, 0.75f, 0.15f, 1});
        line.clear();
        fmt::format_to(std::back_inserter(line), "AD PLACEHOLDER · banner · {}", ads->Banner().placementId);
        UiRenderer::DrawText(batch, text, &ads->Banner(), Corners(r), line, "", false, {1, 1, 1, 1}, 18,
                             scale, TextAnchor::MiddleCenter);
    }

    if (const AdsService::ShowState* show = ads->CurrentShow()) {
        batch.Rect(white, 0, 0, screen.x, screen.y, {0.05f, 0.06f, 0.09f, 0.97f});
        const Rect card{screen.x * 0.15f, screen.y * 0.25f, screen.x * 0.7f, screen.y * 0.5f};
        batch.Rect(white, card.x, card.y, card.width, card.height, {0.16f, 0.18f, 0.24f, 1});
        Frame(batch, white, card, std::max(1.0f, 3.0f * scale), {0.95f, 0.75f, 0.15f, 1});
        line.clear();
        fmt::format_to(std::back_inserter(line),
                       "<b>AD PLACEHOLDER</b>\n{}{}\n\n<size=22>{:.0f} s of {:.0f} s</size>",
                       show->placementId, show->testMode ? " (test ad)" : "",
                       ShownSeconds(show->elapsed, show->duration), std::ceil(show->duration));
        UiRenderer::DrawText(batch, text, show, Corners(card), line, "", true, {1, 1, 1, 1}, 34, scale,
                             TextAnchor::MiddleCenter);
        const Rect close = ads->CloseControlRect(screen);
        const bool ready = show->canComplete();
        batch.Rect(white, close.x, close.y, close.width, close.height,
                   ready ? Color{0.92f, 0.92f, 0.92f, 1} : Color{0.35f, 0.35f, 0.38f, 1});
        UiRenderer::DrawText(batch, text, &show->duration, Corners(close), "X", "", false,
                             ready ? Color{0.1f, 0.1f, 0.1f, 1} : Color{0.8f, 0.8f, 0.8f, 1}, 36, scale,
                             TextAnchor::MiddleCenter);
    }
}

// Rounding the length up lets the counter reach the figure printed beside it: 20 s into a 14.5 s
// ad gives 15, while 14.6 s still gives 14.
double AdsOverlay::ShownSeconds(double elapsed, double duration) {
    return std::floor(std::clamp(elapsed, 0.0, std::ceil(std::max(duration, 0.0))));
}
