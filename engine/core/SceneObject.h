// SceneObject: one object of the loaded scene, with a name, a tag, an active
// flag, a transform, ordered children and attached components.
//
// Objects are made by their Scene (Scene::CreateObject, Scene::Instantiate)
// and owned by it; game code holds Ref<SceneObject>. Hiding and showing an
// object is SetActive; it cascades to the children's components.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Pool.h"
#include "engine/core/Ref.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

class Scene;

class SceneObject final : public EngineObject {
  public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Scene& GetScene() const { return *scene_; }
    Engine& GetEngine() const;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    // --- Activity ----------------------------------------------------------
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // --- Transform ---------------------------------------------------------
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& p);
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& q);
    Vec3 LocalEulerAngles() const { return Math::ToEuler(localRotation_); }
    void SetLocalEulerAngles(const Vec3& degrees);
    // The Euler angles the local rotation was last set from, as long as it is
    // still exactly that rotation; empty otherwise. Near a pitch of +-90
    // degrees many angle triples give one rotation, so the scene writer writes
    // these back rather than angles computed from the rotation.
    std::optional<Vec3> LocalEulerHint() const;
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(const Vec3& s);

    Vec3 Position() const;
    void SetPosition(const Vec3& p);
    Quat Rotation() const;
    void SetRotation(const Quat& q);
    Vec3 EulerAngles() const { return Math::ToEuler(Rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(Math::Euler(degrees)); }
    void SetPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 LossyScale() const;

    Vec3 Forward() const { return Rotation() * Math::Forward; }
    Vec3 Right() const { return Rotation() * Math::Right; }
    Vec3 Up() const { return Rotation() * Math::Up; }

    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(Rotation()) * world; }
    Mat4 LocalToWorldMatrix() const;

    // Moves by `delta`, in world axes or in the object's own axes.
    void Translate(const Vec3& delta, bool inWorldSpace = false);
    // Turns by Euler angles in degrees, about the object's own axes (or world axes).
    void Rotate(const Vec3& eulerDegrees, bool inWorldSpace = false);
    void LookAt(const Vec3& worldTarget, const Vec3& up = Math::Up);

    // Counts every change of this object's own placement (teleports included).
    uint64_t PoseVersion() const { return poseVersion_; }

    // --- Hierarchy ---------------------------------------------------------
    SceneObject* Parent() const { return parent_; }
    // Re-parents the object (nullptr: to the scene root). With worldPositionStays
    // the world placement is kept; otherwise the local placement is.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    // nullptr for an index outside the children.
    SceneObject* GetChild(int index) const;
    const std::vector<std::shared_ptr<SceneObject>>& Children() const { return children_; }
    // A descendant by a '/'-separated path of names ("Body/Door"), active or not.
    SceneObject* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    bool IsChildOf(const SceneObject& ancestor) const;

    // --- Components --------------------------------------------------------
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // Searches this object and its descendants (depth first, in order).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::shared_ptr<Component>>& Components() const { return components_; }
    Component* GetComponentByTypeName(std::string_view typeName) const;
    // Attaches a component that was made elsewhere and runs its lifecycle.
    Component* AttachComponent(std::shared_ptr<Component> component, Component::CloneFn clone,
                               uint32_t callbackMask);

    // Calls f on this object and every descendant, depth first.
    template <class F>
    void ForEachInTree(F&& f);

  private:
    friend class Scene;
    friend class Engine;

    void MarkPoseChanged();
    void RefreshActivity();  // recomputes activeInHierarchy for the subtree, then runs callbacks

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 eulerHint_{0, 0, 0};
    Quat eulerHintRotation_{0, 0, 0, 0};  // the rotation eulerHint_ gave; none matches at first
    Vec3 localScale_{1, 1, 1};
    uint64_t poseVersion_ = 0;
    int32_t tagSlot_ = -1;    // place in the scene's tag index, or -1
    int32_t movedSlot_ = -1;  // place in the scene's list of moved objects, or -1
    SceneObject* parent_ = nullptr;
    std::vector<std::shared_ptr<SceneObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

// ---- templates --------------------------------------------------------------

namespace component_detail {
// A component as T, or null: a class that cannot be derived from is found by
// its exact type, which is cheaper than a cast that searches the hierarchy.
template <class T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_final_v<T>)
        return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}

template <class T>
Component* Clone(const Component& source, SceneObject& target) {
    if constexpr (std::is_copy_constructible_v<T>) {
        auto copy = std::allocate_shared<T>(PoolAllocator<T>(), static_cast<const T&>(source));
        return target.AttachComponent(std::move(copy), &Clone<T>, CallbackMaskOf<T>());
    } else {
        auto fresh = std::allocate_shared<T>(PoolAllocator<T>());
        return target.AttachComponent(std::move(fresh), &Clone<T>, CallbackMaskOf<T>());
    }
}
}  // namespace component_detail

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    auto c = std::allocate_shared<T>(PoolAllocator<T>(), std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c), &component_detail::Clone<T>, component_detail::CallbackMaskOf<T>());
    return raw;
}

template <class T>
T* SceneObject::GetComponent() const {
    for (auto& c : components_)
        if (!c->destroying_)
            if (auto* t = component_detail::ComponentCast<T>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->destroying_)
            if (auto* t = component_detail::ComponentCast<T>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto& child : children_)
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    const_cast<SceneObject*>(this)->ForEachInTree([&](SceneObject& o) {
        if (!includeInactive && !o.activeInHierarchy_) return;
        for (T* t : o.GetComponents<T>()) out.push_back(t);
    });
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class F>
void SceneObject::ForEachInTree(F&& f) {
    f(*this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->ForEachInTree(f);
}

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}
