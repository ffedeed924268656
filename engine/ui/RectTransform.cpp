#include "engine/ui/RectTransform.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>

namespace {
// Bit for bit: a repeat only counts as one when every input is exactly the same.
template <class T>
bool Same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

RectTransform* RectTransform::Of(const SceneObject& object) {
    // The class is final, so an exact type test finds what a cast would, and
    // it is far cheaper on objects that carry many components.
    for (const auto& c : object.Components()) {
        Component* comp = c.get();
        if (!comp->IsDestroying() && typeid(*comp) == typeid(RectTransform))
            return static_cast<RectTransform*>(comp);
    }
    return nullptr;
}

UISystem* RectTransform::Ui() const {
    if (!ui_) ui_ = GetEngine().FindSystem<UISystem>();
    return ui_;
}

void RectTransform::NoteChange() const {
    if (UISystem* ui = Ui()) ui->NoteLayoutChange();
}

void RectTransform::Awake() {
    NoteChange();
    Sync();
}

void RectTransform::OnEnable() {
    ui_ = &GetEngine().GetSystem<UISystem>();
    ui_->AddElement(*this);
}

void RectTransform::OnDisable() {
    // The engine may be taking its systems down.
    if (UISystem* ui = GetEngine().FindSystem<UISystem>()) ui->RemoveElement(*this);
}

void RectTransform::OnDestroy() {
    if (UISystem* ui = GetEngine().FindSystem<UISystem>()) ui->RemoveElement(*this);
}

template <class F>
void RectTransform::Change(F&& change) {
    const bool live = !Object().GetScene().Building();
    if (live) Sync();  // first take in any direct move of the object
    change();
    fieldsChanged_ = true;
    NoteChange();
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
    const Mat4 m = Object().LocalToWorldMatrix();
    auto at = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0.0f, 1.0f)); };
    return {at(r.xMin(), r.yMin()), at(r.xMin(), r.yMax()), at(r.xMax(), r.yMax()), at(r.xMax(), r.yMin())};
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

Mat4 RectTransform::LocalMatrix(const SceneObject& o) {
    Mat4 m = glm::mat4_cast(o.LocalRotation());
    const Vec3 s = o.LocalScale();
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(o.LocalPosition(), 1.0f);
    return m;
}

bool RectTransform::ScreenToLocal(const Mat4& localToWorld, Vec2 screenPoint, Vec2& localPoint) {
    if (!std::isfinite(screenPoint.x) || !std::isfinite(screenPoint.y)) return false;
    const Mat4& a = localToWorld;
    if (a[0].y == 0.0f && a[0].z == 0.0f && a[1].x == 0.0f && a[1].z == 0.0f) {
        // Not turned (the usual case): a scale and an offset on each axis.
        if (!(std::fabs(a[0].x) > 1e-12f) || !(std::fabs(a[1].y) > 1e-12f)) return false;  // squashed flat
        const Vec2 local{(screenPoint.x - a[3].x) / a[0].x, (screenPoint.y - a[3].y) / a[1].y};
        if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
        localPoint = local;
        return true;
    }
    // Only the rectangle's plane matters: give it a unit normal as its third
    // axis, so that a flat Z scale does not make the matrix singular.
    Mat4 m = localToWorld;
    const Vec3 normal = glm::cross(Vec3(m[0]), Vec3(m[1]));
    const float area = glm::length(normal);
    if (!(area > 1e-12f) || !std::isfinite(area)) return false;  // squashed flat
    m[2] = Vec4(normal / area, 0.0f);
    const Mat4 inv = glm::inverse(m);
    // A ray into the screen through the point, in local space, meets z = 0.
    const Vec4 origin = inv * Vec4(screenPoint.x, screenPoint.y, 0.0f, 1.0f);
    const Vec4 direction = inv * Vec4(0.0f, 0.0f, 1.0f, 0.0f);
    if (!(std::fabs(direction.z) > 1e-6f * glm::length(Vec3(direction)))) return false;  // edge-on
    const float t = -origin.z / direction.z;
    const Vec2 local{origin.x + direction.x * t, origin.y + direction.y * t};
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
    localPoint = local;
    return true;
}

bool RectTransform::ScreenPointToLocalPoint(Vec2 screenPoint, Vec2& localPoint) const {
    Sync();
    return ScreenToLocal(Object().LocalToWorldMatrix(), screenPoint, localPoint);
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPoint) const {
    const Rect& r = Sync();
    Vec2 local;
    return ScreenToLocal(Object().LocalToWorldMatrix(), screenPoint, local) && r.Contains(local);
}

Rect RectTransform::ParentRect() const {
    if (const SceneObject* parent = Object().Parent())
        if (const RectTransform* rt = Of(*parent)) return rt->Sync();
    return Rect{};
}

const Rect& RectTransform::Sync() const {
    if (const Canvas* canvas = Canvas::Of(Object()); canvas && canvas->IsRoot())
        return SyncRootCanvas(*canvas);
    return SyncWith(ParentRect());
}

void RectTransform::Remember(const Rect& parentRect, bool settled) const {
    const SceneObject& o = Object();
    memo_.valid = settled;
    memo_.pose = o.PoseVersion();
    memo_.parent = o.Parent();
    memo_.parentRect = parentRect;
    memo_.canvas = nullptr;
}

// The root of a screen-space canvas covers the screen, scaled.
const Rect& RectTransform::SyncRootCanvas(const Canvas& canvas) const {
    SceneObject& o = Object();
    const UISystem* ui = Ui();
    const Vec2 screen = ui ? ui->ScreenSize() : canvas.ScreenSize();
    // Laid out for this screen and scaling already, and not moved since. (A
    // canvas below another object follows that object: laid out every time.)
    if (memo_.valid && memo_.canvas == &canvas && synced_ && !fieldsChanged_ && !o.Parent() &&
        memo_.pose == o.PoseVersion() && Same(memo_.screen, screen) && memo_.mode == canvas.uiScaleMode &&
        Same(memo_.scaleFactor, canvas.scaleFactor) &&
        Same(memo_.referenceResolution, canvas.referenceResolution) &&
        memo_.matchMode == canvas.screenMatchMode && Same(memo_.match, canvas.matchWidthOrHeight))
        return rect_;
    const float s = canvas.ScaleFactor();
    const Vec2 size = screen / s;
    rect_ = Rect(-0.5f * size.x, -0.5f * size.y, size.x, size.y);
    const Vec3 centre{screen.x * 0.5f, screen.y * 0.5f, 0.0f};
    const SceneObject* parent = o.Parent();
    if (!parent) {
        if (o.LocalPosition() != centre) o.SetLocalPosition(centre);
    } else if (o.Position() != centre) {
        o.SetPosition(centre);
    }
    Vec3 scale{s, s, s};
    if (parent) {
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
    Remember(Rect{}, !parent);
    memo_.canvas = &canvas;
    memo_.screen = screen;
    memo_.mode = canvas.uiScaleMode;
    memo_.scaleFactor = canvas.scaleFactor;
    memo_.referenceResolution = canvas.referenceResolution;
    memo_.matchMode = canvas.screenMatchMode;
    memo_.match = canvas.matchWidthOrHeight;
    return rect_;
}

const Rect& RectTransform::SyncWith(const Rect& parent) const {
    SceneObject& o = Object();
    // Laid out in this very rectangle already, and neither moved nor changed since.
    if (memo_.valid && !memo_.canvas && synced_ && !fieldsChanged_ && memo_.pose == o.PoseVersion() &&
        Same(memo_.parentRect, parent))
        return rect_;
    const Vec3 local = o.LocalPosition();
    const Vec2 lo = parent.Min() + anchorMin_ * parent.Size();
    const Vec2 hi = parent.Min() + anchorMax_ * parent.Size();
    const Vec2 reference = lo + (hi - lo) * pivot_;
    const Vec2 size = (anchorMax_ - anchorMin_) * parent.Size() + sizeDelta_;
    rect_ = Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);

    const Vec2 current{local.x, local.y};
    // After a direct placement the next layout may still round the position
    // by a hair (reference + (current - reference)); only then is it settled.
    bool settled = true;
    if (!fieldsChanged_ && (!synced_ || current != syncedLocal_)) {
        // The object was placed directly: keep it where it is.
        anchoredPosition_ = current - reference;
        syncedLocal_ = current;
        settled = false;
    } else {
        const Vec2 wanted = reference + anchoredPosition_;
        if (wanted != current) o.SetLocalPosition({wanted.x, wanted.y, local.z});
        syncedLocal_ = wanted;
        settled = wanted == wanted;  // a position that is not a number is set again every time
    }
    synced_ = true;
    fieldsChanged_ = false;
    Remember(parent, settled);
    return rect_;
}
