// TweenList: the tweens of one engine and the stepping of them. The tween
// system owns it; Tween handles point at it weakly, so that a handle kept
// past its engine does nothing.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class Component;
class SceneObject;

class TweenList {
  public:
    enum class Kind { LocalMove, LocalRotate, LocalScale, Float };

    struct Record {
        uint64_t id = 0;
        Kind kind = Kind::LocalMove;
        Ref<SceneObject> target;
        bool hasTarget = false;
        Ref<Component> link;
        bool hasLink = false;
        std::function<float()> getter;
        std::function<void(float)> setter;
        // The end as given: a point, Euler angles, a scale, or a float in x.
        Vec3 to{0, 0, 0};
        // Captured when the motion starts.
        Vec3 startVec{0, 0, 0}, endVec{0, 0, 0};
        Quat startRot{1, 0, 0, 0}, endRot{1, 0, 0, 0};
        float duration = 0.0f;
        float delay = 0.0f;
        float delayElapsed = 0.0f;
        double elapsed = 0.0;  // seconds of motion since the start, all loops
        int loops = 1;         // -1: for ever
        LoopType loopType = LoopType::Restart;
        Ease ease = Ease::OutQuad;
        RotateMode rotateMode = RotateMode::Shortest;
        bool relative = false;
        bool started = false;
        bool paused = false;
        bool complete = false;
        bool killed = false;
        bool autoKill = true;
        std::function<void()> onComplete;
        Ref<Component> callbackOwner;
        bool callbackHasOwner = false;
    };

    TweenList() = default;
    TweenList(const TweenList&) = delete;
    TweenList& operator=(const TweenList&) = delete;

    // A new record (playing, in its delay); its id is returned.
    Record& Add(Kind kind);
    // The live record with that id, or nullptr (killed tweens are not found).
    Record* Find(uint64_t id);
    const Record* Find(uint64_t id) const;

    // Moves every tween on by `dt` seconds of scaled game time.
    void Advance(float dt);

    void Rewind(Record& r, bool includeDelay);
    void Kill(uint64_t id, bool complete);
    int KillAll(const SceneObject* target, bool complete);
    size_t ActiveCount() const;
    float Elapsed(const Record& r) const;

  private:
    Record* Locate(uint64_t id);  // killed ones too
    void RememberEuler(SceneObject& target, const Quat& rotation, const Vec3& euler);
    bool RecallEuler(const SceneObject& target, const Quat& rotation, Vec3& euler) const;
    // Captures the start values; false when the target is gone.
    bool Begin(Record& r);
    // Puts the target at eased progress `e` of one pass (0: start, 1: end).
    void Apply(Record& r, float e);
    bool TargetGone(const Record& r) const;
    // Sets the end, marks it complete and runs its callback (call with depth_ > 0).
    void Finish(Record& r);
    void Compact();

    std::vector<Record> records_;  // in order of id
    // Made while tweens are stepped or game code runs (depth_ > 0); they join
    // records_ afterwards. A deque, so that adding never moves a record.
    std::deque<Record> pending_;
    struct EulerHint {
        Ref<SceneObject> target;
        Quat rotation;
        Vec3 euler;
    };
    std::vector<EulerHint> hints_;  // the angles each object's last rotation tween ended on
    uint64_t nextId_ = 1;
    // > 0 while game code may run (getters, setters, callbacks): records_ does
    // not grow then, so references to records stay valid.
    int depth_ = 0;
};
