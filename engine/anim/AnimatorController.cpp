/*
 * Builds a controller from JSON and checks it on the way, so that the Animator can use the stored
 * indices without testing them again. FromJson reads parameters, states, tracks, the default state
 * and transitions in that order, because later sections name entries of earlier ones and are
 * stored as indices into them. The first problem ends the reading: `error` then tells the place
 * and the reason, and the caller gets null instead of a half-built controller. Lookups by name are
 * linear searches that answer -1 for an unknown name.
 */
#include "engine/anim/AnimatorController.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

// Reading helpers: each sets `error` to "<path>: <what is wrong>" and answers false.
struct Reader {
    // Refers to the caller's string, which is written only on failure; after a success it still
    // holds what it held before.
    std::string& error;

    // The constant false lets a check report and return in one statement.
    bool Fail(const std::string& at, const std::string& what) {
        error = at + ": " + what;
        return false;
    }

    // Turns a misspelt member into an error where it would otherwise leave a default in force
    // unnoticed: "sped" in the first state fails at "/states/0/sped". It does not ask for missing
    // members; that is up to the callers.
    bool OnlyKeys(const JsonValue& j, const std::string& at, std::initializer_list<std::string_view> keys) {
        if (!j.is_object()) return Fail(at, "expected an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (std::string_view k : keys) known = known || it.key() == k;
            if (!known) return Fail(at + "/" + it.key(), "'" + it.key() + "' is not a member here");
        }
        return true;
    }

    bool Float(const JsonValue& j, const std::string& at, float& out) {
        if (!j.is_number()) return Fail(at, "expected a number");
        // Read as a double first, so that a number such as 1e39, too large for a float, is refused
        // before the conversion.
        const double d = j.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
            return Fail(at, "the number is out of range");
        out = static_cast<float>(d);
        return true;
    }

    // A missing member leaves `out` as it is, so the default set by the caller's structure stands.
    // A member that is present but null is not a number and fails.
    bool OptFloat(const JsonValue& obj, const char* key, const std::string& at, float& out) {
        if (!obj.contains(key)) return true;
        return Float(obj[key], at + "/" + key, out);
    }

    bool Vec(const JsonValue& obj, const char* key, const std::string& at, Vec3& out) {
        if (!obj.contains(key)) return true;
        const JsonValue& j = obj[key];
        if (!j.is_array() || j.size() != 3) return Fail(at + "/" + key, "expected an array of 3 numbers");
        // Collected apart, so `out` changes only when all three numbers are good.
        float f[3];
        for (size_t i = 0; i < 3; ++i)
            if (!Float(j[i], at + "/" + key + "/" + std::to_string(i), f[i])) return false;
        out = {f[0], f[1], f[2]};
        return true;
    }

    // `required` is about presence only: an empty string passes, and callers that need a name test
    // for it themselves.
    bool String(const JsonValue& obj, const char* key, const std::string& at, std::string& out,
                bool required) {
        if (!obj.contains(key)) return required ? Fail(at, std::string("needs a \"") + key + "\"") : true;
        if (!obj[key].is_string()) return Fail(at + "/" + key, "expected a string");
        out = obj[key].get<std::string>();
        return true;
    }
};

// Gives a known name its old index, so tracks that name the same target or value share one entry:
// "door", "", "door" give 0, 1, 0. The Animator keeps one part or value per entry, which lets a
// state carry on from where another left it.
int AddName(std::vector<std::string>& names, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    names.push_back(name);
    return static_cast<int>(names.size() - 1);
}

}  // namespace

// FromJson refuses duplicate parameter and state names, so the first match is the only one in a
// controller it has built.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindValue(std::string_view name) const {
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const JsonValue& json, std::string& error) {
    Reader rd{error};
    auto c = std::make_shared<AnimatorController>();
    // "type" is let through here but not read.
    if (!rd.OnlyKeys(json, "controller",
                     {"name", "type", "parameters", "states", "transitions", "defaultState"}))
        return nullptr;
    if (!rd.String(json, "name", "controller", c->name, true)) return nullptr;
    if (c->name.empty()) {
        rd.Fail("controller/name", "the name must not be empty");
        return nullptr;
    }
    // From here on the error paths carry the controller's name, which tells apart messages about
    // different controllers.
    const std::string root = "controller '" + c->name + "'";

    // Parameters.
    if (json.contains("parameters")) {
        const JsonValue& ps = json["parameters"];
        if (!ps.is_array()) {
            rd.Fail(root + "/parameters", "expected an array");
            return nullptr;
        }
        for (size_t i = 0; i < ps.size(); ++i) {
            const std::string at = root + "/parameters/" + std::to_string(i);
            const JsonValue& p = ps[i];
            if (!rd.OnlyKeys(p, at, {"name", "type", "default"})) return nullptr;
            AnimatorParameter param;
            std::string type;
            if (!rd.String(p, "name", at, param.name, true) || !rd.String(p, "type", at, type, true))
                return nullptr;
            if (param.name.empty()) {
                rd.Fail(at + "/name", "the name must not be empty");
                return nullptr;
            }
            // Parameters are reached by name, so a second one of the same name could not be
            // addressed.
            if (c->FindParameter(param.name) >= 0) {
                rd.Fail(at + "/name", "the parameter '" + param.name + "' is declared twice");
                return nullptr;
            }
            if (type == "float") {
                param.type = AnimatorParameterType::Float;
                if (!rd.OptFloat(p, "default", at, param.defaultFloat)) return nullptr;
            } else if (type == "bool") {
                param.type = AnimatorParameterType::Bool;
                if (p.contains("default")) {
                    // The numbers 0 and 1 are refused too; only true and false will do.
                    if (!p["default"].is_boolean()) {
                        rd.Fail(at + "/default", "expected a boolean");
                        return nullptr;
                    }
                    param.defaultBool = p["default"].get<bool>();
                }
            } else if (type == "trigger") {
                param.type = AnimatorParameterType::Trigger;
                // A trigger starts unset when the Animator binds, so a default would have no
                // effect and is refused instead.
                if (p.contains("default")) {
                    rd.Fail(at + "/default", "a trigger has no default");
                    return nullptr;
                }
            } else {
                rd.Fail(at + "/type", "'" + type + "' is not a parameter type (float, bool or trigger)");
                return nullptr;
            }
            // The position in this list is the parameter's index, used by states and conditions
            // and by the Animator's own table. The order must not change afterwards.
            c->parameters.push_back(std::move(param));
        }
    }

    // States (names first, so that transitions can name any of them).
    if (!json.contains("states") || !json["states"].is_array() || json["states"].empty()) {
        // Binding enters a state straight away, so there must be one to enter.
        rd.Fail(root + "/states", "a controller needs an array of at least one state");
        return nullptr;
    }
    const JsonValue& ss = json["states"];
    for (size_t i = 0; i < ss.size(); ++i) {
        const std::string at = root + "/states/" + std::to_string(i);
        const JsonValue& s = ss[i];
        if (!rd.OnlyKeys(s, at, {"name", "speed", "speedParameter", "length", "tracks"})) return nullptr;
        AnimatorState state;
        if (!rd.String(s, "name", at, state.name, true)) return nullptr;
        // "*" is kept free because a transition's "from" uses it for any state.
        if (state.name.empty() || state.name == "*") {
            rd.Fail(at + "/name", "a state needs a name other than \"\" and \"*\"");
            return nullptr;
        }
        if (c->FindState(state.name) >= 0) {
            rd.Fail(at + "/name", "the state '" + state.name + "' is declared twice");
            return nullptr;
        }
        if (!rd.OptFloat(s, "speed", at, state.speed) || !rd.OptFloat(s, "length", at, state.length))
            return nullptr;
        // The length is the unit of exit times: at 0, any exit time would be due at once. It does
        // not cut off the tracks, which follow their own durations and periods.
        if (state.length <= 0.0f) {
            rd.Fail(at + "/length", "the length must be above 0 seconds");
            return nullptr;
        }
        if (s.contains("speedParameter")) {
            std::string p;
            if (!rd.String(s, "speedParameter", at, p, true)) return nullptr;
            state.speedParameter = c->FindParameter(p);
            // The Animator multiplies the playback rate by the parameter's float slot, which only
            // a float parameter fills in a useful way.
            if (state.speedParameter < 0 || c->parameters[static_cast<size_t>(state.speedParameter)].type !=
                                                AnimatorParameterType::Float) {
                rd.Fail(at + "/speedParameter", "'" + p + "' is not a float parameter of this controller");
                return nullptr;
            }
        }
        c->states.push_back(std::move(state));
    }

    // Tracks.
    for (size_t i = 0; i < ss.size(); ++i) {
        // The first pass added one state for each entry, in order, so index i means the same state
        // in `ss` and in `c->states`.
        const JsonValue& s = ss[i];
        if (!s.contains("tracks")) continue;
        const std::string atState = root + "/states/" + std::to_string(i) + "/tracks";
        if (!s["tracks"].is_array()) {
            rd.Fail(atState, "expected an array");
            return nullptr;
        }
        for (size_t k = 0; k < s["tracks"].size(); ++k) {
            const std::string at = atState + "/" + std::to_string(k);
            const JsonValue& t = s["tracks"][k];
            if (!t.is_object()) {
                rd.Fail(at, "expected an object");
                return nullptr;
            }
            std::string type, target;
            // Type and target are read before the members are checked, because the type decides
            // which members are allowed. A missing target stays empty and stands for the
            // animator's own object.
            if (!rd.String(t, "type", at, type, true) || !rd.String(t, "target", at, target, false))
                return nullptr;
            AnimatorTrack track;
            if (type == "move") {
                track.kind = AnimatorTrack::Kind::Move;
                if (!rd.OnlyKeys(t, at, {"type", "target", "velocity"}) ||
                    !rd.Vec(t, "velocity", at, track.velocity))
                    return nullptr;
            } else if (type == "swing") {
                track.kind = AnimatorTrack::Kind::Swing;
                if (!rd.OnlyKeys(t, at, {"type", "target", "axis", "from", "to", "period"}) ||
                    !rd.Vec(t, "axis", at, track.axis) || !rd.OptFloat(t, "from", at, track.fromAngle) ||
                    !rd.OptFloat(t, "to", at, track.toAngle) || !rd.OptFloat(t, "period", at, track.period))
                    return nullptr;
                // Tested before the axis is normalised, since a vector of almost no length has no
                // usable direction.
                if (Math::Length(track.axis) < 1e-6f) {
                    rd.Fail(at + "/axis", "the axis must not be zero");
                    return nullptr;
                }
                // Only the direction counts: [0, 2, 0] becomes [0, 1, 0] and swings no further
                // than a unit axis would.
                track.axis = Math::Normalize(track.axis);
                // The Animator divides the swing's progress by the period.
                if (track.period <= 0.0f) {
                    rd.Fail(at + "/period", "the period must be above 0 seconds");
                    return nullptr;
                }
            } else if (type == "pose" || type == "value") {
                // Both kinds ease towards a goal, so they share the reading of duration and curve
                // further down.
                const bool pose = type == "pose";
                track.kind = pose ? AnimatorTrack::Kind::Pose : AnimatorTrack::Kind::Value;
                if (pose) {
                    if (!rd.OnlyKeys(t, at, {"type", "target", "position", "rotation", "duration", "ease"}) ||
                        !rd.Vec(t, "position", at, track.position) ||
                        !rd.Vec(t, "rotation", at, track.rotation))
                        return nullptr;
                } else {
                    std::string valueName;
                    if (!rd.OnlyKeys(
                            t, at,
                            {"type", "target", "name", "to", "duration", "ease", "component", "field"}) ||
                        !rd.String(t, "name", at, valueName, true) || !rd.OptFloat(t, "to", at, track.to) ||
                        !rd.String(t, "component", at, track.component, false) ||
                        !rd.String(t, "field", at, track.field, false))
                        return nullptr;
                    if (valueName.empty()) {
                        rd.Fail(at + "/name", "a value needs a name");
                        return nullptr;
                    }
                    // One without the other does not name a field to write. With both left out,
                    // the value is still animated and can be read through GetValue.
                    if (track.component.empty() != track.field.empty()) {
                        rd.Fail(at, "\"component\" and \"field\" go together");
                        return nullptr;
                    }
                    // Tracks of different states that use the same name drive one value, so a fade
                    // out can begin at the level a broken-off fade in had reached.
                    track.value = AddName(c->values, valueName);
                }
                if (!rd.OptFloat(t, "duration", at, track.duration)) return nullptr;
                // 0 is allowed and means that the goal is reached in the first step.
                if (track.duration < 0.0f) {
                    rd.Fail(at + "/duration", "the duration must not be negative");
                    return nullptr;
                }
                if (t.contains("ease")) {
                    std::string easeName;
                    if (!rd.String(t, "ease", at, easeName, true)) return nullptr;
                    // Asked only when a curve is named; otherwise the track keeps the one it was
                    // created with.
                    auto e = Easing::FromName(easeName);
                    if (!e) {
                        rd.Fail(at + "/ease", "'" + easeName + "' is not an easing curve");
                        return nullptr;
                    }
                    track.ease = *e;
                }
            } else {
                rd.Fail(at + "/type", "'" + type + "' is not a track type (move, swing, pose or value)");
                return nullptr;
            }
            track.target = AddName(c->targets, target);
            // Counts on over all states, not per state, so each track has its own slot in the
            // Animator's table: with the count at 2, this track gets 2 and the count becomes 3.
            // The final count is the size of that table.
            track.runtimeIndex = c->trackCount++;
            c->states[i].tracks.push_back(std::move(track));
        }
    }

    // The default state.
    if (json.contains("defaultState")) {
        std::string d;
        if (!rd.String(json, "defaultState", root, d, true)) return nullptr;
        c->defaultState = c->FindState(d);
        // An unknown name must end the reading here, because the Animator uses this index without
        // a check when it binds.
        if (c->defaultState < 0) {
            rd.Fail(root + "/defaultState", "there is no state named '" + d + "'");
            return nullptr;
        }
    }

    // Transitions.
    if (json.contains("transitions")) {
        const JsonValue& ts = json["transitions"];
        if (!ts.is_array()) {
            rd.Fail(root + "/transitions", "expected an array");
            return nullptr;
        }
        // The order of the array is kept. The Animator takes the first transition that fits, so
        // earlier entries have priority over later ones.
        for (size_t i = 0; i < ts.size(); ++i) {
            const std::string at = root + "/transitions/" + std::to_string(i);
            const JsonValue& t = ts[i];
            if (!rd.OnlyKeys(t, at, {"from", "to", "conditions", "exitTime"})) return nullptr;
            AnimatorTransition tr;
            std::string from, to;
            if (!rd.String(t, "from", at, from, true) || !rd.String(t, "to", at, to, true)) return nullptr;
            // -1 means any state here, but it is also FindState's answer for an unknown name. The
            // check that follows therefore looks at the text as well, so that "*" is not refused.
            tr.from = from == "*" ? -1 : c->FindState(from);
            if (from != "*" && tr.from < 0) {
                rd.Fail(at + "/from", "there is no state named '" + from + "'");
                return nullptr;
            }
            // "*" fails here, as no state can bear that name: a transition needs one definite
            // goal.
            tr.to = c->FindState(to);
            if (tr.to < 0) {
                rd.Fail(at + "/to", "there is no state named '" + to + "'");
                return nullptr;
            }
            if (t.contains("exitTime")) {
                if (!rd.Float(t["exitTime"], at + "/exitTime", tr.exitTime)) return nullptr;
                // A negative exit time is the mark for having none, so it cannot be given as a
                // value. 1 stands for one full state length, and larger numbers wait longer.
                if (tr.exitTime < 0.0f) {
                    rd.Fail(at + "/exitTime", "the exit time must not be negative");
                    return nullptr;
                }
            }
            if (t.contains("conditions")) {
                const JsonValue& cs = t["conditions"];
                if (!cs.is_array()) {
                    rd.Fail(at + "/conditions", "expected an array");
                    return nullptr;
                }
                for (size_t k = 0; k < cs.size(); ++k) {
                    const std::string atc = at + "/conditions/" + std::to_string(k);
                    const JsonValue& cj = cs[k];
                    if (!rd.OnlyKeys(cj, atc, {"parameter", "equals", "greater", "less"})) return nullptr;
                    std::string pname;
                    if (!rd.String(cj, "parameter", atc, pname, true)) return nullptr;
                    AnimatorCondition cond;
                    // Works because the parameters have all been read by now; the index is what
                    // the Animator uses at each step.
                    cond.parameter = c->FindParameter(pname);
                    if (cond.parameter < 0) {
                        rd.Fail(atc + "/parameter", "there is no parameter named '" + pname + "'");
                        return nullptr;
                    }
                    const AnimatorParameterType ptype =
                        c->parameters[static_cast<size_t>(cond.parameter)].type;
                    // Counts the comparisons given, so that a condition with two of them is
                    // refused. A range takes two conditions, since all of them must hold:
                    // "greater" 1 and "less" 3 together mean between 1 and 3.
                    const int given = static_cast<int>(cj.contains("equals")) +
                                      static_cast<int>(cj.contains("greater")) +
                                      static_cast<int>(cj.contains("less"));
                    if (ptype == AnimatorParameterType::Trigger) {
                        // A trigger is either set or not, so there is nothing to compare it with.
                        if (given != 0) {
                            rd.Fail(atc, "a trigger condition has only a \"parameter\"");
                            return nullptr;
                        }
                        cond.kind = AnimatorCondition::Kind::TriggerSet;
                    } else if (ptype == AnimatorParameterType::Bool) {
                        // With exactly one comparison given, a "greater" or "less" on a bool fails
                        // here as well.
                        if (given != 1 || !cj.contains("equals") || !cj["equals"].is_boolean()) {
                            rd.Fail(atc, "a bool condition needs \"equals\": true or false");
                            return nullptr;
                        }
                        cond.kind = AnimatorCondition::Kind::BoolEquals;
                        cond.boolValue = cj["equals"].get<bool>();
                    } else {
                        if (given != 1 || cj.contains("equals")) {
                            rd.Fail(atc, "a float condition needs one of \"greater\" or \"less\"");
                            return nullptr;
                        }
                        // Exactly one comparison is given and it is not "equals", so if it is not
                        // "greater" it must be "less".
                        const bool greater = cj.contains("greater");
                        cond.kind = greater ? AnimatorCondition::Kind::FloatGreater
                                            : AnimatorCondition::Kind::FloatLess;
                        if (!rd.Float(cj[greater ? "greater" : "less"],
                                      atc + (greater ? "/greater" : "/less"), cond.threshold))
                            return nullptr;
                    }
                    tr.conditions.push_back(cond);
                }
            }
            // Without either, the transition would fire in the first step in which its source
            // state plays. An exit time of 0 passes this test and asks for just that.
            if (tr.conditions.empty() && tr.exitTime < 0.0f) {
                rd.Fail(at, "a transition needs conditions or an exit time");
                return nullptr;
            }
            c->transitions.push_back(std::move(tr));
        }
    }
    return c;
}
