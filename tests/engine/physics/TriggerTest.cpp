// Trigger volumes: which callbacks come on which physics step.
#include "PhysicsTestKit.h"

#include <gtest/gtest.h>

#include <functional>

using Lines = std::vector<std::string>;

namespace {

// A static trigger zone at the origin and a kinematic car that code moves along x.
struct ZoneAndCar : PhysicsFixture {
    // Members are built in this order after the base class, so the world exists before the zone
    // and the zone before the car. The half widths are 1 and 0.5, so the two overlap while |x| <=
    // 1.5; the car starts clear at -5.
    BoxCollider* zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
    Rigidbody* car = Body("car", {-5, 0, 0}, {1, 1, 1}, true);
    // Goes through the component, so it must not be called once the object has gone. The steps
    // that follow a Destroy in the table below therefore do nothing.
    SceneObject& Car() { return car->Object(); }
    SceneObject& Zone() { return zone->Object(); }
};

struct Step {
    std::function<void(ZoneAndCar&)> before;  // what code does before the frame
    Lines expect;                             // callbacks of that frame
    // The default is one physics step per frame. A case sets 0.001 to get a frame in which no step
    // runs, which separates what a step reports from what the removal of an object reports.
    float frameTime = 0.02f;
};

void MoveCar(ZoneAndCar& f, float x) {
    f.Car().SetPosition({x, 0, 0});
}

// The step that finds a new overlap sends the Stay lines too, after both Enter lines. The step
// that ends one sends Exit alone.
const Lines kBothEnter = {"zone:Enter:car", "car:Enter:zone", "zone:Stay:car", "car:Stay:zone"};
const Lines kBothStay = {"zone:Stay:car", "car:Stay:zone"};
const Lines kBothExit = {"zone:Exit:car", "car:Exit:zone"};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

// Each case runs in a fresh ZoneAndCar, but its steps build on one another, so reordering them
// changes what the later ones expect. The expected lists are complete: a callback too many fails
// just like a missing one.
const Case kCases[] = {
    {"move in, stay, move out",
     {{[](ZoneAndCar&) {}, {}},
      {[](ZoneAndCar& f) { MoveCar(f, 0); }, kBothEnter},
      {[](ZoneAndCar& f) { MoveCar(f, 0.5f); }, kBothStay},
      {[](ZoneAndCar&) {}, kBothStay},
      {[](ZoneAndCar& f) { MoveCar(f, 5); }, kBothExit},
      {[](ZoneAndCar&) {}, {}}}},
    {"touching the edge counts, one step past it does not",
     {{[](ZoneAndCar& f) { MoveCar(f, -1.5f); }, kBothEnter},
      {[](ZoneAndCar& f) { MoveCar(f, -1.501f); }, kBothExit}}},
    {"the same trigger touched twice in a row",
     {{[](ZoneAndCar& f) { MoveCar(f, 0); }, kBothEnter},
      {[](ZoneAndCar& f) { MoveCar(f, 5); }, kBothExit},
      {[](ZoneAndCar& f) { MoveCar(f, 0); }, kBothEnter},
      {[](ZoneAndCar& f) { MoveCar(f, -5); }, kBothExit}}},
    {"the car's collider disabled inside: both sides hear the exit on the next step",
     {{[](ZoneAndCar& f) { MoveCar(f, 0); }, kBothEnter},
      {[](ZoneAndCar& f) { f.Car().GetComponent<BoxCollider>()->SetEnabled(false); }, kBothExit},
      {[](ZoneAndCar&) {}, {}},
      {[](ZoneAndCar& f) { f.Car().GetComponent<BoxCollider>()->SetEnabled(true); }, kBothEnter}}},
    {"disabled and enabled again before the step: exit, then a new enter",
     {{[](ZoneAndCar& f) { MoveCar(f, 0); }, kBothEnter},
      {[](ZoneAndCar& f) {
           // The collider ends as it began, yet the overlap is not carried on quietly: the one
           // step that follows reports the end of the old pair and then a full new start, six
           // lines in all.
           f.zone->SetEnabled(false);
           f.zone->SetEnabled(true);
       },
       {"zone:Exit:car", "car:Exit:zone", "zone:Enter:car", "car:Enter:zone", "zone:Stay:car",
        "car:Stay:zone"}}}},
    {"the car hidden inside: only the zone hears it",
     {{[](ZoneAndCar& f) { MoveCar(f, 0); }, kBothEnter},
      {[](ZoneAndCar& f) { f.Car().SetActive(false); }, {"zone:Exit:car"}},
      {[](ZoneAndCar& f) { f.Car().SetActive(true); }, kBothEnter}}},
    {"the zone hidden while the car is inside",
     {{[](ZoneAndCar& f) { MoveCar(f, 0); }, kBothEnter},
      {[](ZoneAndCar& f) { f.Zone().SetActive(false); }, {"car:Exit:zone"}},
      {[](ZoneAndCar&) {}, {}}}},
    {"the zone's collider disabled: its other components still hear the exit",
     {{[](ZoneAndCar& f) { MoveCar(f, 0); }, kBothEnter},
      {[](ZoneAndCar& f) { f.zone->SetEnabled(false); }, kBothExit}}},
    {"the car destroyed inside (a step before it goes)",
     {{[](ZoneAndCar& f) { MoveCar(f, 0); }, kBothEnter},
      {[](ZoneAndCar& f) { f.world.scene().Destroy(&f.Car()); }, {"zone:Exit:car"}},
      {[](ZoneAndCar&) {}, {}}}},
    {"the car destroyed in a frame without a physics step: the exit comes as it goes",
     {{[](ZoneAndCar& f) { MoveCar(f, 0); }, kBothEnter},
      {[](ZoneAndCar& f) { f.world.scene().Destroy(&f.Car()); }, {"zone:Exit:car"}, 0.001f},
      {[](ZoneAndCar&) {}, {}}}},
    {"the car hidden, then destroyed before the next step",
     {{[](ZoneAndCar& f) { MoveCar(f, 0); }, kBothEnter},
      {[](ZoneAndCar& f) {
           // Both changes could end the overlap, and the zone must still hear just one exit. The
           // car is inactive by then and hears none.
           f.Car().SetActive(false);
           f.world.scene().Destroy(&f.Car());
       },
       {"zone:Exit:car"},
       0.001f},
      {[](ZoneAndCar&) {}, {}}}},
    {"the zone destroyed while the car is inside",
     {{[](ZoneAndCar& f) { MoveCar(f, 0); }, kBothEnter},
      {[](ZoneAndCar& f) { f.world.scene().Destroy(&f.Zone()); }, {"car:Exit:zone"}, 0.001f},
      {[](ZoneAndCar&) {}, {}}}},
    {"the car's collider becomes a trigger inside: the overlap goes on",
     {{[](ZoneAndCar& f) { MoveCar(f, 0); }, kBothEnter},
      {[](ZoneAndCar& f) { f.Car().GetComponent<BoxCollider>()->SetIsTrigger(true); }, kBothStay}}},
    {"the car loses its body inside: two static colliders do not pair",
     {{[](ZoneAndCar& f) { MoveCar(f, 0); }, kBothEnter},
      {[](ZoneAndCar& f) { f.car->SetEnabled(false); }, kBothExit},
      {[](ZoneAndCar& f) { f.car->SetEnabled(true); }, kBothEnter}}},
    {"a time scale of zero freezes the callbacks",
     {{[](ZoneAndCar& f) { MoveCar(f, 0); }, kBothEnter},
      {[](ZoneAndCar& f) { f.world.time().SetTimeScale(0.0f); }, {}},
      {[](ZoneAndCar& f) { f.world.time().SetTimeScale(1.0f); }, kBothStay}}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it, a failure would print the struct's raw bytes in place of the name.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class TriggerSequence : public ::testing::TestWithParam<Case> {};

TEST_P(TriggerSequence, CallbacksPerStep) {
    const Case& c = GetParam();
    ZoneAndCar f;
    // Lets one step pass with the car still outside and drops whatever was logged, so that the
    // first expected list covers the first step of the case only.
    f.world.Tick();
    f.TakeLines();
    for (size_t i = 0; i < c.steps.size(); ++i) {
        c.steps[i].before(f);
        f.world.Tick(c.steps[i].frameTime);
        EXPECT_EQ(f.TakeLines(), c.steps[i].expect) << c.name << ", frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Triggers, TriggerSequence, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, and the case names contain spaces. The number is the
                             // position in kCases, counted from 0, so a case inserted in the
                             // middle renumbers those after it.
                             return "case" + std::to_string(info.index);
                         });

// Only Enter and Exit lines, in order.
Lines EntersAndExits(const Lines& lines) {
    Lines out;
    for (const auto& l : lines)
        if (l.find(":Stay:") == std::string::npos) out.push_back(l);
    return out;
}

}  // namespace

TEST(Triggers, KinematicBodyWalksThroughWaypointVolumes) {
    PhysicsFixture f;
    // Three waypoints 3 units apart; a carried passenger (kinematic, trigger
    // collider) is moved by code 0.25 per step along them.
    for (int i = 0; i < 3; ++i)
        f.Box("wp" + std::to_string(i), {3.0f * static_cast<float>(i), 0, 0}, {1, 2, 1}, true);
    Rigidbody* passenger = f.Body("passenger", {-2, 0, 0}, {0.5f, 1.8f, 0.5f}, true, true);
    Lines all;
    // 48 moves of 0.25 take the passenger from -2 to 10, past 6.75 where it leaves the last
    // waypoint, so the third exit falls inside the loop.
    for (int step = 0; step < 48; ++step) {
        passenger->Object().Translate({0.25f, 0, 0}, true);
        f.world.Tick();
        // Keeps only lines that begin with "wp", which are the waypoints' own. The passenger logs
        // the same events from its side and would otherwise double each entry.
        for (auto& l : f.TakeLines())
            if (l.rfind("wp", 0) == 0) all.push_back(l);
    }
    EXPECT_EQ(EntersAndExits(all),
              (Lines{"wp0:Enter:passenger", "wp0:Exit:passenger", "wp1:Enter:passenger", "wp1:Exit:passenger",
                     "wp2:Enter:passenger", "wp2:Exit:passenger"}));
    // Overlap is |x - 3i| <= 0.75: x from -0.75 to 0.75 in 0.25 steps gives 7 stays per waypoint.
    EXPECT_EQ(std::count(all.begin(), all.end(), "wp1:Stay:passenger"), 7);
}

TEST(Triggers, StaticCollidersNeverReportToEachOther) {
    PhysicsFixture f;
    f.Box("zoneA", {0, 0, 0}, {4, 4, 4}, true);
    f.Box("zoneB", {1, 0, 0}, {4, 4, 4}, true);
    f.Box("wall", {0, 0, 1}, {1, 4, 1}, false);
    f.world.Ticks(5);
    EXPECT_TRUE(f.TakeLines().empty());
    // An empty log could also mean that pairs were found and not reported; the step's own count
    // shows that there were none.
    EXPECT_EQ(f.physics().LastStep().triggerOverlaps, 0);
}

TEST(Triggers, SolidBodiesAndSolidWallsMakeNoTriggerCalls) {
    PhysicsFixture f;
    f.Box("wall", {0, 0, 0}, {2, 2, 2}, false);
    Rigidbody* car = f.Body("car", {0, 0, 0}, {1, 1, 1}, true);
    (void)car;
    f.world.Ticks(3);
    EXPECT_TRUE(f.TakeLines().empty()) << "kinematic against static: neither a trigger nor a collision";
}

TEST(Triggers, ColliderOnAChildReportsToItsObjectAndToTheBodyObject) {
    PhysicsFixture f;
    f.Box("zone", {10, 0, 0}, {2, 2, 2}, true);
    SceneObject* bus = f.world.Create("bus");
    bus->SetTag("Player");
    bus->AddComponent<CallbackLog>();
    auto* rb = bus->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    f.Box("shell", {0, 0, 0}, {1, 1, 1}, false, true, bus);
    f.world.Tick();
    bus->SetPosition({10, 0, 0});
    f.world.Tick();
    // The zone hears the object that holds the collider, and hears it once. On the moving side the
    // collider's object is told first and then the object with the body, although that one has no
    // collider itself.
    EXPECT_EQ(EntersAndExits(f.TakeLines()),
              (Lines{"zone:Enter:shell", "shell:Enter:zone", "bus:Enter:zone"}));
    EXPECT_EQ(f.Box("probe", {50, 0, 0}, {1, 1, 1}, false, false)->AttachedRigidbody(), nullptr);
    EXPECT_EQ(bus->GetChild(0)->GetComponent<BoxCollider>()->AttachedRigidbody(), rb);
}

TEST(Triggers, TheOtherColliderCarriesItsTag) {
    PhysicsFixture f;
    struct TagLog : Component {
        std::vector<std::string> tags;
        void OnTriggerStay(Collider& other) override { tags.push_back(other.Object().Tag()); }
    };
    BoxCollider* zone = f.Box("zone", {0, 0, 0}, {2, 2, 2}, true, false);
    auto* log = zone->Object().AddComponent<TagLog>();
    Rigidbody* bus = f.Body("bus", {0, 0, 0}, {1, 1, 1}, true, false, false);
    bus->Object().SetTag("Player");
    f.world.Ticks(2);
    // Two steps give two entries because the step of the enter already sends a Stay.
    EXPECT_EQ(log->tags, (std::vector<std::string>{"Player", "Player"}));
}

TEST(Triggers, TriggersOfOneBodyNeverPairWithEachOther) {
    PhysicsFixture f;
    Rigidbody* bus = f.Body("bus", {0, 0, 0}, {2, 2, 2}, true, true);
    f.Box("front", {0, 0, 0.5f}, {1, 1, 1}, true, true, &bus->Object());
    f.world.Ticks(3);
    EXPECT_TRUE(f.TakeLines().empty());
}

TEST(Triggers, DynamicBodyFallingIntoAZoneEntersOnTheStepItsPoseOverlaps) {
    PhysicsFixture f;
    f.Floor();
    f.Box("zone", {0, 0.5f, 0}, {4, 1, 4}, true);
    // The crate's bottom starts at 2.5 and meets the zone's top at 1 after a fall of 1.5 units. At
    // 0.003924 * n(n+1)/2 per n steps that takes 28 steps (27 give 1.483, 28 give 1.593), well
    // within the limit of 100.
    Rigidbody* crate = f.Body("crate", {0, 3.0f, 0}, {1, 1, 1}, false);
    int enteredAt = -1;
    for (int step = 0; step < 100 && enteredAt < 0; ++step) {
        f.world.Tick();
        for (auto& l : f.TakeLines())
            if (l == "zone:Enter:crate") {
                enteredAt = step;
                // The crate's bottom (y - 0.5) is at or below the zone's top (1) now.
                EXPECT_LE(crate->Object().Position().y - 0.5f, 1.0f + 1e-4f);
            }
    }
    ASSERT_GE(enteredAt, 0);
    f.world.Ticks(200);  // at rest on the floor, possibly asleep: it still stays
    EXPECT_EQ(f.TakeLines().back(), "crate:Stay:zone");
}

TEST(Triggers, CallbacksMayDestroyAndHideWithoutBreakingThePass) {
    PhysicsFixture f;
    struct Hider : Component {
        void OnTriggerEnter(Collider& other) override { other.Object().SetActive(false); }
    };
    struct Destroyer : Component {
        void OnTriggerEnter(Collider& other) override { GetScene().Destroy(&other.Object()); }
    };
    // Box() has already added the log, so Hider comes after it on the same object. The zone's
    // Enter is on the list, while the car, hidden by then, does not get its own.
    f.Box("hider", {0, 0, 0}, {2, 2, 2}, true)->Object().AddComponent<Hider>();
    f.Box("destroyer", {10, 0, 0}, {2, 2, 2}, true)->Object().AddComponent<Destroyer>();
    Rigidbody* a = f.Body("a", {0, 0, 0}, {1, 1, 1}, true);
    f.Body("b", {10, 0, 0}, {1, 1, 1}, true);
    f.world.Tick();
    // Each enter went out; the stays of the hidden and the destroyed car were
    // dropped; the destroyed car's exit came as it left at the end of the frame.
    EXPECT_EQ(f.TakeLines(), (Lines{"hider:Enter:a", "destroyer:Enter:b", "destroyer:Exit:b"}));
    f.world.Tick();
    // Hiding ends the overlap only on the next step, unlike the destruction, whose exit was
    // already in the first frame's list.
    EXPECT_EQ(f.TakeLines(), (Lines{"hider:Exit:a"}));
    EXPECT_FALSE(a->Object().ActiveSelf());
    EXPECT_EQ(f.world.scene().FindByName("b"), nullptr);
}

TEST(Triggers, RearrangedHierarchiesAreFollowed) {
    PhysicsFixture f;
    f.Box("zone", {10, 0, 0}, {2, 2, 2}, true);
    Rigidbody* bus = f.Body("bus", {0, 0, 0}, {1, 1, 1}, true, false, false);
    // A static box becomes part of the bus when put under it, and moves with it.
    BoxCollider* mirror = f.Box("mirror", {0, 0, 3}, {0.5f, 0.5f, 0.5f}, false);
    f.world.Tick();
    EXPECT_EQ(mirror->AttachedRigidbody(), nullptr);
    mirror->Object().SetParent(&bus->Object());
    // Read before any tick: the new parent must count at once, not from the next step on.
    EXPECT_EQ(mirror->AttachedRigidbody(), bus);
    // The mirror sits 3 units ahead of the bus, so this puts it at (10, 0, 0), in the middle of
    // the zone. The bus itself spans z from -3.5 to -2.5 and stays outside, so any line comes from
    // the mirror alone.
    bus->Object().SetPosition({10, 0, -3});
    f.world.Tick();
    EXPECT_EQ(f.TakeLines(),
              (Lines{"zone:Enter:mirror", "mirror:Enter:zone", "zone:Stay:mirror", "mirror:Stay:zone"}));
    // Moving the part inside the bus takes it out of the zone.
    mirror->Object().SetLocalPosition({0, 0, 6});
    f.world.Tick();
    EXPECT_EQ(f.TakeLines(), (Lines{"zone:Exit:mirror", "mirror:Exit:zone"}));
    RaycastHit hit;
    ASSERT_TRUE(f.physics().Raycast({10, 5, 3}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider.Get(), mirror) << "the body's shape moved with the part";
    // Taken off the bus again, it is static: static against static reports nothing.
    mirror->Object().SetParent(nullptr);
    // Placed right inside the zone, where a collider still tied to the bus would report an Enter.
    mirror->Object().SetPosition({10, 0, 0});
    f.world.Tick();
    EXPECT_TRUE(f.TakeLines().empty());
    EXPECT_EQ(mirror->AttachedRigidbody(), nullptr);
}

TEST(Triggers, ASceneChangeEndsOverlapsSilently) {
    PhysicsFixture f;
    f.Box("zone", {0, 0, 0}, {2, 2, 2}, true);
    f.Body("car", {0, 0, 0}, {1, 1, 1}, true);
    f.world.Tick();
    f.TakeLines();
    f.world.engine().NewScene("Next");
    f.world.Ticks(2);
    // The car was inside the zone when the scene went, so a late Exit would show up here. The
    // collider count confirms that nothing of the old scene is still being stepped.
    EXPECT_TRUE(f.TakeLines().empty());
    EXPECT_EQ(f.physics().LastStep().colliders, 0);
}

TEST(Triggers, ACallbackThatReplacesTheSceneEndsThePassSafely) {
    PhysicsFixture f;
    struct SceneSwitch : Component {
        void OnTriggerEnter(Collider&) override { GetEngine().NewScene("Elsewhere"); }
    };
    // The zone has no log, so the car is the only one that could write a line. The scene is
    // replaced from inside the zone's Enter, while the pass still has the car's callbacks and the
    // Stay calls ahead of it.
    f.Box("zone", {0, 0, 0}, {2, 2, 2}, true, false)->Object().AddComponent<SceneSwitch>();
    f.Body("car", {0, 0, 0}, {1, 1, 1}, true);
    f.world.Tick();
    EXPECT_TRUE(f.TakeLines().empty()) << "the car went with the scene before it heard anything";
    EXPECT_EQ(f.world.scene().Name(), "Elsewhere");
    // One more step, to show that the simulation goes on in the new scene after a pass that was
    // cut short.
    f.world.Tick();
}

// A moving trigger keeps the static solids around it from one step to the
// next; every change of those solids, and every move of its own, must still
// be seen on the step it happens.
TEST(Triggers, AMovingTriggerSeesStaticSolidsMoveAppearAndGo) {
    PhysicsFixture f;
    Rigidbody* sensor = f.Body("sensor", {0, 0, 0}, {1, 1, 1}, true, true);
    BoxCollider* wall = f.Box("wall", {9, 0, 0}, {1, 1, 1}, false, false);  // well clear
    f.world.Ticks(2);
    f.TakeLines();
    // Empties the shared log on each call, so each change is judged by its own frame only. Stays
    // are left out because they would repeat while an overlap lasts.
    auto sensorLines = [&] {
        Lines out;
        for (auto& l : f.TakeLines())
            if (l.rfind("sensor:", 0) == 0 && l.find(":Stay:") == std::string::npos) out.push_back(l);
        return out;
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
        Lines expect;
    };
    // Captured by reference and filled in by one of the changes below; the change after it
    // destroys that object. The table therefore has to run in order.
    BoxCollider* late = nullptr;
    const Change changes[] = {
        {"the wall moved onto the standing trigger",
         [&] {
             wall->Object().SetPosition({0.5f, 0, 0});
         },
         {"sensor:Enter:wall"}},
        {"the wall moved away",
         [&] {
             wall->Object().SetPosition({5, 0, 0});
         },
         {"sensor:Exit:wall"}},
        {"a new wall made over it",
         [&] {
             late = f.Box("late", {0, 0.5f, 0}, {1, 1, 1}, false, false);
         },
         {"sensor:Enter:late"}},
        {"the new wall destroyed", [&] { f.world.scene().Destroy(&late->Object()); }, {"sensor:Exit:late"}},
        {"the trigger moved next to the first wall",
         [&] {
             // All boxes here are one unit wide and the wall is now at 5, so they overlap within a
             // distance of 1. At 3.9 the gap is 0.1 and nothing is reported; at 4.1 they overlap
             // by 0.1.
             sensor->Object().SetPosition({3.9f, 0, 0});
         },
         {}},
        {"a small step onto it",
         [&] {
             sensor->Object().SetPosition({4.1f, 0, 0});
         },
         {"sensor:Enter:wall"}},
        {"a small step off it",
         [&] {
             sensor->Object().SetPosition({3.9f, 0, 0});
         },
         {"sensor:Exit:wall"}},
    };
    for (const Change& c : changes) {
        c.apply();
        f.world.Tick();
        EXPECT_EQ(sensorLines(), c.expect) << c.what;
    }
}

TEST(Triggers, ARayForTriggersMeetsATriggerCarriedByABodyWhereItIsNow) {
    PhysicsFixture f;
    SceneObject* car = f.world.Create("car");
    auto* rb = car->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    rb->SetUseGravity(false);
    BoxCollider* front = f.Box("front", {0, 0, 3}, {2, 1, 2}, true, false, car);
    const auto hitAt = [&](float z) {
        RaycastHit hit;
        return f.physics().Raycast({0, 10, z}, {0, -1, 0}, hit, 20.0f, false) ? hit.collider.Get() : nullptr;
    };
    f.world.Ticks(3);
    ASSERT_EQ(hitAt(3), front);
    for (int step = 1; step <= 40; ++step) {
        // 40 moves of 0.25 carry the trigger 10 units in all, from z = 3 to z = 13. It is 2 units
        // deep and so covers 12 to 14 at the end, leaving nothing at the old place.
        car->SetPosition({0, 0, 0.25f * static_cast<float>(step)});
        f.world.Tick();
    }
    EXPECT_EQ(hitAt(3), nullptr);
    EXPECT_EQ(hitAt(13), front);
    // A ray that skips triggers passes through it.
    RaycastHit hit;
    EXPECT_FALSE(f.physics().Raycast({0, 10, 13}, {0, -1, 0}, hit, 20.0f));
}

namespace {
// Hears through its base class's callbacks; declares none of its own.
class InheritedLog final : public CallbackLog {};
}  // namespace

TEST(Triggers, CallbacksInheritedFromABaseClassAreHeard) {
    PhysicsFixture f;
    SceneObject* zone = f.world.Create("zone");
    zone->AddComponent<BoxCollider>()->SetIsTrigger(true);
    zone->AddComponent<InheritedLog>();
    f.Box("wall", {0, 0, 0}, {1, 1, 1}, false, false);  // nothing on it listens
    Rigidbody* cart = f.Body("cart", {5, 0, 0}, {1, 1, 1}, true, false, false);
    f.world.Tick();
    cart->Object().SetPosition({0.5f, 0, 0});
    f.world.Tick();
    cart->Object().SetPosition({5, 0, 0});
    f.world.Tick();
    // The cart also passes into the solid wall, but a kinematic body against a static solid makes
    // no callbacks, and the cart has no log. The two lines left can only come through the
    // inherited functions.
    EXPECT_EQ(EntersAndExits(f.TakeLines()), (Lines{"zone:Enter:cart", "zone:Exit:cart"}));
}
