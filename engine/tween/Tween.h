// Tween: a handle to one running animation of a value over time - an object's
// local position, local rotation or local scale, or any float reached through
// a getter and a setter (UI values, volumes).
//
//     twn = Tween::LocalMove(obj, {-10, 0, 0}, 1.0f)
//               .SetDelay(0.5f).SetRelative().SetLoops(1).SetEase(Ease::Linear)
//               .OnComplete(this, [this] { killAnimation(); });
//
// A tween waits out its delay, then takes its start value from wherever the
// target is at that moment (a relative tween ends at start + the given
// offset), and moves to the end over its duration in scaled game time. It is
// killed when it completes (unless SetAutoKill(false)), when Kill() is called,
// and when its target object or linked component is destroyed. A handle whose
// tween is gone does nothing and answers "not playing". Modifiers take effect
// only before the tween has started moving (so set them in the same frame).
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"

#include <cstdint>
#include <functional>
#include <memory>

class Component;
class Engine;
class SceneObject;
class TweenList;

// How a rotation tween turns: along the shortest arc between the start and
// end orientations, or by adding to the Euler angles literally (so that a
// relative turn of 270 degrees goes the long way and 720 spins twice).
enum class RotateMode { Shortest, EulerAdd };

// How a loop begins: from the start again, or back from the end.
enum class LoopType { Restart, Yoyo };

class Tween {
  public:
    Tween() = default;  // an empty handle: every call is a no-op

    // Local position to `to` (or by `to`, relative) over `duration` seconds.
    static Tween LocalMove(SceneObject* target, const Vec3& to, float duration);
    static Tween LocalMove(const Ref<SceneObject>& target, const Vec3& to, float duration);
    // Local rotation to the Euler angles `eulerTo` in degrees (or by them, relative).
    static Tween LocalRotate(SceneObject* target, const Vec3& eulerTo, float duration,
                             RotateMode mode = RotateMode::Shortest);
    static Tween LocalRotate(const Ref<SceneObject>& target, const Vec3& eulerTo, float duration,
                             RotateMode mode = RotateMode::Shortest);
    static Tween LocalScale(SceneObject* target, const Vec3& to, float duration);
    // Any float: `getter` gives the start value, `setter` receives every new
    // value. The tween dies with `owner` (the component whose value it is).
    static Tween Float(Component* owner, std::function<float()> getter, std::function<void(float)> setter,
                       float to, float duration);

    // --- Settings (before the motion starts) ---------------------------------
    Tween& SetDelay(float seconds);
    Tween& SetRelative(bool relative = true);
    // Plays `loops` times (1 or 0: once; -1: for ever).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetEase(Ease ease);
    // With false, a completed tween stays, so that it can be rewound or restarted.
    Tween& SetAutoKill(bool autoKill);
    // The tween is killed when `owner` is destroyed.
    Tween& SetLink(Component* owner);
    // Runs once after the last loop. Pass the component whose code the
    // callback runs as `owner`: the call is skipped once it is destroyed.
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnComplete(Component* owner, std::function<void()> callback);

    // --- Control ---------------------------------------------------------------
    // Back to the start values and paused; with includeDelay the delay will be
    // waited out again when it plays.
    void Rewind(bool includeDelay = true);
    // From the start again (delay included), playing.
    void Restart();
    void Play();
    void Pause();
    // Stops the tween where it is; with complete, jumps to the end and runs the callback first.
    void Kill(bool complete = false);
    // Jumps to the end (the last loop's end) and completes.
    void Complete() { Kill(true); }

    // --- State -----------------------------------------------------------------
    bool IsActive() const;    // not killed
    bool IsPlaying() const;   // active, not paused, not complete (the delay counts as playing)
    bool IsComplete() const;  // every loop has played (only for tweens kept by SetAutoKill(false))
    // Seconds of motion played so far in the current loop (delay excluded).
    float Elapsed() const;
    uint64_t Id() const { return id_; }

    // Every tween that is alive on `engine` (for tests and tools).
    static size_t ActiveCount(Engine& engine);
    // Kills every tween whose target is `target`; with complete, each jumps to its end first.
    static int KillAll(SceneObject* target, bool complete = false);

  private:
    Tween(std::weak_ptr<TweenList> list, uint64_t id) : list_(std::move(list)), id_(id) {}
    template <class F>
    void With(F&& f) const;

    std::weak_ptr<TweenList> list_;
    uint64_t id_ = 0;
};
