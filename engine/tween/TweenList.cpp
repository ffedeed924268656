#include "engine/tween/TweenList.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>

TweenList::Record& TweenList::Add(Kind kind) {
    Record& r = records_.emplace_back();
    r.id = nextId_++;
    r.kind = kind;
    return r;
}

TweenList::Record* TweenList::Find(uint64_t id) {
    auto it = std::lower_bound(records_.begin(), records_.end(), id,
                               [](const Record& r, uint64_t wanted) { return r.id < wanted; });
    if (it == records_.end() || it->id != id || it->killed) return nullptr;
    return &*it;
}

const TweenList::Record* TweenList::Find(uint64_t id) const {
    return const_cast<TweenList*>(this)->Find(id);
}

bool TweenList::TargetGone(const Record& r) const {
    return (r.hasTarget && !r.target.Get()) || (r.hasLink && !r.link.Get());
}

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
            r.startVec = t->LocalEulerAngles();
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

void TweenList::Finish(size_t index) {
    Record& r = records_[index];
    // A yoyo with an even number of passes ends where it began.
    const bool endsAtStart = r.loopType == LoopType::Yoyo && r.loops > 0 && r.loops % 2 == 0;
    if (!r.started && !Begin(r)) {
        r.killed = true;
        return;
    }
    Apply(r, endsAtStart ? 0.0f : 1.0f);
    r.complete = true;
    if (r.loops > 0) r.elapsed = static_cast<double>(r.duration) * r.loops;
    if (r.autoKill) r.killed = true;
    if (!r.onComplete) return;
    if (r.callbackHasOwner && !r.callbackOwner.Get()) return;
    // The callback may add tweens, which moves the records: call a local copy.
    std::function<void()> callback = r.autoKill ? std::move(r.onComplete) : r.onComplete;
    ++depth_;
    callback();
    --depth_;
}

void TweenList::Advance(float dt) {
    if (!(dt >= 0.0f)) dt = 0.0f;
    ++depth_;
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
            step = r.delayElapsed - r.delay;
            r.delayElapsed = r.delay;
        }
        if (!r.started && !Begin(r)) {
            r.killed = true;
            continue;
        }
        r.elapsed += step;
        if (r.duration <= 0.0f) {
            if (r.loops < 0) {
                Apply(r, 1.0f);  // an endless tween of no length holds its end
                continue;
            }
            Finish(i);
            continue;
        }
        const double pass = r.elapsed / r.duration;
        if (r.loops > 0 && pass >= r.loops) {
            Finish(i);
            continue;
        }
        const double loopIndex = std::floor(pass);
        float t = static_cast<float>(pass - loopIndex);
        if (r.loopType == LoopType::Yoyo && std::fmod(loopIndex, 2.0) >= 1.0) t = 1.0f - t;
        Apply(r, Easing::Evaluate(r.ease, t));
    }
    --depth_;
    Compact();
}

void TweenList::Rewind(Record& r, bool includeDelay) {
    if (r.started && !TargetGone(r)) Apply(r, 0.0f);
    r.elapsed = 0.0;
    r.delayElapsed = includeDelay ? 0.0f : r.delay;
    r.complete = false;
    r.paused = true;
}

void TweenList::Kill(uint64_t id, bool complete) {
    auto it = std::lower_bound(records_.begin(), records_.end(), id,
                               [](const Record& r, uint64_t wanted) { return r.id < wanted; });
    if (it == records_.end() || it->id != id || it->killed) return;
    const size_t index = static_cast<size_t>(it - records_.begin());
    if (complete && !it->complete && !TargetGone(*it)) {
        if (it->loops < 0) {
            if (it->started || Begin(*it)) Apply(*it, 1.0f);
        } else {
            it->autoKill = true;
            Finish(index);
        }
    }
    records_[index].killed = true;
    Compact();
}

int TweenList::KillAll(const SceneObject* target, bool complete) {
    int killed = 0;
    ++depth_;
    for (size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].killed || !records_[i].hasTarget || records_[i].target.Get() != target) continue;
        Kill(records_[i].id, complete);
        ++killed;
    }
    --depth_;
    Compact();
    return killed;
}

size_t TweenList::ActiveCount() const {
    return static_cast<size_t>(std::count_if(records_.begin(), records_.end(), [](const Record& r) {
        return !r.killed && !((r.hasTarget && !r.target.Get()) || (r.hasLink && !r.link.Get()));
    }));
}

float TweenList::Elapsed(const Record& r) const {
    if (r.duration <= 0.0f) return 0.0f;
    if (r.complete) return r.duration;
    return static_cast<float>(std::fmod(r.elapsed, static_cast<double>(r.duration)));
}

void TweenList::Compact() {
    if (depth_ > 0) return;
    std::erase_if(records_, [](const Record& r) { return r.killed; });
}
