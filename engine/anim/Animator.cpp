/*
 * Turns a controller's description into motion on one object. Parameter and state calls go through
 * EnsureBound, which rebuilds the tables in `rt_` when the controller pointer has changed. Setters
 * then just store parameter values; Advance reads them, takes at most one transition, scales the
 * time step and runs the tracks of the current state. The tables are indexed by numbers stored in
 * the controller, so they fit only the controller held in `rt_.bound`.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>
#include <cmath>

namespace {
// CurrentStateName returns a reference, so its empty answer must outlive the call.
const std::string kNoState;
}

// ---- binding --------------------------------------------------------------------

bool Animator::EnsureBound() const {
    // Letting go of the old binding here means that the same controller, assigned again later, is
    // bound afresh.
    if (!controller) {
        if (rt_.bound) {
            rt_.bound.reset();
            rt_.state = -1;
        }
        return false;
    }
    // Compared by pointer: a change inside the same controller object goes unnoticed until Rebind.
    // The getters are const and still bind on first use, which is why `rt_` is mutable.
    if (rt_.bound != controller) Bind();
    return true;
}

// The order matters: parts are resolved before value tracks look for components on them, and
// values are read from their fields before Enter copies them as starting points. `warned` is kept,
// so a warning already given is not repeated after a new binding.
void Animator::Bind() const {
    const AnimatorController& c = *controller;
    rt_.bound = controller;
    rt_.params.assign(c.parameters.size(), Param{});
    for (size_t i = 0; i < c.parameters.size(); ++i) {
        rt_.params[i].f = c.parameters[i].defaultFloat;
        // A trigger starts unset whatever the description holds.
        rt_.params[i].b = c.parameters[i].type == AnimatorParameterType::Bool && c.parameters[i].defaultBool;
    }
    rt_.values.assign(c.values.size(), 0.0f);
    rt_.parts.assign(c.targets.size(), Part{});
    for (size_t i = 0; i < c.targets.size(); ++i) {
        Part& p = rt_.parts[i];
        // An empty target stands for the animator's own object.
        SceneObject* o = c.targets[i].empty() ? &Object() : Object().Find(c.targets[i]);
        if (!o) {
            Log::Warningf("Animator on '{}': controller '{}' animates '{}', which is not below this object",
                          Object().Name(), c.name, c.targets[i]);
            // The part stays without an object: move, swing and pose tracks on it then change
            // nothing in the scene.
            continue;
        }
        p.object = o;
        p.found = true;
        // Swing and pose tracks are offsets from this pose. It is taken at binding time, so it is
        // wherever the part stands at that moment.
        p.restPosition = o->LocalPosition();
        p.restRotation = o->LocalRotation();
    }
    rt_.tracks.assign(static_cast<size_t>(c.trackCount), TrackState{});
    // Bound fields, and the values' starting points read from them.
    std::vector<bool> valueSet(c.values.size(), false);
    for (const AnimatorState& s : c.states)
        for (const AnimatorTrack& t : s.tracks) {
            // A value without a component lives only in `rt_.values`, where GetValue reads it.
            if (t.kind != AnimatorTrack::Kind::Value || t.component.empty()) continue;
            TrackState& ts = rt_.tracks[static_cast<size_t>(t.runtimeIndex)];
            SceneObject* o = rt_.parts[static_cast<size_t>(t.target)].object.Get();
            Component* comp = o ? TypeRegistry::Global().FindComponentOn(*o, t.component) : nullptr;
            if (!comp) {
                Log::Warningf("Animator on '{}': controller '{}' drives {}.{}, which is not on '{}'",
                              Object().Name(), c.name, t.component, t.field,
                              o ? o->Name() : c.targets[static_cast<size_t>(t.target)]);
                ts.fieldWarned = true;
                continue;
            }
            ts.field = comp;
            JsonValue current;
            // Several tracks may drive the same value; the first field that can be read gives its
            // start, so that the first ease begins at what the field holds and not at 0.
            if (valueSet[static_cast<size_t>(t.value)] ||
                !TypeRegistry::Global().GetField(*comp, t.field, nullptr, current, nullptr))
                continue;
            if (current.is_number())
                rt_.values[static_cast<size_t>(t.value)] = current.get<float>();
            else if (current.is_array() && current.size() == 4 && current[3].is_number())
                rt_.values[static_cast<size_t>(t.value)] = current[3].get<float>();
            // Set even if the field was neither a number nor a colour; the value then starts at 0.
            valueSet[static_cast<size_t>(t.value)] = true;
        }
    Enter(c.defaultState);
}

// Clearing `bound` makes EnsureBound see a difference and bind again even for the same controller,
// which also puts the parameters back to their defaults.
void Animator::Rebind() {
    rt_.bound.reset();
    EnsureBound();
}

// Restarts the clock and the tracks, also when this state is already playing. The offsets and
// values reached so far become the starting points: a value at 0.3 eases on from 0.3. Parts that
// the new state does not drive keep their offsets.
void Animator::Enter(int state) const {
    rt_.state = state;
    rt_.stateTime = 0.0f;
    const AnimatorState& s = rt_.bound->states[static_cast<size_t>(state)];
    for (const AnimatorTrack& t : s.tracks) {
        TrackState& ts = rt_.tracks[static_cast<size_t>(t.runtimeIndex)];
        ts.progress = 0.0f;
        ts.settled = false;
        if (t.kind == AnimatorTrack::Kind::Pose) {
            const Part& p = rt_.parts[static_cast<size_t>(t.target)];
            ts.startPosition = p.offsetPosition;
            ts.startRotation = p.offsetRotation;
        } else if (t.kind == AnimatorTrack::Kind::Value) {
            ts.startValue = rt_.values[static_cast<size_t>(t.value)];
        }
    }
}

// ---- parameters -----------------------------------------------------------------

bool Animator::FirstWarning(char kind, const std::string& name) {
    // Compared in place, so that a call repeated every frame allocates nothing.
    for (const auto& [k, n] : rt_.warned)
        if (k == kind && n == name) return false;
    // The kind is stored with the name, so an unknown parameter and an unknown state of the same
    // name each get their own warning.
    rt_.warned.emplace_back(kind, name);
    return true;
}

// The setters share these checks, and -1 makes them do nothing. `what` is the setter's name for
// the log. The getters do not come here, so they stay silent about unknown names.
int Animator::Lookup(const std::string& name, AnimatorParameterType type, const char* what) {
    if (!EnsureBound()) {
        if (FirstWarning('c', name))
            Log::Warning("Animator on '" + Object().Name() + "' has no controller: " + what + "(\"" + name +
                         "\") is ignored");
        return -1;
    }
    const int i = rt_.bound->FindParameter(name);
    if (i < 0) {
        if (FirstWarning('p', name))
            Log::Warning("Animator on '" + Object().Name() + "': Parameter '" + name + "' does not exist.");
        return -1;
    }
    if (rt_.bound->parameters[static_cast<size_t>(i)].type != type) {
        if (FirstWarning('t', name))
            Log::Warning("Animator on '" + Object().Name() + "': Parameter '" + name + "' is not a " +
                         (type == AnimatorParameterType::Float  ? "float"
                          : type == AnimatorParameterType::Bool ? "bool"
                                                                : "trigger") +
                         " (" + what + ")");
        return -1;
    }
    return i;
}

void Animator::SetFloat(const std::string& name, float value) {
    const int i = Lookup(name, AnimatorParameterType::Float, "SetFloat");
    // An infinite or NaN value would spoil the comparisons in transitions and the playback rate,
    // so it is stored as 0.
    if (i >= 0) rt_.params[static_cast<size_t>(i)].f = std::isfinite(value) ? value : 0.0f;
}

void Animator::SetBool(const std::string& name, bool value) {
    const int i = Lookup(name, AnimatorParameterType::Bool, "SetBool");
    if (i >= 0) rt_.params[static_cast<size_t>(i)].b = value;
}

void Animator::SetTrigger(const std::string& name) {
    const int i = Lookup(name, AnimatorParameterType::Trigger, "SetTrigger");
    // A trigger uses the bool slot and stays set over any number of steps until a transition uses
    // it, ResetTrigger clears it or the controller is bound again.
    if (i >= 0) rt_.params[static_cast<size_t>(i)].b = true;
}

void Animator::ResetTrigger(const std::string& name) {
    const int i = Lookup(name, AnimatorParameterType::Trigger, "ResetTrigger");
    if (i >= 0) rt_.params[static_cast<size_t>(i)].b = false;
}

float Animator::GetFloat(std::string_view name) const {
    if (!EnsureBound()) return 0.0f;
    const int i = rt_.bound->FindParameter(name);
    return i >= 0 ? rt_.params[static_cast<size_t>(i)].f : 0.0f;
}

bool Animator::GetBool(std::string_view name) const {
    if (!EnsureBound()) return false;
    const int i = rt_.bound->FindParameter(name);
    // A float parameter answers false, because its bool slot is not written.
    return i >= 0 && rt_.params[static_cast<size_t>(i)].b;
}

bool Animator::HasParameter(std::string_view name) const {
    return EnsureBound() && rt_.bound->FindParameter(name) >= 0;
}

std::optional<JsonValue> Animator::GetParameterValue(std::string_view name) const {
    if (!EnsureBound()) return std::nullopt;
    const int i = rt_.bound->FindParameter(name);
    if (i < 0) return std::nullopt;
    const Param& p = rt_.params[static_cast<size_t>(i)];
    if (rt_.bound->parameters[static_cast<size_t>(i)].type == AnimatorParameterType::Float)
        return JsonValue(static_cast<double>(p.f));
    return JsonValue(p.b);
}

float Animator::GetValue(std::string_view name) const {
    if (!EnsureBound()) return 0.0f;
    const int i = rt_.bound->FindValue(name);
    return i >= 0 ? rt_.values[static_cast<size_t>(i)] : 0.0f;
}

// ---- states ---------------------------------------------------------------------

const std::string& Animator::CurrentStateName() const {
    if (!EnsureBound() || rt_.state < 0) return kNoState;
    return rt_.bound->states[static_cast<size_t>(rt_.state)].name;
}

float Animator::StateTime() const {
    return EnsureBound() ? rt_.stateTime : 0.0f;
}

void Animator::Play(const std::string& state) {
    if (!EnsureBound()) {
        if (FirstWarning('c', state))
            Log::Warning("Animator on '" + Object().Name() + "' has no controller: Play(\"" + state +
                         "\") is ignored");
        return;
    }
    const int s = rt_.bound->FindState(state);
    if (s < 0) {
        if (FirstWarning('s', state))
            Log::Warning("Animator on '" + Object().Name() + "': State '" + state + "' does not exist.");
        return;
    }
    // Conditions are not asked here. The next Advance looks at the transitions first, so one that
    // is already due can leave this state before its tracks have run.
    Enter(s);
}

// The first transition that fits wins, so their order in the controller is their priority.
void Animator::EvaluateTransitions() {
    const AnimatorController& c = *rt_.bound;
    for (const AnimatorTransition& t : c.transitions) {
        // A negative `from` means any state, except the one the transition leads to; otherwise it
        // would re-enter its target while its conditions hold. A transition with a named `from`
        // may lead back to the same state and restart it.
        if (t.from >= 0 ? t.from != rt_.state : t.to == rt_.state) continue;
        if (t.exitTime >= 0.0f) {
            const float length = c.states[static_cast<size_t>(rt_.state)].length;
            // The exit time counts in state lengths: 0.75 with a length of 2 waits for 1.5 seconds
            // of state time. The small margin absorbs rounding in the summed steps.
            if (rt_.stateTime < t.exitTime * length - 1e-6f) continue;
        }
        // All conditions must hold; with none, the exit time alone decides.
        bool ok = true;
        for (const AnimatorCondition& cond : t.conditions) {
            const Param& p = rt_.params[static_cast<size_t>(cond.parameter)];
            switch (cond.kind) {
                case AnimatorCondition::Kind::BoolEquals:
                    ok = p.b == cond.boolValue;
                    break;
                case AnimatorCondition::Kind::FloatGreater:
                    // Both float comparisons are strict, so a value equal to the threshold meets
                    // neither.
                    ok = p.f > cond.threshold;
                    break;
                case AnimatorCondition::Kind::FloatLess:
                    ok = p.f < cond.threshold;
                    break;
                case AnimatorCondition::Kind::TriggerSet:
                    ok = p.b;
                    break;
            }
            if (!ok) break;
        }
        if (!ok) continue;
        // Triggers are cleared only once the whole transition fires. One that failed on another
        // condition leaves its trigger set for a later step.
        for (const AnimatorCondition& cond : t.conditions)
            if (cond.kind == AnimatorCondition::Kind::TriggerSet)
                rt_.params[static_cast<size_t>(cond.parameter)].b = false;
        Enter(t.to);
        return;  // one transition per step
    }
}

// Builds the pose from rest and offset instead of adding to the current one, so repeated steps do
// not pile up, and other movement of the part is overwritten. The offset rotation is on the right,
// so it turns about the part's own axes at rest.
void Animator::ApplyPart(Part& part) const {
    SceneObject* o = part.object.Get();
    if (!o) return;
    o->SetLocalPosition(part.restPosition + part.offsetPosition);
    o->SetLocalRotation(glm::normalize(part.restRotation * part.offsetRotation));
}

// Reads the field first to learn its shape: with a value of 0.4, the colour [1, 0, 0, 1] becomes
// [1, 0, 0, 0.4], while a plain number is replaced. A failure is logged once per track until the
// next binding.
void Animator::WriteField(const AnimatorTrack& track, TrackState& ts, float value) {
    Component* comp = ts.field.Get();
    if (!comp) return;
    TypeRegistry& reg = TypeRegistry::Global();
    JsonValue current;
    std::string error;
    bool ok = reg.GetField(*comp, track.field, nullptr, current, &error);
    if (ok) {
        if (current.is_array() && current.size() == 4)
            current[3] = value;  // a colour: the value is its alpha
        else
            current = value;
        ok = reg.SetField(*comp, track.field, current, nullptr, &error);
    }
    if (!ok && !ts.fieldWarned) {
        ts.fieldWarned = true;
        Log::Warningf("Animator on '{}': cannot drive {}.{}: {}", Object().Name(), track.component,
                      track.field, error);
    }
}

void Animator::Advance(float dt) {
    if (!EnsureBound() || rt_.state < 0) return;
    // Comes before the tracks, so a parameter set earlier in the frame takes effect in this step
    // and the new state gets the whole of it.
    EvaluateTransitions();
    const AnimatorController& c = *rt_.bound;
    const AnimatorState& s = c.states[static_cast<size_t>(rt_.state)];
    float rate = s.speed * speed;
    if (s.speedParameter >= 0) rate *= rt_.params[static_cast<size_t>(s.speedParameter)].f;
    // With dt 0.1, state speed 2, animator speed 0.5 and a speed parameter of 3, the rate is 3 and
    // the step 0.3 seconds. A product that is not finite counts as no time.
    const float step = std::isfinite(dt * rate) ? dt * rate : 0.0f;
    rt_.stateTime += step;
    for (const AnimatorTrack& t : s.tracks) {
        TrackState& ts = rt_.tracks[static_cast<size_t>(t.runtimeIndex)];
        Part& part = rt_.parts[static_cast<size_t>(t.target)];
        switch (t.kind) {
            case AnimatorTrack::Kind::Move:
                // Moves the object itself and leaves the part's offset alone, so the distance adds
                // up from step to step.
                if (SceneObject* o = part.object.Get()) o->Translate(t.velocity * step, false);
                break;
            case AnimatorTrack::Kind::Swing: {
                ts.progress += step;
                const float phase = ts.progress / t.period;
                // Runs smoothly from 0 to 1 and back in one period: phase 0 gives 0, a quarter
                // 0.5, a half 1 and a whole 0 again. From -30 to 30, a quarter period is thus at
                // angle 0. A swing starts at `fromAngle`, not at the offset the part had.
                const float k = 0.5f - 0.5f * std::cos(2.0f * Math::Pi * phase);
                part.offsetRotation = Math::AngleAxis(t.fromAngle + (t.toAngle - t.fromAngle) * k, t.axis);
                ApplyPart(part);
                break;
            }
            case AnimatorTrack::Kind::Pose:
            case AnimatorTrack::Kind::Value: {
                // Once settled, the track leaves its part or field free for other code until the
                // state is entered again.
                if (ts.settled) break;
                // A duration of 0 arrives in a single step and must not reach the division.
                ts.progress = t.duration > 0.0f ? Math::Clamp01(ts.progress + step / t.duration) : 1.0f;
                const float e = Easing::Evaluate(t.ease, ts.progress);
                if (t.kind == AnimatorTrack::Kind::Pose) {
                    // On arrival the target itself is taken, so that rounding in the easing leaves
                    // no remainder.
                    part.offsetPosition =
                        ts.progress >= 1.0f ? t.position : Math::Lerp(ts.startPosition, t.position, e);
                    const Quat end = Math::Euler(t.rotation);
                    part.offsetRotation = ts.progress >= 1.0f ? end : Math::Slerp(ts.startRotation, end, e);
                    ApplyPart(part);
                } else {
                    // From 0.2 to 1 with an eased progress of 0.5, the value is 0.6.
                    const float v = ts.progress >= 1.0f ? t.to : ts.startValue + (t.to - ts.startValue) * e;
                    rt_.values[static_cast<size_t>(t.value)] = v;
                    if (!t.component.empty()) WriteField(t, ts, v);
                }
                ts.settled = ts.progress >= 1.0f;
                break;
            }
        }
    }
}

// ---- lifecycle ------------------------------------------------------------------

void Animator::OnEnable() {
    // The system steps a copy of its list and checks this flag, so the flag and the list must
    // change together.
    rt_.registered = true;
    GetEngine().GetSystem<AnimationSystem>().Register(*this);
}

void Animator::OnDisable() {
    rt_.registered = false;
    if (AnimationSystem* s = GetEngine().FindSystem<AnimationSystem>()) s->Unregister(*this);
}

void Animator::OnDestroy() {
    // May follow an earlier OnDisable; Unregister ignores an animator that is no longer listed.
    OnDisable();
}
