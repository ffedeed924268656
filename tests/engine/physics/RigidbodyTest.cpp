// Rigid bodies: gravity, placements by code, kinematic bodies, contacts, ray
// casts, the registered fields, and repeatable results.
#include "PhysicsTestKit.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
using Lines = std::vector<std::string>;

// The fixture's frame time equals one physics step, so 50 ticks are 50 steps and the speed must be
// 50 * 9.81 * 0.02 = 9.81, with no room for damping. The drop works out at 0.003924 * 1275 =
// 5.003, where the continuous formula gives 4.905, so the position check also pins the order of
// each step.
TEST(Rigidbody, FallingBodyGainsGravityTimesTime) {
    PhysicsFixture f;
    Rigidbody* rb = f.Body("ball", {0, 100, 0}, {1, 1, 1}, false);
    f.world.Ticks(50);  // one second in 50 steps
    EXPECT_NEAR(rb->Velocity().y, -9.81f, 1e-3f);
    EXPECT_NEAR(rb->Velocity().x, 0.0f, 1e-6f);
    // Each step adds g*dt to the speed, then moves by the new speed: the
    // drop after n steps is g*dt^2*n(n+1)/2.
    EXPECT_NEAR(rb->Object().Position().y, 100.0f - 9.81f * 0.0004f * 50 * 51 / 2, 1e-3f);
    EXPECT_EQ(rb->Object().Position(), rb->Position()) << "the transform follows the body after each step";
}

TEST(Rigidbody, NoGravityOrKinematicStaysPut) {
    PhysicsFixture f;
    Rigidbody* floating = f.Body("floating", {0, 10, 0}, {1, 1, 1}, false);
    floating->SetUseGravity(false);
    Rigidbody* kinematic = f.Body("kinematic", {5, 10, 0}, {1, 1, 1}, true);
    // Body() has already switched gravity off for a kinematic body. It goes on again here so that
    // the kinematic flag alone has to hold the body still.
    kinematic->SetUseGravity(true);  // gravity does not move a kinematic body either
    f.world.Ticks(30);
    EXPECT_EQ(floating->Object().Position(), Vec3(0, 10, 0));
    EXPECT_EQ(kinematic->Object().Position(), Vec3(5, 10, 0));
    floating->SetUseGravity(true);
    f.world.Ticks(10);
    EXPECT_LT(floating->Object().Position().y, 10.0f);
}

TEST(Rigidbody, VelocityIsReadAndWritten) {
    PhysicsFixture f;
    Rigidbody* rb = f.Body("puck", {0, 0, 0}, {1, 1, 1}, false);
    rb->SetUseGravity(false);
    rb->SetVelocity({3, 0, 0});
    EXPECT_EQ(rb->Velocity(), Vec3(3, 0, 0));
    f.world.Ticks(50);
    EXPECT_NEAR(rb->Object().Position().x, 3.0f, 1e-4f);
    EXPECT_EQ(rb->Velocity(), Vec3(3, 0, 0));
    // Written before the body joins the world, kept until it does.
    Rigidbody* late = f.Body("late", {0, 5, 0}, {1, 1, 1}, false);
    // Body() hands back an enabled component, so it is disabled first to make the write happen
    // outside the simulation. No step runs before the read, so the value must match exactly
    // although gravity is on.
    late->SetEnabled(false);
    late->SetVelocity({0, 0, 2});
    late->SetEnabled(true);
    EXPECT_EQ(late->Velocity(), Vec3(0, 0, 2));
}

TEST(Rigidbody, PlacingAnObjectTeleportsItsBodyOnTheNextStep) {
    PhysicsFixture f;
    Rigidbody* rb = f.Body("bus", {0, 50, 0}, {1, 1, 1}, false);
    f.world.Ticks(25);
    const float fallSpeed = rb->Velocity().y;
    ASSERT_LT(fallSpeed, -4.0f);

    // Placing alone keeps the velocity: the body falls on from its new place.
    rb->Object().SetPosition({20, 50, 0});
    // This step both takes over the new place and integrates: the speed goes from about -4.905 to
    // -5.101, which moves y to about 49.898. Had the speed been lost, y would be about 49.996,
    // well outside the tolerance.
    f.world.Tick();
    EXPECT_NEAR(rb->Object().Position().x, 20.0f, 1e-5f);
    EXPECT_NEAR(rb->Object().Position().y, 50.0f + (fallSpeed - 9.81f * 0.02f) * 0.02f, 1e-4f);

    // Placing and zeroing the velocity (what the automation protocol does).
    rb->Object().SetPosition({-7, 30, 2});
    rb->SetVelocity({0, 0, 0});
    f.world.Tick();
    EXPECT_NEAR(rb->Object().Position().y, 30.0f - 9.81f * 0.0004f, 1e-4f);
    EXPECT_NEAR(rb->Velocity().y, -9.81f * 0.02f, 1e-4f);

    // Teleport does both, and the body reports its new place at once.
    rb->Teleport({1, 2, 3}, Math::Euler(0, 90, 0));
    EXPECT_EQ(rb->Velocity(), Vec3(0, 0, 0));
    EXPECT_NEAR(rb->Position().z, 3.0f, 1e-5f);
    EXPECT_NEAR(Math::Angle(rb->Rotation(), Math::Euler(0, 90, 0)), 0.0f, 1e-2f);
}

TEST(Rigidbody, KinematicBodyMovedByCodeEntersAZone) {
    PhysicsFixture f;
    f.Box("zone", {10, 0, 0}, {2, 2, 2}, true);
    Rigidbody* bus = f.Body("bus", {0, 0, 0}, {1, 1, 1}, true);
    // Declared outside the loop because its value at the break is the result. It counts from 0, so
    // the 17th move leaves it at 16; with no callback at all it ends at 40 and the check fails.
    int frame = 0;
    for (; frame < 40; ++frame) {
        // The near faces meet at 10 - 1 - 0.5 = 8.5, and 17 moves of 0.5 land exactly there, so
        // the expected frame also depends on mere touching counting as overlap.
        bus->Object().Translate({0.5f, 0, 0}, true);  // as a tween would
        f.world.Tick();
        if (!f.TakeLines().empty()) break;
    }
    // Overlap starts at x = 8.5, reached on the 17th move.
    EXPECT_EQ(frame, 16);
    EXPECT_NEAR(bus->Velocity().x, 25.0f, 1e-3f)
        << "a kinematic body reads the speed its transform moved it at";
}

TEST(Rigidbody, KinematicChildRidesWithItsParent) {
    // A seated passenger: kinematic body under a moving bus object.
    PhysicsFixture f;
    f.Box("stopZone", {30, 0, 0}, {2, 2, 2}, true);
    // The bus has neither body nor collider, only a transform. The passenger's own local position
    // stays as set, so its body can follow only through the world position it gets from the
    // parent.
    SceneObject* bus = f.world.Create("bus");
    SceneObject* seat = f.world.Create("passenger", bus);
    seat->SetLocalPosition({0, 0, 0});
    seat->AddComponent<BoxCollider>()->SetSize({0.5f, 1.0f, 0.5f});
    seat->AddComponent<CallbackLog>();
    auto* rb = seat->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    bool entered = false;
    for (int i = 0; i < 40 && !entered; ++i) {
        bus->Translate({1, 0, 0}, true);
        f.world.Tick();
        // One matching line among several is enough to set the flag. Contact starts at x = 30 - 1
        // - 0.25 = 28.75, which the bus passes on its 29th move, within the limit of 40.
        for (auto& l : f.TakeLines()) entered |= l == "passenger:Enter:stopZone";
    }
    EXPECT_TRUE(entered);
    EXPECT_NEAR(rb->Position().x, bus->Position().x, 1e-4f);
}

TEST(Rigidbody, BodyComesToRestOnTheFloorAndReportsOneCollision) {
    PhysicsFixture f;
    f.Floor();
    Rigidbody* crate = f.Body("crate", {0, 2, 0}, {1, 1, 1}, false);
    f.world.Ticks(150);
    EXPECT_NEAR(crate->Object().Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(glm::length(crate->Velocity()), 0.0f, 0.05f);
    const Lines lines = f.TakeLines();
    // Compares the whole log, so a second collision while the crate settles would fail too. The
    // floor is built without a log, hence no line from its side.
    ASSERT_EQ(lines, (Lines{"crate:Collision:floor"}));
    const Collision& c = crate->GetComponent<CallbackLog>()->lastCollision;
    // The floor has a collider but no body, so this is null. The stored contact dates from the
    // impact, not from the rest that followed: after a fall of 1.5 units the crate moved at about
    // 5.4 units per second.
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_NEAR(c.normal.y, 1.0f, 1e-3f) << "from the floor towards the crate";
    EXPECT_LT(c.relativeVelocity.y, -4.0f) << "the crate moved down into the floor";
    EXPECT_NEAR(c.point.y, 0.0f, 0.05f);
}

TEST(Rigidbody, ChildCollidersFormOneCompoundBody) {
    PhysicsFixture f;
    f.Floor();
    SceneObject* cart = f.world.Create("cart");
    cart->SetPosition({0, 3, 0});
    auto* rb = cart->AddComponent<Rigidbody>();
    f.Box("left", {-1, 0, 0}, {1, 1, 1}, false, false, cart)->Object().SetLocalPosition({-1, 0, 0});
    f.Box("right", {1, 0, 0}, {1, 1, 1}, false, false, cart)->Object().SetLocalPosition({1, 0, 0});
    f.world.Ticks(150);
    // Both boxes rest on the floor together; the cart's origin is between them.
    EXPECT_NEAR(cart->Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(cart->GetChild(0)->Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(cart->GetChild(1)->Position().x - cart->GetChild(0)->Position().x, 2.0f, 1e-4f);
    EXPECT_NEAR(rb->WorldCenterOfMass().x, cart->Position().x, 1e-4f);
    // A ray from above hits the right-hand box and names it.
    RaycastHit hit;
    ASSERT_TRUE(f.physics().Raycast(cart->Position() + Vec3(1, 5, 0), {0, -1, 0}, hit));
    // The hit names the child's collider but the parent's body. The ray starts at about y = 5.5
    // and the box's top is at about 1, which gives the distance of 4.5.
    EXPECT_EQ(hit.collider.Get(), cart->GetChild(1)->GetComponent<BoxCollider>());
    EXPECT_EQ(hit.rigidbody.Get(), rb);
    EXPECT_NEAR(hit.distance, 4.5f, 0.03f);
}

TEST(Rigidbody, RaycastOptions) {
    PhysicsFixture f;
    f.Floor();
    f.Box("zone", {0, 2, 0}, {4, 2, 4}, true, false);
    // Completes three layers under a ray from y = 10: the car's top at 5.5, the trigger's at 3 and
    // the floor's at 0. The casts below differ in which of these they leave out.
    Rigidbody* car = f.Body("car", {0, 5, 0}, {2, 1, 2}, true, false, false);
    f.world.Tick();
    RaycastHit hit;
    // The direction has length 2, yet the distance must come out in world units: 10 - 5.5 = 4.5,
    // not 2.25 lengths of the direction.
    ASSERT_TRUE(f.physics().Raycast({0, 10, 0}, {0, -2, 0}, hit));
    EXPECT_EQ(hit.collider->Object().Name(), "car");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 5.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    ASSERT_TRUE(f.physics().Raycast({0, 10, 0}, {0, -1, 0}, hit, 100.0f, true, car));
    EXPECT_EQ(hit.collider->Object().Name(), "floor") << "the ignored body and the trigger are skipped";
    EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);
    ASSERT_TRUE(f.physics().Raycast({0, 10, 0}, {0, -1, 0}, hit, 100.0f, false, car));
    EXPECT_EQ(hit.collider->Object().Name(), "zone");
    EXPECT_FALSE(f.physics().Raycast({0, 10, 0}, {0, -1, 0}, hit, 4.0f))
        << "shorter than the distance to the car";
    EXPECT_FALSE(f.physics().Raycast({0, 10, 0}, {0, 0, 0}, hit)) << "no direction, no hit";
    // A collider added this frame is seen without waiting for a step.
    f.Box("roof", {0, 8, 0}, {4, 0.2f, 4}, false, false);
    ASSERT_TRUE(f.physics().Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->Object().Name(), "roof");
}

TEST(Rigidbody, ForcesAndImpulses) {
    PhysicsFixture f;
    Rigidbody* rb = f.Body("puck", {0, 0, 0}, {1, 1, 1}, false);
    rb->SetUseGravity(false);
    rb->SetMass(2.0f);
    rb->AddForce({0, 0, 4}, ForceMode::Impulse);  // 4 N s on 2 kg: 2 m/s at once
    EXPECT_NEAR(rb->Velocity().z, 2.0f, 1e-5f);
    rb->AddForce({10, 0, 0});  // 10 N over one step of 0.02 s on 2 kg: 0.1 m/s
    f.world.Tick();
    EXPECT_NEAR(rb->Velocity().x, 0.1f, 1e-5f);
    f.world.Tick();
    EXPECT_NEAR(rb->Velocity().x, 0.1f, 1e-5f) << "a force lasts one step";
    // VelocityChange leaves the mass out: 3 stays 3 on this 2 kg body, where an impulse of 3 would
    // give 1.5.
    rb->AddForce({0, 3, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb->Velocity().y, 3.0f, 1e-5f);
    // Off-centre impulses turn the body.
    rb->AddForceAtPosition({0, 0, 1}, rb->WorldCenterOfMass() + Vec3(0.5f, 0, 0), ForceMode::Impulse);
    EXPECT_GT(std::fabs(rb->AngularVelocity().y), 0.1f);
    const Vec3 edge = rb->WorldCenterOfMass() + Vec3(0.5f, 0, 0);
    // A point moves at the centre's velocity plus spin x offset. For spin (0, w, 0) and offset
    // (0.5, 0, 0) the z part is -0.5 * w, which explains the minus sign.
    EXPECT_NEAR(rb->GetPointVelocity(edge).z - rb->Velocity().z, -rb->AngularVelocity().y * 0.5f, 1e-4f);
    rb->SetFreezeRotation(true);
    EXPECT_EQ(rb->AngularVelocity(), Vec3(0, 0, 0));
    // Nonsense is refused with an error and changes nothing.
    LogCapture log;
    rb->SetMass(-1.0f);
    rb->SetVelocity({NAN, 0, 0});
    EXPECT_EQ(rb->Mass(), 2.0f);
    EXPECT_TRUE(std::isfinite(rb->Velocity().x));
    EXPECT_EQ(log.Lines(LogLevel::Error).size(), 2u);
}

TEST(Rigidbody, MovePositionSweepsAKinematicBody) {
    PhysicsFixture f;
    f.Floor();
    Rigidbody* pusher = f.Body("pusher", {-3, 0.5f, 0}, {1, 1, 1}, true);
    Rigidbody* crate = f.Body("crate", {0, 0.5f, 0}, {1, 1, 1}, false);
    f.world.Ticks(5);
    for (int i = 0; i < 60; ++i) {
        // Each target builds on the position reached so far, so a step must bring the body all the
        // way to its target before the next one is computed. 60 moves of 0.05 cover the 3 units
        // from -3 to 0.
        pusher->MovePosition(pusher->Position() + Vec3(0.05f, 0, 0));
        f.world.Tick();
    }
    EXPECT_NEAR(pusher->Object().Position().x, 0.0f, 1e-3f) << "the transform follows after the step";
    // With the pusher at 0 its front face is at 0.5, so a crate clear of it has its centre at 1 or
    // beyond. The limit of 0.9 leaves slack for contact depth.
    EXPECT_GT(crate->Object().Position().x, 0.9f) << "pushed out of the way";
}

TEST(Rigidbody, RegisteredFieldsReachTheBody) {
    PhysicsFixture f;
    Rigidbody* rb = f.Body("bus", {0, 0, 0}, {1, 1, 1}, false);
    TypeRegistry& reg = TypeRegistry::Global();
    std::string error;
    ASSERT_TRUE(reg.SetField(*rb, "velocity", JsonValue::array({1, 2, 3}), nullptr, &error)) << error;
    EXPECT_EQ(rb->Velocity(), Vec3(1, 2, 3));
    ASSERT_TRUE(reg.SetField(*rb, "isKinematic", true, nullptr, &error)) << error;
    ASSERT_TRUE(reg.SetField(*rb, "useGravity", false, nullptr, &error)) << error;
    ASSERT_TRUE(reg.SetField(*rb, "mass", 1500.0, nullptr, &error)) << error;
    EXPECT_TRUE(rb->IsKinematic());
    EXPECT_FALSE(rb->UseGravity());
    EXPECT_EQ(rb->Mass(), 1500.0f);
    EXPECT_FALSE(reg.SetField(*rb, "mass", "heavy", nullptr, &error));
    // The arguments travel as one array with an entry per parameter, and the rotation is given as
    // three numbers where the C++ call takes a quaternion. The object's position must show the
    // result without a step.
    ASSERT_TRUE(reg.Invoke(*rb, "Teleport",
                           JsonValue::array({JsonValue::array({4, 5, 6}), JsonValue::array({0, 0, 0})}),
                           nullptr, nullptr, &error))
        << error;
    EXPECT_EQ(rb->Object().Position(), Vec3(4, 5, 6));
    EXPECT_EQ(rb->Velocity(), Vec3(0, 0, 0));

    auto* box = rb->GetComponent<BoxCollider>();
    ASSERT_TRUE(reg.SetField(*box, "isTrigger", true, nullptr, &error)) << error;
    ASSERT_TRUE(reg.SetField(*box, "enabled", false, nullptr, &error)) << error;
    ASSERT_TRUE(reg.SetField(*box, "size", JsonValue::array({2, 3, 4}), nullptr, &error)) << error;
    EXPECT_TRUE(box->IsTrigger());
    EXPECT_FALSE(box->Enabled());
    EXPECT_EQ(box->Size(), Vec3(2, 3, 4));
    // Looking up the base type's name must find the derived collider, which is disabled at this
    // point.
    EXPECT_EQ(reg.FindComponentOn(box->Object(), "Collider"), box);
    JsonValue out;
    ASSERT_TRUE(reg.GetField(*box, "center", nullptr, out, &error)) << error;
    EXPECT_EQ(out, JsonValue::array({0.0, 0.0, 0.0}));
}

TEST(Rigidbody, InstantiatedCopyKeepsTheSettingsAndJoinsOnItsOwn) {
    PhysicsFixture f;
    Rigidbody* rb = f.Body("passenger", {0, 0, 0}, {0.5f, 1.8f, 0.5f}, true);
    rb->GetComponent<BoxCollider>()->SetIsTrigger(true);
    SceneObject* copy = f.world.scene().Instantiate(rb->Object(), {5, 0, 0}, Quat{1, 0, 0, 0});
    auto* rb2 = copy->GetComponent<Rigidbody>();
    ASSERT_NE(rb2, nullptr);
    EXPECT_TRUE(rb2->IsKinematic());
    EXPECT_FALSE(rb2->UseGravity());
    EXPECT_TRUE(copy->GetComponent<BoxCollider>()->IsTrigger());
    EXPECT_EQ(copy->GetComponent<BoxCollider>()->Size(), Vec3(0.5f, 1.8f, 0.5f));
    f.Box("zone", {5, 0, 0}, {1, 1, 1}, true);
    f.world.Tick();
    // The original stands five units from the zone, so only the copy can have caused this line. It
    // logs under the source's name, which it shares.
    EXPECT_EQ(f.TakeLines().front(), "passenger:Enter:zone");
    EXPECT_NE(rb2->BulletBody(), rb->BulletBody());
}

// A small pile of crates, a ramp and a zone, stepped with uneven frame times.
std::vector<float> RunScene(Lines* lines) {
    PhysicsFixture f;
    f.Floor();
    BoxCollider* ramp = f.Box("ramp", {0, 1, 5}, {6, 0.5f, 6}, false, false);
    ramp->Object().SetEulerAngles({20, 0, 0});
    f.Box("zone", {0, 0.5f, 0}, {3, 1, 3}, true);
    std::vector<Rigidbody*> crates;
    for (int i = 0; i < 8; ++i) {
        // Heights are 1.1 apart for unit cubes, so the crates start with gaps between them. Crate
        // 5, for example, starts at (0.6, 7.5, 5) with velocity (0.5, 0, -1).
        Rigidbody* rb = f.Body("crate" + std::to_string(i),
                               {0.3f * static_cast<float>(i % 3), 2.0f + 1.1f * static_cast<float>(i),
                                4.0f + 0.2f * static_cast<float>(i)},
                               {1, 1, 1}, false);
        rb->SetVelocity({0.5f * static_cast<float>(i % 2), 0, -1});
        crates.push_back(rb);
    }
    // None of these equals the 0.02 s step: 1/60 is shorter than one step and 0.05 longer than
    // two, so frames and steps do not line up.
    const float frames[] = {1.0f / 60, 1.0f / 30, 0.021f, 1.0f / 45, 0.05f};
    for (int i = 0; i < 400; ++i) f.world.Tick(frames[i % 5]);
    std::vector<float> out;
    for (Rigidbody* rb : crates) {
        const Vec3 p = rb->Object().Position();
        const Quat q = rb->Object().Rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    *lines = f.TakeLines();
    return out;
}

TEST(Rigidbody, SameInputsGiveTheSameResults) {
    Lines a, b;
    const std::vector<float> first = RunScene(&a);
    const std::vector<float> second = RunScene(&b);
    ASSERT_EQ(first.size(), second.size());
    // A byte comparison allows no tolerance and would even tell 0.0 from -0.0. The size assertion
    // has to come first, because memcmp reads the first run's length from both buffers.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    EXPECT_EQ(a, b);
    // Two empty logs would be equal as well, so this shows that the runs had something to compare.
    EXPECT_FALSE(a.empty());
}

}  // namespace

namespace {
TEST(Rigidbody, KinematicBodyPlacedWithVelocityZeroJumpsWithoutSpeed) {
    PhysicsFixture f;
    Rigidbody* bus = f.Body("bus", {0, 0, 0}, {1, 1, 1}, true);
    f.world.Tick();
    bus->Object().SetPosition({10, 0, 0});
    f.world.Tick();
    EXPECT_NEAR(bus->Velocity().x, 500.0f, 0.1f) << "a move over one step reads as speed";
    bus->Object().SetPosition({20, 0, 0});
    // Has to come after the placement and before the tick. Without it, this second jump of 10
    // units would read as 10 / 0.02 = 500 again.
    bus->SetVelocity({0, 0, 0});  // as the automation protocol's teleport does
    f.world.Tick();
    EXPECT_EQ(bus->Velocity(), Vec3(0, 0, 0));
    EXPECT_NEAR(bus->Position().x, 20.0f, 1e-5f);
}
}  // namespace
