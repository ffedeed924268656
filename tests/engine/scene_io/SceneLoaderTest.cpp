/*
 * Loads scenes from JSON text into a TestWorld and checks the live objects: hierarchy, fields,
 * references, lifecycle calls, events, render settings and rotations. The round-trip tests also
 * send a loaded scene through SceneWriter, load the result into a second world and compare the two
 * written forms. Field types and asset kinds must be registered before a load, and assets must be
 * in the world's database before a text names them. The log of AwakeProbe is shared by the tests,
 * so it is cleared before each fixture test.
 */
#include "engine/reflect/AllFieldTypes.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene_io/AssetManifest.h"
#include "engine/scene_io/SceneLoader.h"
#include "engine/scene_io/SceneWriter.h"
#include "support/TestWorld.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Gives each test its own loader, while the type registry and the probe log outlive the test.
// Registration therefore runs many times in one process and has to tolerate that.
struct SceneLoaderTest : ::testing::Test {
    void SetUp() override {
        RegisterAllFieldTypes();
        AssetManifest::RegisterBuiltinAssetKinds(TypeRegistry::Global());
        AwakeProbe::Log().clear();
    }
    // Loads under the label "Test.json", which is what messages begin with. The error is copied
    // out on success too, so a caller's string never keeps text from an earlier load.
    bool Load(TestWorld& w, std::string_view text, std::string* error = nullptr) {
        std::string e;
        const bool ok = loader.LoadFromText(w.scene(), text, "Test.json", e);
        if (error) *error = e;
        return ok;
    }
    SceneLoader loader;
};

// Rounds to thousandths so that angles and positions can be compared with ==: 89.99996 becomes
// 90000 / 1000 = 90.
Vec3 Round(const Vec3& v) {
    return glm::round(v * 1000.0f) / 1000.0f;
}

}  // namespace

// The fields of the bus name "door" and "seat" before those objects appear in the text, so
// references can be settled only once the whole hierarchy exists.
TEST_F(SceneLoaderTest, ObjectsHierarchyTransformsAndFields) {
    TestWorld w;
    std::string error;
    ASSERT_TRUE(Load(w, R"({
      "version": 1,
      "objects": [
        {"id": "bus", "name": "Bus", "tag": "Player",
         "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
         "components": [{"class": "Everything", "fields": {
            "count": 7, "label": "city bus", "target": "door", "peer": "seat", "spawn": "door",
            "objects": ["door", null, "bus"], "gear": "Reverse", "tint": [0, 1, 0]}}],
         "children": [
           {"id": "door", "name": "Door", "tag": "Door", "active": false, "transform": {"position": [0, 0, 1]}},
           {"id": "seat", "name": "Seat", "components": [{"class": "Everything"}]}
         ]},
        {"name": "Empty"}
      ]})",
                     &error))
        << error;
    Scene& s = w.scene();
    // Bus and Empty are the roots; Door and Seat hang under Bus and are not counted here.
    ASSERT_EQ(s.Roots().size(), 2u);
    SceneObject* bus = s.FindByName("Bus");
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->Tag(), "Player");
    EXPECT_EQ(Round(bus->LocalPosition()), Vec3(1, 2, 3));
    EXPECT_EQ(Round(bus->LocalEulerAngles()), Vec3(0, 90, 0));
    EXPECT_EQ(bus->LocalScale(), Vec3(2, 2, 2));
    SceneObject* door = bus->Find("Door");
    SceneObject* seat = bus->Find("Seat");
    ASSERT_TRUE(door && seat);
    EXPECT_FALSE(door->ActiveSelf());
    EXPECT_EQ(door->Tag(), "Door");
    // Traced: (0, 0, 1) scaled by 2 is (0, 0, 2), turned 90 degrees about Y it is (2, 0, 0), and
    // moved by (1, 2, 3) it is (3, 2, 3).
    EXPECT_EQ(Round(door->Position()), Vec3(3, 2, 3)) << "local position, under the parent's pose";
    EXPECT_EQ(s.FindByName("Empty")->Tag(), "Untagged");

    auto* e = bus->GetComponent<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->count, 7);
    EXPECT_EQ(e->label, "city bus");
    EXPECT_FLOAT_EQ(e->speed, 2.5f) << "a field the file does not name keeps its constructor default";
    EXPECT_EQ(e->target.Get(), door);
    EXPECT_EQ(e->spawn.Get(), door);
    EXPECT_EQ(e->peer.Get(), seat->GetComponent<Everything>()) << "a component reference names the object";
    // The null in the middle keeps its slot, so "bus" stays at index 2.
    ASSERT_EQ(e->objects.size(), 3u);
    EXPECT_EQ(e->objects[2].Get(), bus);
    EXPECT_EQ(e->gear, Gear::Reverse);
    // The file gives three numbers for the tint; the alpha ends up as 1.
    EXPECT_EQ(e->tint, Color(0, 1, 0, 1));
    // Children count as well: Bus, Door, Seat and Empty. The two components are the Everything on
    // Bus and the one on Seat; transforms are not counted.
    EXPECT_EQ(loader.LastStats().objects, 4u);
    EXPECT_EQ(loader.LastStats().components, 2u);
}

// A probe line holds the object's name, the call and, for Awake, the value and the name of the
// other object, with "-" when there is none. A refers to "b", the last object in the text, so its
// Awake line also shows that references are set by then.
TEST_F(SceneLoaderTest, AwakeRunsAfterEveryFieldIsSetAndDisabledComponentsDoNotEnable) {
    TestWorld w;
    std::string error;
    ASSERT_TRUE(Load(w, R"({"objects": [
        {"name": "A", "components": [{"class": "AwakeProbe", "fields": {"value": 5, "other": "b"}}]},
        {"name": "Off", "components": [{"class": "AwakeProbe", "enabled": false, "fields": {"value": 9}}]},
        {"id": "b", "name": "B", "active": false, "components": [{"class": "AwakeProbe", "fields": {"value": 2}}]}
      ]})",
                     &error))
        << error;
    // Every Awake sees its fields set; a disabled component is not enabled; a hidden object waits.
    auto has = [](const std::string& line) {
        const auto& log = AwakeProbe::Log();
        return std::find(log.begin(), log.end(), line) != log.end();
    };
    EXPECT_TRUE(has("A:Awake:5:B"));
    EXPECT_TRUE(has("A:OnEnable"));
    EXPECT_TRUE(has("Off:Awake:9:-"));
    EXPECT_FALSE(has("Off:OnEnable"));
    // The three lines are the ones found above. The count proves that B, which is inactive, has
    // logged nothing at all, not even Awake.
    EXPECT_EQ(AwakeProbe::Log().size(), 3u);
    // Emptied so that the next comparison sees just what the tick adds.
    AwakeProbe::Log().clear();
    w.Tick();
    // Start comes with the first tick, not with the load. Off is disabled and B is inactive, so
    // neither of them starts.
    EXPECT_EQ(AwakeProbe::Log(), (std::vector<std::string>{"A:Start"}));
    auto* off = w.scene().FindByName("Off")->GetComponent<AwakeProbe>();
    EXPECT_FALSE(off->Enabled());
    // Activation takes effect inside this call, with no tick after it. Just the last line is
    // checked; what B logs before it is left open.
    w.scene().FindByName("B")->SetActive(true);
    EXPECT_EQ(AwakeProbe::Log().back(), "B:OnEnable");
}

// Here the engine runs the loader through a registered build function instead of the test calling
// it directly. The lambda uses the fixture's loader, so the fixture must outlive any load of
// "Probe".
TEST_F(SceneLoaderTest, ScenesBuiltByTheEngineAwakeOnlyWhenTheBuildEnds) {
    TestWorld w;
    w.engine().RegisterScene("Probe", [this](Scene& scene, std::string& error) {
        return loader.LoadFromText(scene, R"({"objects": [
            {"name": "A", "components": [{"class": "AwakeProbe", "fields": {"value": 1, "other": "b"}}]},
            {"id": "b", "name": "B"}]})",
                                   "Probe.json", error);
    });
    std::string error;
    ASSERT_TRUE(w.engine().LoadSceneNow("Probe", &error)) << error;
    // The whole log is compared, so a second Awake, or one from before "b" was resolved, would
    // fail. Again the object referred to comes later in the text.
    EXPECT_EQ(AwakeProbe::Log(), (std::vector<std::string>{"A:Awake:1:B", "A:OnEnable"}));
    // The scene is named after its registration, not after the "Probe.json" label given to the
    // loader.
    EXPECT_EQ(w.engine().ActiveScene()->Name(), "Probe");
}

// Covers the two forms an event entry can take: switching an object on or off, and calling a named
// method on a component with arguments from the file. The last entry names BaseThing while the
// object carries a DerivedThing, so the component must be found through its base class.
TEST_F(SceneLoaderTest, EventsCallOperationsAndShowObjects) {
    TestWorld w;
    std::string error;
    ASSERT_TRUE(Load(w, R"({"objects": [
        {"id": "button", "name": "Button", "components": [{"class": "Everything", "fields": {"onDone": [
            {"target": "panel", "setActive": false},
            {"target": "counter", "component": "Everything", "method": "Add", "args": [3]},
            {"target": "counter", "component": "Everything", "method": "Say", "args": ["go", 1.5, false]},
            {"target": "thing", "component": "BaseThing", "method": "Poke"}
        ]}}]},
        {"id": "panel", "name": "Panel"},
        {"id": "counter", "name": "Counter", "components": [{"class": "Everything"}]},
        {"id": "thing", "name": "Thing", "components": [{"class": "DerivedThing"}]}
      ]})",
                     &error))
        << error;
    // Everything checked below is the effect of this call: the entries run in it, with no tick
    // needed.
    w.scene().FindByName("Button")->GetComponent<Everything>()->onDone.Invoke();
    auto* counter = w.scene().FindByName("Counter")->GetComponent<Everything>();
    EXPECT_FALSE(w.scene().FindByName("Panel")->ActiveSelf());
    EXPECT_EQ(counter->calls, 3);
    // Three argument types arrive in order: the text, 1.5 printed with six decimals, and false
    // printed as "no".
    EXPECT_EQ(counter->heard, "go:1.500000:no");
    EXPECT_EQ(w.scene().FindByName("Thing")->GetComponent<DerivedThing>()->baseValue, 12);
}

// Loads a scene that sets many kinds of field, writes it, loads the written text into a second
// world and writes again. The two written forms must be equal, and the second world's objects are
// then checked directly, so that a value lost in both passes is still noticed.
TEST_F(SceneLoaderTest, EveryFieldTypeRoundTripsThroughAFile) {
    TestWorld w;
    // The text refers to assets by name, so they are added before the load. The same shared
    // pointers go into the second world later, which lets the clip be compared by identity.
    AssetDatabase& db = w.engine().Assets();
    auto tex = std::make_shared<Texture>();
    tex->name = "Road";
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "Icon";
    auto clip = std::make_shared<TestClip>();
    clip->name = "Horn";
    db.Add(tex);
    db.Add(sprite);
    db.Add(clip);

    // The values differ from the constructor defaults, because the writer leaves out fields that
    // are at their default. Among them are edge cases: the smallest 32-bit integer, a double far
    // below the range of float, non-ASCII text with quotes, null references and empty structs in a
    // list.
    const std::string text = R"({"version": 1, "objects": [
      {"id": "a", "name": "A", "tag": "Start", "active": false,
       "transform": {"position": [1, 2, 3], "rotation": [10, 20, 30], "scale": [1, 2, 3]},
       "components": [{"class": "Everything", "enabled": false, "fields": {
         "flag": false, "count": -2147483648, "speed": 0.1, "precise": 1e-300, "label": "ünïcode \"q\"",
         "v2": [3, 4], "v3": [-1, 0, 1000000], "v4": [9, 8, 7, 6], "tint": [0, 0.25, 1, 0.5], "gear": "Neutral",
         "target": "p1", "spawn": "p2", "peer": "b", "texture": "Road", "sprite": "Icon", "clip": "Horn",
         "numbers": [1, -2, 3], "bits": [true, false], "objects": ["p2", null, "a"], "fixed": [1, 2],
         "points": ["p1", null, null, "p2"],
         "route": {"endCityName": "Berlin", "cash": 5, "stops": [{"label": "s", "point": "p1", "wait": 2}],
                   "marks": ["p2", "a"]},
         "routes": [{}, {"cash": 250}], "moreRoutes": [{"endCityName": "Vienna"}],
         "onDone": [{"target": "p1", "setActive": true}, {"target": "b", "component": "Everything",
                     "method": "Add", "args": [2]}]}}],
       "children": [{"id": "p1", "name": "P1"}, {"id": "p2", "name": "P2"}]},
      {"id": "b", "name": "B", "components": [{"class": "Everything"}, {"class": "DerivedThing",
        "fields": {"baseValue": 1, "extra": "z"}}]}
    ]})";
    std::string error;
    ASSERT_TRUE(Load(w, text, &error)) << error;
    std::vector<std::string> problems;
    // The writer reports what it could not express through this list, so it has to be empty before
    // the output is worth comparing.
    const JsonValue first = SceneWriter::Write(w.scene(), &problems);
    EXPECT_TRUE(problems.empty());

    // Every value the file gave is in the written file, and reading that gives the same again.
    TestWorld again;
    again.engine().Assets().Add(tex);
    again.engine().Assets().Add(sprite);
    again.engine().Assets().Add(clip);
    // Goes through dump() so that printing and parsing are part of the trip, not just the JSON
    // tree in memory.
    ASSERT_TRUE(loader.LoadFromText(again.scene(), first.dump(), "Written.json", error)) << error;
    EXPECT_EQ(SceneWriter::Write(again.scene()), first);

    const JsonValue& fields = first["objects"][0]["components"][0]["fields"];
    // The text sets 25 fields, from "flag" to "onDone". A smaller number means the writer dropped
    // one; a larger one means it wrote a field that is read-only or still at its default.
    EXPECT_EQ(fields.size(), 25u) << fields.dump(1);
    EXPECT_FALSE(fields.contains("calls")) << "read-only fields are not written";
    auto* e = again.scene().FindByName("A")->GetComponent<Everything>();
    SceneObject* p1 = again.scene().FindByName("P1");
    EXPECT_FALSE(e->Enabled());
    EXPECT_EQ(e->count, INT32_MIN);
    EXPECT_EQ(e->label, "ünïcode \"q\"");
    EXPECT_EQ(e->clip, clip);
    EXPECT_EQ(e->route.stops[0].point.Get(), p1);
    EXPECT_EQ(e->points[0].Get(), p1);
    EXPECT_EQ(e->fixed[2], 0.5f) << "elements the file leaves out keep their defaults";
    EXPECT_EQ(e->peer.Get(), again.scene().FindByName("B")->GetComponent<Everything>());
    EXPECT_EQ(again.scene().FindByName("A")->Tag(), "Start");
    EXPECT_FALSE(again.scene().FindByName("A")->ActiveSelf());
    const JsonValue& b = first["objects"][1];
    EXPECT_FALSE(b["components"][0].contains("fields")) << "a component at its defaults writes no fields";
    EXPECT_EQ(b["components"][1]["fields"], (JsonValue{{"baseValue", 1}, {"extra", "z"}}));
}

// References to objects inside the copied tree must point into the copy, while those to objects
// outside it stay as they are. This has to hold for plain fields, for references nested in structs
// and lists, and for event targets.
TEST_F(SceneLoaderTest, InstantiateOfALoadedTreeRemapsItsReferences) {
    TestWorld w;
    std::string error;
    ASSERT_TRUE(Load(w, R"({"objects": [
      {"id": "world", "name": "World"},
      {"id": "bus", "name": "Bus", "components": [{"class": "Everything", "fields": {
          "target": "door", "spawn": "world", "route": {"stops": [{"point": "door"}], "marks": ["bus", "world"]},
          "onDone": [{"target": "door", "setActive": false}]}}],
       "children": [{"id": "door", "name": "Door"}]}
    ]})",
                     &error))
        << error;
    SceneObject* bus = w.scene().FindByName("Bus");
    SceneObject* copy = w.scene().Instantiate(*bus);
    auto* e = copy->GetComponent<Everything>();
    SceneObject* door = copy->Find("Door");
    EXPECT_EQ(e->target.Get(), door);
    // World is not part of the bus tree, so the copy shares it with the original.
    EXPECT_EQ(e->spawn.Get(), w.scene().FindByName("World"));
    EXPECT_EQ(e->route.stops[0].point.Get(), door);
    // The root counts as inside the tree: a reference to the bus itself becomes one to the copy.
    EXPECT_EQ(e->route.marks[0].Get(), copy);
    // Fires the event of the copy. Had its target not been remapped, the original door would be
    // hidden instead.
    e->onDone.Invoke();
    EXPECT_FALSE(door->ActiveSelf());
    EXPECT_TRUE(bus->Find("Door")->ActiveSelf());
}

// A scene's "renderSettings" record sets the look it is drawn with; a scene
// without one is drawn with the defaults; a bad record fails the load and
// keeps the look of the scene before it.
TEST(SceneLoaderRenderSettings, EachSceneStartsFromTheDefaultsAndABadRecordKeepsTheLookBefore) {
    // This test does not use the fixture, so it has to register the types itself.
    RegisterAllFieldTypes();
    TestWorld w;
    w.engine().Assets().Add(Material::Make("DaySky", Color{0.3f, 0.5f, 0.9f, 1.0f}));
    // The settings belong to the engine, not to a scene, so this one reference stays good across
    // the three loads below.
    auto& settings = w.engine().GetSystem<RenderSettings>();
    SceneLoader loader;
    std::string error;
    ASSERT_TRUE(loader.LoadFromText(
        w.scene(),
        R"({"renderSettings": {"skybox": "DaySky", "fog": true, "fogDensity": 0.002}, "objects": []})",
        "Day.json", error))
        << error;
    ASSERT_TRUE(settings.skybox);
    EXPECT_EQ(settings.skybox->name, "DaySky");
    EXPECT_TRUE(settings.fog);
    EXPECT_FLOAT_EQ(settings.fogDensity, 0.002f);

    // "fog" is valid and comes before the bad skybox name. That fog is still on afterwards shows
    // that a record takes effect as a whole or not at all.
    EXPECT_FALSE(loader.LoadFromText(w.scene(), R"({"renderSettings": {"fog": false, "skybox": "Night"},
                                                    "objects": []})",
                                     "Night.json", error));
    EXPECT_NE(
        error.find("Night.json: /renderSettings: renderSettings/skybox: there is no material named 'Night'"),
        std::string::npos)
        << error;
    EXPECT_TRUE(settings.fog) << "the look of the day scene stays";
    EXPECT_TRUE(settings.skybox);

    ASSERT_TRUE(loader.LoadFromText(w.scene(), R"({"objects": []})", "Plain.json", error)) << error;
    // Without a record the values go back to the defaults, so nothing of the day scene leaks into
    // this one.
    EXPECT_EQ(settings.skybox, nullptr);
    EXPECT_FALSE(settings.fog);
}

TEST_F(SceneLoaderTest, RotationsRoundTripExactlyEvenNearAPitchOfNinetyDegrees) {
    // Near +-90 degrees of pitch many angle triples give one rotation, and
    // angles computed back from it are ill-conditioned.
    const std::vector<Vec3> read = {{86.0588f, 183, 180},
                                    {89.9f, 10, 20},
                                    {90, 45, 0},
                                    {-89.99f, 300, 12.3456f},
                                    {270.5f, 1, 359.9999f},
                                    {88.5f, 77.7777f, 33.3333f},
                                    {10, 20, 30},
                                    {-30, 400, 0}};
    std::string text = R"({"version": 1, "objects": [)";
    // Objects are named R0 to R7 in list order, and a comma goes before each but the first.
    // Doubled braces are literal ones for fmt, which prints a float with the digits needed to read
    // the same float back.
    for (size_t i = 0; i < read.size(); ++i)
        text += fmt::format(R"({}{{"name": "R{}", "transform": {{"rotation": [{}, {}, {}]}}}})", i ? "," : "",
                            i, read[i].x, read[i].y, read[i].z);
    text += "]}";
    TestWorld w;
    std::string error;
    ASSERT_TRUE(Load(w, text, &error)) << error;
    // Rotations made by code are written from the rotation itself.
    SceneObject& turned = *w.scene().CreateObject("Turned");
    // This object never had angles from a file, so the writer has to derive them, close to 90
    // degrees of pitch where that is hardest.
    turned.SetLocalRotation(Math::AngleAxis(89.97f, {1, 0.001f, 0}) * Math::AngleAxis(33, {0, 0, 1}));
    const JsonValue first = SceneWriter::Write(w.scene());
    JsonValue written = first;
    // Each round loads what the round before it wrote, but compares with the first output, so a
    // small drift cannot hide by growing step by step.
    for (int round = 0; round < 3; ++round) {
        TestWorld again;
        ASSERT_TRUE(loader.LoadFromText(again.scene(), written.dump(), "Written.json", error)) << error;
        JsonValue next = SceneWriter::Write(again.scene());
        EXPECT_EQ(next, first) << "round " << round;
        written = std::move(next);
    }
    // The file's angles come back as they were read, from 0 to 360 degrees.
    EXPECT_EQ(first["objects"][0]["transform"]["rotation"], (JsonValue{86.0588f, 183, 180}));
    // R7 was read as -30 and 400: adding 360 gives 330, and taking 360 away gives 40.
    EXPECT_EQ(first["objects"][7]["transform"]["rotation"], (JsonValue{330, 40, 0}));
    TestWorld again;
    ASSERT_TRUE(loader.LoadFromText(again.scene(), first.dump(), "Written.json", error)) << error;
    const Quat q = again.scene().FindByName("Turned")->LocalRotation();
    // A quaternion and its negative are the same rotation, hence the absolute value. The bound
    // allows a difference of about 0.16 degrees.
    EXPECT_GT(std::fabs(glm::dot(q, turned.LocalRotation())), 0.999999f) << "the same rotation";
}
