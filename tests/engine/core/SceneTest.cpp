/*
 * Checks copying of object trees, events that run stored actions, scene loading by name and seeded
 * random numbers. Linker serves the first two: it holds references in several forms and has
 * methods that events call by name. Those names are looked up as strings, so a test that uses
 * Linker registers it before it builds anything. Scene loaders are registered by name in the same
 * spirit and run when a load asks for them.
 */
#include "engine/reflect/TypeRegistry.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {
// Holds references singly, in a list and inside an event, so one copy shows whether these forms
// are all redirected.
struct Linker : Component {
    Ref<SceneObject> target;   // inside the copied tree
    Ref<SceneObject> outside;  // outside it
    Ref<Linker> peer;
    std::vector<Ref<SceneObject>> list;
    SceneEvent onHit;
    int hits = 0;
    void Hit() { ++hits; }
    void Add(int n) { hits += n; }
};

// Two tests call this in what may be one process, so registering Linker again has to work.
void RegisterLinker() {
    TypeRegistry::Global()
        .Component<Linker>("Linker")
        .Field("target", &Linker::target)
        .Field("outside", &Linker::outside)
        .Field("peer", &Linker::peer)
        .Field("list", &Linker::list)
        .Field("onHit", &Linker::onHit)
        .Field("hits", &Linker::hits)
        .Method("Hit", &Linker::Hit)
        .Method("Add", &Linker::Add);
}
}  // namespace

TEST(Instantiate, ReferencesInsideTheCopyPointIntoTheCopy) {
    RegisterLinker();
    TestWorld w;
    SceneObject* world = w.Create("World");
    SceneObject* bus = w.Create("Bus");
    SceneObject* door = w.Create("Door", bus);
    door->SetTag("Door");
    door->SetLocalPosition({1, 2, 3});
    auto* a = bus->AddComponent<Linker>();
    auto* b = door->AddComponent<Linker>();
    a->target = door;
    a->outside = world;
    a->peer = b;
    // A mix of child, outsider and root: in the copy this must become the copied door, the same
    // world and the copy itself.
    a->list = {door, world, bus};
    a->onHit.AddSetActive(door, false);
    a->hits = 7;
    bus->SetPosition({5, 0, 0});

    SceneObject* copy = w.scene().Instantiate(*bus);
    ASSERT_NE(copy, bus);
    auto* ca = copy->GetComponent<Linker>();
    SceneObject* cdoor = copy->Find("Door");
    ASSERT_NE(cdoor, nullptr);
    EXPECT_EQ(cdoor->Tag(), "Door");
    EXPECT_NEAR(glm::distance(cdoor->LocalPosition(), Vec3(1, 2, 3)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(copy->Position(), Vec3(5, 0, 0)), 0, 1e-5f);
    EXPECT_EQ(ca->hits, 7);
    EXPECT_EQ(ca->target.Get(), cdoor);
    EXPECT_EQ(ca->outside.Get(), world) << "references out of the tree stay";
    EXPECT_EQ(ca->peer.Get(), cdoor->GetComponent<Linker>());
    ASSERT_EQ(ca->list.size(), 3u);
    EXPECT_EQ(ca->list[0].Get(), cdoor);
    EXPECT_EQ(ca->list[1].Get(), world);
    EXPECT_EQ(ca->list[2].Get(), copy);
    ca->onHit.Invoke();
    EXPECT_FALSE(cdoor->ActiveSelf()) << "the copy's event acts on the copy";
    EXPECT_TRUE(door->ActiveSelf());
}

TEST(SceneEvents, RunActionsInOrderThenListeners) {
    RegisterLinker();
    TestWorld w;
    SceneObject* o = w.Create("o");
    SceneObject* panel = w.Create("panel");
    auto* l = o->AddComponent<Linker>();
    SceneEvent e;
    std::vector<int> order;
    // Add brings hits from 0 to 5 and Hit makes it 6. The listener runs after the stored actions,
    // so it sees 6.
    e.AddCall(o, "Linker", "Add", JsonValue::array({5}));
    e.AddSetActive(panel, false);
    e.AddCall(o, "Linker", "Hit");
    e.AddListener([&] { order.push_back(l->hits); });
    e.Invoke();
    EXPECT_EQ(l->hits, 6);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(order, std::vector<int>{6});

    LogCapture log;
    SceneEvent bad;
    // Three actions that cannot run: a wrong argument type, an unknown method and no target. Each
    // logs its own message, so one failure does not stop the next, and hits stays at 6.
    bad.AddCall(o, "Linker", "Add", JsonValue::array({"five"}));
    bad.AddCall(o, "Linker", "Missing");
    bad.AddCall(nullptr, "Linker", "Hit");
    bad.Invoke();
    EXPECT_EQ(l->hits, 6);
    EXPECT_TRUE(log.Contains("argument 1 of Add: expected a whole number, got a string"));
    EXPECT_TRUE(log.Contains("'Missing' is not a method of Linker"));
    EXPECT_TRUE(log.Contains("target object is missing"));
}

TEST(Scenes, PlainAndAsyncLoadsByName) {
    Recorder::Calls().clear();
    TestWorld w;
    w.engine().RegisterScene("Menu", [](Scene& s, std::string&) {
        s.CreateObject("MenuRoot")->AddComponent<Recorder>()->label = "menu";
        return true;
    });
    // A loader that returns false puts its reason in error, and that text ends up in the log.
    w.engine().RegisterScene("Broken", [](Scene&, std::string& error) {
        error = "Broken.json: /objects/0: bad";
        return false;
    });
    w.Create("Old");
    LogCapture log;
    EXPECT_FALSE(w.engine().LoadScene("Nowhere"));
    EXPECT_TRUE(log.Contains("no scene named 'Nowhere'"));

    // True means only that the load was accepted; the old scene stays current until the tick.
    EXPECT_TRUE(w.engine().LoadScene("Menu"));
    EXPECT_EQ(w.scene().Name(), "Test") << "a plain load replaces the scene at the end of the frame";
    w.Tick();
    EXPECT_EQ(w.scene().Name(), "Menu");
    EXPECT_NE(w.scene().FindByName("MenuRoot"), nullptr);
    EXPECT_EQ(w.scene().FindByName("Old"), nullptr);

    auto handle = w.engine().LoadSceneAsync("Broken");
    int frames = 0;
    // The limit makes a load that never finishes fail the test rather than hang it.
    while (!handle->isDone && frames < 10) {
        w.Tick();
        ++frames;
    }
    EXPECT_TRUE(handle->isDone);
    EXPECT_TRUE(handle->failed);
    EXPECT_LE(frames, 4);
    EXPECT_EQ(w.scene().Name(), "Menu") << "a scene that fails to load leaves the current one";
    EXPECT_TRUE(log.Contains("Broken.json: /objects/0: bad"));
}

TEST(RandomNumbers, SeededRangesRepeatAndStayInRange) {
    Random a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        // Both generators share a seed and must be drawn from equally often to stay in step. The
        // upper bound is excluded.
        const int x = a.Range(10, 30);
        EXPECT_EQ(x, b.Range(10, 30));
        EXPECT_GE(x, 10);
        EXPECT_LT(x, 30);
    }
    // An empty range returns its lower bound.
    EXPECT_EQ(a.Range(5, 5), 5);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 1000; ++i) {
        // Both ends belong to this range. With five possible values, missing one in 1000 draws is
        // practically impossible, and the fixed seed makes the outcome repeatable.
        const int x = a.RangeInclusive(5, 9);
        sawLow |= x == 5;
        sawHigh |= x == 9;
    }
    EXPECT_TRUE(sawLow && sawHigh);
}
