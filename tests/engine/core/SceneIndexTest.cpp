// The scene's bookkeeping that keeps large scenes cheap: teardown, the tag
// index and the list of moved objects.
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {
// Records its number when destroyed and checks that OnDisable came first. The list is static so
// that it can be read after the scene and its components are gone.
struct Numbered : Component {
    static std::vector<int>& Destroyed() {
        static std::vector<int> d;
        return d;
    }
    int number = 0;
    bool disabled = false;
    void OnDisable() override { disabled = true; }
    void OnDestroy() override {
        EXPECT_TRUE(disabled);
        Destroyed().push_back(number);
    }
};

std::vector<std::string> Names(const std::vector<SceneObject*>& objects) {
    std::vector<std::string> out;
    for (const SceneObject* o : objects) out.push_back(o->Name());
    return out;
}
}  // namespace

TEST(SceneTeardown, ManyRootsGoLastFirstWithEveryCallback) {
    // With this many roots, a teardown that searched or shifted long lists for each object would
    // make the test very slow. No time is measured.
    constexpr int kRoots = 60000;
    Numbered::Destroyed().clear();
    {
        Engine engine;
        // The test owns this scene itself, so the reset below runs the whole teardown at a known
        // point, while the engine is still alive.
        auto scene = std::make_unique<Scene>(engine, "Big");
        for (int i = 0; i < kRoots; ++i) {
            SceneObject* o = scene->CreateObject("o");
            // Tagging and moving the objects gives the tag index and the moved list entries that
            // teardown has to cope with.
            o->SetTag(i % 2 ? "Odd" : "Even");
            o->SetLocalPosition({float(i), 0, 0});
            o->AddComponent<Numbered>()->number = i;
        }
        SceneObject* nested = scene->CreateObject("Child", scene->Roots()[5].get());
        nested->AddComponent<Numbered>()->number = -1;
        scene.reset();
    }
    std::vector<int>& d = Numbered::Destroyed();
    ASSERT_EQ(d.size(), size_t(kRoots) + 1);
    EXPECT_EQ(d.front(), kRoots - 1);
    EXPECT_EQ(d.back(), 0);
    // The child goes with its root, right after it.
    auto child = std::find(d.begin(), d.end(), -1);
    ASSERT_NE(child, d.end());
    ASSERT_NE(child, d.begin());
    // The child was given to root 5, so its -1 must follow that 5 directly. With it erased, the
    // rest must run down from 59999 to 0.
    EXPECT_EQ(*(child - 1), 5);
    d.erase(child);
    EXPECT_TRUE(std::is_sorted(d.begin(), d.end(), std::greater<int>()));
    d.clear();
}

TEST(TagIndex, FindsTheFirstActiveObjectInSceneOrder) {
    TestWorld w;
    SceneObject* a = w.Create("A");
    SceneObject* b = w.Create("B");
    SceneObject* a1 = w.Create("A1", a);
    SceneObject* a2 = w.Create("A2", a);
    SceneObject* a1x = w.Create("A1x", a1);
    // Tagged in an order unlike the scene's.
    for (SceneObject* o : {b, a2, a1x, a1}) o->SetTag("Car");
    // Scene order is depth first, each parent before its children: A, A1, A1x, A2, B. B was tagged
    // first but comes last.
    EXPECT_EQ(w.scene().FindWithTag("Car"), a1);
    EXPECT_EQ(Names(w.scene().FindAllWithTag("Car")), (std::vector<std::string>{"A1", "A1x", "A2", "B"}));

    a1->SetActive(false);  // hides A1x too
    EXPECT_EQ(w.scene().FindWithTag("Car"), a2);
    a1->SetActive(true);

    a1->SetTag("Bus");  // re-tagged: leaves "Car"
    EXPECT_EQ(w.scene().FindWithTag("Car"), a1x);
    EXPECT_EQ(w.scene().FindWithTag("Bus"), a1);

    a1x->SetParent(nullptr);  // now the last root
    // The order follows the present hierarchy, not the one at tagging time, so A1x moves from the
    // front to behind B.
    EXPECT_EQ(Names(w.scene().FindAllWithTag("Car")), (std::vector<std::string>{"A2", "B", "A1x"}));

    w.scene().Destroy(a2);  // asked to go: not found from now on
    EXPECT_EQ(w.scene().FindWithTag("Car"), b);
    w.Tick();
    w.scene().Destroy(b);
    w.Tick();
    EXPECT_EQ(Names(w.scene().FindAllWithTag("Car")), (std::vector<std::string>{"A1x"}));
    EXPECT_EQ(w.scene().FindWithTag("Nothing"), nullptr);
    EXPECT_EQ(w.scene().FindWithTag("Untagged"), a);  // not indexed: found by walking the scene
}

TEST(TagIndex, CopiesAreIndexedAndDestroyedSubtreesLeave) {
    TestWorld w;
    SceneObject* bus = w.Create("Bus");
    SceneObject* door = w.Create("Door", bus);
    door->SetTag("Door");
    // The copy becomes a root after the original, so its door is the second match.
    SceneObject* copy = w.scene().Instantiate(*bus);
    std::vector<SceneObject*> doors = w.scene().FindAllWithTag("Door");
    ASSERT_EQ(doors.size(), 2u);
    EXPECT_EQ(doors[0], door);
    EXPECT_EQ(doors[1]->Parent(), copy);

    w.scene().Destroy(bus);
    w.Tick();
    // Only the parent was destroyed, but its tagged child must leave the index with it.
    EXPECT_EQ(w.scene().FindAllWithTag("Door"), (std::vector<SceneObject*>{doors[1]}));
    door = doors[1];
    w.scene().Destroy(copy);
    w.Tick();
    EXPECT_EQ(w.scene().FindWithTag("Door"), nullptr);
}

TEST(MovedObjects, EachMovedObjectIsHandedOverOnce) {
    TestWorld w;
    SceneObject* a = w.Create("A");
    SceneObject* b = w.Create("B");
    SceneObject* c = w.Create("C", a);
    std::vector<SceneObject*> moved;
    w.scene().TakeMovedObjects(moved);  // whatever building the scene did

    // Taking the list empties it, so a second call with no move in between returns nothing, and
    // the vector passed in is not appended to.
    w.scene().TakeMovedObjects(moved);
    EXPECT_TRUE(moved.empty());

    b->SetLocalPosition({1, 0, 0});
    a->SetLocalRotation(Math::Euler({0, 90, 0}));
    b->SetLocalScale({2, 2, 2});
    c->SetParent(b);
    w.scene().TakeMovedObjects(moved);
    // Objects stand in the order of their first move: B moved twice but is listed once, ahead of
    // A. C is there because a change of parent counts as a move.
    EXPECT_EQ(moved, (std::vector<SceneObject*>{b, a, c}));
    w.scene().TakeMovedObjects(moved);
    EXPECT_TRUE(moved.empty());

    // Objects destroyed after moving are handed over as null.
    a->SetLocalPosition({0, 1, 0});
    c->SetLocalPosition({0, 1, 0});
    w.scene().Destroy(b);  // takes C with it
    w.Tick();
    w.scene().TakeMovedObjects(moved);
    // C was moved and then destroyed with its new parent, so its place holds null and callers must
    // check for that. B had not moved since the last take and leaves no entry.
    EXPECT_EQ(moved, (std::vector<SceneObject*>{a, nullptr}));
}
