/*
 * Feeds faulty scene and prefab texts to the loader and compares the complete error message, so
 * wording, file name and path are all fixed by these tests. Most cases sit in tables that RunCases
 * works through, using a new world for each case but one loader for the whole table. A message
 * gives the file, then the path to the faulty value, then the cause, and for prefabs the chain of
 * placements that led there. The last two tests start from a world that already has content and
 * check that a failed load leaves it alone.
 */
#include "engine/reflect/AllFieldTypes.h"
#include "engine/scene_io/AssetManifest.h"
#include "engine/scene_io/SceneLoader.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

// Has no loader of its own, because the tests need loaders with different prefabs and limits.
struct SceneErrorsTest : ::testing::Test {
    void SetUp() override {
        RegisterAllFieldTypes();
        AssetManifest::RegisterBuiltinAssetKinds(TypeRegistry::Global());
        // The log is shared between tests, and one test here expects it to be empty after a failed
        // load.
        AwakeProbe::Log().clear();
    }
};

// One row of a table, filled by position: a label shown when a check fails, the file text to load,
// and the exact message expected.
struct Case {
    const char* what;
    std::string text;
    std::string message;
};

// One object with one Everything component whose fields are `fields`.
std::string WithFields(const std::string& fields) {
    // The argument is pasted in as raw JSON, so it must be a complete object with its braces.
    // Object "a" is a valid target for references, while "plain" has no components and serves the
    // cases where a target lacks the needed class.
    return R"({"objects": [{"id": "a", "name": "A", "components": [{"class": "Everything", "fields": )" +
           fields + R"(}]}, {"id": "plain", "name": "Plain"}]})";
}

// Thirteen objects; the last one's speed is a string.
std::string TwelfthObjectSpeed() {
    std::string objects;
    // Makes O0 to O11, each followed by a comma so that the Bus can be appended directly. Paths
    // count from zero, which puts the Bus at /objects/12.
    for (int i = 0; i < 12; ++i) objects += R"({"name": "O)" + std::to_string(i) + R"("},)";
    return R"({"objects": [)" + objects +
           R"({"name": "Bus", "components": [{"class": "Everything", "fields": {"speed": "fast"}}]}]})";
}

// Start of the path for texts made by WithFields, whose tested component is the first one on the
// first object. It must change together with that text.
const std::string kField = "Test.json: /objects/0/components/0/fields/";

// Uses EXPECT rather than ASSERT, so one wrong message does not hide the results of the remaining
// rows. The loader is shared by the rows, which also means that a failed load must not disturb the
// next one.
void RunCases(const std::vector<Case>& cases, SceneLoader& loader) {
    for (const Case& c : cases) {
        // A new world starts without objects, so a root found at the end could only come from the
        // rejected file.
        TestWorld w;
        std::string error;
        EXPECT_FALSE(loader.LoadFromText(w.scene(), c.text, "Test.json", error)) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
        // Runs a frame before looking, so that work a failed load had left pending would have a
        // chance to show.
        w.Tick();
        EXPECT_TRUE(w.scene().Roots().empty()) << c.what << ": nothing of a failed file stays";
    }
}

}  // namespace

// Syntax errors carry a line and column instead of a path: in the first case the closing brace is
// the 14th character. Faults in the file as a whole have no path either. After that the path tells
// two kinds of fault apart. A missing member is reported at the object that lacks it, as in
// "/objects/0: an object needs a name", while a wrong or unknown member is reported at the member
// itself.
TEST_F(SceneErrorsTest, StructureErrorsNameTheFileAndThePath) {
    SceneLoader loader;
    // Messages for unknown members list the accepted ones, so adding a member to the format means
    // updating these rows. A duplicate id is reported at its second use and also names the first.
    // An id may not contain '/', which separates the steps of a reference path.
    RunCases(
        {
            {"not JSON", R"({"objects": [})",
             "Test.json: parse error at line 1, column 14: syntax error while parsing value - unexpected "
             "'}'; "
             "expected '[', '{', or a literal"},
            {"trailing text", R"({"objects": []} x)",
             "Test.json: parse error at line 1, column 17: syntax error while parsing value - invalid "
             "literal; last "
             "read: '\"objects\": []} x'; expected end of input"},
            {"not an object", "[]", "Test.json: a scene file holds an object, got an array"},
            {"no objects", "{}", "Test.json: a scene file needs an \"objects\" array"},
            {"unknown top member", R"({"objects": [], "extra": 1})",
             "Test.json: /extra: 'extra' is not a member of a scene file (version, objects, renderSettings)"},
            {"version", R"({"version": 2, "objects": []})",
             "Test.json: /version: this game reads version 1 files, got 2"},
            {"object kind", R"({"objects": [3]})", "Test.json: /objects/0: expected an object, got a number"},
            {"no name", R"({"objects": [{"id": "a"}]})", "Test.json: /objects/0: an object needs a name"},
            {"name kind", R"({"objects": [{"name": 5}]})",
             "Test.json: /objects/0/name: expected a string, got a number"},
            {"unknown object member", R"({"objects": [{"name": "A", "colour": 1}]})",
             "Test.json: /objects/0/colour: 'colour' is not a member of an object (id, name, tag, active, "
             "transform, "
             "components, children)"},
            {"repeated member", R"({"objects": [{"name": "A", "name": "B"}]})",
             "Test.json: /objects/0/name: the member 'name' appears twice"},
            {"active kind", R"({"objects": [{"name": "A", "active": "yes"}]})",
             "Test.json: /objects/0/active: expected a boolean, got a string"},
            {"transform member", R"({"objects": [{"name": "A", "transform": {"pos": [0, 0, 0]}}]})",
             "Test.json: /objects/0/transform/pos: 'pos' is not a member of a transform (position, rotation, "
             "scale)"},
            {"position size", R"({"objects": [{"name": "A", "transform": {"position": [1, 2]}}]})",
             "Test.json: /objects/0/transform/position: expected 3 numbers, got 2"},
            {"rotation element", R"({"objects": [{"name": "A", "transform": {"rotation": [0, "x", 0]}}]})",
             "Test.json: /objects/0/transform/rotation/1: expected a number, got a string"},
            {"children kind", R"({"objects": [{"name": "A", "children": {}}]})",
             "Test.json: /objects/0/children: expected an array, got an object"},
            {"nested child", R"({"objects": [{"name": "A", "children": [{"name": "B", "children": [{}]}]}]})",
             "Test.json: /objects/0/children/0/children/0: an object needs a name"},
            {"duplicate id", R"({"objects": [{"id": "a", "name": "A"}, {"id": "a", "name": "B"}]})",
             "Test.json: /objects/1/id: the id 'a' is used twice (first at Test.json: /objects/0)"},
            {"bad id", R"({"objects": [{"id": "a/b", "name": "A"}]})",
             "Test.json: /objects/0/id: 'a/b' is not an id: 1 to 128 characters, no '/', not starting with "
             "'#'"},
            {"id kind", R"({"objects": [{"id": 4, "name": "A"}]})",
             "Test.json: /objects/0/id: expected an id (a string), got a number"},
        },
        loader);
}

// Goes from the class name down to single values, with paths that follow records and lists:
// "routes/1/stops/0/wait" is the wait of the first stop in the second route. The empty first route
// raises no error, so a record may leave out its members.
TEST_F(SceneErrorsTest, ClassFieldAndOperationErrors) {
    SceneLoader loader;
    // The number cases each pass a different bound. 3000000000 is above 2147483647, the largest
    // 32-bit integer; 1e39 fits a double but not a float, whose maximum is about 3.4e38; and 1e999
    // is too large even for a double. A reference can fail in two ways: no object has the id, or
    // the object exists but lacks the component that the field or event needs. For an event the
    // second kind is reported at its target.
    RunCases(
        {
            {"unknown class", R"({"objects": [{"name": "A", "components": [{"class": "Nope"}]}]})",
             "Test.json: /objects/0/components/0/class: unknown component class 'Nope'"},
            {"record as class", R"({"objects": [{"name": "A", "components": [{"class": "Route"}]}]})",
             "Test.json: /objects/0/components/0/class: 'Route' is a record, not a component class"},
            {"no class", R"({"objects": [{"name": "A", "components": [{}]}]})",
             "Test.json: /objects/0/components/0: a component needs a class"},
            {"component member",
             R"({"objects": [{"name": "A", "components": [{"class": "Everything", "on": 1}]}]})",
             "Test.json: /objects/0/components/0/on: 'on' is not a member of a component (class, enabled, "
             "fields)"},
            {"enabled kind",
             R"({"objects": [{"name": "A", "components": [{"class": "Everything", "enabled": 0}]}]})",
             "Test.json: /objects/0/components/0/enabled: expected a boolean, got a number"},
            {"fields kind",
             R"({"objects": [{"name": "A", "components": [{"class": "Everything", "fields": []}]}]})",
             "Test.json: /objects/0/components/0/fields: expected an object of fields, got an array"},
            {"unknown field", WithFields(R"({"spede": 3})"),
             kField + "spede: 'spede' is not a field of Everything"},
            {"wrong value type", TwelfthObjectSpeed(),
             "Test.json: /objects/12/components/0/fields/speed: expected a number, got a string"},
            {"out of range", WithFields(R"({"count": 3000000000})"),
             kField + "count: the number 3000000000 is out of range for a 32-bit integer"},
            {"fraction", WithFields(R"({"count": 2.5})"), kField + "count: expected a whole number, got 2.5"},
            {"float range", WithFields(R"({"speed": 1e39})"),
             kField + "speed: the number 1e+39 is out of range for a float"},
            {"huge number", WithFields(R"({"precise": 1e999})"),
             kField + "precise: the number 1e999 is too large"},
            {"colour range", WithFields(R"({"tint": [1, 2, 0]})"),
             kField + "tint/1: the number 2 is outside 0 to 1"},
            {"enum value", WithFields(R"({"gear": "Park"})"),
             kField + "gear: 'Park' is not a value of Gear (Neutral, Drive, Reverse)"},
            {"nested record", WithFields(R"({"routes": [{}, {"stops": [{"wait": "long"}]}]})"),
             kField + "routes/1/stops/0/wait: expected a number, got a string"},
            {"record member", WithFields(R"({"route": {"city": "Rome"}})"),
             kField + "route/city: 'city' is not a field of Route"},
            {"fixed array size", WithFields(R"({"fixed": [1, 2, 3, 4]})"),
             kField + "fixed: expected at most 3 elements, got 4"},
            {"list element", WithFields(R"({"objects": ["a", 3]})"),
             kField + "objects/1: expected an object id (a string), got a number"},
            {"read-only", WithFields(R"({"calls": 3})"), kField + "calls: the field 'calls' is read-only"},
            {"dangling reference", WithFields(R"({"target": "ghost"})"),
             kField + "target: no object has the id 'ghost'"},
            {"dangling in a record", WithFields(R"({"route": {"marks": ["a", "ghost"]}})"),
             kField + "route/marks/1: no object has the id 'ghost'"},
            {"component reference", WithFields(R"({"peer": "plain"})"),
             kField + "peer: the object 'Plain' has no Everything component"},
            {"unknown asset", WithFields(R"({"texture": "Nope"})"),
             kField + "texture: there is no texture asset named 'Nope'"},
            {"unknown operation",
             WithFields(R"({"onDone": [{"target": "a", "component": "Everything", "method": "Pong"}]})"),
             kField + "onDone/0/method: 'Pong' is not a method of Everything"},
            {"operation arguments",
             WithFields(
                 R"({"onDone": [{"target": "a", "component": "Everything", "method": "Add", "args": [1, 2]}]})"),
             kField + "onDone/0/args: Add takes 1 argument, got 2"},
            {"event target lacks the class",
             WithFields(R"({"onDone": [{"target": "plain", "component": "Everything", "method": "Ping"}]})"),
             kField + "onDone/0/target: the object 'Plain' has no Everything component"},
            {"event target dangling", WithFields(R"({"onDone": [{"target": "ghost", "setActive": true}]})"),
             kField + "onDone/0/target: no object has the id 'ghost'"},
        },
        loader);
}

// Placements are listed from the innermost outwards. For Holder the fault is in Bad.json, followed
// by where Holder places Bad and then where the scene places Holder, so the reader can walk from
// the fault back to the scene.
TEST_F(SceneErrorsTest, PrefabErrorsNameThePrefabFileAndWhereItWasPlaced) {
    SceneLoader loader;
    // A and B place each other. Placing A opens B, which asks for A again, so the cycle is
    // reported in B.json as A -> B -> A.
    loader.AddPrefabText("A", R"({"root": {"name": "A", "children": [{"prefab": "B"}]}})");
    loader.AddPrefabText("B", R"({"root": {"name": "B", "children": [{"prefab": "A"}]}})");
    loader.AddPrefabText("Self", R"({"root": {"name": "S", "children": [{"prefab": "Self"}]}})");
    loader.AddPrefabText("Bad", R"({"root": {"name": "Bad", "components": [{"class": "Everything",
                                     "fields": {"speed": "x"}}]}})");
    // Adds a level between the scene and the faulty prefab, so the message has to show a chain of
    // two placements.
    loader.AddPrefabText("Holder", R"({"root": {"name": "H", "children": [{"prefab": "Bad"}]}})");
    // The text ends after one character, so the parser reports column 2. The error is expected
    // from the load that places Junk, with that placement added to the message.
    loader.AddPrefabText("Junk", "{");
    loader.AddPrefabText("Empty", R"({"version": 1})");
    // The valid prefab for the override cases. It has exactly one Everything component, so
    // "Everything[1]" is one past the end, and its child "leaf" gives overrides an object to
    // reach.
    loader.AddPrefabText("Door",
                         R"({"root": {"id": "root", "name": "Door", "components": [{"class": "Everything"}],
                                     "children": [{"id": "leaf", "name": "Leaf"}]}})");
    // Pastes its argument between the array brackets, so a case can also pass several instances
    // separated by commas, as the duplicate id case does.
    auto place = [](const std::string& instance) { return R"({"objects": [)" + instance + "]}"; };
    // A faulty override is reported in the scene file where it is written, not in the prefab it
    // changes. References in an override are looked up from the scene too: "leaf" exists inside
    // Door, but the scene has no object with that id, so the load fails. An empty set of fields is
    // still checked, so naming a component that Door lacks is an error even when nothing would be
    // changed.
    RunCases(
        {
            {"unknown prefab", place(R"({"prefab": "Ghost"})"),
             "Test.json: /objects/0/prefab: unknown prefab 'Ghost'"},
            {"prefab name kind", place(R"({"prefab": 3})"),
             "Test.json: /objects/0/prefab: expected a prefab name, got a number"},
            {"prefab cycle", place(R"({"prefab": "A"})"),
             "B.json: /root/children/0/prefab: prefab cycle: A -> B -> A (prefab 'B' placed at A.json: "
             "/root/children/0, prefab 'A' placed at Test.json: /objects/0)"},
            {"prefab in itself", place(R"({"prefab": "Self"})"),
             "Self.json: /root/children/0/prefab: prefab cycle: Self -> Self (prefab 'Self' placed at "
             "Test.json: "
             "/objects/0)"},
            {"error inside a prefab", place(R"({"prefab": "Holder"})"),
             "Bad.json: /root/components/0/fields/speed: expected a number, got a string (prefab 'Bad' "
             "placed at "
             "Holder.json: /root/children/0, prefab 'Holder' placed at Test.json: /objects/0)"},
            {"prefab not JSON", place(R"({"prefab": "Junk"})"),
             "Junk.json: parse error at line 1, column 2: syntax error while parsing object key - unexpected "
             "end of "
             "input; expected string literal (prefab 'Junk' placed at Test.json: /objects/0)"},
            {"prefab without root", place(R"({"prefab": "Empty"})"),
             "Empty.json: a prefab file needs a \"root\" object (prefab 'Empty' placed at Test.json: "
             "/objects/0)"},
            {"instance member", place(R"({"prefab": "Door", "colour": 1})"),
             "Test.json: /objects/0/colour: 'colour' is not a member of a prefab instance (prefab, id, name, "
             "tag, "
             "active, transform, fields, overrides, components, children)"},
            {"override of a missing object",
             place(R"({"prefab": "Door", "overrides": {"nope": {"active": false}}})"),
             "Test.json: /objects/0/overrides/nope: the prefab 'Door' has no object with the id 'nope'"},
            {"override member", place(R"({"prefab": "Door", "overrides": {"leaf": {"colour": 1}}})"),
             "Test.json: /objects/0/overrides/leaf/colour: 'colour' is not a member of an override (name, "
             "tag, "
             "active, transform, fields)"},
            {"override value", place(R"({"prefab": "Door", "overrides": {"leaf": {"active": 1}}})"),
             "Test.json: /objects/0/overrides/leaf/active: expected a boolean, got a number"},
            {"override field", place(R"({"prefab": "Door", "fields": {"Everything": {"count": "x"}}})"),
             "Test.json: /objects/0/fields/Everything/count: expected a whole number, got a string"},
            {"override reference",
             place(R"({"prefab": "Door", "fields": {"Everything": {"target": "leaf"}}})"),
             "Test.json: /objects/0/fields/Everything/target: no object has the id 'leaf'"},
            {"override of a missing component", place(R"({"prefab": "Door", "fields": {"AwakeProbe": {}}})"),
             "Test.json: /objects/0/fields/AwakeProbe: the object 'Door' has no AwakeProbe component"},
            {"override of a second component",
             place(R"({"prefab": "Door", "fields": {"Everything[1]": {}}})"),
             "Test.json: /objects/0/fields/Everything[1]: the object 'Door' has only 1 Everything component"},
            {"override class", place(R"({"prefab": "Door", "fields": {"Nope": {}}})"),
             "Test.json: /objects/0/fields/Nope: unknown component class 'Nope'"},
            {"duplicate instance id",
             place(R"({"prefab": "Door", "id": "d"}, {"prefab": "Door", "id": "d"})"),
             "Test.json: /objects/1/id: the id 'd' is used twice (first at Test.json: /objects/0)"},
        },
        loader);
}

// Sets one limit low in each case and checks which value is named as the first one over it.
// Reaching a limit exactly is allowed; the next item is the one that fails.
TEST_F(SceneErrorsTest, CapsOnSizeDepthAndCounts) {
    // Like Case, but with the limits that the loader for this row is built with.
    struct CapCase {
        const char* what;
        SceneLimits limits;
        std::string text;
        std::string message;
    };
    SceneLimits small;
    // Starts from the default limits and lets the caller change one, so a case is stopped by the
    // limit it is about and not by another.
    auto with = [&](auto change) {
        SceneLimits l;
        change(l);
        return l;
    };
    // The JSON takes 15 bytes and the spaces 100, giving the 115 in the message. Trailing spaces
    // are valid JSON, so only the size can be the reason for refusal.
    const std::string padded = R"({"objects": []})" + std::string(100, ' ');
    // For nesting, the file object is level 1 and the numbers list level 7, so numbers/0/0 is
    // level 9, over the limit of 8. For values, the file object and the objects array make two,
    // and each object adds itself and its name. Four objects bring the count to 10, and the fifth,
    // /objects/4, is the eleventh.
    std::vector<CapCase> cases = {
        {"file size", with([](SceneLimits& l) { l.maxFileBytes = 100; }), padded,
         "Test.json: the file is 115 bytes, more than the limit of 100"},
        {"JSON nesting", with([](SceneLimits& l) { l.maxJsonDepth = 8; }),
         WithFields(R"({"numbers": [[[[1]]]]})"),
         "Test.json: /objects/0/components/0/fields/numbers/0/0: values are nested more than 8 deep"},
        {"JSON values", with([](SceneLimits& l) { l.maxJsonValues = 10; }),
         R"({"objects": [{"name": "A"}, {"name": "B"}, {"name": "C"}, {"name": "D"}, {"name": "E"}]})",
         "Test.json: /objects/4: the file holds more than 10 values"},
        {"hierarchy depth", with([](SceneLimits& l) { l.maxHierarchyDepth = 2; }),
         R"({"objects": [{"name": "A", "children": [{"name": "B", "children": [{"name": "C"}]}]}]})",
         "Test.json: /objects/0/children/0/children/0: objects are nested more than 2 deep"},
        {"objects", with([](SceneLimits& l) { l.maxObjects = 2; }),
         R"({"objects": [{"name": "A"}, {"name": "B"}, {"name": "C"}]})",
         "Test.json: /objects/2: the scene makes more than 2 objects"},
        {"components", with([](SceneLimits& l) { l.maxComponents = 1; }),
         R"({"objects": [{"name": "A", "components": [{"class": "Everything"}, {"class": "Everything"}]}]})",
         "Test.json: /objects/0/components/1: the scene makes more than 1 components"},
        {"prefab nesting", with([](SceneLimits& l) { l.maxPrefabNesting = 2; }),
         R"({"objects": [{"prefab": "P1"}]})",
         "P2.json: /root/children/0/prefab: prefabs are placed inside prefabs more than 2 deep (prefab 'P2' "
         "placed "
         "at P1.json: /root/children/0, prefab 'P1' placed at Test.json: /objects/0)"},
        {"objects made by prefabs", with([](SceneLimits& l) { l.maxObjects = 5; }),
         R"({"objects": [{"prefab": "P1"}, {"prefab": "P1"}]})",
         "P3.json: /root: the scene makes more than 5 objects (prefab 'P3' placed at P2.json: "
         "/root/children/0, "
         "prefab 'P2' placed at P1.json: /root/children/0, prefab 'P1' placed at Test.json: /objects/1)"},
    };
    // Only the message is checked here; that a rejected file leaves nothing behind is covered by
    // RunCases.
    for (const CapCase& c : cases) {
        // Limits are given to the constructor, so each case needs its own loader and has to add
        // the prefabs again.
        SceneLoader loader(c.limits);
        // P1 places P2 and P2 places P3, with one object made by each. With a nesting limit of 2,
        // the request for P3 fails inside P2.json. With a limit of 5 objects, the first P1 makes
        // three and the second reaches five at its P2, so the sixth object, the root of P3, is
        // refused.
        loader.AddPrefabText("P1", R"({"root": {"name": "1", "children": [{"prefab": "P2"}]}})");
        loader.AddPrefabText("P2", R"({"root": {"name": "2", "children": [{"prefab": "P3"}]}})");
        loader.AddPrefabText("P3", R"({"root": {"name": "3"}})");
        TestWorld w;
        std::string error;
        EXPECT_FALSE(loader.LoadFromText(w.scene(), c.text, "Test.json", error)) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
    }
}

// The first object and its child are valid and only the later object C is wrong. The empty log
// therefore shows that callbacks wait until the whole file has been accepted, instead of running
// as objects are read.
TEST_F(SceneErrorsTest, AFailedLoadLeavesTheSceneAsItWasAndRunsNoCallbacks) {
    TestWorld w;
    // Gives the scene something to lose: a failure that cleared the whole scene would pass a test
    // that started from an empty one.
    SceneObject* kept = w.Create("Kept");
    SceneLoader loader;
    std::string error;
    ASSERT_FALSE(loader.LoadFromText(w.scene(), R"({"objects": [
        {"name": "A", "components": [{"class": "AwakeProbe", "fields": {"value": 1}}],
         "children": [{"name": "B", "components": [{"class": "AwakeProbe", "enabled": false}]}]},
        {"name": "C", "components": [{"class": "AwakeProbe", "fields": {"value": "two"}}]}
      ]})",
                                     "Test.json", error));
    EXPECT_EQ(error,
              "Test.json: /objects/1/components/0/fields/value: expected a whole number, got a string");
    // Runs two frames, so that an Awake or Start held back until a later frame would also be
    // logged.
    w.Ticks(2);
    EXPECT_TRUE(AwakeProbe::Log().empty());
    ASSERT_EQ(w.scene().Roots().size(), 1u);
    // Compares the pointer, so the object must be the same one and not a copy made again under the
    // same name.
    EXPECT_EQ(w.scene().Roots()[0].get(), kept);
}

// Covers the same promise one level up, where loading a scene would normally replace the active
// one.
TEST_F(SceneErrorsTest, AnEngineSceneThatFailsToLoadKeepsTheCurrentScene) {
    TestWorld w;
    SceneLoader loader;
    // The callback holds the loader by reference, so the loader has to be alive whenever the
    // engine runs this load. Returning false with the message in e is how a failure reaches the
    // engine.
    w.engine().RegisterScene("Good", [&](Scene& s, std::string& e) {
        return loader.LoadFromText(s, R"({"objects": [{"name": "Here"}]})", "Good.json", e);
    });
    w.engine().RegisterScene("Bad", [&](Scene& s, std::string& e) {
        return loader.LoadFromText(s, R"({"objects": [{"name": "X", "components": [{"class": "Nope"}]}]})",
                                   "Bad.json", e);
    });
    std::string error;
    // Good is loaded first, so that there is an active scene for the failed load to keep.
    ASSERT_TRUE(w.engine().LoadSceneNow("Good", &error)) << error;
    EXPECT_FALSE(w.engine().LoadSceneNow("Bad", &error));
    // The loader's message arrives unchanged, without anything added by the engine.
    EXPECT_EQ(error, "Bad.json: /objects/0/components/0/class: unknown component class 'Nope'");
    EXPECT_EQ(w.engine().ActiveScene()->Name(), "Good");
    // The name alone would not show that the contents survived, so an object of the scene is
    // looked up as well.
    EXPECT_NE(w.engine().ActiveScene()->FindByName("Here"), nullptr);
    // An asynchronous load that fails is reported on its handle and changes nothing either.
    auto handle = w.engine().LoadSceneAsync("Bad");
    // The asynchronous load needs frames to progress, so the handle is read only after several
    // ticks.
    w.Ticks(4);
    // A failed load also counts as done, so code that waits on isDone must check failed before it
    // relies on the new scene.
    EXPECT_TRUE(handle->isDone);
    EXPECT_TRUE(handle->failed);
    EXPECT_EQ(w.engine().ActiveScene()->Name(), "Good");
}
