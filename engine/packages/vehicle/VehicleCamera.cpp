/*
 * Places a camera each frame, either at the driver's eye or behind the followed vehicle.
 * LateUpdate handles the view key, finds the vehicle through Followed and hands it to Place, which
 * eases the outside camera on from its last yaw_ and position. snapNext_, set on enabling and on a
 * view change, makes the next placement jump instead of ease.
 */
#include "engine/packages/vehicle/VehicleCamera.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/render/Camera.h"

#include <cmath>

namespace {
// The share of the way to close in `dt` at `sharpness` per second, frame-rate independent.
float Approach(float sharpness, float dt) {
    // Sharpness 5 and dt 0.02 give 1 - exp(-0.1), about 0.095. The clamps keep the share from
    // going below 0, so a negative input means no movement.
    return 1.0f - std::exp(-std::max(0.0f, sharpness) * std::max(0.0f, dt));
}

float HeadingOf(const SceneObject& o) {
    const Vec3 f = o.Forward();
    if (std::fabs(f.x) < 1e-6f && std::fabs(f.z) < 1e-6f) return 0.0f;
    return std::atan2(f.x, f.z) * Math::Rad2Deg;
}
}  // namespace

void VehicleCamera::ToggleView() {
    SetView(view == VehicleCameraView::Outside ? VehicleCameraView::Cabin : VehicleCameraView::Outside);
}

void VehicleCamera::SetView(VehicleCameraView v) {
    view = v;
    snapNext_ = true;
}

SceneObject* VehicleCamera::Followed() const {
    if (SceneObject* t = target.Get()) return t;
    VehicleController* driven = VehicleController::Driven();
    return driven ? &driven->Object() : nullptr;
}

void VehicleCamera::Snap() {
    if (SceneObject* bus = Followed()) Place(*bus, 0.0f, true);
}

void VehicleCamera::OnEnable() {
    snapNext_ = true;
}

void VehicleCamera::LateUpdate() {
    if (keyboardInput)
        if (const InputSystem* keys = GetEngine().FindSystem<InputSystem>(); keys && keys->GetKeyDown(Key::C))
            ToggleView();
    SceneObject* bus = Followed();
    if (!bus) return;
    Place(*bus, GetTime().DeltaTime(), snapNext_);
    // Cleared only after a placement, so with nothing to follow the jump stays pending.
    snapNext_ = false;
}

void VehicleCamera::Place(SceneObject& bus, float dt, bool snap) {
    SceneObject& self = Object();
    if (Camera* cam = GetComponent<Camera>())
        cam->fieldOfView = view == VehicleCameraView::Cabin ? cabinFieldOfView : outsideFieldOfView;

    if (view == VehicleCameraView::Cabin) {
        // Fixed to the bus: the driver's eye, looking where the bus looks.
        if (const SceneObject* point = cabinPoint.Get())
            self.SetPositionAndRotation(point->Position(), point->Rotation());
        else
            self.SetPositionAndRotation(bus.TransformPoint(cabinPosition), bus.Rotation());
        // Kept current though the cabin view does not use it, so the outside view has no stale
        // angle to turn from.
        yaw_ = HeadingOf(bus);
        return;
    }

    // Outside: behind the bus along its heading (smoothed), above it, looking at it.
    const float heading = HeadingOf(bus);
    yaw_ = snap ? heading : yaw_ + Math::DeltaAngle(yaw_, heading) * Approach(turnSharpness, dt);
    const Vec3 back = Math::Euler(0.0f, yaw_, 0.0f) * Math::Forward;
    const Vec3 busPosition = bus.Position();
    const Vec3 wanted = busPosition - back * distance + Math::Up * height;
    const Vec3 current = self.Position();
    // The comparison is negated so that a NaN distance also counts as a jump.
    const bool jump = snap || !(Math::Distance(current, wanted) <= snapDistance);
    const Vec3 position = jump ? wanted : current + (wanted - current) * Approach(followSharpness, dt);
    // The aim is taken from the eased position, so the camera still points at the bus while it
    // lags behind.
    const Vec3 look = busPosition + Math::Up * lookHeight;
    self.SetPositionAndRotation(position, Math::LookRotation(Math::Normalize(look - position), Math::Up));
}
