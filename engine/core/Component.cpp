/*
 * Links a component to its engine: sequences, delayed calls and enabling are handed on to the
 * engine's own schedulers and lifecycle code, reached through the object the component is attached
 * to. What is kept here is the enabled flag and the cached type lookup.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

Component::~Component() = default;

Scene& Component::GetScene() const {
    return object_->GetScene();
}
Engine& Component::GetEngine() const {
    return object_->GetEngine();
}
Time& Component::GetTime() const {
    return GetEngine().GetTime();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Without an object, or after OnDestroy, only the flag changes. Otherwise OnEnable or
    // OnDisable may run before this returns.
    if (object_ && !destroyed_) GetEngine().RefreshComponent(*this);
}

const TypeInfo* Component::Type() const {
    // Only a successful lookup is cached; an unregistered class is searched for again on each
    // call.
    if (!typeInfo_) typeInfo_ = TypeRegistry::Global().FindByType(typeid(*this));
    return typeInfo_;
}

std::string Component::TypeName() const {
    if (const TypeInfo* t = Type()) return t->name;
    return typeid(*this).name();
}

SequenceHandle Component::StartSequence(TimedSequence sequence) {
    return GetEngine().Sequences().Start(*this, std::move(sequence));
}

void Component::StopSequence(SequenceHandle handle) {
    // The handle alone picks the sequence, whichever component owns it.
    GetEngine().Sequences().Stop(handle);
}
void Component::StopAllSequences() {
    GetEngine().Sequences().StopAll(*this);
}
bool Component::IsSequenceRunning(SequenceHandle handle) const {
    return GetEngine().Sequences().IsRunning(handle);
}

void Component::DelayedCall(std::string_view method, float delay) {
    if (destroyed_) return;
    // A name the class does not have is reported here, where the caller can
    // be found, as well as when the call falls due.
    if (const TypeInfo* t = Type(); t && !t->FindMethod(method))
        Log::Errorf("DelayedCall: '{}' is not a method of {} (scheduled on '{}' to run in {} s)", method,
                    t->name, Object().Name(), delay);
    Engine& e = GetEngine();
    // The due time is fixed in scaled game time: a delay of 0.5 at game time 10 falls due at 10.5,
    // however long that takes in real time.
    e.Delayed().Schedule(*this, method, e.GetTime().GameTime() + static_cast<double>(delay));
}

void Component::CancelDelayedCall(std::string_view method) {
    GetEngine().Delayed().Cancel(*this, method);
}
void Component::CancelAllDelayedCalls() {
    GetEngine().Delayed().CancelAll(*this);
}
bool Component::IsDelayedCallPending(std::string_view method) const {
    // A call taken out to run in the current pass no longer counts as pending.
    return GetEngine().Delayed().IsPending(*this, method);
}
