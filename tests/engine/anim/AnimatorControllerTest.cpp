/*
 * Checks how a controller is built from JSON by AnimatorController::FromJson, which takes a parsed
 * value and an error string. One complete document is read and its fields inspected: names used
 * inside the JSON are expected back as indices, and the targets and value names are gathered into
 * tables for the whole controller. A table of faulty documents then has to give no controller and
 * an error that points at the fault.
 */
#include "engine/anim/AnimatorController.h"

#include <gtest/gtest.h>

namespace {

TEST(AnimatorControllerJson, ReadsAFullController) {
    std::string error;
    auto c = AnimatorController::FromJson(JsonValue::parse(R"({
      "name": "Door",
      "parameters": [{"name": "IsDoorOn", "type": "bool", "default": true},
                     {"name": "rate", "type": "float", "default": 2}],
      "defaultState": "Open",
      "states": [
        {"name": "Closed", "tracks": [{"type": "pose", "target": "Body/Leaf", "duration": 0.5, "ease": "InOutQuad"}]},
        {"name": "Open", "speed": 1.5, "speedParameter": "rate", "length": 2,
         "tracks": [{"type": "pose", "target": "Body/Leaf", "rotation": [0, 90, 0]},
                    {"type": "value", "name": "glow", "to": 1}]}
      ],
      "transitions": [{"from": "Open", "to": "Closed", "conditions": [{"parameter": "IsDoorOn", "equals": false}],
                       "exitTime": 0.5}]
    })"),
                                          error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->name, "Door");
    // "Open" is the second entry in "states", so the name resolves to index 1.
    EXPECT_EQ(c->defaultState, 1);
    ASSERT_EQ(c->parameters.size(), 2u);
    EXPECT_TRUE(c->parameters[0].defaultBool);
    EXPECT_FLOAT_EQ(c->parameters[1].defaultFloat, 2.0f);
    // Both pose tracks share the "Body/Leaf" entry; the empty string comes from the value track,
    // which names no target.
    EXPECT_EQ(c->targets, (std::vector<std::string>{"Body/Leaf", ""}));  // one entry per part
    EXPECT_EQ(c->values, (std::vector<std::string>{"glow"}));
    // The count runs over the whole controller: one track in Closed plus two in Open.
    EXPECT_EQ(c->trackCount, 3);
    // Also an index: "rate" is the second parameter.
    EXPECT_EQ(c->states[1].speedParameter, 1);
    EXPECT_EQ(c->states[0].tracks[0].ease, Ease::InOutQuad);
    ASSERT_EQ(c->transitions.size(), 1u);
    EXPECT_FLOAT_EQ(c->transitions[0].exitTime, 0.5f);
    EXPECT_EQ(c->transitions[0].conditions[0].kind, AnimatorCondition::Kind::BoolEquals);
    EXPECT_FALSE(c->transitions[0].conditions[0].boolValue);
}

TEST(AnimatorControllerJson, RefusesBadControllersNamingTheFault) {
    // Valid states and parameters for the transition cases, so that the transition is the one
    // thing wrong in them. The three parameters give one of each type, because the permitted
    // condition keys depend on the type.
    const std::string states = R"("states": [{"name": "A"}, {"name": "B"}])";
    const std::string params =
        R"("parameters": [{"name": "f", "type": "float"}, {"name": "b", "type": "bool"},
                                                {"name": "t", "type": "trigger"}])";
    // Wraps one transition into an otherwise good controller.
    auto with = [&](const std::string& transition) {
        return "{\"name\": \"C\", " + params + ", " + states + ", \"transitions\": [" + transition + "]}";
    };
    struct Case {
        // An owning string, since the cases built by the lambda come from temporaries that a plain
        // pointer would outlive.
        std::string json;
        std::string fragment;
    } cases[] = {
        {R"({"states": [{"name": "A"}]})", "needs a \"name\""},
        {R"({"name": "C"})", "at least one state"},
        {R"({"name": "C", "states": [{"name": "A"}, {"name": "A"}]})", "declared twice"},
        {R"({"name": "C", "states": [{"name": "A"}], "colour": 1})", "'colour' is not a member"},
        {R"({"name": "C", "parameters": [{"name": "p", "type": "int"}], "states": [{"name": "A"}]})",
         "'int'"},
        {R"({"name": "C", "states": [{"name": "A", "tracks": [{"type": "fly"}]}]})", "'fly' is not a track"},
        {R"({"name": "C", "states": [{"name": "A", "tracks": [{"type": "swing", "axis": [0, 0, 0]}]}]})",
         "zero"},
        {R"({"name": "C", "states": [{"name": "A", "tracks": [{"type": "move", "velocity": [1, 2]}]}]})",
         "3 numbers"},
        {R"({"name": "C", "states": [{"name": "A", "tracks": [{"type": "pose", "ease": "Bounce"}]}]})",
         "'Bounce'"},
        {R"({"name": "C", "states": [{"name": "A", "tracks": [{"type": "value", "name": "v", "field": "x"}]}]})",
         "go together"},
        {R"({"name": "C", "defaultState": "Z", "states": [{"name": "A"}]})", "no state named 'Z'"},
        {R"({"name": "C", "states": [{"name": "A", "speedParameter": "nope"}]})", "not a float parameter"},
        {with(R"({"from": "A", "to": "Q", "conditions": [{"parameter": "b", "equals": true}]})"), "'Q'"},
        {with(R"({"from": "A", "to": "B"})"), "conditions or an exit time"},
        {with(R"({"from": "A", "to": "B", "conditions": [{"parameter": "x"}]})"), "no parameter named 'x'"},
        {with(R"({"from": "A", "to": "B", "conditions": [{"parameter": "b", "greater": 1}]})"),
         "bool condition"},
        {with(R"({"from": "A", "to": "B", "conditions": [{"parameter": "f", "equals": 1}]})"),
         "float condition"},
        {with(R"({"from": "A", "to": "B", "conditions": [{"parameter": "t", "equals": true}]})"), "trigger"},
        {with(R"({"from": "A", "to": "B", "exitTime": -1})"), "negative"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(AnimatorController::FromJson(JsonValue::parse(c.json), error)) << c.json;
        // A refusal alone would not show that the right fault was found, so the message must also
        // contain the fragment. Matching a part leaves the rest of the wording free to change.
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.json << "\n  -> " << error;
    }
}

}  // namespace
