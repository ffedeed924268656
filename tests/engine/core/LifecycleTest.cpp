/*
 * Checks which callbacks reach a component, in what order and when. Recording components append
 * strings such as "a:Awake" to one shared list, and a test compares that list after a step. A
 * typical test builds its objects, ticks once to get past Start, clears the list and then acts, so
 * that the expected list holds just the calls of that step. Other tests here leave the list aside
 * and check rotation maths, parenting and scene lookups through return values.
 */
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using Calls = std::vector<std::string>;

namespace {
struct LifecycleTest : ::testing::Test {
    // The list is static and outlives a test, so calls left by an earlier one would break the
    // comparisons.
    void SetUp() override { Recorder::Calls().clear(); }
    Recorder* Rec(SceneObject* o, const std::string& label) {
        auto* r = o->AddComponent<Recorder>();
        r->label = label;
        return r;
    }
    // Recorder labels its first Awake before the label is set; use a built scene instead.
    Recorder* Built(TestWorld& w, const std::string& name, SceneObject* parent = nullptr) {
        // EndBuild delivers Awake and OnEnable before it returns, so a caller finds both in the
        // list as soon as it has the recorder.
        w.scene().BeginBuild();
        auto* r = w.Create(name, parent)->AddComponent<Recorder>();
        r->label = name;
        w.scene().EndBuild();
        return r;
    }
    Calls& calls() { return Recorder::Calls(); }
};
}  // namespace

TEST_F(LifecycleTest, CreatedEnabledStartThenFrames) {
    // With a frame time of 0.02 one tick brings exactly one FixedUpdate, which lets the tests
    // compare whole lists.
    TestWorld w(0.02f);
    Built(w, "a");
    EXPECT_EQ(calls(), (Calls{"a:Awake", "a:OnEnable"}));
    calls().clear();
    w.Tick();
    // Start waits for the first frame and comes before that frame's FixedUpdate; the second frame
    // below has none.
    EXPECT_EQ(calls(), (Calls{"a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
    calls().clear();
    w.Tick();
    EXPECT_EQ(calls(), (Calls{"a:FixedUpdate", "a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, HideAndShowCascadeToChildren) {
    TestWorld w(0.02f);
    Recorder* parent = Built(w, "p");
    Recorder* child = Built(w, "c", &parent->Object());
    w.Tick();
    calls().clear();

    // The OnDisable calls run inside SetActive, parent first. The child's own flag stays true and
    // only its state in the hierarchy changes, which is why showing the parent brings the child
    // back.
    parent->Object().SetActive(false);
    EXPECT_EQ(calls(), (Calls{"p:OnDisable", "c:OnDisable"}));
    EXPECT_FALSE(child->Object().ActiveInHierarchy());
    EXPECT_TRUE(child->Object().ActiveSelf());
    calls().clear();
    w.Tick();
    EXPECT_TRUE(calls().empty()) << "hidden components get no frame calls";

    parent->Object().SetActive(true);
    // Showing again sends OnEnable alone: Awake and Start are not repeated.
    EXPECT_EQ(calls(), (Calls{"p:OnEnable", "c:OnEnable"}));
    calls().clear();
    w.Tick();
    // A phase runs over both objects before the next one begins, so the calls are grouped by phase
    // and not by object.
    EXPECT_EQ(calls(), (Calls{"p:FixedUpdate", "c:FixedUpdate", "p:Update", "c:Update", "p:LateUpdate",
                              "c:LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectCreatedHiddenAwakesWhenFirstShown) {
    TestWorld w(0.02f);
    SceneObject* panel = w.Create("panel");
    // The object is hidden before the component is added, so Awake has not run when the label is
    // set and no build is needed to get labelled calls.
    panel->SetActive(false);
    auto* r = panel->AddComponent<Recorder>();
    r->label = "r";
    w.Tick();
    EXPECT_TRUE(calls().empty());
    panel->SetActive(true);
    EXPECT_EQ(calls(), (Calls{"r:Awake", "r:OnEnable"}));
    calls().clear();
    w.Tick();
    EXPECT_EQ(calls().front(), "r:Start");
}

TEST_F(LifecycleTest, DisabledComponentStartsWhenFirstEnabled) {
    TestWorld w(0.02f);
    w.scene().BeginBuild();
    auto* r = w.Create("o")->AddComponent<Recorder>();
    r->label = "r";
    // Awake depends on the object being active, OnEnable also on the component being enabled.
    // Ending the build with the component disabled therefore gives Awake alone.
    r->SetEnabled(false);
    w.scene().EndBuild();
    EXPECT_EQ(calls(), (Calls{"r:Awake"}));
    w.Ticks(3);
    EXPECT_FALSE(r->Started());
    r->SetEnabled(true);
    w.Tick();
    // The list has not been cleared since the build, so this also proves that the three frames
    // spent disabled added nothing.
    EXPECT_EQ(calls(),
              (Calls{"r:Awake", "r:OnEnable", "r:Start", "r:FixedUpdate", "r:Update", "r:LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    TestWorld w(0.02f);
    Recorder* parent = Built(w, "p");
    Recorder* child = Built(w, "c", &parent->Object());
    w.Tick();
    calls().clear();

    // A Ref turns false once its target is destroyed, while the raw pointers must not be used
    // after the tick below.
    Ref<SceneObject> parentRef = &parent->Object();
    Ref<Recorder> childRef = child;
    w.scene().Destroy(&parent->Object());
    EXPECT_TRUE(parentRef) << "still there until the frame ends";
    EXPECT_TRUE(calls().empty());
    w.Tick();
    // Both objects still get their whole last frame. Then OnDisable goes to the parent and the
    // child before either gets OnDestroy.
    EXPECT_EQ(calls(), (Calls{"p:FixedUpdate", "c:FixedUpdate", "p:Update", "c:Update", "p:LateUpdate",
                              "c:LateUpdate", "p:OnDisable", "c:OnDisable", "p:OnDestroy", "c:OnDestroy"}));
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_TRUE(w.scene().Roots().empty());
    calls().clear();
    w.Tick();
    EXPECT_TRUE(calls().empty());
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesTheObject) {
    TestWorld w(0.02f);
    Recorder* r = Built(w, "a");
    // Fetched beforehand, because the recorder is gone after the tick while its object lives on.
    SceneObject* o = &r->Object();
    w.Tick();
    calls().clear();
    w.scene().Destroy(r);
    w.Tick();
    EXPECT_EQ(calls().back(), "a:OnDestroy");
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(w.scene().Roots().size(), 1u);
}

namespace {
// Destroys a sibling and adds a new component from inside Update.
struct Meddler : Component {
    // A Ref because Update runs again after the victim has gone: Get then gives null and Destroy
    // is skipped.
    Ref<SceneObject> victim;
    int updates = 0;
    void Update() override {
        ++updates;
        if (auto* v = victim.Get()) GetScene().Destroy(v);
        // Added in the first update only, so the next frame has one new recorder. Its label comes
        // too late for Awake, which the test clears away before comparing.
        if (updates == 1) Object().AddComponent<Recorder>()->label = "late";
    }
};
}  // namespace

TEST_F(LifecycleTest, CallbacksMayDestroyAndAddDuringAPass) {
    TestWorld w(0.02f);
    auto* m = w.Add<Meddler>("m");
    Recorder* victim = Built(w, "v");
    m->victim = &victim->Object();
    w.Tick();  // the victim still runs its Update in this frame, then leaves
    EXPECT_EQ(m->updates, 1);
    EXPECT_FALSE(m->victim);
    calls().clear();
    w.Tick();
    // A component added during Update gets its Start in the following frame, and the victim's
    // calls are gone.
    EXPECT_EQ(calls(), (Calls{"late:Start", "late:FixedUpdate", "late:Update", "late:LateUpdate"}));
}

TEST_F(LifecycleTest, UnloadingTheSceneRunsDisableAndDestroy) {
    {
        TestWorld w(0.02f);
        Built(w, "a");
        w.Tick();
        calls().clear();
        // The calls are checked while the world is still alive, so they come from the scene switch
        // and not from the world's destructor.
        w.engine().NewScene("Other");
        EXPECT_EQ(calls(), (Calls{"a:OnDisable", "a:OnDestroy"}));
    }
}

TEST(Transform, EulerRoundTrips) {
    // Angles come back between 0 and 360, so -90 becomes 270 and 370 becomes 10. At a pitch of 90,
    // yaw and roll turn about the same axis and many triples give one rotation; the expected one
    // has both at zero.
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},       {{0, 90, 0}, {0, 90, 0}},      {{0, -90, 0}, {0, 270, 0}},
        {{30, 45, 60}, {30, 45, 60}}, {{-10, 370, 0}, {350, 10, 0}}, {{10, 200, 350}, {10, 200, 350}},
        {{90, 0, 0}, {90, 0, 0}},     {{0, 0, 180}, {0, 0, 180}},
    };
    for (const Case& c : cases) {
        const Vec3 e = Math::ToEuler(Math::Euler(c.in));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(e[i], c.out[i], 1e-3f) << "case " << c.in[i];
        // The same rotation either way.
        EXPECT_LT(Math::Angle(Math::Euler(e), Math::Euler(c.in)), 1e-2f);
    }
    // Yaw +90 turns forward (+Z) towards +X; pitch +90 looks down.
    const Vec3 f = Math::Euler({0, 90, 0}) * Math::Forward;
    EXPECT_NEAR(f.x, 1, 1e-5f);
    const Vec3 down = Math::Euler({90, 0, 0}) * Math::Forward;
    EXPECT_NEAR(down.y, -1, 1e-5f);
    // Z is applied first, then X, then Y.
    const Quat q = Math::Euler({20, 30, 40});
    // A product of quaternions acts from right to left, so the roll of 40 stands last.
    const Quat manual =
        Math::AngleAxis(30, Math::Up) * Math::AngleAxis(20, Math::Right) * Math::AngleAxis(40, Math::Forward);
    EXPECT_LT(Math::Angle(q, manual), 1e-3f);
}

TEST(Transform, ParentingKeepsOrResetsWorldPlacement) {
    TestWorld w;
    SceneObject* parent = w.Create("parent");
    parent->SetPosition({10, 0, 0});
    parent->SetEulerAngles({0, 90, 0});
    parent->SetLocalScale({2, 2, 2});
    SceneObject* child = w.Create("child");
    child->SetPosition({10, 0, 4});

    // True keeps the world position and recomputes the local one.
    child->SetParent(parent, true);
    EXPECT_NEAR(glm::distance(child->Position(), Vec3(10, 0, 4)), 0, 1e-4f);
    EXPECT_NEAR(child->LocalPosition().x, -2,
                1e-4f);  // 4 units along world Z is -2 along the turned, doubled X

    SceneObject* other = w.Create("other");
    other->SetLocalPosition({1, 0, 0});
    // False keeps the local position: one unit along X is doubled to 2 and turned towards -Z,
    // which from the parent at (10, 0, 0) gives (10, 0, -2).
    other->SetParent(parent, false);
    EXPECT_NEAR(glm::distance(other->LocalPosition(), Vec3(1, 0, 0)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(other->Position(), Vec3(10, 0, -2)), 0, 1e-4f);

    EXPECT_EQ(parent->ChildCount(), 2);
    EXPECT_EQ(parent->GetChild(0), child);
    EXPECT_EQ(parent->GetChild(2), nullptr);
    EXPECT_EQ(parent->Find("other"), other);
    // A parent cannot become its own child's child.
    LogCapture log;
    // The refused call logs a message and leaves the hierarchy as it was.
    parent->SetParent(child);
    EXPECT_EQ(parent->Parent(), nullptr);
    EXPECT_TRUE(log.Contains("cannot become a child"));
}

TEST(Scene, LookupsByTagPathAndType) {
    TestWorld w;
    SceneObject* canvas = w.Create("Canvas");
    SceneObject* a = w.Create("Button", canvas);
    SceneObject* b = w.Create("Button", canvas);
    SceneObject* c = w.Create("Label", b);
    a->SetTag("Start");
    b->SetTag("Start");
    c->AddComponent<Recorder>();
    a->SetActive(false);

    EXPECT_EQ(w.scene().FindWithTag("Start"), b) << "the first active one";
    EXPECT_EQ(w.scene().FindAllWithTag("Start").size(), 1u);
    // The number in brackets counts siblings of the same name from zero, and a name without one
    // means the first. An index past the end or one that is not a number gives null, not the first
    // match.
    EXPECT_EQ(w.scene().FindPath("/Canvas/Button[1]/Label"), c);
    EXPECT_EQ(w.scene().FindPath("/Canvas/Button"), a) << "inactive objects are found by path";
    EXPECT_EQ(w.scene().FindPath("/Canvas/Button[2]"), nullptr);
    EXPECT_EQ(w.scene().FindPath("/Canvas/Button[x]"), nullptr);
    EXPECT_EQ(w.scene().PathOf(*c), "/Canvas/Button[1]/Label");
    EXPECT_EQ(w.scene().FindPath(w.scene().PathOf(*a)), a);
    EXPECT_EQ(w.scene().FindObjectOfType<Recorder>(), c->GetComponent<Recorder>());
    // The recorder sits on the label below this button, so hiding the button hides it from type
    // lookups too, unless inactive objects are asked for.
    b->SetActive(false);
    EXPECT_EQ(w.scene().FindObjectOfType<Recorder>(), nullptr);
    EXPECT_NE(w.scene().FindObjectOfType<Recorder>(true), nullptr);
}

TEST_F(LifecycleTest, SwitchesDuringABuildWaitForItsEnd) {
    TestWorld w(0.02f);
    w.scene().BeginBuild();
    SceneObject* o = w.Create("o");
    auto* r = o->AddComponent<Recorder>();
    r->label = "r";
    // Only the state at the end of the build counts: switching off and on again leaves one Awake,
    // one OnEnable and no OnDisable.
    r->SetEnabled(false);
    r->SetEnabled(true);
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_TRUE(calls().empty()) << "nothing runs before the build ends";
    w.scene().EndBuild();
    EXPECT_EQ(calls(), (Calls{"r:Awake", "r:OnEnable"}));
}
