// AnimatorController: a small declarative state machine, described in scene
// data, that an Animator plays. It names the parameters the game sets
// ("aniSpeed", "isTrue", "IsDoorOn", ...), the states, the transitions
// between them on parameter values, and what each state does to its object:
// move it forward (root motion), swing a part back and forth, bring a part to
// a pose, or drive a named value such as an overlay's opacity.
// The JSON form is described in docs/animation.md.
#pragma once

#include "engine/core/AssetDatabase.h"
#include "engine/core/Math.h"
#include "engine/core/SceneEvent.h"
#include "engine/tween/Ease.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class AnimatorParameterType { Float, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    bool defaultBool = false;
};

struct AnimatorCondition {
    enum class Kind { BoolEquals, FloatGreater, FloatLess, TriggerSet };
    int parameter = 0;  // index into the controller's parameters
    Kind kind = Kind::TriggerSet;
    bool boolValue = true;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    int from = -1;  // state index; -1: from any state (never into the state it is in)
    int to = 0;
    std::vector<AnimatorCondition> conditions;  // all must hold
    float exitTime = -1.0f;                     // >= 0: only once the state has played this many lengths
};

// What a state does to one part of its object while it plays.
struct AnimatorTrack {
    enum class Kind {
        Move,   // root motion: moves the part along its own axes at `velocity` units per second
        Swing,  // turns the part about `axis` between `fromAngle` and `toAngle` and back, every `period`
                // seconds
        Pose,   // brings the part to its rest pose offset by `position` and `rotation` over `duration`
        Value,  // brings the named value to `to` over `duration` (and into a bound field)
    };
    Kind kind = Kind::Move;
    int target = 0;  // index into the controller's targets
    Vec3 velocity{0, 0, 0};
    Vec3 axis{0, 0, 1};
    float fromAngle = 0.0f, toAngle = 0.0f, period = 1.0f;
    Vec3 position{0, 0, 0};
    Vec3 rotation{0, 0, 0};  // Euler angles in degrees
    float duration = 0.0f;
    Ease ease = Ease::Linear;
    int value = -1;  // index into the controller's values
    float to = 0.0f;
    std::string component;  // optional: a registered class on the target ...
    std::string field;      // ... and its float or colour field (a colour gets the value as alpha)
    int runtimeIndex = 0;   // index among all tracks of the controller
};

struct AnimatorState {
    std::string name;
    float speed = 1.0f;
    int speedParameter = -1;  // a float parameter that multiplies the speed, or -1
    float length = 1.0f;      // seconds of one play-through (for exit times)
    std::vector<AnimatorTrack> tracks;
};

struct AnimatorController : Asset {
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // in order of priority
    std::vector<std::string> targets;             // paths below the animator's object ("" is the object)
    std::vector<std::string> values;              // names of the driven values
    int defaultState = 0;
    int trackCount = 0;

    // Null and a message naming the bad member when `json` is not a valid controller.
    static std::shared_ptr<AnimatorController> FromJson(const JsonValue& json, std::string& error);

    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;
    int FindValue(std::string_view name) const;
};
