// AdsListenerRef<T>: how the ads service holds on to a listener without owning
// it. A callback comes later than the call that asked for it, and by then the
// listener may be gone (a component destroyed with its scene): the reference
// then reads as null and the callback is dropped.
//
// Made from a component (or any engine object) that implements the listener,
// from a shared pointer, or from nullptr for "no listener".
#pragma once

#include "engine/core/Ref.h"

#include <concepts>
#include <cstddef>
#include <memory>

template <class T>
class AdsListenerRef {
  public:
    AdsListenerRef() = default;
    AdsListenerRef(std::nullptr_t) {}

    // A listener that is also an engine object (a component): followed through its life.
    template <class U>
    requires std::derived_from<U, T> && std::derived_from<U, EngineObject> AdsListenerRef(U* listener) {
        if (!listener) return;
        ptr_ = listener;
        const EngineObject* object = listener;
        life_ = object->weak_from_this();
        object_ = object;
    }

    template <class U>
    requires std::derived_from<U, T> AdsListenerRef(const std::shared_ptr<U>& listener)
        : ptr_(listener.get()), life_(listener) {}

    // A listener was given (it may have gone since).
    bool Given() const { return ptr_ != nullptr; }
    // The listener, or nullptr when none was given or it has been destroyed
    // (an engine object whose destruction is under way counts as gone).
    T* Get() const {
        if (!ptr_ || life_.expired()) return nullptr;
        if (object_ && object_->IsDestroying()) return nullptr;
        return ptr_;
    }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<const void> life_;
    const EngineObject* object_ = nullptr;  // read only while life_ holds
};
