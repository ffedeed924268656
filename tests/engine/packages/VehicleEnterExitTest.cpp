// The character's getting in and out of the selected bus: which bus, the
// speed limit, the door distance, and the hand-over of control and cameras.
#include "engine/packages/vehicle/VehicleEnterExit.h"

#include "engine/packages/vehicle/VehicleController.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/SettingsStore.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

// Two buses stand 40 units apart on flat ground, with a driver object, a driving camera and a
// stored selection of 1. Each test builds the feature through MakeFeature, steps the world so that
// it takes up its start state, then moves the driver or changes a bus's speed and asks to get in
// or out. Seat, character, camera and driven bus are checked together because one move has to
// change all of them. The driven bus is state shared by the controllers, so it is reset before and
// after each test.
class VehicleEnterExitTest : public ::testing::Test {
  protected:
    VehicleEnterExitTest() {
        VehicleController::ResetSharedState();
        auto* g = world.Create("Ground")->AddComponent<BoxCollider>();
        g->SetSize({400, 1, 400});
        // A slab 1 unit thick centred at -0.5 has its top face at y = 0.
        g->SetCenter({0, -0.5f, 0});
        buses[0] = MakeBus("Bus0", {-20, 0.05f, 0});
        buses[1] = MakeBus("Bus1", {20, 0.05f, 0});
        character = world.Create("Driver");
        drivingCam = world.Create("DrivingCam");
        // Index 1 is the second bus, so a feature that merely took the first entry would fail.
        world.store().SetInt("SelectedPlayer", 1);
    }
    ~VehicleEnterExitTest() override { VehicleController::ResetSharedState(); }

    VehicleController* MakeBus(const std::string& name, Vec3 at) {
        SceneObject* o = world.Create(name);
        o->SetPosition(at);
        o->AddComponent<Rigidbody>()->SetMass(12000.0f);
        auto* box = o->AddComponent<BoxCollider>();
        box->SetSize({2.5f, 3.0f, 12.0f});
        // Height 3 centred at 1.8 leaves the underside 0.3 above the bus's origin.
        box->SetCenter({0, 1.8f, 0});
        return o->AddComponent<VehicleController>();
    }

    VehicleEnterExit* MakeFeature(bool startSeated) {
        auto* f = world.Add<VehicleEnterExit>("EnterExit");
        f->character = character;
        f->vehicles = {buses[0], buses[1]};
        f->vehicleCamera = drivingCam;
        f->startSeated = startSeated;
        return f;
    }

    TestWorld world{0.02f};
    VehicleController* buses[2] = {};
    SceneObject* character = nullptr;
    SceneObject* drivingCam = nullptr;
};

TEST_F(VehicleEnterExitTest, StartsSeatedInTheSelectedBusAndGetsOutOnlyWhenItIsSlow) {
    VehicleEnterExit* f = MakeFeature(true);
    world.RunSeconds(1.0f);
    EXPECT_TRUE(f->IsSeated());
    EXPECT_EQ(f->SelectedVehicle(), buses[1]);
    EXPECT_EQ(VehicleController::Driven(), buses[1]);
    EXPECT_FALSE(buses[0]->canControl);
    EXPECT_FALSE(character->ActiveSelf());
    EXPECT_TRUE(drivingCam->ActiveSelf());

    // Rolling faster than the limit: no getting out.
    buses[1]->GetComponent<Rigidbody>()->SetVelocity({0, 0, 3.0f});
    EXPECT_FALSE(f->GetOut());
    EXPECT_TRUE(f->IsSeated());
    EXPECT_EQ(VehicleController::Driven(), buses[1]);

    // Parked without a driver: stands, beside it the character, the driving camera hidden.
    buses[1]->GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
    world.RunSeconds(0.5f);
    // GetOut refuses above this limit, so a bus still rolling fails here and not as a wrong
    // refusal below.
    ASSERT_LE(buses[1]->Speed(), f->exitSpeedLimit);
    ASSERT_TRUE(f->GetOut());
    EXPECT_FALSE(f->IsSeated());
    EXPECT_TRUE(character->ActiveSelf());
    EXPECT_FALSE(drivingCam->ActiveSelf());
    EXPECT_EQ(VehicleController::Driven(), nullptr);
    // exitOffset is in the bus's own space; the transform makes the door follow its position and
    // heading. The point is reused below, which works because the bus stays parked.
    const Vec3 door = buses[1]->Object().TransformPoint(f->exitOffset);
    EXPECT_LT(Math::Distance(character->Position(), door), 1e-3f);
    // The last value asks for no handbrake, yet the handbrake must be on below: without a driver
    // the external input does not get through.
    buses[1]->SetExternalInput(1, 0, 0, false);  // nobody at the wheel
    world.RunSeconds(2.0f);
    EXPECT_LT(buses[1]->Speed(), 0.2f);
    EXPECT_TRUE(buses[1]->AppliedInput().handbrake);
    EXPECT_FALSE(f->GetOut());

    // Getting in needs the character at the door.
    character->SetPosition(door + Vec3{30, 0, 0});
    EXPECT_FALSE(f->GetIn());
    character->SetPosition(door + Vec3{1, 0, 0});
    ASSERT_TRUE(f->GetIn());
    EXPECT_FALSE(character->ActiveSelf());
    EXPECT_TRUE(drivingCam->ActiveSelf());
    EXPECT_EQ(VehicleController::Driven(), buses[1]);
    EXPECT_FALSE(f->GetIn());
}

TEST_F(VehicleEnterExitTest, StartingOnFootLeavesEveryBusWithoutADriver) {
    VehicleEnterExit* f = MakeFeature(false);
    world.Ticks(3);
    EXPECT_FALSE(f->IsSeated());
    EXPECT_FALSE(buses[0]->canControl);
    EXPECT_FALSE(buses[1]->canControl);
    EXPECT_EQ(VehicleController::Driven(), nullptr);
    EXPECT_FALSE(drivingCam->ActiveSelf());
    // Getting in is refused away from the door, so the character goes there before the toggle.
    character->SetPosition(buses[1]->Object().TransformPoint(f->exitOffset));
    EXPECT_TRUE(f->ToggleInOut());
    EXPECT_EQ(VehicleController::Driven(), buses[1]);
}

TEST_F(VehicleEnterExitTest, ASelectedIndexOutsideTheBusListIsRefusedWithAnError) {
    // With two buses, 2 is the first index past the end and -1 the last before the start.
    for (int index : {2, -1}) {
        SCOPED_TRACE(index);
        world.store().SetInt("SelectedPlayer", index);
        // Opened before the feature exists, and anew for each index, so the message must come from
        // this pass.
        LogCapture log;
        VehicleEnterExit* f = MakeFeature(true);
        world.Ticks(2);
        EXPECT_FALSE(f->IsSeated());
        EXPECT_EQ(f->SelectedVehicle(), nullptr);
        EXPECT_FALSE(f->GetIn());
        EXPECT_TRUE(log.Contains("\"SelectedPlayer\""));
        // Without this the next pass would have two features handling the same driver and buses.
        world.scene().Destroy(&f->Object());
        world.Tick();
    }
}

}  // namespace

// The queries say what GetIn / GetOut would do, without doing it; SeatNow
// seats the character whatever the distance and speed.
TEST_F(VehicleEnterExitTest, QueriesAgreeWithTheMovesAndSeatNowIgnoresTheLimits) {
    VehicleEnterExit* f = MakeFeature(true);
    world.RunSeconds(1.0f);
    EXPECT_TRUE(f->CanGetOut());
    EXPECT_FALSE(f->CanGetIn()) << "he is in";
    buses[1]->GetComponent<Rigidbody>()->SetVelocity({0, 0, 3.0f});
    // No tick lies between setting the velocity and asking, so the query must see the body's
    // present speed.
    EXPECT_FALSE(f->CanGetOut());
    buses[1]->GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
    ASSERT_TRUE(f->GetOut());
    EXPECT_FALSE(f->CanGetOut());
    // GetOut has just put the character at the door, within reach without any walking.
    EXPECT_TRUE(f->CanGetIn());

    // Half a unit past the limit, measured from the door and not from the bus's centre.
    character->SetPosition(f->DoorPosition(*buses[1]) + Vec3{f->enterDistance + 0.5f, 0, 0});
    EXPECT_FALSE(f->CanGetIn());
    EXPECT_FALSE(f->GetIn());
    // The driver is now too far away and the bus too fast, so seating him shows that neither limit
    // is asked.
    buses[1]->GetComponent<Rigidbody>()->SetVelocity({0, 0, 3.0f});
    ASSERT_TRUE(f->SeatNow());
    EXPECT_TRUE(f->IsSeated());
    EXPECT_FALSE(character->ActiveSelf());
    EXPECT_EQ(VehicleController::Driven(), buses[1]);

    // An index outside the list: nothing is possible, nothing is seated.
    world.store().SetInt("SelectedPlayer", 5);
    // He is still seated and nothing has ticked, so the refusal shows the stored index is read
    // again at the call.
    EXPECT_FALSE(f->CanGetOut());
    EXPECT_FALSE(f->SeatNow());
}
