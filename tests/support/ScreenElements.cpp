/*
 * Measures the UI as drawn and reports broken layout rules as sentences. Visible turns the draw
 * list into screen rectangles with their roles, and LayoutFaults and CoverFaults both start from
 * that list, so whatever it leaves out is exempt from their element checks. Sizes are in pixels of
 * the current screen, and small differences within kTolerance are forgiven.
 */
#include "support/ScreenElements.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/packages/ads/AdsService.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

#include <fmt/format.h>
#include <algorithm>
#include <optional>

namespace {

std::string Describe(const Rect& r) {
    return fmt::format("[{:.0f}, {:.0f}, {:.0f}, {:.0f}]", r.x, r.y, r.width, r.height);
}

// The shared width and height must both exceed the tolerance. Spans 0 to 100 and 99.8 to 150 share
// 0.2 px, which does not count at 0.5. Rects that are apart give a negative value, and an empty
// rect overlaps nothing.
bool Overlap(const Rect& a, const Rect& b, float tolerance) {
    const float w = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin());
    const float h = std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin());
    return w > tolerance && h > tolerance;
}

// Starts at the parent of `b`, so an object is not its own ancestor.
bool IsAncestor(const SceneObject* a, const SceneObject* b) {
    for (const SceneObject* p = b->Parent(); p; p = p->Parent())
        if (p == a) return true;
    return false;
}

// A panel that slides in from off screen: wholly outside the screen it is parked, not misplaced.
bool Parked(const ScreenElement& e, Vec2 screen) {
    const Rect& r = e.rect;
    return r.xMax() <= 0.0f || r.yMax() <= 0.0f || r.xMin() >= screen.x || r.yMin() >= screen.y;
}

}  // namespace

// Walks up to the root and puts each name in front, which gives the same "/UI/GameUI" form that
// scene lookups take.
std::string ScreenElements::PathOf(const SceneObject& object) {
    std::string path;
    for (const SceneObject* o = &object; o; o = o->Parent()) path = "/" + o->Name() + path;
    return path;
}

std::vector<ScreenElement> ScreenElements::Visible(Engine& engine) {
    UISystem& ui = engine.GetSystem<UISystem>();
    const Vec2 screen = engine.GetSystem<InputSystem>().ScreenSize();
    // Layout comes before collecting, so the corners below match the scene as it stands now.
    ui.LayoutAll();
    std::vector<UiDrawItem> items;
    ui.CollectDrawList(items);
    std::vector<ScreenElement> out;
    for (const UiDrawItem& item : items) {
        const SceneObject& o = item.graphic->Object();
        // The box around all corners, so a rotated graphic is measured by its upright bounds.
        Vec2 lo{item.corners[0].x, item.corners[0].y}, hi = lo;
        for (const Vec3& c : item.corners) {
            lo = glm::min(lo, Vec2{c.x, c.y});
            hi = glm::max(hi, Vec2{c.x, c.y});
        }
        const Rect r = Rect::MinMax(lo, hi);
        const bool wide = r.xMin() <= kTolerance && r.xMax() >= screen.x - kTolerance;
        const bool high = r.yMin() <= kTolerance && r.yMax() >= screen.y - kTolerance;
        // Clearing relies on the items coming in drawing order, back to front: only what was drawn
        // earlier is dropped. A full-screen graphic that takes no presses falls through to the
        // backdrop line and hides nothing.
        if (wide && high && item.graphic->raycastTarget) {
            out.clear();  // a full-screen panel: what lies under it is out of reach and out of sight
            continue;
        }
        if (wide || high) continue;  // a backdrop
        if (item.graphic->color.a <= 0.0f) continue;
        ScreenElement e;
        e.object = &o;
        e.graphic = item.graphic;
        e.rect = r;
        const auto* text = dynamic_cast<const Text*>(item.graphic);
        e.text = text && !text->text.empty();
        SceneObject* mutableObject = const_cast<SceneObject*>(&o);
        // The handler has to be the object itself. A graphic whose press goes to another object,
        // such as a label inside a button, is not a control.
        e.control = item.graphic->raycastTarget && ui.HandlerFor(mutableObject) == &o;
        e.path = PathOf(o);
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<std::string> ScreenElements::LayoutFaults(Engine& engine) {
    const Vec2 screen = engine.GetSystem<InputSystem>().ScreenSize();
    const std::vector<ScreenElement> shown = Visible(engine);
    // At 1280x720 this runs from (25.6, 14.4) to (1254.4, 705.6).
    const Rect safe = Rect::MinMax(screen * kSafeMargin, screen * (1.0f - kSafeMargin));
    const Rect banner = engine.GetSystem<AdsService>().BannerRect(screen);
    // Scales with the screen height: at 1080 the minimum is 48 * 1080 / 720 = 72 px.
    const float minButton = kMinButton * screen.y / 720.0f;
    const std::string at = fmt::format(" at {:.0f}x{:.0f}", screen.x, screen.y);
    std::vector<std::string> faults;
    for (const ScreenElement& e : shown) {
        const Rect& r = e.rect;
        const bool inside = r.xMin() >= safe.xMin() - kTolerance && r.yMin() >= safe.yMin() - kTolerance &&
                            r.xMax() <= safe.xMax() + kTolerance && r.yMax() <= safe.yMax() + kTolerance;
        if (!inside && !Parked(e, screen))
            faults.push_back(e.path + " " + Describe(r) + " leaves the safe area " + Describe(safe) + at);
        if (Overlap(r, banner, kTolerance))
            faults.push_back(e.path + " " + Describe(r) + " sits under the banner " + Describe(banner) + at);
        if (e.control && !Parked(e, screen) &&
            (r.width < minButton - kTolerance || r.height < minButton - kTolerance))
            faults.push_back(e.path + " " + Describe(r) +
                             fmt::format(" is smaller than {:.0f} px", minButton) + at);
    }
    // Starting `j` after `i` reports each pair once. Nested controls are passed over, since a
    // child normally lies on its parent.
    for (size_t i = 0; i < shown.size(); ++i) {
        if (!shown[i].control) continue;
        for (size_t j = i + 1; j < shown.size(); ++j) {
            if (!shown[j].control) continue;
            if (IsAncestor(shown[i].object, shown[j].object) || IsAncestor(shown[j].object, shown[i].object))
                continue;
            if (Overlap(shown[i].rect, shown[j].rect, kTolerance))
                faults.push_back(shown[i].path + " " + Describe(shown[i].rect) + " overlaps " +
                                 shown[j].path + " " + Describe(shown[j].rect) + at);
        }
    }
    return faults;
}

// Parts of the readout itself do not count as covering it. Anything else with a control or text
// does, whichever of the two is drawn on top.
std::vector<std::string> ScreenElements::CoverFaults(Engine& engine,
                                                     const std::vector<const SceneObject*>& readouts) {
    const Vec2 screen = engine.GetSystem<InputSystem>().ScreenSize();
    const std::vector<ScreenElement> shown = Visible(engine);
    const std::string at = fmt::format(" at {:.0f}x{:.0f}", screen.x, screen.y);
    std::vector<std::string> faults;
    for (const SceneObject* readout : readouts) {
        const std::optional<Rect> r = readout ? UISystem::ScreenRectOf(*readout) : std::nullopt;
        // The null test comes first, so a failed lookup can be passed straight in and is reported
        // as "a readout" instead of being dereferenced.
        if (!readout || !readout->ActiveInHierarchy() || !r) {
            faults.push_back((readout ? PathOf(*readout) : std::string("a readout")) + " is not shown" + at);
            continue;
        }
        for (const ScreenElement& e : shown) {
            if (!(e.control || e.text) || e.object == readout || IsAncestor(readout, e.object)) continue;
            if (Overlap(e.rect, *r, kTolerance))
                faults.push_back(e.path + " " + Describe(e.rect) + " covers " + PathOf(*readout) + " " +
                                 Describe(*r) + at);
        }
    }
    return faults;
}
