/*
 * Creates tweens and steers them through handles that hold just a weak reference to an engine's
 * tween list and a record id. A factory checks its arguments, adds a record to the list of the
 * target's or owner's engine and fills it in; TweenList does the stepping. Settings, control and
 * state calls look the record up again by id, so a handle may outlive both the record and the
 * list.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/TweenSystem.h"

#include <cmath>

namespace {
// Negative, infinite and NaN times become 0, so the stepping code never sees them; a finite tween
// with a duration of 0 completes on its first step.
float Seconds(float s) {
    return std::isfinite(s) && s > 0.0f ? s : 0.0f;
}

std::shared_ptr<TweenList> ListOf(Engine& engine) {
    return engine.GetSystem<TweenSystem>().List();
}
}  // namespace

// Runs `f` on the live record, or not at all when the handle is empty, the list is gone or the
// tween was killed. The local shared_ptr keeps the list alive while `f` runs, since `f` may call
// user code through a setter.
template <class F>
void Tween::With(F&& f) const {
    if (id_ == 0) return;
    std::shared_ptr<TweenList> list = list_.lock();
    if (!list) return;
    if (TweenList::Record* r = list->Find(id_)) f(*list, *r);
}

// ---- making tweens ------------------------------------------------------------

namespace {
// Common part of the object tweens. The start value is not read here but when the motion begins,
// so settings made after this call still count. Returns null, with `list` left empty, when there
// is no target.
TweenList::Record* NewObjectTween(SceneObject* target, TweenList::Kind kind, const Vec3& to, float duration,
                                  std::shared_ptr<TweenList>& list, const char* what) {
    if (!target) {
        Log::Warningf("Tween::{}: the target object is missing; nothing is animated", what);
        return nullptr;
    }
    list = ListOf(target->GetEngine());
    TweenList::Record& r = list->Add(kind);
    r.target = target;
    r.hasTarget = true;
    r.to = to;
    r.duration = Seconds(duration);
    return &r;
}
}  // namespace

Tween Tween::LocalMove(SceneObject* target, const Vec3& to, float duration) {
    std::shared_ptr<TweenList> list;
    TweenList::Record* r =
        NewObjectTween(target, TweenList::Kind::LocalMove, to, duration, list, "LocalMove");
    return r ? Tween(list, r->id) : Tween();
}

Tween Tween::LocalMove(const Ref<SceneObject>& target, const Vec3& to, float duration) {
    return LocalMove(target.Get(), to, duration);
}

Tween Tween::LocalRotate(SceneObject* target, const Vec3& eulerTo, float duration, RotateMode mode) {
    std::shared_ptr<TweenList> list;
    TweenList::Record* r =
        NewObjectTween(target, TweenList::Kind::LocalRotate, eulerTo, duration, list, "LocalRotate");
    if (!r) return Tween();
    r->rotateMode = mode;
    return Tween(list, r->id);
}

Tween Tween::LocalRotate(const Ref<SceneObject>& target, const Vec3& eulerTo, float duration,
                         RotateMode mode) {
    return LocalRotate(target.Get(), eulerTo, duration, mode);
}

Tween Tween::LocalScale(SceneObject* target, const Vec3& to, float duration) {
    std::shared_ptr<TweenList> list;
    TweenList::Record* r =
        NewObjectTween(target, TweenList::Kind::LocalScale, to, duration, list, "LocalScale");
    return r ? Tween(list, r->id) : Tween();
}

// The getter may be empty, in which case the tween starts from 0. The owner is stored as the link
// and not as the target, so KillAll() for a scene object does not reach these tweens.
Tween Tween::Float(Component* owner, std::function<float()> getter, std::function<void(float)> setter,
                   float to, float duration) {
    if (!owner || !setter) {
        Log::Warning("Tween::Float: an owner component and a setter are needed; nothing is animated");
        return Tween();
    }
    std::shared_ptr<TweenList> list = ListOf(owner->GetEngine());
    TweenList::Record& r = list->Add(TweenList::Kind::Float);
    r.link = owner;
    r.hasLink = true;
    r.getter = std::move(getter);
    r.setter = std::move(setter);
    r.to = {to, 0, 0};
    r.duration = Seconds(duration);
    return Tween(list, r.id);
}

// ---- settings -------------------------------------------------------------------

Tween& Tween::SetDelay(float seconds) {
    With([&](TweenList&, TweenList::Record& r) {
        // Ignored once the motion has begun: the delay has already been waited out by then.
        if (!r.started) r.delay = Seconds(seconds);
    });
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    With([&](TweenList&, TweenList::Record& r) {
        // The end value is computed once, when the motion begins, so a later change could have no
        // effect.
        if (!r.started) r.relative = relative;
    });
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    With([&](TweenList&, TweenList::Record& r) {
        // Any negative count means endless and is stored as -1; 0 becomes 1, so the stored count
        // is never 0.
        r.loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        r.loopType = type;
    });
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    // Not tied to the start: on a moving tween the new curve applies from the next step, and the
    // value can jump.
    With([&](TweenList&, TweenList::Record& r) { r.ease = ease; });
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    With([&](TweenList&, TweenList::Record& r) { r.autoKill = autoKill; });
    return *this;
}

Tween& Tween::SetLink(Component* owner) {
    With([&](TweenList&, TweenList::Record& r) {
        r.link = owner;
        // Passing null removes the link. The flag is what tells "never linked" from "linked to
        // something now destroyed".
        r.hasLink = owner != nullptr;
    });
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    With([&](TweenList&, TweenList::Record& r) {
        r.onComplete = std::move(callback);
        // Clears the owner of an earlier callback, which would otherwise decide whether this one
        // runs.
        r.callbackOwner = nullptr;
        r.callbackHasOwner = false;
    });
    return *this;
}

Tween& Tween::OnComplete(Component* owner, std::function<void()> callback) {
    With([&](TweenList&, TweenList::Record& r) {
        r.onComplete = std::move(callback);
        r.callbackOwner = owner;
        r.callbackHasOwner = true;
    });
    return *this;
}

// ---- control --------------------------------------------------------------------

void Tween::Rewind(bool includeDelay) {
    With([&](TweenList& list, TweenList::Record& r) { list.Rewind(r, includeDelay); });
}

void Tween::Restart() {
    With([&](TweenList& list, TweenList::Record& r) {
        // Rewind leaves the tween paused, so the flag is cleared after it and not before.
        list.Rewind(r, true);
        r.paused = false;
    });
}

void Tween::Play() {
    // A completed tween stays still, because stepping skips it until Rewind() or Restart() clears
    // its complete flag.
    With([&](TweenList&, TweenList::Record& r) { r.paused = false; });
}

void Tween::Pause() {
    With([&](TweenList&, TweenList::Record& r) { r.paused = true; });
}

void Tween::Kill(bool complete) {
    if (id_ == 0) return;
    // Goes to the list directly, which looks the id up itself; the shared_ptr holds the list
    // through any completion callback.
    if (std::shared_ptr<TweenList> list = list_.lock()) list->Kill(id_, complete);
}

// ---- state ----------------------------------------------------------------------

bool Tween::IsActive() const {
    bool active = false;
    With([&](TweenList&, TweenList::Record& r) {
        // A destroyed target or link counts as inactive at once, even before the next step has
        // marked the record as killed.
        active = !((r.hasTarget && !r.target.Get()) || (r.hasLink && !r.link.Get()));
    });
    return active;
}

bool Tween::IsPlaying() const {
    bool playing = false;
    With([&](TweenList&, TweenList::Record& r) {
        playing =
            !r.paused && !r.complete && !((r.hasTarget && !r.target.Get()) || (r.hasLink && !r.link.Get()));
    });
    return playing;
}

bool Tween::IsComplete() const {
    bool complete = false;
    With([&](TweenList&, TweenList::Record& r) { complete = r.complete; });
    return complete;
}

float Tween::Elapsed() const {
    float elapsed = 0.0f;
    With([&](TweenList& list, TweenList::Record& r) { elapsed = list.Elapsed(r); });
    return elapsed;
}

size_t Tween::ActiveCount(Engine& engine) {
    // Without a tween system there is nothing to count, so the answer is 0.
    TweenSystem* s = engine.FindSystem<TweenSystem>();
    return s ? s->List()->ActiveCount() : 0;
}

int Tween::KillAll(SceneObject* target, bool complete) {
    if (!target) return 0;
    TweenSystem* s = target->GetEngine().FindSystem<TweenSystem>();
    return s ? s->List()->KillAll(target, complete) : 0;
}
