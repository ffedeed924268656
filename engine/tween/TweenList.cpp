/*
 * Stores the tween records and moves them forward each frame. Advance waits out a record's delay,
 * has Begin fix its start and end values, and applies the eased value until Finish ends it.
 * Setters and callbacks may call back into the list, so depth_ counts the passes in progress:
 * while it is above 0, Add puts new records in pending_ and killed ones are only marked. Compact
 * then removes and merges them once depth_ is back at 0.
 */
#include "engine/tween/TweenList.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>

TweenList::Record& TweenList::Add(Kind kind) {
    // While tweens are being stepped (or their callbacks run), new ones wait in
    // pending_, so that the records being stepped never move.
    Record& r = depth_ > 0 ? pending_.emplace_back() : records_.emplace_back();
    r.id = nextId_++;
    r.kind = kind;
    return r;
}

namespace {
// A binary search, so the list must stay in rising id order; Add hands out ids that only grow.
template <class List>
TweenList::Record* LocateIn(List& list, uint64_t id) {
    auto it = std::lower_bound(list.begin(), list.end(), id,
                               [](const TweenList::Record& r, uint64_t wanted) { return r.id < wanted; });
    return it != list.end() && it->id == id ? &*it : nullptr;
}
}  // namespace

TweenList::Record* TweenList::Locate(uint64_t id) {
    if (Record* r = LocateIn(records_, id)) return r;
    return LocateIn(pending_, id);
}

// Killed records can linger until the next Compact; hiding them here makes a handle go dead at the
// moment of the kill.
TweenList::Record* TweenList::Find(uint64_t id) {
    Record* r = Locate(id);
    return r && !r->killed ? r : nullptr;
}

const TweenList::Record* TweenList::Find(uint64_t id) const {
    return const_cast<TweenList*>(this)->Find(id);
}

bool TweenList::TargetGone(const Record& r) const {
    // The flags matter: an empty reference alone could also mean that the tween never had a target
    // or link.
    return (r.hasTarget && !r.target.Get()) || (r.hasLink && !r.link.Get());
}

// Fixes both ends of the motion from where the target is now. Runs once per tween: `started`
// survives a rewind, so a replay uses the same two values. False means the target or link is gone
// and the caller must not go on.
bool TweenList::Begin(Record& r) {
    if (TargetGone(r)) return false;
    SceneObject* t = r.target.Get();
    switch (r.kind) {
        case Kind::LocalMove:
            r.startVec = t->LocalPosition();
            r.endVec = r.relative ? r.startVec + r.to : r.to;
            break;
        case Kind::LocalScale:
            r.startVec = t->LocalScale();
            r.endVec = r.relative ? r.startVec + r.to : r.to;
            break;
        case Kind::LocalRotate:
            r.startRot = t->LocalRotation();
            // Prefers the angles the last rotation tween ended on, as the ones read back may be a
            // different set for the same orientation.
            if (!RecallEuler(*t, r.startRot, r.startVec)) r.startVec = t->LocalEulerAngles();
            r.endVec = r.relative ? r.startVec + r.to : r.to;
            r.endRot = Math::Euler(r.endVec);
            break;
        case Kind::Float: {
            const float start = r.getter ? r.getter() : 0.0f;
            r.startVec = {start, 0, 0};
            r.endVec = {r.relative ? start + r.to.x : r.to.x, 0, 0};
            break;
        }
    }
    r.started = true;
    return true;
}

void TweenList::Apply(Record& r, float e) {
    const bool atEnd = e >= 1.0f;
    const bool atStart = e <= 0.0f;
    // The ends are returned exactly, without the rounding error of a + (b - a) * e.
    auto lerp = [&](const Vec3& a, const Vec3& b) { return atEnd ? b : atStart ? a : a + (b - a) * e; };
    switch (r.kind) {
        case Kind::LocalMove:
            if (SceneObject* t = r.target.Get()) t->SetLocalPosition(lerp(r.startVec, r.endVec));
            break;
        case Kind::LocalScale:
            if (SceneObject* t = r.target.Get()) t->SetLocalScale(lerp(r.startVec, r.endVec));
            break;
        case Kind::LocalRotate:
            if (SceneObject* t = r.target.Get()) {
                // EulerAdd interpolates the angles themselves, so a relative 270 degrees about one
                // axis turns the full 270; the slerp below goes the short way, 90 degrees
                // backwards.
                if (r.rotateMode == RotateMode::EulerAdd)
                    t->SetLocalRotation(Math::Euler(lerp(r.startVec, r.endVec)));
                else
                    t->SetLocalRotation(atEnd     ? r.endRot
                                        : atStart ? r.startRot
                                                  : glm::normalize(glm::slerp(r.startRot, r.endRot, e)));
            }
            break;
        case Kind::Float:
            if (r.setter) r.setter(lerp(r.startVec, r.endVec).x);
            break;
    }
}

// Puts the tween at its final value, marks it and then runs its callback. The marks come first so
// that a callback restarting a kept tween is not overwritten afterwards.
void TweenList::Finish(Record& r) {
    if (!r.started && !Begin(r)) {
        r.killed = true;
        return;
    }
    // A yoyo with an even number of passes ends where it began.
    const bool endsAtStart = r.loopType == LoopType::Yoyo && r.loops > 0 && r.loops % 2 == 0;
    Apply(r, endsAtStart ? 0.0f : 1.0f);
    r.complete = true;
    // A yoyo that ends at its start is left out, because endVec does not describe that
    // orientation.
    if (r.kind == Kind::LocalRotate && !endsAtStart)
        if (SceneObject* t = r.target.Get()) RememberEuler(*t, t->LocalRotation(), r.endVec);
    if (r.loops > 0) r.elapsed = static_cast<double>(r.duration) * r.loops;
    if (r.autoKill) r.killed = true;
    if (!r.onComplete) return;
    if (r.callbackHasOwner && !r.callbackOwner.Get()) return;
    // Call a copy: the callback may change this tween's own callback.
    std::function<void()> callback = r.autoKill ? std::move(r.onComplete) : r.onComplete;
    callback();
}

void TweenList::Advance(float dt) {
    // Written as a negation so that NaN, as well as a negative step, becomes 0.
    if (!(dt >= 0.0f)) dt = 0.0f;
    ++depth_;
    // records_ neither grows nor shrinks while depth_ is above 0, so the count and the reference
    // taken below stay valid through callbacks.
    const size_t count = records_.size();  // tweens made during this pass start next frame
    for (size_t i = 0; i < count; ++i) {
        Record& r = records_[i];
        if (r.killed || r.complete) continue;
        if (TargetGone(r)) {
            r.killed = true;
            continue;
        }
        if (r.paused) continue;
        double step = dt;
        if (r.delayElapsed < r.delay) {
            r.delayElapsed += dt;
            if (r.delayElapsed < r.delay) continue;
            // Time beyond the delay goes into the motion: with a delay of 0.5 and steps of 0.3,
            // the second step reaches 0.6 and moves the tween by 0.1.
            step = r.delayElapsed - r.delay;
            r.delayElapsed = r.delay;
        }
        if (!r.started && !Begin(r)) {
            r.killed = true;
            continue;
        }
        Record& s = r;
        s.elapsed += step;
        // Must come before the division by the duration below.
        if (s.duration <= 0.0f) {
            if (s.loops < 0) {
                Apply(s, 1.0f);  // an endless tween of no length holds its end
                continue;
            }
            Finish(s);
            continue;
        }
        const double pass = s.elapsed / s.duration;
        // Tested on the total time, so one long step can pass several loops and still finish at
        // the right end.
        if (s.loops > 0 && pass >= s.loops) {
            Finish(s);
            continue;
        }
        const double loopIndex = std::floor(pass);
        float t = static_cast<float>(pass - loopIndex);
        // Odd passes of a yoyo run backwards: 2.5 s into a 2 s tween gives pass 1.25, loop 1 and t
        // = 0.25, which becomes 0.75.
        if (s.loopType == LoopType::Yoyo && std::fmod(loopIndex, 2.0) >= 1.0) t = 1.0f - t;
        Apply(s, Easing::Evaluate(s.ease, t));
    }
    --depth_;
    Compact();
}

void TweenList::Rewind(Record& r, bool includeDelay) {
    ++depth_;  // a setter that starts tweens must not move this record
    // A tween that has not begun has changed nothing, so there is no start value to restore.
    if (r.started && !TargetGone(r)) Apply(r, 0.0f);
    --depth_;
    r.elapsed = 0.0;
    // Counting the delay as already waited out lets the next Play() move at once.
    r.delayElapsed = includeDelay ? 0.0f : r.delay;
    r.complete = false;
    r.paused = true;
}

void TweenList::Kill(uint64_t id, bool complete) {
    Record* r = Find(id);
    if (!r) return;
    // A tween already complete is not finished again, so its callback does not run a second time.
    if (complete && !r->complete && !TargetGone(*r)) {
        ++depth_;  // tweens started by the callback wait in pending_
        // An endless tween has no last loop: it is set to its end value, and its completion
        // callback does not run.
        if (r->loops < 0) {
            if (r->started || Begin(*r)) Apply(*r, 1.0f);
        } else {
            // Finish then marks the record as killed before the callback, which therefore finds
            // the tween already gone.
            r->autoKill = true;
            Finish(*r);
        }
        --depth_;
    }
    r->killed = true;
    Compact();
}

int TweenList::KillAll(const SceneObject* target, bool complete) {
    int killed = 0;
    // Holds off the Compact inside each Kill, which would otherwise shift the records under the
    // loop.
    ++depth_;
    auto killIn = [&](auto& list) {
        // By index, because a completion callback may add to pending_ while it is being walked.
        for (size_t i = 0; i < list.size(); ++i) {
            const Record& r = list[i];
            if (r.killed || !r.hasTarget || r.target.Get() != target) continue;
            Kill(r.id, complete);
            ++killed;
        }
    };
    killIn(records_);
    killIn(pending_);
    --depth_;
    Compact();
    return killed;
}

size_t TweenList::ActiveCount() const {
    auto live = [this](const Record& r) { return !r.killed && !TargetGone(r); };
    return static_cast<size_t>(std::count_if(records_.begin(), records_.end(), live) +
                               std::count_if(pending_.begin(), pending_.end(), live));
}

float TweenList::Elapsed(const Record& r) const {
    if (r.duration <= 0.0f) return 0.0f;
    if (r.complete) return r.duration;
    // Time within the current pass: 5 s of a 2 s tween gives 1. On a backward yoyo pass it still
    // counts up.
    return static_cast<float>(std::fmod(r.elapsed, static_cast<double>(r.duration)));
}

// Euler angles read back from a rotation are one of several equivalent sets
// (a pitch past 90 degrees reads back as a yaw and roll of 180). A rotation
// tween therefore remembers the angles it ended on, and the next one on the
// same object starts from them while the object still stands there - so
// that a leaf opened by (-100, 0, 0) closes exactly by (100, 0, 0).
void TweenList::RememberEuler(SceneObject& target, const Quat& rotation, const Vec3& euler) {
    for (EulerHint& h : hints_)
        if (h.target.Get() == &target) {
            h.rotation = rotation;
            h.euler = euler;
            return;
        }
    // Dropping the hints of destroyed objects whenever one is added keeps the list from growing
    // with every object ever turned.
    std::erase_if(hints_, [](const EulerHint& h) { return !h.target; });
    hints_.push_back(EulerHint{Ref<SceneObject>(&target), rotation, euler});
}

bool TweenList::RecallEuler(const SceneObject& target, const Quat& rotation, Vec3& euler) const {
    for (const EulerHint& h : hints_)
        if (h.target.Get() == &target) {
            // Any other code that has turned the object makes the remembered angles stale, so the
            // caller reads them afresh.
            if (Math::Angle(h.rotation, rotation) > 1e-3f) return false;  // moved since
            euler = h.euler;
            return true;
        }
    return false;
}

void TweenList::Compact() {
    // A nested call does nothing; references held by the outer passes stay usable.
    if (depth_ > 0) return;
    std::erase_if(records_, [](const Record& r) { return r.killed; });
    if (pending_.empty()) return;
    // Ids only grow, so the new tweens go after every record.
    for (Record& r : pending_)
        if (!r.killed) records_.push_back(std::move(r));
    pending_.clear();
}
