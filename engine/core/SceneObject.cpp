/*
 * Keeps an object's placement, activity, place in the hierarchy and components consistent. Only
 * local placement is stored; world values are worked out through the parent chain on request, and
 * world setters convert back into the parent's space before storing. Changes of placement go
 * through MarkPoseChanged, which tells the scene. Changes that can show or hide a subtree go
 * through RefreshActivity, which settles the flags first and then hands the affected components to
 * the engine.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <memory>

namespace {
struct Pose {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
};

// Recurses up to the root on each call and caches nothing, so the cost grows with depth. With an
// unrotated parent at (10,0,0) of scale 2, a child at local (1,0,0) lands at 10 + 2 * 1 = 12 on x.
// Scales multiply per axis, so the shear of a rotated child under an uneven scale is not
// represented.
Pose WorldPose(const SceneObject& o) {
    Pose local{o.LocalPosition(), o.LocalRotation(), o.LocalScale()};
    if (!o.Parent()) return local;
    const Pose p = WorldPose(*o.Parent());
    return {p.position + p.rotation * (p.scale * local.position), p.rotation * local.rotation,
            p.scale * local.scale};
}

// An axis with a scale of almost zero gives 0 instead of infinity or NaN, which would otherwise
// end up in the stored local placement.
Vec3 SafeDivide(const Vec3& v, const Vec3& s) {
    auto d = [](float a, float b) { return std::fabs(b) < 1e-12f ? 0.0f : a / b; };
    return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}
}  // namespace

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}
SceneObject::~SceneObject() = default;

Engine& SceneObject::GetEngine() const {
    return scene_->GetEngine();
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActivity();
}

namespace {
// The lists one activity change works through. A callback may show or hide
// other objects, so every nesting depth has lists of its own; they are kept
// and reused, so that showing and hiding allocates nothing once they have grown.
struct ActivityLists {
    std::vector<SceneObject*> changed;
    std::vector<Ref<Component>> components;
};
// Holds pointers because a nested change may grow this vector: the outer call's reference to its
// own lists stays valid when the elements move.
thread_local std::vector<std::unique_ptr<ActivityLists>> t_activityLists;
thread_local size_t t_activityDepth = 0;
}  // namespace

void SceneObject::RefreshActivity() {
    if (t_activityLists.size() <= t_activityDepth)
        t_activityLists.push_back(std::make_unique<ActivityLists>());
    ActivityLists& lists = *t_activityLists[t_activityDepth];
    // The destructor lowers the depth on every way out, including an exception thrown by a
    // callback.
    struct Nesting {
        Nesting() { ++t_activityDepth; }
        ~Nesting() { --t_activityDepth; }
    } nesting;
    lists.changed.clear();
    lists.components.clear();
    // First settle every flag of the subtree, then run the callbacks, so that a
    // callback always sees a consistent hierarchy.
    ForEachInTree([&](SceneObject& o) {
        // Parents are visited before their children, so the parent's flag read here is already the
        // new one.
        const bool want = o.activeSelf_ && (!o.parent_ || o.parent_->activeInHierarchy_);
        if (want != o.activeInHierarchy_) {
            o.activeInHierarchy_ = want;
            lists.changed.push_back(&o);
        }
    });
    // Components are gathered as Refs before the first callback, since a callback may destroy some
    // of them; the raw pointers in changed are not followed after this loop.
    for (SceneObject* o : lists.changed)
        for (auto& c : o->components_) lists.components.emplace_back(c.get());
    // Fetched before the loop, so that no member of this object is read once callbacks have
    // started.
    Engine& engine = GetEngine();
    for (auto& r : lists.components)
        if (Component* c = r.Get()) engine.RefreshComponent(*c);
    lists.changed.clear();
    lists.components.clear();
}

// Raises only this object's version: descendants move in the world too, but their own counters
// stay put. An object that already has a slot in the moved list is not reported again.
void SceneObject::MarkPoseChanged() {
    ++poseVersion_;
    if (movedSlot_ < 0 && !destroying_) scene_->NoteMoved(*this);
}

void SceneObject::SetTag(std::string tag) {
    if (tag == tag_) return;
    // Must come before the assignment, while tag_ still holds the name the object was indexed
    // under.
    scene_->UnindexTag(*this);
    tag_ = std::move(tag);
    if (!destroying_) scene_->IndexTag(*this);
}

void SceneObject::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    MarkPoseChanged();
}
void SceneObject::SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    MarkPoseChanged();
}
void SceneObject::SetLocalEulerAngles(const Vec3& degrees) {
    SetLocalRotation(Math::Euler(degrees));
    eulerHint_ = degrees;
    // Taken from localRotation_ after the setter has normalized it, because LocalEulerHint
    // compares exactly. Any later change to a different rotation thus drops the hint without
    // having to clear it.
    eulerHintRotation_ = localRotation_;
}
std::optional<Vec3> SceneObject::LocalEulerHint() const {
    const bool same = localRotation_.w == eulerHintRotation_.w && localRotation_.x == eulerHintRotation_.x &&
                      localRotation_.y == eulerHintRotation_.y && localRotation_.z == eulerHintRotation_.z;
    if (!same) return std::nullopt;
    return eulerHint_;
}
void SceneObject::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    MarkPoseChanged();
}

Vec3 SceneObject::Position() const {
    return WorldPose(*this).position;
}
Quat SceneObject::Rotation() const {
    return WorldPose(*this).rotation;
}
Vec3 SceneObject::LossyScale() const {
    return WorldPose(*this).scale;
}

void SceneObject::SetPosition(const Vec3& p) {
    // Under an unrotated parent at (10,0,0) of scale 2, world x 12 is stored as (12 - 10) / 2 = 1.
    // On an axis where the parent's scale is zero, 0 is stored and the requested position is not
    // reached.
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void SceneObject::SetRotation(const Quat& q) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
}

void SceneObject::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

Vec3 SceneObject::TransformPoint(const Vec3& local) const {
    const Pose w = WorldPose(*this);
    return w.position + w.rotation * (w.scale * local);
}

Vec3 SceneObject::InverseTransformPoint(const Vec3& world) const {
    const Pose w = WorldPose(*this);
    // Undoes TransformPoint in reverse order: translation, then rotation, then scale.
    return SafeDivide(glm::inverse(w.rotation) * (world - w.position), w.scale);
}

Mat4 SceneObject::LocalToWorldMatrix() const {
    const Pose w = WorldPose(*this);
    Mat4 m = glm::mat4_cast(w.rotation);
    // Scaling the columns applies scale before rotation, which matches TransformPoint.
    m[0] *= w.scale.x;
    m[1] *= w.scale.y;
    m[2] *= w.scale.z;
    m[3] = Vec4(w.position, 1.0f);
    return m;
}

void SceneObject::Translate(const Vec3& delta, bool inWorldSpace) {
    // A local delta is rotated but not scaled, so (0,0,1) moves one world unit whatever the
    // object's scale.
    SetPosition(Position() + (inWorldSpace ? delta : Rotation() * delta));
}

void SceneObject::Rotate(const Vec3& eulerDegrees, bool inWorldSpace) {
    // Multiplying on the left turns about world axes, on the right about the object's own.
    if (inWorldSpace)
        SetRotation(Math::Euler(eulerDegrees) * Rotation());
    else
        SetLocalRotation(localRotation_ * Math::Euler(eulerDegrees));
}

void SceneObject::LookAt(const Vec3& worldTarget, const Vec3& up) {
    const Vec3 d = worldTarget - Position();
    if (glm::length(d) < 1e-6f) return;
    SetRotation(Math::LookRotation(d, up));
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    // Starts at the parent, so an object is not its own child; SetParent therefore tests that case
    // separately.
    for (const SceneObject* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // A cycle would make WorldPose recurse without end and let the shared pointers keep each other
    // alive.
    if (parent == this || (parent && parent->IsChildOf(*this))) {
        Log::Errorf("SetParent: '{}' cannot become a child of itself or of its own child", name_);
        return;
    }
    if (parent && &parent->GetScene() != scene_) {
        Log::Errorf("SetParent: '{}' and its new parent belong to different scenes", name_);
        return;
    }
    // Read before Detach, while the old parent chain still defines the world placement.
    const Pose world = WorldPose(*this);
    std::shared_ptr<SceneObject> self = scene_->Detach(*this);
    scene_->Adopt(std::move(self), parent);
    if (worldPositionStays) {
        if (parent) {
            const Pose p = WorldPose(*parent);
            localPosition_ = SafeDivide(glm::inverse(p.rotation) * (world.position - p.position), p.scale);
            localRotation_ = glm::normalize(glm::inverse(p.rotation) * world.rotation);
            localScale_ = SafeDivide(world.scale, p.scale);
        } else {
            localPosition_ = world.position;
            localRotation_ = world.rotation;
            localScale_ = world.scale;
        }
    }
    MarkPoseChanged();
    RefreshActivity();
}

SceneObject* SceneObject::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* current = this;
    // Empty segments are skipped, so "Body//Door" equals "Body/Door", while "" and "/" give
    // nullptr. The first child with a matching name is taken without backtracking: if only a
    // second "Body" has a "Door", the search fails.
    while (!path.empty() && current) {
        const size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (segment.empty()) continue;
        const SceneObject* next = nullptr;
        for (auto& c : current->children_)
            if (c->name_ == segment) {
                next = c.get();
                break;
            }
        current = next;
    }
    return const_cast<SceneObject*>(current == this ? nullptr : current);
}

int SceneObject::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void SceneObject::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    const int current = GetSiblingIndex();
    if (current < 0) return;
    // This extra reference keeps the object alive while it is out of the list.
    std::shared_ptr<SceneObject> self = list[static_cast<size_t>(current)];
    list.erase(list.begin() + current);
    // Clamped after the removal, so index is the final position: moving A to 5 in A, B, C clamps
    // to 2 and gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, std::move(self));
}

Component* SceneObject::GetComponentByTypeName(std::string_view typeName) const {
    for (auto& c : components_)
        if (!c->destroying_ && c->TypeName() == typeName) return c.get();
    return nullptr;
}

Component* SceneObject::AttachComponent(std::shared_ptr<Component> component, Component::CloneFn clone,
                                        uint32_t callbackMask) {
    Component* raw = component.get();
    raw->object_ = this;
    raw->clone_ = clone;
    raw->callbackMask_ = callbackMask;
    components_.push_back(std::move(component));
    // While the scene is being built the component is only queued; otherwise its callbacks may run
    // before this call returns, so the fields above must be set first.
    if (scene_->Building()) {
        raw->awaitingBuild_ = true;
        scene_->builtComponents_.emplace_back(raw);
    } else
        GetEngine().RefreshComponent(*raw);
    return raw;
}
