// Animator: plays an AnimatorController on its object. The game sets the
// controller's named parameters (float, bool and trigger); the controller's
// transitions pick the state, and the state moves the object or its parts.
// It advances in the animation step of the frame, in scaled game time,
// multiplied by `speed` (the playback speed).
//
// Setting a parameter the controller lacks, or one of another type, writes a
// warning to the engine log (once per animator and name) and changes nothing.
#pragma once

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Animator : public Component {
  public:
    Animator() = default;
    Animator(const Animator& other) = default;  // the copy starts afresh in the default state

    std::shared_ptr<AnimatorController> controller;
    float speed = 1.0f;

    // --- Parameters --------------------------------------------------------------
    void SetFloat(const std::string& name, float value);
    void SetBool(const std::string& name, bool value);
    // Sets a trigger; the transition that uses it clears it.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    // 0 / false for a parameter the controller lacks.
    float GetFloat(std::string_view name) const;
    bool GetBool(std::string_view name) const;  // also whether a trigger is set
    bool HasParameter(std::string_view name) const;
    // A float as a number, a bool or a set trigger as a boolean; empty for an unknown name.
    std::optional<JsonValue> GetParameterValue(std::string_view name) const;

    // --- States --------------------------------------------------------------------
    // The state that plays, or "" without a controller.
    const std::string& CurrentStateName() const;
    bool IsInState(std::string_view name) const { return CurrentStateName() == name; }
    // Seconds the current state has played (scaled by its speed).
    float StateTime() const;
    // Jumps to a state by name (a warning for an unknown one).
    void Play(const std::string& state);
    // Takes the rest poses of the parts anew and starts from the default state
    // (also done by itself when the controller changes).
    void Rebind();

    // A driven value (a "value" track, such as an overlay's "alpha"); 0 when unknown.
    float GetValue(std::string_view name) const;

    // One step of `dt` seconds of scaled game time (the animation system calls it).
    void Advance(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class AnimationSystem;
    struct Param {
        float f = 0.0f;
        bool b = false;
    };
    struct Part {
        Ref<SceneObject> object;
        bool found = false;
        Vec3 restPosition{0, 0, 0};
        Quat restRotation{1, 0, 0, 0};
        Vec3 offsetPosition{0, 0, 0};
        Quat offsetRotation{1, 0, 0, 0};
    };
    struct TrackState {
        float progress = 0.0f;  // seconds (swing) or 0..1 (pose, value)
        bool settled = false;   // a pose or value that has arrived writes nothing more
        Vec3 startPosition{0, 0, 0};
        Quat startRotation{1, 0, 0, 0};
        float startValue = 0.0f;
        Ref<Component> field;  // the bound component of a value track
        bool fieldWarned = false;
    };
    struct Runtime {
        std::shared_ptr<AnimatorController> bound;
        std::vector<Param> params;
        std::vector<float> values;
        std::vector<Part> parts;
        std::vector<TrackState> tracks;
        std::vector<std::pair<char, std::string>> warned;
        int state = -1;
        float stateTime = 0.0f;
        bool registered = false;
        Runtime() = default;
        Runtime(const Runtime&) {}  // a copy binds afresh
        Runtime& operator=(const Runtime&) = delete;
    };

    // Binds the controller if it changed; false without one.
    bool EnsureBound() const;
    void Bind() const;
    void Enter(int state) const;
    // The parameter index, or -1 with a warning.
    int Lookup(const std::string& name, AnimatorParameterType type, const char* what);
    // True the first time a warning of `kind` about `name` comes up.
    bool FirstWarning(char kind, const std::string& name);
    void EvaluateTransitions();
    void ApplyPart(Part& part) const;
    void WriteField(const AnimatorTrack& track, TrackState& ts, float value);

    mutable Runtime rt_;
};
