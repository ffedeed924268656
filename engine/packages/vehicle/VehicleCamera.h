// VehicleCamera: the driving camera. It moves its own object: behind and
// above the bus, following it smoothly (outside view), or at the driver's
// seat, fixed to the bus (cabin view). A Camera on the same object renders
// from there; the view also sets that camera's field of view.
//
// The bus is `target`, or, when that is empty, the bus being driven. The C
// key switches the views (when keyboardInput is set); so does ToggleView().
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class SceneObject;

enum class VehicleCameraView { Outside, Cabin };

class VehicleCamera : public Component {
  public:
    Ref<SceneObject> target;
    VehicleCameraView view = VehicleCameraView::Outside;
    // Outside view: metres behind and above the bus, and the height looked at.
    float distance = 14.0f;
    float height = 5.0f;
    float lookHeight = 2.0f;
    // How quickly the camera catches up with the bus (1/s; higher is stiffer).
    float followSharpness = 6.0f;
    float turnSharpness = 3.5f;
    // Beyond this distance from where it should be, the camera jumps there (a teleported bus).
    float snapDistance = 60.0f;
    // Cabin view: the driver's eye in the bus's own space, or a point object that overrides it.
    Vec3 cabinPosition{-0.7f, 2.3f, 4.8f};
    Ref<SceneObject> cabinPoint;
    float outsideFieldOfView = 60.0f;
    float cabinFieldOfView = 70.0f;
    bool keyboardInput = true;

    void ToggleView();
    void SetView(VehicleCameraView v);
    // The bus followed now (target, or the bus being driven), or nullptr.
    SceneObject* Followed() const;
    // Puts the camera where it belongs at once (no smoothing).
    void Snap();

    void OnEnable() override;
    void LateUpdate() override;

  private:
    void Place(SceneObject& bus, float dt, bool snap);
    float yaw_ = 0.0f;  // heading followed in the outside view, degrees
    bool snapNext_ = true;
};
