// The bus on the physics engine: engine toggle and the shared flags, the
// reverse selector, enable and disable, held buttons, the keyboard, external
// input, and how it drives: top speed, braking distance, no tipping in a turn.
#include "engine/packages/vehicle/VehicleController.h"

#include "engine/core/PointerEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/packages/vehicle/VehicleInputButton.h"
#include "engine/packages/vehicle/WheelRaycaster.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kKmh = 1.0f / 3.6f;

// A flat ground and a 12 t, 12 m city bus standing on it, one physics step per frame.
class BusTest : public ::testing::Test {
  protected:
    BusTest() {
        VehicleController::ResetSharedState();
        SceneObject* ground = world.Create("Ground");
        auto* g = ground->AddComponent<BoxCollider>();
        g->SetSize({4000, 1, 4000});
        g->SetCenter({0, -0.5f, 0});
    }
    ~BusTest() override { VehicleController::ResetSharedState(); }

    VehicleController* MakeBus(const std::string& name = "Bus", bool engineOn = true,
                               Vec3 at = {0, 0.05f, 0}) {
        SceneObject* o = world.Create(name);
        o->SetTag("Player");
        o->SetPosition(at);
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetMass(12000.0f);
        auto* box = o->AddComponent<BoxCollider>();
        box->SetSize({2.5f, 3.0f, 12.0f});
        box->SetCenter({0, 1.8f, 0});
        auto* v = o->AddComponent<VehicleController>();
        v->engineRunningAtStart = engineOn;
        return v;
    }

    // Lets a new bus settle on its springs.
    void Settle() { world.RunSeconds(2.0f); }

    static Rigidbody& Body(VehicleController* v) { return *v->GetComponent<Rigidbody>(); }
    static float Roll(VehicleController* v) {
        // Degrees between the bus's up and the world's up.
        return std::acos(std::clamp(v->Object().Up().y, -1.0f, 1.0f)) * Math::Rad2Deg;
    }

    TestWorld world{0.02f};
};

TEST_F(BusTest, SettlesOnItsWheelsAndStands) {
    VehicleController* bus = MakeBus();
    Settle();
    EXPECT_EQ(bus->GroundedWheels(), 4);
    EXPECT_LT(bus->Speed(), 0.05f);
    EXPECT_LT(Roll(bus), 0.5f);
    // Standing on the springs, not on the body: the box stays clear of the road.
    EXPECT_GT(bus->Object().Position().y, 0.0f);
    EXPECT_LT(bus->Object().Position().y, 0.15f);
    float total = 0.0f;
    for (int i = 0; i < 4; ++i) total += bus->WheelLoad(i);
    EXPECT_NEAR(total, 12000.0f * 9.81f, 12000.0f * 9.81f * 0.05f);
    EXPECT_EQ(bus->WheelLoad(4), 0.0f);
    EXPECT_EQ(bus->WheelLoad(-1), 0.0f);
}

TEST_F(BusTest, WheelsAreLaidOutUnderABodyBoxOnAChildObject) {
    SceneObject* o = world.Create("Bus");
    o->SetPosition({0, 0.05f, 0});
    o->AddComponent<Rigidbody>()->SetMass(12000.0f);
    SceneObject* body = world.Create("Body", o);
    body->SetLocalPosition({0, 1.8f, 0});
    body->SetLocalScale({2.5f, 3.0f, 12.0f});
    body->AddComponent<BoxCollider>();  // a unit box, scaled by its object
    auto* bus = o->AddComponent<VehicleController>();
    Settle();
    ASSERT_EQ(bus->wheels.size(), 4u);
    EXPECT_NEAR(bus->wheels[0].position.y, 0.7f, 1e-3f);
    EXPECT_NEAR(std::fabs(bus->wheels[0].position.x), 1.0625f, 1e-3f);
    EXPECT_EQ(bus->GroundedWheels(), 4);
    EXPECT_NEAR(o->Position().y, 0.0f, 0.05f);
    EXPECT_LT(Roll(bus), 0.5f);
}

TEST_F(BusTest, ABusSetDownElsewhereDoesNotJump) {
    VehicleController* bus = MakeBus();
    Settle();
    // Placed 40 m on, turned, a little low: as the level set-up places a bus at a start point.
    bus->Object().SetPositionAndRotation({40, -0.25f, 10}, Math::Euler(0, 90, 0));
    Body(bus).SetVelocity({0, 0, 0});
    float highest = 0.0f;
    for (int i = 0; i < 100; ++i) {
        world.Tick();
        highest = std::max(highest, bus->Object().Position().y);
    }
    EXPECT_LT(highest, 0.1f);
    EXPECT_LT(bus->Speed(), 0.05f);
    EXPECT_LT(Roll(bus), 0.5f);
    EXPECT_NEAR(bus->Object().Position().x, 40.0f, 0.05f);
}

TEST_F(BusTest, EngineToggleAndTheSharedRunningFlagAfterTheStartSequence) {
    VehicleController* bus = MakeBus("Bus", false);
    world.Ticks(5);
    EXPECT_FALSE(bus->EngineRunning());
    EXPECT_FALSE(VehicleController::SharedEngineRunning());
    EXPECT_TRUE(bus->InNeutral());

    // The engine does not drive while it is off.
    bus->SetExternalInput(1, 0, 0, false);
    world.RunSeconds(2.0f);
    EXPECT_LT(bus->Speed(), 0.2f);
    bus->ClearExternalInput();

    bus->ToggleEngine();
    EXPECT_TRUE(bus->EngineStarting());
    world.RunSeconds(1.4f);
    EXPECT_FALSE(bus->EngineRunning());
    EXPECT_FALSE(VehicleController::SharedEngineRunning());
    world.RunSeconds(0.12f);
    EXPECT_TRUE(bus->EngineRunning());
    EXPECT_TRUE(VehicleController::SharedEngineRunning());
    EXPECT_EQ(bus->Gear(), 1);

    // A running engine stops at once; the flag follows on the next update.
    bus->ToggleEngine();
    EXPECT_FALSE(bus->EngineRunning());
    EXPECT_FALSE(bus->EngineStarting());
    EXPECT_EQ(bus->Motor().FuelInput(), 0.0f);
    EXPECT_TRUE(VehicleController::SharedEngineRunning());
    world.Tick();
    EXPECT_FALSE(VehicleController::SharedEngineRunning());
    EXPECT_TRUE(bus->InNeutral());
}

TEST_F(BusTest, ReverseFlagAndDrivingDirection) {
    VehicleController* bus = MakeBus();
    Settle();
    EXPECT_EQ(bus->DrivingDirection(), 1);
    EXPECT_FALSE(VehicleController::SharedReverse());

    ASSERT_TRUE(bus->SetDirection(-1));
    EXPECT_EQ(bus->DrivingDirection(), -1);
    world.Tick();
    EXPECT_TRUE(VehicleController::SharedReverse());
    EXPECT_EQ(bus->Gear(), -1);

    // Reverse is slow.
    bus->SetExternalInput(1, 0, 0, false);
    world.RunSeconds(15.0f);
    EXPECT_LT(bus->ForwardSpeed(), -10.0f * kKmh);
    EXPECT_GT(bus->ForwardSpeed(), -16.0f * kKmh);
    EXPECT_LT(bus->Object().Position().z, -10.0f);
    // The selector does not move at speed.
    EXPECT_FALSE(bus->SetDirection(1));
    EXPECT_EQ(bus->DrivingDirection(), -1);

    // With the engine off the gearbox is in neutral: not "in reverse", though
    // the selector stays back.
    bus->ToggleEngine();
    world.Tick();
    EXPECT_FALSE(VehicleController::SharedReverse());
    EXPECT_EQ(bus->DrivingDirection(), -1);
    EXPECT_FALSE(bus->SetDirection(0));
}

TEST_F(BusTest, AutomaticReverseSelectsReverseWhenTheBrakeIsHeldAtAStandstill) {
    VehicleController* bus = MakeBus();
    bus->automaticReverse = true;
    Settle();
    bus->SetExternalInput(0, 1, 0, false);
    world.RunSeconds(0.2f);
    EXPECT_EQ(bus->DrivingDirection(), 1);
    world.RunSeconds(0.3f);
    EXPECT_EQ(bus->DrivingDirection(), -1);
    world.RunSeconds(4.0f);
    EXPECT_LT(bus->ForwardSpeed(), -1.0f);  // the brake pedal now drives backwards
    bus->SetExternalInput(1, 0, 0, false);  // and the accelerator brakes, then selects forward
    world.RunSeconds(6.0f);
    EXPECT_EQ(bus->DrivingDirection(), 1);
    EXPECT_GT(bus->ForwardSpeed(), 0.5f);
}

TEST_F(BusTest, ADisabledControllerAppliesNoForceAndTheBusKeepsStanding) {
    VehicleController* bus = MakeBus();
    Settle();
    const Vec3 before = bus->Object().Position();
    bus->SetExternalInput(1, 0, 1, false);

    // As the stops do it: controller off, then the body kinematic.
    bus->SetEnabled(false);
    Body(bus).SetIsKinematic(true);
    world.RunSeconds(3.0f);
    EXPECT_EQ(bus->Object().Position(), before);

    // Disabled on a dynamic body: still no drive and no steering force.
    Body(bus).SetIsKinematic(false);
    world.RunSeconds(3.0f);
    const Vec3 after = bus->Object().Position();
    EXPECT_NEAR(after.x, before.x, 0.02f);
    EXPECT_NEAR(after.z, before.z, 0.02f);
    EXPECT_LT(Roll(bus), 1.0f);

    // Enabled again, driving resumes from where the bus stands.
    bus->SetEnabled(true);
    bus->SetExternalInput(1, 0, 0, false);
    world.RunSeconds(3.0f);
    EXPECT_GT(bus->Object().Position().z, after.z + 2.0f);
    EXPECT_EQ(bus->GroundedWheels(), 4);
}

TEST_F(BusTest, AHeldButtonDrivesAndTheHandbrakeButtonHolds) {
    VehicleController* bus = MakeBus();
    auto* throttle = world.Add<VehicleInputButton>("Throttle");
    throttle->input = VehicleButtonInput::Throttle;
    auto* handbrake = world.Add<VehicleInputButton>("Handbrake");
    handbrake->input = VehicleButtonInput::Handbrake;
    Settle();

    // The handbrake held (by code, as the cabin's handbrake control does) keeps the bus in place.
    handbrake->SetHeld(true);
    throttle->OnPointerDown(PointerEventData{});
    EXPECT_TRUE(throttle->IsHeld());
    world.RunSeconds(3.0f);
    EXPECT_TRUE(bus->AppliedInput().handbrake);
    EXPECT_EQ(bus->AppliedInput().throttle, 1.0f);
    EXPECT_LT(std::fabs(bus->Object().Position().z), 0.3f);

    handbrake->SetHeld(false);
    world.RunSeconds(3.0f);
    EXPECT_GT(bus->ForwardSpeed(), 3.0f);

    // A touch hold ends when the button is hidden; a code hold does not.
    handbrake->SetHeld(true);
    throttle->Object().SetActive(false);
    handbrake->Object().SetActive(false);
    EXPECT_FALSE(throttle->IsHeld());
    EXPECT_TRUE(handbrake->IsHeld());
    throttle->Object().SetActive(true);
    throttle->OnPointerUp(PointerEventData{});
    EXPECT_FALSE(throttle->IsHeld());
    world.Tick();
    EXPECT_EQ(bus->AppliedInput().throttle, 0.0f);
    EXPECT_TRUE(bus->AppliedInput().handbrake);

    // A button tied to another vehicle does nothing here.
    VehicleController* other = MakeBus("Other", true, {20, 0.05f, 0});
    handbrake->SetHeld(false);
    throttle->vehicle = other;
    throttle->SetHeld(true);
    world.Ticks(2);
    EXPECT_EQ(bus->AppliedInput().throttle, 0.0f);
    EXPECT_EQ(other->AppliedInput().throttle, 1.0f);
}

TEST_F(BusTest, KeyboardDrivesTheBusBeingDriven) {
    auto& keys = world.engine().GetSystem<InputSystem>();
    VehicleController* bus = MakeBus();
    Settle();
    EXPECT_EQ(VehicleController::Driven(), bus);
    keys.SetKey(Key::W, true);
    keys.SetKey(Key::Right, true);
    world.RunSeconds(1.0f);
    EXPECT_EQ(bus->AppliedInput().throttle, 1.0f);
    EXPECT_EQ(bus->AppliedInput().steer, 1.0f);
    EXPECT_GT(bus->SteerAngle(), 0.0f);
    keys.SetKey(Key::W, false);
    keys.SetKey(Key::Right, false);
    keys.SetKey(Key::Space, true);
    world.Ticks(2);
    EXPECT_EQ(bus->AppliedInput().throttle, 0.0f);
    EXPECT_TRUE(bus->AppliedInput().handbrake);
    keys.PressKey(Key::E);
    world.Ticks(2);
    EXPECT_FALSE(bus->EngineRunning());

    // Without a driver, the keys do nothing and the bus is parked.
    bus->SetCanControl(false);
    EXPECT_EQ(VehicleController::Driven(), nullptr);
    keys.SetKey(Key::Space, false);
    keys.SetKey(Key::W, true);
    world.Ticks(2);
    EXPECT_EQ(bus->AppliedInput().throttle, 0.0f);
    EXPECT_TRUE(bus->AppliedInput().handbrake);
}

TEST_F(BusTest, ExternalInputIsKeptUntilChangedAndSanitised) {
    VehicleController* bus = MakeBus();
    Settle();
    bus->SetExternalInput(2.0f, -1.0f, NAN, false);
    EXPECT_EQ(bus->ExternalInput().throttle, 1.0f);
    EXPECT_EQ(bus->ExternalInput().brake, 0.0f);
    EXPECT_EQ(bus->ExternalInput().steer, 0.0f);
    world.RunSeconds(5.0f);
    EXPECT_EQ(bus->AppliedInput().throttle, 1.0f);
    EXPECT_GT(bus->ForwardSpeed(), 5.0f);
    bus->ClearExternalInput();
    world.Tick();
    EXPECT_EQ(bus->AppliedInput().throttle, 0.0f);
}

TEST_F(BusTest, TopSpeedIsAboutEightyKilometresAnHour) {
    VehicleController* bus = MakeBus();
    Settle();
    bus->SetExternalInput(1, 0, 0, false);
    world.RunSeconds(20.0f);
    const float after20 = bus->SpeedKmh();
    EXPECT_GT(after20, 45.0f);  // a bus, but not a sluggish one
    world.RunSeconds(40.0f);
    EXPECT_GT(bus->SpeedKmh(), 77.0f);
    EXPECT_LT(bus->SpeedKmh(), 82.0f);
    EXPECT_EQ(bus->Gear(), bus->Gearbox().ForwardGearCount());
    EXPECT_LT(Roll(bus), 2.0f);
    EXPECT_NEAR(bus->Object().Position().x, 0.0f, 0.5f);  // runs straight
}

TEST_F(BusTest, StopsFromFiftyWithinTwentyFiveMetres) {
    VehicleController* bus = MakeBus();
    Settle();
    bus->SetExternalInput(1, 0, 0, false);
    while (bus->SpeedKmh() < 50.0f && world.time().UnscaledTime() < 60.0) world.Tick();
    ASSERT_GE(bus->SpeedKmh(), 50.0f);
    const float start = bus->Object().Position().z;
    bus->SetExternalInput(0, 1, 0, false);
    world.RunSeconds(6.0f);
    const float distance = bus->Object().Position().z - start;
    EXPECT_LT(bus->Speed(), 0.1f);
    EXPECT_LT(distance, 25.0f);
    EXPECT_GT(distance, 10.0f);  // a heavy bus, not a wall
    EXPECT_LT(Roll(bus), 2.0f);
}

TEST_F(BusTest, DoesNotTipInAFullLockTurn) {
    struct Case {
        const char* name;
        float speedKmh;
    } cases[] = {{"30 km/h", 30.0f}, {"50 km/h", 50.0f}, {"70 km/h", 70.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w(0.02f);
        SceneObject* ground = w.Create("Ground");
        auto* g = ground->AddComponent<BoxCollider>();
        g->SetSize({4000, 1, 4000});
        g->SetCenter({0, -0.5f, 0});
        SceneObject* o = w.Create("Bus");
        o->SetPosition({0, 0.05f, 0});
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetMass(12000.0f);
        auto* box = o->AddComponent<BoxCollider>();
        box->SetSize({2.5f, 3.0f, 12.0f});
        box->SetCenter({0, 1.8f, 0});
        auto* bus = o->AddComponent<VehicleController>();
        w.RunSeconds(2.0f);
        rb->SetVelocity(o->Forward() * (c.speedKmh * kKmh));
        bus->SetExternalInput(0.6f, 0, 1, false);  // hold the speed roughly, full right lock
        float worstRoll = 0.0f;
        float turned = 0.0f;
        for (int i = 0; i < 500; ++i) {
            const float heading = o->EulerAngles().y;
            w.Tick();
            turned += Math::DeltaAngle(heading, o->EulerAngles().y);
            worstRoll = std::max(worstRoll, Roll(bus));
            ASSERT_GE(bus->GroundedWheels(), 3) << "after " << i << " steps";
        }
        EXPECT_LT(worstRoll, 8.0f);
        EXPECT_GT(turned, 180.0f);  // it did turn, to the right
        EXPECT_GT(o->Up().y, 0.98f);
    }
}

}  // namespace

TEST(WheelRays, AllAtOnceMeetWhatEachMeetsAlone) {
    // A road, a kerb, a ramp, a zone (a trigger: never stood on), a car
    // body of two boxes and the vehicle's own body (skipped).
    TestWorld world{0.02f};
    const auto box = [&](const char* name, Vec3 at, Vec3 size, Vec3 euler = {0, 0, 0}) {
        SceneObject* o = world.Create(name);
        o->SetPosition(at);
        o->SetEulerAngles(euler);
        auto* b = o->AddComponent<BoxCollider>();
        b->SetSize(size);
        return o;
    };
    box("road", {0, -0.5f, 0}, {40, 1, 40});
    box("kerb", {3, 0.1f, 0}, {1, 0.2f, 10});
    box("ramp", {-4, 0.2f, 2}, {3, 0.4f, 4}, {15, 20, 0});
    box("zone", {0, 0.5f, -3}, {4, 1, 2})->GetComponent<BoxCollider>()->SetIsTrigger(true);
    SceneObject* car = box("car", {1, 0.6f, 4}, {2, 0.8f, 4});
    car->AddComponent<Rigidbody>()->SetIsKinematic(true);
    box("roof", {1, 1.3f, 4.5f}, {1.8f, 0.6f, 2})->SetParent(car, true);
    SceneObject* self = box("self", {-1, 0.8f, -6}, {2.5f, 1, 6});
    auto* own = self->AddComponent<Rigidbody>();
    own->SetIsKinematic(true);
    world.Ticks(2);

    std::vector<WheelRay> rays;
    const auto ray = [](Vec3 origin, float reach) {
        WheelRay r;
        r.origin = origin;
        r.maxDistance = reach;
        return r;
    };
    for (float x = -6.0f; x <= 6.0f; x += 1.5f)
        for (float z = -8.0f; z <= 8.0f; z += 1.6f) rays.push_back(ray({x, 2.0f, z}, x < 0.0f ? 2.6f : 1.5f));
    rays.push_back(ray({0, 2, 0}, 0.0f));  // reaches nowhere
    PhysicsWorld& physics = world.engine().GetSystem<PhysicsWorld>();
    WheelRaycaster::CastAll(physics, own, {0, -2, 0}, rays);
    int touching = 0;
    for (const WheelRay& r : rays) {
        WheelHit alone;
        const bool hit = WheelRaycaster::Cast(physics, own, r.origin, {0, -1, 0}, r.maxDistance, alone);
        SCOPED_TRACE(testing::Message() << "ray at " << r.origin.x << ", " << r.origin.z);
        ASSERT_EQ(r.touching, hit);
        if (!hit) continue;
        ++touching;
        EXPECT_FLOAT_EQ(r.hit.distance, alone.distance);
        EXPECT_FLOAT_EQ(r.hit.normal.y, alone.normal.y);
        EXPECT_FLOAT_EQ(r.hit.normal.x, alone.normal.x);
    }
    EXPECT_GT(touching, 20);
    EXPECT_LT(touching, static_cast<int>(rays.size()) - 5) << "the short rays above the road reach nothing";
}
