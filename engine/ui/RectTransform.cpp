#include "engine/ui/RectTransform.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

RectTransform* RectTransform::Of(const SceneObject& object) {
    return object.GetComponent<RectTransform>();
}

template <class F>
void RectTransform::Change(F&& change) {
    const bool live = !Object().GetScene().Building();
    if (live) Sync();  // first take in any direct move of the object
    change();
    fieldsChanged_ = true;
    if (live) Sync();
}

void RectTransform::SetAnchorMin(Vec2 v) {
    Change([&] { anchorMin_ = v; });
}
void RectTransform::SetAnchorMax(Vec2 v) {
    Change([&] { anchorMax_ = v; });
}
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    Change([&] {
        anchorMin_ = min;
        anchorMax_ = max;
    });
}
void RectTransform::SetPivot(Vec2 v) {
    Change([&] { pivot_ = v; });
}
void RectTransform::SetAnchoredPosition(Vec2 v) {
    Change([&] { anchoredPosition_ = v; });
}
void RectTransform::SetSizeDelta(Vec2 v) {
    Change([&] { sizeDelta_ = v; });
}
void RectTransform::SetSize(Vec2 size) {
    Change([&] { sizeDelta_ = size - (anchorMax_ - anchorMin_) * ParentRect().Size(); });
}

Vec2 RectTransform::AnchoredPosition() const {
    Sync();
    return anchoredPosition_;
}

Rect RectTransform::LocalRect() const {
    return Sync();
}
Vec2 RectTransform::Size() const {
    return Sync().Size();
}
Vec3 RectTransform::LocalScale() const {
    return Object().LocalScale();
}

Vec3 RectTransform::WorldPosition() const {
    Sync();
    return Object().Position();
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
    const Rect r = Sync();
    const SceneObject& o = Object();
    return {o.TransformPoint({r.xMin(), r.yMin(), 0.0f}), o.TransformPoint({r.xMin(), r.yMax(), 0.0f}),
            o.TransformPoint({r.xMax(), r.yMax(), 0.0f}), o.TransformPoint({r.xMax(), r.yMin(), 0.0f})};
}

Rect RectTransform::ScreenRect() const {
    const std::array<Vec3, 4> c = GetWorldCorners();
    Vec2 lo{c[0].x, c[0].y}, hi = lo;
    for (const Vec3& p : c) {
        lo = glm::min(lo, Vec2{p.x, p.y});
        hi = glm::max(hi, Vec2{p.x, p.y});
    }
    return Rect::MinMax(lo, hi);
}

bool RectTransform::ScreenPointToLocalPoint(Vec2 screenPoint, Vec2& localPoint) const {
    if (!std::isfinite(screenPoint.x) || !std::isfinite(screenPoint.y)) return false;
    Sync();
    const SceneObject& o = Object();
    // A ray into the screen through the point meets the rectangle's plane.
    const Vec3 origin{screenPoint.x, screenPoint.y, 0.0f};
    const Vec3 direction{0.0f, 0.0f, 1.0f};
    const Vec3 normal = o.Rotation() * Vec3{0.0f, 0.0f, 1.0f};
    const float facing = glm::dot(direction, normal);
    if (std::fabs(facing) < 1e-6f) return false;  // edge-on
    const Vec3 scale = o.LossyScale();
    if (std::fabs(scale.x) < 1e-12f || std::fabs(scale.y) < 1e-12f) return false;  // squashed flat
    const float t = glm::dot(o.Position() - origin, normal) / facing;
    const Vec3 local = o.InverseTransformPoint(origin + direction * t);
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
    localPoint = {local.x, local.y};
    return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPoint) const {
    Vec2 local;
    return ScreenPointToLocalPoint(screenPoint, local) && Sync().Contains(local);
}

Rect RectTransform::ParentRect() const {
    if (const SceneObject* parent = Object().Parent())
        if (const RectTransform* rt = Of(*parent)) return rt->Sync();
    return Rect{};
}

const Rect& RectTransform::Sync() const {
    SceneObject& o = Object();
    const Vec3 local = o.LocalPosition();

    // The root of a screen-space canvas covers the screen, scaled.
    if (const Canvas* canvas = o.GetComponent<Canvas>(); canvas && canvas->IsRoot()) {
        const Vec2 screen = canvas->ScreenSize();
        const float s = canvas->ScaleFactor();
        const Vec2 size = screen / s;
        rect_ = Rect(-0.5f * size.x, -0.5f * size.y, size.x, size.y);
        const Vec3 centre{screen.x * 0.5f, screen.y * 0.5f, 0.0f};
        if (o.Position() != centre) o.SetPosition(centre);
        Vec3 scale{s, s, s};
        if (const SceneObject* parent = o.Parent()) {
            const Vec3 ps = parent->LossyScale();
            auto d = [](float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; };
            scale = {d(s, ps.x), d(s, ps.y), d(s, ps.z)};
        }
        if (o.LocalScale() != scale) o.SetLocalScale(scale);
        // The canvas drives its own rectangle; its fields are not used.
        anchoredPosition_ = Vec2{o.LocalPosition()};
        syncedLocal_ = anchoredPosition_;
        synced_ = true;
        fieldsChanged_ = false;
        return rect_;
    }

    const Rect parent = ParentRect();
    const Vec2 lo = parent.Min() + anchorMin_ * parent.Size();
    const Vec2 hi = parent.Min() + anchorMax_ * parent.Size();
    const Vec2 reference = lo + (hi - lo) * pivot_;
    const Vec2 size = (anchorMax_ - anchorMin_) * parent.Size() + sizeDelta_;
    rect_ = Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);

    const Vec2 current{local.x, local.y};
    if (!fieldsChanged_ && (!synced_ || current != syncedLocal_)) {
        // The object was placed directly: keep it where it is.
        anchoredPosition_ = current - reference;
        syncedLocal_ = current;
    } else {
        const Vec2 wanted = reference + anchoredPosition_;
        if (wanted != current) o.SetLocalPosition({wanted.x, wanted.y, local.z});
        syncedLocal_ = wanted;
    }
    synced_ = true;
    fieldsChanged_ = false;
    return rect_;
}
