/*
 * Checks how a passenger walks into the bus along a list of waypoints, sits down, and later walks
 * back out to a drop point. The tests usually set `currentWaypoint` by hand, run one frame and
 * read back position, heading, animation speed and physics mode, so each index is examined without
 * walking the whole path. Entering a waypoint volume raises the index on the way in and lowers it
 * on the way out; most tests report that entry by a direct call, and the last one lets the physics
 * world do it. Each test builds its own scene, so no walking state carries over.
 */
#include "GameplayTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/PassengerController.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The fixture reads and writes "aniSpeed" by name, so the controller has to declare it as a float
// parameter. One idle state is enough, as the tests look at the parameter and not at the pose.
std::shared_ptr<AnimatorController> PassengerAnimations() {
    auto c = std::make_shared<AnimatorController>();
    AnimatorParameter p;
    p.name = "aniSpeed";
    p.type = AnimatorParameterType::Float;
    c->parameters.push_back(p);
    AnimatorState idle;
    idle.name = "Idle";
    c->states.push_back(idle);
    return c;
}

// One passenger with its animator, body and collider, and a boarding path of
// five waypoints 10 units apart along +x.
struct WalkerScene {
    TestWorld w{1.0f / 60.0f};
    SceneObject* passenger = nullptr;
    PassengerController* walker = nullptr;
    Animator* anim = nullptr;
    Rigidbody* body = nullptr;
    BoxCollider* box = nullptr;
    std::vector<Ref<SceneObject>> path;
    std::vector<Ref<SceneObject>> drops;

    WalkerScene() {
        RegisterGameplayForTests();
        passenger = w.Create("Passenger");
        anim = passenger->AddComponent<Animator>();
        anim->controller = PassengerAnimations();
        body = passenger->AddComponent<Rigidbody>();
        body->SetUseGravity(false);  // nothing to stand on here
        box = passenger->AddComponent<BoxCollider>();
        walker = passenger->AddComponent<PassengerController>();
        walker->anim = anim;
        for (int i = 0; i < 5; ++i) {
            SceneObject* p = w.Create("Wp" + std::to_string(i));
            p->SetTag("wayPoint");
            // The waypoints stand at x = 10, 20, 30, 40 and 50, so from the origin each one lies
            // at a yaw of 90 degrees.
            p->SetPosition({10.0f * static_cast<float>(i + 1), 0, 0});
            path.push_back(p);
        }
        for (int i = 0; i < 3; ++i) {
            SceneObject* d = w.Create("Drop" + std::to_string(i));
            // The drop points stand at z = -10, -20 and -30, off the line of the path, so a step
            // toward any of them shows up as a falling z.
            d->SetPosition({0, 0, -10.0f * static_cast<float>(i + 1)});
            drops.push_back(d);
        }
        w.Tick();  // start
    }
    float AniSpeed() const { return anim->GetFloat("aniSpeed"); }
    // Carried and Free are not each other's negation: a body with only some of these settings
    // changed satisfies neither, so a test that needs the free state has to ask for it.
    bool Carried() const { return body->IsKinematic() && !body->UseGravity() && box->IsTrigger(); }
    bool Free() const { return !body->IsKinematic() && body->UseGravity() && !box->IsTrigger(); }
    // Reports the entry directly, without the physics world, so a test decides in which frame it
    // happens and can repeat it at will.
    void Touch(int i) { walker->EnterVolume(*path[static_cast<size_t>(i)]); }
};

}  // namespace

TEST(PassengerControllerTest, StartsWaitingAndBeginsToWalkIn) {
    WalkerScene s;
    EXPECT_EQ(s.AniSpeed(), 0.0f);
    EXPECT_FALSE(s.walker->inSideBus);
    s.walker->MovementTowardbus(s.path);
    EXPECT_TRUE(s.walker->inSideBus);
    EXPECT_EQ(s.walker->wayPoints, s.path);
    EXPECT_FLOAT_EQ(s.AniSpeed(), 0.3f);
}

// Walking in, each index decides the animation speed, the mode and whether
// the walker steps; past the end of the path the passenger stands.
TEST(PassengerControllerTest, WalkingInByIndex) {
    struct Case {
        int32_t index;
        float aniSpeed;
        bool steps;
        bool carried;
        bool stillInside;
    } cases[] = {
        {0, 0.3f, false, false, true},  // faces the first waypoint; the animation walks it there
        {1, 0.6f, true, true, true},    {2, 0.3f, true, false, true},   {3, 0.6f, true, false, true},
        {4, 0.3f, true, false, true},   {5, 0.0f, false, false, true},   // past the end of five: standing
        {6, 0.0f, false, false, true},  {7, 1.0f, false, false, false},  // seated
        {-1, 0.0f, false, false, true}, {-2, 0.0f, false, false, true},  // outside the path: as past the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        WalkerScene s;
        s.walker->MovementTowardbus(s.path);
        // Setting the index directly skips the cool-down and the volumes; the single frame that
        // follows shows what this index alone does.
        s.walker->currentWaypoint = c.index;
        const Vec3 before = s.passenger->Position();
        s.w.Tick();
        EXPECT_FLOAT_EQ(s.AniSpeed(), c.aniSpeed);
        EXPECT_EQ(s.passenger->Position() != before, c.steps);
        EXPECT_EQ(s.Carried(), c.carried);
        EXPECT_EQ(s.walker->inSideBus, c.stillInside);
        EXPECT_EQ(s.box->Enabled(), c.index != 7) << "a seated passenger's collider is off";
        // Only 0 to 4 name a waypoint of the five, so the heading is checked for these alone.
        if (c.index >= 0 && c.index < 5) {
            EXPECT_NEAR(s.passenger->EulerAngles().y, 90.0f, 1e-3f) << "faces its waypoint (+x)";
        }
    }
}

TEST(PassengerControllerTest, StepsCoverAFractionOfTheRemainingWay) {
    WalkerScene s;
    s.walker->MovementTowardbus(s.path);
    s.walker->currentWaypoint = 2;  // waypoint at x = 30, at `speed` 0.1
    s.w.Tick();
    // One frame covers rate times frame time of the remaining way: 30 * 0.1 / 60 = 0.05 units. The
    // steps therefore shrink as the waypoint comes nearer.
    EXPECT_NEAR(s.passenger->Position().x, 30.0f * (0.1f / 60.0f), 1e-5f);  // about 0.17 %

    WalkerScene out;
    // The path is assigned by hand because no walk in came before; the walk out follows the same
    // list backwards.
    out.walker->wayPoints = out.path;
    out.walker->outsideBus = true;
    out.walker->currentWaypoint = 2;  // walking out at the fixed rate 1.5
    out.w.Tick();
    // The same formula with the rate 1.5 gives 30 * 1.5 / 60 = 0.75 units.
    EXPECT_NEAR(out.passenger->Position().x, 30.0f * (1.5f / 60.0f), 1e-4f);  // 2.5 %

    // A frame longer than 1 / rate lands on the point and never beyond it.
    WalkerScene fast;
    fast.walker->speed = 5.0f;
    fast.walker->MovementTowardbus(fast.path);
    fast.walker->currentWaypoint = 2;
    // Rate 5 times 0.25 s is 1.25, more than the whole way, so the fraction has to be held at 1;
    // unclamped, the passenger would land at x = 37.5.
    fast.w.Tick(0.25f);
    EXPECT_NEAR(fast.passenger->Position().x, 30.0f, 1e-4f);
}

TEST(PassengerControllerTest, TurningKeepsPitchAndRoll) {
    WalkerScene s;
    // The yaw of 0 is replaced by the heading to the waypoint, while pitch 10 and roll 5 must come
    // through. The new yaw is also stored back in `initRotation`.
    s.walker->initRotation = {10.0f, 0.0f, 5.0f};
    s.walker->MovementTowardbus(s.path);
    s.walker->currentWaypoint = 3;
    s.w.Tick();
    const Vec3 e = s.passenger->EulerAngles();
    EXPECT_NEAR(e.x, 10.0f, 1e-3f);
    EXPECT_NEAR(e.y, 90.0f, 1e-3f);
    EXPECT_NEAR(e.z, 5.0f, 1e-3f);
    EXPECT_NEAR(s.walker->initRotation.y, 90.0f, 1e-3f);
}

TEST(PassengerControllerTest, WalkingInCountsAWaypointOnlyAfterTheCoolDown) {
    WalkerScene s;
    s.walker->MovementTowardbus(s.path);
    s.Touch(0);
    EXPECT_EQ(s.walker->currentWaypoint, 0) << "deley starts at 1";
    s.w.Ticks(30);  // 0.5 s
    EXPECT_LE(s.walker->deley, 0.5f);
    s.Touch(0);
    EXPECT_EQ(s.walker->currentWaypoint, 1);
    EXPECT_EQ(s.walker->deley, 1.0f);
    // Counting set `deley` back to 1. Twenty frames take off a third of a second and leave about
    // 0.67, too much to count; twenty more leave about 0.33, which is enough.
    s.w.Ticks(20);
    s.Touch(1);  // within 0.5 s of the last count
    EXPECT_EQ(s.walker->currentWaypoint, 1);
    s.w.Ticks(20);
    s.Touch(1);
    EXPECT_EQ(s.walker->currentWaypoint, 2);
    // Other volumes count for nothing.
    s.w.Ticks(60);
    // This object has no "wayPoint" tag. The 60 frames before it rule out the cool-down as the
    // reason why the index stays.
    SceneObject* other = s.w.Create("Seat");
    s.walker->EnterVolume(*other);
    EXPECT_EQ(s.walker->currentWaypoint, 2);
}

TEST(PassengerControllerTest, CoolDownStopsOnceBelowZero) {
    WalkerScene s;
    // Two seconds would bring an unchecked count from 1 down to about -1. It has to stop in the
    // first frame that takes it below zero, hence at most one frame's length under it.
    s.w.Ticks(120);
    EXPECT_LT(s.walker->deley, 0.0f);
    EXPECT_GT(s.walker->deley, -1.0f / 60.0f - 1e-4f);
}

TEST(PassengerControllerTest, WalkingOutHasNoCoolDown) {
    WalkerScene s;
    s.walker->wayPoints = s.path;
    s.walker->currentWaypoint = 4;
    s.walker->MovementOutwardFromBus(s.drops);
    EXPECT_TRUE(s.walker->outsideBus);
    EXPECT_FLOAT_EQ(s.AniSpeed(), 0.3f);
    // The index goes from 4 to 3 to 2 with no frame in between, which the cool-down of the walk in
    // would refuse.
    s.Touch(3);
    s.Touch(3);  // the same volume twice lowers the index twice
    EXPECT_EQ(s.walker->currentWaypoint, 2);
}

TEST(PassengerControllerTest, WalkingOutBackThroughThePathAndOff) {
    WalkerScene s;
    s.walker->wayPoints = s.path;
    s.walker->currentWaypoint = 4;
    // A seated passenger has its collider off and its body kinematic. Starting the walk out must
    // switch the collider on again, or no waypoint volume could notice the passenger.
    s.box->SetEnabled(false);  // as seated
    s.body->SetIsKinematic(true);
    s.walker->MovementOutwardFromBus(s.drops);
    EXPECT_TRUE(s.box->Enabled());
    s.w.Tick();
    EXPECT_NEAR(s.passenger->EulerAngles().y, 90.0f, 1e-3f);
    EXPECT_GT(s.passenger->Position().x, 0.0f);

    // Past waypoint 0: the final step toward one of the first three drop points.
    s.walker->currentWaypoint = -1;
    const Vec3 before = s.passenger->Position();
    s.w.Tick();
    EXPECT_EQ(s.walker->currentWaypoint, -2);
    EXPECT_FALSE(s.walker->outsideBus);
    EXPECT_TRUE(s.Free());
    EXPECT_LT(s.passenger->Position().z, before.z) << "toward a drop point (all lie along -z)";
    EXPECT_FLOAT_EQ(s.AniSpeed(), 0.3f);
    EXPECT_TRUE(s.walker->IsDelayedCallPending("IdleAnimation"));
    // Together the two waits bracket the delayed "IdleAnimation" call at about 3 s after the final
    // step.
    s.w.RunSeconds(2.9f);
    EXPECT_FLOAT_EQ(s.AniSpeed(), 0.3f) << "the animation carries the passenger on";
    s.w.RunSeconds(0.2f);
    EXPECT_FLOAT_EQ(s.AniSpeed(), 0.0f);
}

TEST(PassengerControllerTest, WalkingOutBeyondThePathOrAfterTheEndStands) {
    WalkerScene s;
    s.walker->wayPoints = s.path;
    s.walker->MovementOutwardFromBus(s.drops);
    s.walker->currentWaypoint = 9;  // never reads outside the path
    const Vec3 before = s.passenger->Position();
    s.w.Tick();
    EXPECT_EQ(s.passenger->Position(), before);
    EXPECT_EQ(s.AniSpeed(), 0.0f);

    s.walker->currentWaypoint = -2;
    // The frame before left the speed at 0, so a nonzero value is put in to show that index -2
    // leaves it untouched.
    s.anim->SetFloat("aniSpeed", 0.3f);
    s.w.Tick();
    EXPECT_EQ(s.passenger->Position(), before);
    EXPECT_FLOAT_EQ(s.AniSpeed(), 0.3f) << "below -1 nothing happens";
    EXPECT_TRUE(s.walker->outsideBus);
}

// Drop points pile up over alightings; only the first alighting's are used.
TEST(PassengerControllerTest, DropPointsGrowAndTheFirstThreeAreUsed) {
    WalkerScene s;
    std::vector<Ref<SceneObject>> later;
    for (int i = 0; i < 3; ++i) {
        SceneObject* d = s.w.Create("Far" + std::to_string(i));
        // The later points lie far along +z, so a step toward one of them would raise z clearly.
        d->SetPosition({0, 0, 1000});
        later.push_back(d);
    }
    s.walker->wayPoints = s.path;
    s.walker->MovementOutwardFromBus(s.drops);
    s.walker->MovementOutwardFromBus(later);
    ASSERT_EQ(s.walker->dropPoints.size(), 6u);
    // One round shows a single choice of drop point; twenty give a wrong choice among all six many
    // chances to appear.
    for (int round = 0; round < 20; ++round) {
        // The final step clears `outsideBus` and moves the index to -2, so both have to be
        // restored before it can run again.
        s.walker->outsideBus = true;
        s.walker->currentWaypoint = -1;
        const Vec3 before = s.passenger->Position();
        s.w.Tick();
        EXPECT_LT(s.passenger->Position().z, before.z + 1e-4f) << "never toward the later drop points";
        s.passenger->SetPosition({0, 0, 0});
    }
}

// With the physics world: the passenger's body entering a "wayPoint" volume counts it.
TEST(PassengerControllerTest, EnteringAWaypointVolumeAdvancesTheIndex) {
    WalkerScene s;
    auto* volume = s.path[0]->AddComponent<BoxCollider>();
    volume->SetIsTrigger(true);
    volume->SetSize({2, 2, 2});
    s.walker->MovementTowardbus(s.path);
    // At index 0 the passenger does not step, so it stays at the origin, outside the volume around
    // x = 10, until it is moved there.
    s.w.Ticks(60);  // the cool-down runs out
    s.passenger->SetPosition(s.path[0]->Position());
    s.w.Ticks(2);
    EXPECT_EQ(s.walker->currentWaypoint, 1);
}
