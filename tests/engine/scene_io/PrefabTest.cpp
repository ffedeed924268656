/*
 * Loads small JSON scenes built from prefabs and checks that instances stay independent, that
 * references land in the right instance and that nested overrides apply in the right order. The
 * two prefab texts nest: a Stop places three Passengers and changes the middle one. The fixture
 * hands them to the loader before a scene is loaded, because scenes refer to prefabs by the name
 * they were added under. The JSON links objects by id, while the checks find them by root order,
 * child index and object name, so both sides must be kept in step when a text changes.
 */
#include "engine/reflect/AllFieldTypes.h"
#include "engine/scene_io/SceneLoader.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

// A passenger: a body with a walker that looks at its own seat marker.
const char* kPassenger = R"({"version": 1, "root": {
  "id": "root", "name": "Passenger", "tag": "Pessenger",
  "transform": {"position": [0, 0, 0], "scale": [1, 1, 1]},
  "components": [{"class": "Everything", "fields": {"count": 1, "label": "walker", "target": "seat",
                  "onDone": [{"target": "body", "setActive": false}]}}],
  "children": [
    {"id": "body", "name": "Body", "components": [{"class": "Everything"}, {"class": "Everything",
      "fields": {"label": "second"}}]},
    {"id": "seat", "name": "Seat", "transform": {"position": [0, 1, 0]}}
  ]}})";

// A stop with three waiting passengers; the middle one is changed by the stop itself.
const char* kStop = R"({"root": {
  "name": "Stop", "tag": "Start",
  "components": [{"class": "Everything", "fields": {"objects": ["p0", "p1", "p2"], "target": "side",
                                                  "peer": "p1"}}],
  "children": [
    {"id": "side", "name": "Side"},
    {"prefab": "Passenger", "id": "p0"},
    {"prefab": "Passenger", "id": "p1", "name": "Middle", "fields": {"Everything": {"count": 2}},
     "overrides": {"body": {"name": "StopBody", "tag": "FromStop"}}},
    {"prefab": "Passenger", "id": "p2", "active": false}
  ]}})";

// Holds a new loader for each test, so a prefab that one test adds, such as Conductor or Broken,
// is not seen by the others.
struct PrefabTest : ::testing::Test {
    void SetUp() override {
        RegisterAllFieldTypes();
        // The log is reached through a static call and outlives a test, so entries from an earlier
        // test would break the exact comparisons made on it.
        AwakeProbe::Log().clear();
        loader.AddPrefabText("Passenger", kPassenger);
        loader.AddPrefabText("Stop", kStop);
    }
    // A failed ASSERT returns only from this helper, so the calling test body still goes on. The
    // loader's error text is printed with the failure.
    void Load(TestWorld& w, const std::string& text) {
        std::string error;
        ASSERT_TRUE(loader.LoadFromText(w.scene(), text, "Town.json", error)) << error;
    }
    SceneLoader loader;
};

}  // namespace

// Instance a is placed unchanged and b carries the overrides, so comparing the two shows both that
// an override took effect and that it did not leak into the other instance.
TEST_F(PrefabTest, InstancesAreIndependentAndChangeOnlyWhatTheySay) {
    TestWorld w;
    Load(w, R"({"objects": [
      {"id": "ctrl", "name": "Controller"},
      {"prefab": "Passenger", "id": "a"},
      {"prefab": "Passenger", "id": "b", "name": "Rider", "tag": "Rider", "active": false,
       "transform": {"position": [5, 0, 2], "rotation": [0, 180, 0]},
       "fields": {"Everything": {"speed": 9, "spawn": "ctrl"}},
       "overrides": {"seat": {"transform": {"position": [0, 2, 0]}},
                     "body": {"active": false, "fields": {"Everything[1]": {"count": 8}}}}}
    ]})");
    Scene& s = w.scene();
    ASSERT_EQ(s.Roots().size(), 3u);
    // Roots keep the order of the file: ctrl is 0, a is 1 and b is 2.
    SceneObject* a = s.Roots()[1].get();
    SceneObject* b = s.Roots()[2].get();
    EXPECT_EQ(a->Name(), "Passenger");
    EXPECT_EQ(a->Tag(), "Pessenger");
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_EQ(b->Name(), "Rider");
    EXPECT_EQ(b->Tag(), "Rider");
    EXPECT_FALSE(b->ActiveSelf());
    EXPECT_NEAR(glm::distance(b->LocalPosition(), Vec3(5, 0, 2)), 0, 1e-5f);
    EXPECT_NEAR(b->LocalScale().x, 1, 1e-6f) << "the transform override replaces only what it names";
    EXPECT_NEAR(b->LocalEulerAngles().y, 180, 1e-3f);

    auto* wa = a->GetComponent<Everything>();
    auto* wb = b->GetComponent<Everything>();
    EXPECT_EQ(wa->label, "walker") << "the prefab's own field values";
    EXPECT_EQ(wb->label, "walker");
    // The prefab sets no speed, so a shows the class default of 2.5, while b has the 9 given on
    // its instance.
    EXPECT_FLOAT_EQ(wa->speed, 2.5f);
    EXPECT_FLOAT_EQ(wb->speed, 9);
    EXPECT_EQ(wb->spawn.Get(), s.FindByName("Controller")) << "an override may point outside the prefab";
    EXPECT_EQ(wa->target.Get(), a->Find("Seat")) << "references inside a prefab stay inside its instance";
    EXPECT_EQ(wb->target.Get(), b->Find("Seat"));
    EXPECT_NEAR(b->Find("Seat")->LocalPosition().y, 2, 1e-6f);
    EXPECT_NEAR(a->Find("Seat")->LocalPosition().y, 1, 1e-6f);
    EXPECT_FALSE(b->Find("Body")->ActiveSelf());
    EXPECT_TRUE(a->Find("Body")->ActiveSelf());
    // Body has two Everything components and the index in "Everything[1]" counts from zero, so the
    // override reaches the second. The first keeps the default count of 3, and the second keeps
    // its prefab label because the override names only count.
    auto bodyB = b->Find("Body")->GetComponents<Everything>();
    ASSERT_EQ(bodyB.size(), 2u);
    EXPECT_EQ(bodyB[0]->count, 3);
    EXPECT_EQ(bodyB[1]->count, 8);
    EXPECT_EQ(bodyB[1]->label, "second");
    // The event switches off the object with the id "body". That object is already inactive in b,
    // so the telling check is that the one in a stays active.
    wb->onDone.Invoke();
    EXPECT_TRUE(a->Find("Body")->ActiveSelf()) << "an event inside a prefab acts on its own instance";
    // Counts the two Passengers but not the plain Controller object.
    EXPECT_EQ(loader.LastStats().prefabInstances, 2u);
}

// A path starts with the id of an instance and continues with ids inside its prefab, one step for
// each nesting level. The bus is listed before the stops it refers to, so forward references have
// to work too.
TEST_F(PrefabTest, ReferencesReachIntoAnInstanceByIdPath) {
    TestWorld w;
    Load(w, R"({"objects": [
      {"name": "Bus", "components": [{"class": "Everything", "fields": {
         "target": "stop1/side", "spawn": "stop1", "peer": "stop1/p2", "objects": ["stop1/p1/seat", "stop1/p0/root"],
         "route": {"marks": ["stop2/side", "stop1/p1/body"]}}}]},
      {"prefab": "Stop", "id": "stop1"},
      {"prefab": "Stop", "id": "stop2", "transform": {"position": [100, 0, 0]}}
    ]})");
    Scene& s = w.scene();
    SceneObject* stop1 = s.Roots()[1].get();
    SceneObject* stop2 = s.Roots()[2].get();
    auto* bus = s.FindByName("Bus")->GetComponent<Everything>();
    EXPECT_EQ(bus->target.Get(), stop1->Find("Side"));
    EXPECT_EQ(bus->spawn.Get(), stop1);
    // Side is child 0 of a stop, so p0, p1 and p2 are children 1, 2 and 3. The field holds a
    // component, so the path to an object resolves to the Everything component on it.
    EXPECT_EQ(bus->peer.Get(), stop1->GetChild(3)->GetComponent<Everything>());
    // The stop renames p1 to "Middle", which changes the name that Find looks up but not the id
    // used in the path "stop1/p1/seat".
    EXPECT_EQ(bus->objects[0].Get(), stop1->Find("Middle/Seat"));
    EXPECT_EQ(bus->objects[1].Get(), stop1->GetChild(1)) << "a prefab root by its id inside the prefab";
    EXPECT_EQ(bus->route.marks[0].Get(), stop2->Find("Side"));
    EXPECT_EQ(bus->route.marks[1].Get(), stop1->Find("Middle/StopBody"));

    // The stop's own references point at its own passengers.
    auto* stop = stop2->GetComponent<Everything>();
    // Checked on the second stop, because a lookup that took the first match for "p1" would
    // wrongly give the passenger of stop1.
    ASSERT_EQ(stop->objects.size(), 3u);
    EXPECT_EQ(stop->objects[1].Get(), stop2->GetChild(2));
    EXPECT_EQ(stop->peer.Get(), stop2->GetChild(2)->GetComponent<Everything>());
    EXPECT_EQ(stop2->GetChild(2)->GetComponent<Everything>()->count, 2);
    EXPECT_FALSE(stop2->GetChild(3)->ActiveSelf());
}

// The middle passenger is described at three levels. Its count is 1 in Passenger, 2 in Stop and 30
// in the scene, and the scene's value must be the one that stays.
TEST_F(PrefabTest, TheOutermostOverrideWins) {
    TestWorld w;
    Load(w, R"({"objects": [
      {"prefab": "Stop", "id": "s", "overrides": {
         "p1": {"name": "SceneMiddle", "fields": {"Everything": {"count": 30}}},
         "p1/body": {"tag": "FromScene"},
         "p2": {"active": true}}}
    ]})");
    SceneObject* stop = w.scene().Roots()[0].get();
    SceneObject* middle = stop->GetChild(2);
    EXPECT_EQ(middle->Name(), "SceneMiddle");
    EXPECT_EQ(middle->GetComponent<Everything>()->count, 30) << "scene over stop over passenger";
    // Body is fetched by index because its name is part of what is being tested. The stop sets
    // both name and tag, and the scene then replaces only the tag.
    SceneObject* body = middle->GetChild(0);
    EXPECT_EQ(body->Name(), "StopBody") << "what the scene leaves alone keeps the stop's change";
    EXPECT_EQ(body->Tag(), "FromScene");
    EXPECT_TRUE(stop->GetChild(3)->ActiveSelf());
}

// The root of Conductor is itself a Passenger instance, so a placed Conductor takes its seat from
// Passenger, its label from the variant and its count of 5 from the scene.
TEST_F(PrefabTest, VariantsExtraChildrenAndComponents) {
    loader.AddPrefabText("Conductor", R"({"root": {"prefab": "Passenger", "name": "Conductor",
        "fields": {"Everything": {"label": "conductor"}}}})");
    TestWorld w;
    Load(w, R"({"objects": [
      {"prefab": "Conductor", "id": "c", "fields": {"Everything": {"count": 5}},
       "components": [{"class": "DerivedThing", "fields": {"extra": "hat"}}],
       "children": [{"id": "cap", "name": "Cap", "components": [{"class": "Everything",
                     "fields": {"target": "c/seat", "spawn": "c"}}]}]},
      {"prefab": "Passenger"}
    ]})");
    SceneObject* c = w.scene().Roots()[0].get();
    EXPECT_EQ(c->Name(), "Conductor");
    auto* e = c->GetComponent<Everything>();
    EXPECT_EQ(e->label, "conductor");
    EXPECT_EQ(e->count, 5);
    EXPECT_EQ(e->target.Get(), c->Find("Seat"));
    EXPECT_EQ(c->GetComponent<DerivedThing>()->extra, "hat");
    SceneObject* cap = c->Find("Cap");
    ASSERT_NE(cap, nullptr);
    // Cap is added by the scene, so its references are written as scene paths: "c/seat" rather
    // than the plain "seat" that the prefab uses for itself. The variant adds no extra step to the
    // path.
    EXPECT_EQ(cap->GetComponent<Everything>()->target.Get(), c->Find("Seat"));
    EXPECT_EQ(cap->GetComponent<Everything>()->spawn.Get(), c);
    SceneObject* anonymous = w.scene().Roots()[1].get();
    EXPECT_EQ(anonymous->GetComponent<Everything>()->target.Get(), anonymous->Find("Seat"))
        << "an instance without an id still links inside itself";
}

TEST_F(PrefabTest, InstantiatePrefabAtRunTime) {
    loader.AddPrefabText("Probe", R"({"root": {"name": "Probe", "components": [{"class": "AwakeProbe",
        "fields": {"value": 4, "other": "child"}}], "children": [{"id": "child", "name": "Child"}]}})");
    TestWorld w;
    SceneObject* parent = w.Create("Parent");
    std::string error;
    SceneObject* made = loader.InstantiatePrefab(w.scene(), "Probe", parent, error);
    ASSERT_NE(made, nullptr) << error;
    EXPECT_EQ(made->Parent(), parent);
    // Awake already sees the value 4 and the link to Child, so fields and references are set
    // before callbacks run. Both callbacks have run by the time the call returns, while Start
    // waits for a tick.
    EXPECT_EQ(AwakeProbe::Log(), (std::vector<std::string>{"Probe:Awake:4:Child", "Probe:OnEnable"}));
    SceneObject* second = loader.InstantiatePrefab(w.scene(), "Probe", nullptr, error);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetComponent<AwakeProbe>()->other.Get(), second->Find("Child"));

    EXPECT_EQ(loader.InstantiatePrefab(w.scene(), "Ghost", parent, error), nullptr);
    EXPECT_EQ(error, "unknown prefab 'Ghost'");
    loader.AddPrefabText("Broken", R"({"root": {"name": "B", "components": [{"class": "AwakeProbe",
        "fields": {"value": "x"}}]}})");
    // Drops the Awake and OnEnable entries of the two working instances, so whatever the broken
    // prefab might log would stand out.
    AwakeProbe::Log().clear();
    EXPECT_EQ(loader.InstantiatePrefab(w.scene(), "Broken", parent, error), nullptr);
    // There is no scene file to point at here, so the placement is given as "placed by code".
    EXPECT_EQ(error,
              "Broken.json: /root/components/0/fields/value: expected a whole number, got a string (prefab "
              "'Broken' "
              "placed by code)");
    w.Tick();
    // The one child is the first Probe. The second was made with a null parent, and Ghost and
    // Broken added nothing.
    EXPECT_EQ(parent->ChildCount(), 1) << "a prefab that fails leaves nothing behind";
    // One Start for each of the two Probes that were made, and none from the broken prefab.
    EXPECT_EQ(AwakeProbe::Log(), (std::vector<std::string>{"Probe:Start", "Probe:Start"}));
}
