// EngineObject and Ref<T>: the base of everything that lives in a scene and
// the weak reference that game code holds to it.
//
// Scene objects and components are owned by the scene (through shared
// pointers held only by the engine). Everyone else holds a Ref<T>, which reads
// as null once its target has been destroyed, so a reference never dangles.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

class EngineObject : public std::enable_shared_from_this<EngineObject> {
  public:
    EngineObject() = default;
    EngineObject(const EngineObject&) : std::enable_shared_from_this<EngineObject>() {}
    EngineObject& operator=(const EngineObject&) = delete;
    virtual ~EngineObject() = default;

    // True once Destroy() was requested; the object leaves at the end of the frame.
    bool IsDestroying() const { return destroying_; }

  protected:
    friend class Scene;
    friend class Engine;
    bool destroying_ = false;
    // Components only: started, enabled, active and not destroyed. Kept next to
    // the vtable pointer so the per-frame pass touches one cache line.
    bool runnable_ = false;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    Ref& operator=(T* target) {
        Reset(target);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Reset(nullptr);
        return *this;
    }

    T* Get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // The same target (both null counts as the same).
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

    void Reset(T* target) {
        if (target) {
            ptr_ = target;
            life_ = static_cast<const EngineObject*>(target)->weak_from_this();
        } else {
            ptr_ = nullptr;
            life_.reset();
        }
    }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<const EngineObject> life_;
};
