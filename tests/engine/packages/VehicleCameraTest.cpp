// The driving camera: behind and above the bus, catching up smoothly, jumping
// after a teleport, fixed at the driver's eye in the cabin view.
#include "engine/packages/vehicle/VehicleCamera.h"

#include "engine/packages/vehicle/VehicleController.h"
#include "engine/render/Camera.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class VehicleCameraTest : public ::testing::Test {
  protected:
    VehicleCameraTest() {
        VehicleController::ResetSharedState();
        bus = world.Create("Bus");
        SceneObject* camObject = world.Create("DrivingCam");
        lens = camObject->AddComponent<Camera>();
        cam = camObject->AddComponent<VehicleCamera>();
        cam->target = bus;
    }
    ~VehicleCameraTest() override { VehicleController::ResetSharedState(); }
    TestWorld world{0.02f};
    SceneObject* bus = nullptr;
    Camera* lens = nullptr;
    VehicleCamera* cam = nullptr;
};

TEST_F(VehicleCameraTest, OutsideViewSitsBehindAndAboveAndCatchesUpSmoothly) {
    world.Tick();
    ExpectNear(cam->Object().Position(), {0, 5, -14}, 1e-3f);
    const Vec3 look = Math::Normalize(Vec3{0, 2, 0} - Vec3{0, 5, -14});
    ExpectNear(cam->Object().Forward(), look, 1e-3f);
    EXPECT_FLOAT_EQ(lens->fieldOfView, cam->outsideFieldOfView);

    // The bus moves on 5 m: the camera follows, but not all the way in one frame.
    bus->SetPosition({0, 0, 5});
    world.Tick();
    const float z = cam->Object().Position().z;
    EXPECT_GT(z, -14.0f);
    EXPECT_LT(z, -9.5f);
    world.RunSeconds(3.0f);
    ExpectNear(cam->Object().Position(), {0, 5, -9}, 0.01f);

    // Turned round, the camera swings behind the bus over time.
    bus->SetEulerAngles({0, 90, 0});
    world.Tick();
    EXPECT_LT(cam->Object().Position().x, 0.0f);
    EXPECT_GT(cam->Object().Position().x, -1.0f);  // no jump round
    world.RunSeconds(0.4f);
    EXPECT_LT(cam->Object().Position().x, -1.0f);
    EXPECT_GT(cam->Object().Position().x, -13.0f);
    world.RunSeconds(4.0f);
    ExpectNear(cam->Object().Position(), {-14, 5, 5}, 0.05f);

    // A teleported bus: the camera jumps.
    bus->SetPosition({500, 0, 500});
    world.Tick();
    ExpectNear(cam->Object().Position(), {486, 5, 500}, 0.05f);
}

TEST_F(VehicleCameraTest, CabinViewIsFixedAtTheDriversEye) {
    bus->SetPosition({10, 0, 20});
    bus->SetEulerAngles({0, 90, 0});
    cam->ToggleView();
    world.Tick();
    EXPECT_EQ(cam->view, VehicleCameraView::Cabin);
    ExpectNear(cam->Object().Position(), bus->TransformPoint(cam->cabinPosition), 1e-4f);
    ExpectNear(cam->Object().Forward(), bus->Forward(), 1e-4f);
    EXPECT_FLOAT_EQ(lens->fieldOfView, cam->cabinFieldOfView);

    SceneObject* seat = world.Create("Seat", bus);
    seat->SetLocalPosition({-1, 2, 5});
    cam->cabinPoint = seat;
    bus->SetPosition({11, 0, 20});
    world.Tick();
    ExpectNear(cam->Object().Position(), seat->Position(), 1e-4f);

    cam->ToggleView();
    world.Tick();
    EXPECT_EQ(cam->view, VehicleCameraView::Outside);
    ExpectNear(cam->Object().Position(), {-3, 5, 20}, 1e-3f);  // a view change places the camera at once
}

TEST_F(VehicleCameraTest, WithoutATargetItFollowsTheBusBeingDrivenAndDisabledItStays) {
    cam->target = nullptr;
    world.Tick();
    const Vec3 still = cam->Object().Position();
    EXPECT_EQ(still, (Vec3{0, 0, 0}));  // nothing to follow yet

    SceneObject* driven = world.Create("DrivenBus");
    driven->SetPosition({100, 0, 0});
    driven->AddComponent<VehicleController>();
    world.Tick();
    ASSERT_EQ(cam->Followed(), driven);
    ExpectNear(cam->Object().Position(), {100, 5, -14}, 1e-3f);

    cam->SetEnabled(false);
    driven->SetPosition({120, 0, 0});
    world.Ticks(10);
    ExpectNear(cam->Object().Position(), {100, 5, -14}, 1e-3f);
    cam->SetEnabled(true);  // enabled again: jumps to where it belongs
    world.Tick();
    ExpectNear(cam->Object().Position(), {120, 5, -14}, 1e-3f);
}

}  // namespace
