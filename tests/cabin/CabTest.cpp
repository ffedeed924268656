// The driver's cab: the body gives way to the cab in the cabin view, the
// needle follows the speed within its scale, the warning lights follow the
// cabin equipment, and the cab's door leaf moves as the bus's leaf moves.
#include "CabinTestBus.h"
#include "cabin/CabView.h"
#include "cabin/CabWarningLights.h"
#include "cabin/DoorLeafMirror.h"
#include "cabin/HandBrakeController.h"
#include "cabin/SeatBeltSystem.h"
#include "cabin/Speedometer.h"
#include "engine/packages/vehicle/VehicleCamera.h"
#include "engine/render/MeshShape.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Sets up one part of the cab at a time in a small world, changes what that part watches, runs a
// frame and reads the result. The parts share no state with one another: the cab view switches
// meshes on and off, the speedometer turns a speed into an angle, the lamps take a colour from the
// belt, the handbrake and the engine, and the door mirror repeats another leaf's movement. Since
// they follow their sources frame by frame, a check needs a tick after the change, except where a
// test calls AngleFor or disables the cab view.
TEST(CabTest, TheBodyAndTheSeatedDriverGiveWayToTheCabInTheCabinViewOnly) {
    TestWorld w{0.02f};
    SceneObject* bus = w.Create("Bus");
    auto* body = bus->AddComponent<MeshShape>();
    SceneObject* seated = w.Create("SeatedDriver", bus);
    auto* figure = seated->AddComponent<MeshShape>();
    SceneObject* cam = w.Create("DrivingCam", bus);
    auto* view = cam->AddComponent<VehicleCamera>();
    view->target = bus;
    // Leaves SetView as the only thing that changes the view here.
    view->keyboardInput = false;
    auto* cab = bus->AddComponent<CabView>();
    cab->camera = view;
    cab->body = body;
    cab->hiddenInCab = {figure};
    w.Tick();
    EXPECT_TRUE(body->Enabled());

    // The body is hidden only when the cabin view is chosen and its camera is active. The last row
    // hides it again, so that the check after the loop has something to restore.
    struct Case {
        VehicleCameraView v;
        bool cameraShown;
        bool bodyShown;
    } cases[] = {
        {VehicleCameraView::Cabin, true, false},
        {VehicleCameraView::Outside, true, true},
        {VehicleCameraView::Cabin, false, true},  // a cut-scene camera shows the bus from outside
        {VehicleCameraView::Cabin, true, false},
    };
    for (const Case& c : cases) {
        view->SetView(c.v);
        cam->SetActive(c.cameraShown);
        w.Tick();
        EXPECT_EQ(body->Enabled(), c.bodyShown);
        EXPECT_EQ(figure->Enabled(), c.bodyShown);
    }
    // No tick follows: disabling the component itself has to bring the meshes back.
    cab->SetEnabled(false);
    EXPECT_TRUE(body->Enabled()) << "without the cab view the bus keeps its body";
    EXPECT_TRUE(figure->Enabled());
}

TEST(CabTest, TheNeedleSweepsItsScaleAndStopsAtItsEnds) {
    TestWorld w{0.02f};
    auto* needle = w.Add<Speedometer>("Needle");
    // The default scale runs from -120 to 120 degrees over 0 to 100 km/h, or 2.4 degrees per km/h:
    // 25 km/h gives -120 + 60 = -60. Speeds outside it stop at the nearer end, and a speed that is
    // not a number reads as the start.
    struct Case {
        float kmh, angle;
    } cases[] = {
        {0, -120},
        {50, 0},
        {100, 120},
        {25, -60},
        {180, 120},
        {-5, -120},
        {std::numeric_limits<float>::quiet_NaN(), -120},
    };
    for (const Case& c : cases) EXPECT_NEAR(needle->AngleFor(c.kmh), c.angle, 1e-3f) << c.kmh;
    // A zero maximum cannot be divided by, so the angle falls back to the start of the scale.
    needle->maxSpeed = 0;
    EXPECT_EQ(needle->AngleFor(50), -120.0f) << "a scale without an end reads its start";

    // With no bus, it rests at its start, about the dial's axis (its local Y).
    needle->maxSpeed = 100;
    w.Tick();
    EXPECT_LT(Math::Angle(needle->Object().LocalRotation(), Math::Euler(0, -120, 0)), 0.01f);
}

TEST(CabTest, TheWarningLightsFollowTheBeltTheHandbrakeAndTheEngine) {
    TestWorld w{0.02f};
    CabinTestBus bus(w, false);
    auto* belt = w.Add<SeatBeltSystem>("SeatBelt");
    auto* brake = w.Add<HandBrakeController>("Handbrake");
    belt->SetEnabled(false);  // only their states are read here
    brake->SetEnabled(false);
    auto* lights = w.Add<CabWarningLights>("Lights");
    lights->seatBelt = belt;
    lights->handBrake = brake;
    lights->vehicle = bus.vehicle;
    lights->seatBeltLamp = w.Add<MeshShape>("BeltLamp");
    lights->handbrakeLamp = w.Add<MeshShape>("BrakeLamp");
    lights->engineLamp = w.Add<MeshShape>("EngineLamp");
    // Compares red, green and blue only; the alpha of the lamp's colour does not count.
    auto lit = [](const Ref<MeshShape>& lamp, const Color& on) {
        const Color c = lamp->color;
        return c.r == on.r && c.g == on.g && c.b == on.b;
    };

    struct Case {
        bool fastened, braked, engine;
    } cases[] = {{false, false, false}, {true, false, false}, {true, true, false}, {false, true, true}};
    for (const Case& c : cases) {
        belt->isSeatBelt = c.fastened;
        brake->isBrake = c.braked;
        // ToggleEngine flips the state, so it is called only when the case wants the other one.
        // Starting takes engineStartTime, and the extra 0.1 s carries the run past it.
        if (bus.vehicle->EngineRunning() != c.engine) {
            bus.vehicle->ToggleEngine();
            w.RunSeconds(bus.vehicle->engineStartTime + 0.1f);
        }
        w.Tick();
        // The belt and engine lamps warn of something missing, so they light when the belt is open
        // or the engine is off; the handbrake lamp lights when the brake is on.
        EXPECT_EQ(lit(lights->seatBeltLamp, lights->seatBeltColor), !c.fastened);
        EXPECT_EQ(lit(lights->handbrakeLamp, lights->handbrakeColor), c.braked);
        EXPECT_EQ(lit(lights->engineLamp, lights->engineColor), !c.engine);
        EXPECT_EQ(lit(lights->seatBeltLamp, lights->offColor), c.fastened);
    }
}

TEST(CabTest, TheCabsDoorLeafMovesAsTheBussLeafMoves) {
    TestWorld w{0.02f};
    SceneObject* bus = w.Create("Bus");
    SceneObject* leaf = w.Create("FrontDoor", bus);
    leaf->SetLocalPosition({1.3f, 0.4f, 4.5f});
    // The closed leaf already stands at 10 degrees, so the mirror has to follow the change from
    // the closed pose and not the angle itself.
    leaf->SetLocalEulerAngles({0, 10, 0});
    SceneObject* cab = w.Create("Cab", bus);
    cab->SetLocalPosition({0, 0, 6});
    SceneObject* mirror = w.Create("CabDoor", cab);
    mirror->SetLocalPosition({1.2f, 0.2f, -0.1f});
    mirror->AddComponent<DoorLeafMirror>()->source = leaf;
    // The first frame takes the present poses as closed, so both leaves must be in place before
    // it.
    w.Tick();
    EXPECT_LT(Math::Distance(mirror->LocalPosition(), Vec3{1.2f, 0.2f, -0.1f}), 1e-4f) << "both closed";

    // A hinged swing and a slide of the bus's leaf.
    leaf->SetLocalEulerAngles({0, 105, 0});
    leaf->SetLocalPosition({1.45f, 0.4f, 3.3f});
    w.Tick();
    // 105 less the closed 10 degrees gives a swing of 95.
    EXPECT_NEAR(Math::DeltaAngle(0.0f, mirror->LocalEulerAngles().y), 95.0f, 0.05f);
    // The bus's leaf moved by (0.15, 0, -1.2). Added to the mirror's own closed place (1.2, 0.2,
    // -0.1), that gives (1.35, 0.2, -1.3).
    EXPECT_LT(Math::Distance(mirror->LocalPosition(), Vec3{1.35f, 0.2f, -1.3f}), 1e-3f);

    // Closed again.
    leaf->SetLocalEulerAngles({0, 10, 0});
    leaf->SetLocalPosition({1.3f, 0.4f, 4.5f});
    w.Tick();
    // The mirror was placed without a rotation, so closed means no rotation at all; nothing may be
    // left over from the swing.
    EXPECT_LT(Math::Angle(mirror->LocalRotation(), Quat{1, 0, 0, 0}), 0.01f);
    EXPECT_LT(Math::Distance(mirror->LocalPosition(), Vec3{1.2f, 0.2f, -0.1f}), 1e-4f);
}
