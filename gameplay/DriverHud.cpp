/*
 * Refreshes the driving screen once per frame from LateUpdate, reading the selected bus, city and
 * route from the store and the level set-up. The bus comes first: its parts are looked up before
 * the speed and the stop cue read them. The target stop then feeds both the distance, measured
 * over a polyline of waypoints, and the edge marker, placed by projecting the stop through the
 * main camera. text_ is scratch space shared by the labels, so each value is handed to Show before
 * the next is built.
 */
#include "gameplay/DriverHud.h"

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/render/Camera.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "gameplay/GameController.h"
#include "gameplay/PhysicsLink.h"
#include "gameplay/PlayerController.h"
#include "gameplay/StoreKeys.h"
#include "gameplay/Timer.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Drops the height, so distances are measured on the ground plane and slopes add nothing; world z
// becomes y.
Vec2 Flat(Vec3 v) {
    return {v.x, v.z};
}

}  // namespace

// Finds the nearest segment, then adds the gap to it, the rest of that segment and all later ones.
// From (4, 3) with points (0, 0), (10, 0), (10, 5): the first segment is nearest at t = 0.4,
// giving 3 + 6 + 5 = 14. No points give 0.
float DriverHud::DistanceAlong(Vec3 from, const Vec3* points, size_t count) {
    if (count == 0) return 0.0f;
    if (count == 1) return glm::length(Flat(points[0]) - Flat(from));
    const Vec2 p = Flat(from);
    // The segment nearest to the bus, and how far along it the bus stands.
    size_t best = 0;
    float bestDistance = INFINITY, bestT = 0.0f;
    for (size_t i = 0; i + 1 < count; ++i) {
        const Vec2 a = Flat(points[i]), b = Flat(points[i + 1]);
        const Vec2 d = b - a;
        const float len2 = glm::dot(d, d);
        // Two equal waypoints make a segment of zero length; t = 0 treats it as a point instead of
        // dividing by zero. The clamp keeps the nearest point between the segment's ends.
        const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, d) / len2, 0.0f, 1.0f) : 0.0f;
        const float dist = glm::length(p - (a + d * t));
        // On a tie the earlier segment stays, so where a route passes the same place twice the
        // longer remaining way is counted.
        if (dist < bestDistance) {
            bestDistance = dist;
            best = i;
            bestT = t;
        }
    }
    const Vec2 a = Flat(points[best]), b = Flat(points[best + 1]);
    float total = bestDistance + glm::length(b - a) * (1.0f - bestT);
    for (size_t i = best + 1; i + 1 < count; ++i) total += glm::length(Flat(points[i + 1]) - Flat(points[i]));
    return total;
}

void DriverHud::FormatDistance(float metres, std::string& out) {
    out.clear();
    // A distance that is infinite, not a number or negative reads as "0 m", and the cast to int
    // below never sees such a value.
    if (!std::isfinite(metres) || metres < 0.0f) metres = 0.0f;
    // From 995 the rounding to tens would give "1000 m", so kilometres start there: 994 gives "990
    // m" and 995 gives "1.0 km".
    if (metres < 995.0f)
        fmt::format_to(std::back_inserter(out), "{} m", static_cast<int>(std::round(metres / 10.0f)) * 10);
    else
        fmt::format_to(std::back_inserter(out), "{:.1f} km", metres / 1000.0f);
}

bool DriverHud::EdgePoint(Vec3 viewport, Vec2 screen, const Rect& bounds, Vec2& out) {
    if (!std::isfinite(viewport.x) || !std::isfinite(viewport.y) || !std::isfinite(viewport.z)) return false;
    const bool behind = viewport.z < 0.0f;
    if (!behind && viewport.x >= 0.0f && viewport.x <= 1.0f && viewport.y >= 0.0f && viewport.y <= 1.0f)
        return false;
    Vec2 d{viewport.x - 0.5f, viewport.y - 0.5f};
    // Behind the camera the projection mirrors: the way to turn is the other side,
    // and the marker keeps to the lower half of the screen (the road ahead stays clear).
    if (behind) d = -d;
    if (behind) d.y = std::min(d.y, -0.25f);
    // Scaling to pixels gives the true direction on a screen that is not square.
    d *= screen;
    // With a screen of zero size no direction is left; straight down stands in for it.
    if (glm::length(d) < 1e-6f) d = {0.0f, -1.0f};
    // The bounds need not contain the screen's middle; starting from the nearest point inside
    // keeps the way to each edge from being negative.
    const Vec2 from = glm::clamp(screen * 0.5f, bounds.Min(), bounds.Max());
    auto reach = [](float start, float step, float lo, float hi) {
        if (step > 1e-6f) return (hi - start) / step;
        if (step < -1e-6f) return (lo - start) / step;
        return INFINITY;
    };
    // The smaller factor belongs to the edge met first. On a 1000 x 500 screen with x bounds 100
    // to 900, a viewport point (1.5, 0.5) gives d = (1000, 0) from (500, 250), so t = 400 / 1000
    // and the marker lands at (900, 250).
    const float t = std::min(reach(from.x, d.x, bounds.xMin(), bounds.xMax()),
                             reach(from.y, d.y, bounds.yMin(), bounds.yMax()));
    out = glm::clamp(from + d * (std::isfinite(t) ? std::max(t, 0.0f) : 0.0f), bounds.Min(), bounds.Max());
    return true;
}

SceneObject* DriverHud::SelectedBus() const {
    const GameController* gc = gameController.Get();
    if (!gc) return nullptr;
    const int32_t selected = GetEngine().Store().GetInt(StoreKeys::SelectedPlayer);
    // The stored bus number counts from 0, while the city and route numbers in TargetStop count
    // from 1.
    if (selected < 0 || static_cast<size_t>(selected) >= gc->bus.size()) return nullptr;
    return gc->bus[static_cast<size_t>(selected)].Get();
}

SceneObject* DriverHud::TargetStop(bool& destination) const {
    const GameController* gc = gameController.Get();
    if (!gc) return nullptr;
    const SettingsStore& store = GetEngine().Store();
    const int32_t city = store.GetInt(StoreKeys::CurrentLevel);
    if (city < 1 || static_cast<size_t>(city) > gc->cities.size()) return nullptr;
    const City& c = gc->cities[static_cast<size_t>(city - 1)];
    const Timer* t = timer.Get();
    destination = t && t->isTimeStart;
    if (destination) {
        const int32_t route = store.GetInt(StoreKeys::SelectedPath);
        if (route < 1 || static_cast<size_t>(route) > c.cityPath.size()) return nullptr;
        return c.cityPath[static_cast<size_t>(route - 1)].pessengerDropPoint.Get();
    }
    // The departure stops are a list of their own, so the city number is checked against its size
    // too.
    if (static_cast<size_t>(city) > gc->pessengerPickPoints.size()) return nullptr;
    return gc->pessengerPickPoints[static_cast<size_t>(city - 1)].Get();
}

float DriverHud::RouteDistance(const SceneObject& bus, const SceneObject& stop, bool destination) {
    // Clearing keeps the vector's capacity, so later frames reuse it. With only the stop in it,
    // DistanceAlong returns the straight distance.
    route_.clear();
    if (destination)
        if (const GameController* gc = gameController.Get())
            for (const Ref<SceneObject>& p : gc->points)
                if (const SceneObject* o = p.Get()) route_.push_back(o->Position());
    route_.push_back(stop.Position());
    return DistanceAlong(bus.Position(), route_.data(), route_.size());
}

void DriverHud::Show(Ref<Text>& label, std::string& shown, const std::string& value) {
    Text* t = label.Get();
    if (!t || shown == value) return;
    shown = value;
    t->text = value;
}

void DriverHud::FindParts(SceneObject& bus) {
    // A part on its way out is looked up again, as GetComponent would skip it.
    const VehicleController* vc = vehicle_.Get();
    const PlayerController* pc = player_.Get();
    // A bus that lacks either part is searched again on every frame, so a part added later is
    // found.
    if (partsOf_.Get() == &bus && vc && !vc->IsDestroying() && pc && !pc->IsDestroying()) return;
    partsOf_ = &bus;
    vehicle_ = bus.GetComponent<VehicleController>();
    player_ = bus.GetComponent<PlayerController>();
}

void DriverHud::LateUpdate() {
    SceneObject* bus = SelectedBus();
    if (bus) FindParts(*bus);

    // Speed.
    int kmh = 0;
    if (bus) {
        const VehicleController* vc = vehicle_.Get();
        // Without a vehicle controller the body's speed is converted from metres per second: 10
        // becomes 36 km/h.
        const float speed = vc ? vc->SpeedKmh() : PhysicsLink::Speed(*bus) * 3.6f;
        kmh = static_cast<int>(std::round(std::max(speed, 0.0f)));
    }
    if (kmh != kmh_) {
        text_.clear();
        fmt::format_to(std::back_inserter(text_), "{}", kmh);
        Show(speedText, shownSpeed_, text_);
        if (speedText.Get()) kmh_ = kmh;  // a label set later is still written
    }

    // Distance, and the marker toward the stop.
    bool destination = false;
    SceneObject* stop = bus ? TargetStop(destination) : nullptr;
    // A stop that is switched off counts as none: the distance labels are emptied and the marker
    // is hidden.
    if (stop && !stop->ActiveInHierarchy()) stop = nullptr;
    const int distanceShown = stop ? (destination ? 2 : 1) : 0;
    // Until both labels are there, they are written every frame (a label set later is still written).
    const bool fresh = distanceShown != distanceShown_ || !distanceText.Get() || !distanceCaption.Get();
    if (stop) {
        const float metres = RouteDistance(*bus, *stop, destination);
        uint32_t bits = 0;
        std::memcpy(&bits, &metres, sizeof bits);
        // Comparing bits lets an unchanged reading that is not a number count as equal, which a
        // float comparison would not. fresh is needed as well, since metresBits_ starts as the
        // bits of 0.0.
        if (bits != metresBits_ || fresh) {
            metresBits_ = bits;
            FormatDistance(metres, text_);
            Show(distanceText, shownDistance_, text_);
        }
        if (fresh) {
            text_ = destination ? "to the destination" : "to the departure stop";
            Show(distanceCaption, shownCaption_, text_);
        }
    } else if (fresh) {
        text_.clear();
        Show(distanceText, shownDistance_, text_);
        Show(distanceCaption, shownCaption_, text_);
    }
    distanceShown_ = distanceText.Get() && distanceCaption.Get() ? distanceShown : -1;
    if (SceneObject* marker = destinationMarker.Get()) {
        bool shown = false;
        const Camera* camera = Camera::Main(GetEngine());
        if (stop && camera) {
            if (!input_) input_ = &GetEngine().GetSystem<InputSystem>();
            const Vec2 screen = input_->ScreenSize();
            const std::optional<Rect> own = UISystem::ScreenRectOf(*marker);
            // Taken off each side of the area below. If the area is smaller than the marker, hi is
            // raised to lo, so the range never turns inside out.
            const Vec2 half = own ? own->Size() * 0.5f : Vec2{0.0f, 0.0f};
            Rect area = Rect::MinMax(screen * safeMargin, screen * (1.0f - safeMargin));
            if (const SceneObject* a = markerArea.Get())
                if (const std::optional<Rect> r = UISystem::ScreenRectOf(*a)) area = *r;
            // The marker's middle keeps half its size inside the area.
            const Vec2 lo = area.Min() + half, hi = glm::max(area.Max() - half, lo);
            Vec2 at;
            // Aims two units above the stop's origin; at is written only when this returns true.
            if (EdgePoint(camera->WorldToViewportPoint(stop->Position() + Vec3{0.0f, 2.0f, 0.0f}), screen,
                          Rect::MinMax(lo, hi), at)) {
                shown = true;
                // At a side of the area the marker points the way to turn.
                text_ = at.x <= lo.x + 0.5f ? "< STOP" : at.x >= hi.x - 0.5f ? "STOP >" : "STOP";
                Show(markerText, shownMarker_, text_);
                // The element's pivot is its centre: move it so that it stands on that point.
                const Vec3 pos = marker->Position();
                // Moves by the gap between the drawn centre and the target: centre 300, target 900
                // and position 310 give 910.
                if (own) {
                    const Vec2 centre = own->Center();
                    marker->SetPosition({pos.x + at.x - centre.x, pos.y + at.y - centre.y, pos.z});
                } else {
                    marker->SetPosition({at.x, at.y, pos.z});
                }
            }
        }
        if (marker->ActiveSelf() != shown) marker->SetActive(shown);
    }

    // "Stop here": in a zone that has not reacted yet, while the bus still rolls.
    if (SceneObject* cue = stopCue.Get()) {
        // player_ still holds the last bus's part when no bus is selected, so the bus is checked
        // first.
        const PlayerController* pc = bus ? player_.Get() : nullptr;
        const bool shown =
            pc && pc->InStopZone() && !pc->iSCutScene && pc->pickDropCount == 0 && !pc->IsStanding();
        if (cue->ActiveSelf() != shown) cue->SetActive(shown);
    }

    // The countdown's colour.
    const Timer* t = timer.Get();
    const int warning = t && t->isTimeStart && t->RemainingTime <= warningSeconds ? 1 : 0;
    // warning_ starts at -1, so the first frame sets a colour whichever state holds.
    if (warning != warning_) {
        warning_ = warning;
        for (Ref<Text>& label : countdownTexts)
            if (Text* l = label.Get()) l->color = warning ? warningColor : countdownColor;
    }
}
