// Component: the base of every behaviour attached to a scene object.
//
// The engine calls the lifecycle entry points below at fixed points of the
// frame (see Engine::Tick for the order). Override only what you need: the
// engine notices which per-frame entry points a class overrides and calls
// only those.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/TimedSequence.h"

#include <cstdint>
#include <string>
#include <string_view>

class SceneObject;
class Scene;
class Engine;
class Time;
class Collider;
struct Collision;
struct PointerEventData;
class TypeInfo;

class Component : public EngineObject {
  public:
    Component() = default;
    // Copies carry the enabled flag only; the engine state starts afresh.
    Component(const Component& other) : EngineObject(other), enabled_(other.enabled_), kinds_(other.kinds_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override;

    // The object this component is attached to; valid for the component's whole life.
    SceneObject& Object() const { return *object_; }
    Scene& GetScene() const;
    Engine& GetEngine() const;
    Time& GetTime() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const { return live_; }
    bool Started() const { return started_; }

    // The registered class name, or the C++ name when the class is not registered.
    std::string TypeName() const;
    const TypeInfo* Type() const;

    template <class T>
    T* GetComponent() const;

    // --- Sequences -------------------------------------------------------
    // Starts a sequence owned by this component; it runs at once up to its
    // first wait. A component that is not active and enabled cannot start one
    // (an error is logged and the handle is empty).
    SequenceHandle StartSequence(TimedSequence sequence);
    void StopSequence(SequenceHandle handle);
    void StopAllSequences();
    bool IsSequenceRunning(SequenceHandle handle) const;

    // --- Delayed calls ---------------------------------------------------
    // Runs this component's registered method `method` after `delay` seconds of
    // scaled game time. Keeps running while the component is disabled; dropped
    // when it is destroyed. An unknown name logs an error when it comes due.
    void DelayedCall(std::string_view method, float delay);
    void CancelDelayedCall(std::string_view method);
    void CancelAllDelayedCalls();
    bool IsDelayedCallPending(std::string_view method) const;

    // --- Lifecycle -------------------------------------------------------
    virtual void Awake() {}        // created (first time its object is active)
    virtual void OnEnable() {}     // enabled, or its object shown again
    virtual void Start() {}        // once, before the first frame update
    virtual void Update() {}       // every frame
    virtual void LateUpdate() {}   // after every frame's updates
    virtual void FixedUpdate() {}  // every physics step
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnPointerDown(const PointerEventData& /*event*/) {}
    virtual void OnDrag(const PointerEventData& /*event*/) {}
    virtual void OnPointerUp(const PointerEventData& /*event*/) {}
    virtual void OnPointerClick(const PointerEventData& /*event*/) {}
    virtual void OnGUI() {}      // every immediate-mode GUI pass
    virtual void OnDisable() {}  // disabled, or its object hidden
    virtual void OnDestroy() {}  // destroyed

    // Which per-frame entry points a class overrides (set when it is added).
    enum Callback : uint32_t {
        kUpdate = 1u << 0,
        kLateUpdate = 1u << 1,
        kFixedUpdate = 1u << 2,
        kOnGUI = 1u << 3,
        kFrameCallbacks = kUpdate | kLateUpdate | kFixedUpdate | kOnGUI,
        // Physics callbacks: a component without them is passed over when
        // its object's colliders meet others.
        kTriggerEnter = 1u << 4,
        kTriggerStay = 1u << 5,
        kTriggerExit = 1u << 6,
        kCollisionEnter = 1u << 7,
    };
    uint32_t CallbackMask() const { return callbackMask_; }

    // Kinds of component the engine looks for in its hot loops, marked by the
    // classes themselves, so that a loop over many components needs no
    // dynamic_cast (a cast that fails compares type names).
    enum Kind : uint8_t {
        kKindCollider = 1u << 0,
        kKindRigidbody = 1u << 1,
    };
    bool HasKind(Kind kind) const { return (kinds_ & kind) != 0; }

  protected:
    void MarkKind(Kind kind) { kinds_ = static_cast<uint8_t>(kinds_ | kind); }

  private:
    friend class SceneObject;
    friend class Scene;
    friend class Engine;
    friend class DelayedCalls;

    using CloneFn = Component* (*)(const Component&, SceneObject&);

    SceneObject* object_ = nullptr;
    CloneFn clone_ = nullptr;
    uint32_t callbackMask_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;  // OnEnable has run and OnDisable has not
    bool started_ = false;
    bool destroyed_ = false;  // OnDestroy has run
    bool inFrameLists_ = false;
    bool awaitingBuild_ = false;  // made during a scene build: its lifecycle starts when the build ends
    uint8_t kinds_ = 0;
    bool startPending_ = false;  // in the engine's list of components to start
    mutable const TypeInfo* typeInfo_ = nullptr;
};

namespace component_detail {
// True when T overrides the entry point (its member pointer is not Component's).
template <class T>
constexpr uint32_t CallbackMaskOf() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= Component::kUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
        m |= Component::kLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
        m |= Component::kFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>) m |= Component::kOnGUI;
    using OnCollider = void (Component::*)(Collider&);
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), OnCollider>) m |= Component::kTriggerEnter;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay), OnCollider>) m |= Component::kTriggerStay;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerExit), OnCollider>) m |= Component::kTriggerExit;
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), void (Component::*)(const Collision&)>)
        m |= Component::kCollisionEnter;
    return m;
}
}  // namespace component_detail
