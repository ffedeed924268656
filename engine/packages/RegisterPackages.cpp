/*
 * Hands the type registry a table that ties text names to the members, getters and methods of the
 * package classes. Record, Component and Enum each open the entry of one type, and the calls
 * chained to it fill that entry in. Field points at a data member, ReadOnly at a getter, Property
 * at a getter with its setter, and Method at a function to call. The strings are separate from the
 * C++ identifiers: renaming a member leaves its outside name alone, but changing a string breaks
 * the scenes and requests that still use the old one.
 */
#include "engine/packages/RegisterPackages.h"

#include "engine/packages/ads/AdsTypes.h"
#include "engine/packages/minimap/MinimapView.h"
#include "engine/packages/vehicle/VehicleCamera.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/packages/vehicle/VehicleEnterExit.h"
#include "engine/packages/vehicle/VehicleInputButton.h"
#include "engine/packages/vehicle/VehicleWheel.h"
#include "engine/reflect/TypeRegistry.h"

// A member added to one of these classes has no name in this table until a line for it is added
// here. A member that is removed or renamed in C++ stops the build at its line, because the
// entries are real member pointers.
void RegisterPackageTypes(TypeRegistry& reg) {
    // --- vehicle ----------------------------------------------------------
    reg.Record<VehicleWheel>("VehicleWheel")
        .Field("position", &VehicleWheel::position)
        .Field("radius", &VehicleWheel::radius)
        .Field("steer", &VehicleWheel::steer)
        .Field("drive", &VehicleWheel::drive)
        .Field("handbrake", &VehicleWheel::handbrake)
        .Field("visual", &VehicleWheel::visual);

    // The entry has three groups. The tuning values and switches are Fields, bound straight to
    // data members, so no setter is named for them. The running state, such as gear, speed and
    // rpm, is ReadOnly: it comes from getters and has no way to be written here. Commands are
    // Methods. canControl appears twice, as a Field and through SetCanControl; the Field line
    // refers to the member itself, so code added to SetCanControl is not part of what that line
    // binds.
    reg.Component<VehicleController>("VehicleController")
        .Field("wheels", &VehicleController::wheels)
        .Field("maxSpeed", &VehicleController::maxSpeed)
        .Field("maxReverseSpeed", &VehicleController::maxReverseSpeed)
        .Field("maxAcceleration", &VehicleController::maxAcceleration)
        .Field("brakeDeceleration", &VehicleController::brakeDeceleration)
        .Field("engineBraking", &VehicleController::engineBraking)
        .Field("rollingResistance", &VehicleController::rollingResistance)
        .Field("airDrag", &VehicleController::airDrag)
        .Field("maxSteerAngle", &VehicleController::maxSteerAngle)
        .Field("highSpeedSteerAngle", &VehicleController::highSpeedSteerAngle)
        .Field("steerSpeed", &VehicleController::steerSpeed)
        .Field("suspensionLength", &VehicleController::suspensionLength)
        .Field("suspensionSag", &VehicleController::suspensionSag)
        .Field("suspensionDamping", &VehicleController::suspensionDamping)
        .Field("antiRoll", &VehicleController::antiRoll)
        .Field("rollInfluence", &VehicleController::rollInfluence)
        .Field("grip", &VehicleController::grip)
        .Field("centerOfMassDrop", &VehicleController::centerOfMassDrop)
        .Field("engineStartTime", &VehicleController::engineStartTime)
        .Field("engineRunningAtStart", &VehicleController::engineRunningAtStart)
        .Field("automaticReverse", &VehicleController::automaticReverse)
        .Field("maxDirectionChangeSpeed", &VehicleController::maxDirectionChangeSpeed)
        .Field("keyboardInput", &VehicleController::keyboardInput)
        .Field("canControl", &VehicleController::canControl)
        .ReadOnly("engineRunning", &VehicleController::EngineRunning)
        .ReadOnly("engineStarting", &VehicleController::EngineStarting)
        .ReadOnly("drivingDirection", &VehicleController::DrivingDirection)
        .ReadOnly("gear", &VehicleController::Gear)
        .ReadOnly("isReverse", &VehicleController::IsReverse)
        .ReadOnly("speed", &VehicleController::Speed)
        .ReadOnly("speedKmh", &VehicleController::SpeedKmh)
        .ReadOnly("forwardSpeed", &VehicleController::ForwardSpeed)
        .ReadOnly("rpm", &VehicleController::Rpm)
        .ReadOnly("steerAngle", &VehicleController::SteerAngle)
        .Method("ToggleEngine", &VehicleController::ToggleEngine)
        .Method("SetExternalInput", &VehicleController::SetExternalInput)
        .Method("ClearExternalInput", &VehicleController::ClearExternalInput)
        .Method("ToggleDirection", &VehicleController::ToggleDirection)
        .Method("SetDirection", &VehicleController::SetDirection)
        .Method("SetCanControl", &VehicleController::SetCanControl);

    // The pairs are written out by hand, so a new enumerator needs its own pair here before it has
    // a name. The order of the pairs need not follow the enumeration, since each one carries its
    // value.
    reg.Enum<VehicleButtonInput>("VehicleButtonInput", {{"Throttle", VehicleButtonInput::Throttle},
                                                        {"Brake", VehicleButtonInput::Brake},
                                                        {"SteerLeft", VehicleButtonInput::SteerLeft},
                                                        {"SteerRight", VehicleButtonInput::SteerRight},
                                                        {"Handbrake", VehicleButtonInput::Handbrake},
                                                        {"Steer", VehicleButtonInput::Steer}});
    // held and amount are Properties, so writing them goes through SetHeld and SetAmount instead
    // of touching a member directly. The same two setters are also listed as Methods, which lets a
    // request call them by name. Both routes end in the same function, so a change to a setter's
    // behaviour or parameters affects both.
    reg.Component<VehicleInputButton>("VehicleInputButton")
        .Field("input", &VehicleInputButton::input)
        .Field("vehicle", &VehicleInputButton::vehicle)
        .Property("held", &VehicleInputButton::IsHeld, &VehicleInputButton::SetHeld)
        .Property("amount", &VehicleInputButton::Amount, &VehicleInputButton::SetAmount)
        .Method("SetHeld", &VehicleInputButton::SetHeld)
        .Method("SetAmount", &VehicleInputButton::SetAmount);

    // These two names are the values that the camera's view field below can be given in text.
    reg.Enum<VehicleCameraView>(
        "VehicleCameraView", {{"Outside", VehicleCameraView::Outside}, {"Cabin", VehicleCameraView::Cabin}});
    // There is no ReadOnly entry here: what this table shows of the camera's state is its fields.
    // The view can be changed in two ways, by writing the view field or by calling SetView or
    // ToggleView, and only the second way runs the camera's own code.
    reg.Component<VehicleCamera>("VehicleCamera")
        .Field("target", &VehicleCamera::target)
        .Field("view", &VehicleCamera::view)
        .Field("distance", &VehicleCamera::distance)
        .Field("height", &VehicleCamera::height)
        .Field("lookHeight", &VehicleCamera::lookHeight)
        .Field("followSharpness", &VehicleCamera::followSharpness)
        .Field("turnSharpness", &VehicleCamera::turnSharpness)
        .Field("snapDistance", &VehicleCamera::snapDistance)
        .Field("cabinPosition", &VehicleCamera::cabinPosition)
        .Field("cabinPoint", &VehicleCamera::cabinPoint)
        .Field("outsideFieldOfView", &VehicleCamera::outsideFieldOfView)
        .Field("cabinFieldOfView", &VehicleCamera::cabinFieldOfView)
        .Field("keyboardInput", &VehicleCamera::keyboardInput)
        .Method("ToggleView", &VehicleCamera::ToggleView)
        .Method("SetView", &VehicleCamera::SetView)
        .Method("Snap", &VehicleCamera::Snap);

    // isSeated is ReadOnly, so a request that wants to change it has to go through GetIn, GetOut
    // or ToggleInOut. startSeated is a separate, writable field; writing it is not the same as
    // calling GetIn.
    reg.Component<VehicleEnterExit>("VehicleEnterExit")
        .Field("character", &VehicleEnterExit::character)
        .Field("vehicles", &VehicleEnterExit::vehicles)
        .Field("startSeated", &VehicleEnterExit::startSeated)
        .Field("exitSpeedLimit", &VehicleEnterExit::exitSpeedLimit)
        .Field("enterDistance", &VehicleEnterExit::enterDistance)
        .Field("exitOffset", &VehicleEnterExit::exitOffset)
        .Field("vehicleCamera", &VehicleEnterExit::vehicleCamera)
        .Field("keyboardInput", &VehicleEnterExit::keyboardInput)
        .ReadOnly("isSeated", &VehicleEnterExit::IsSeated)
        .Method("GetIn", &VehicleEnterExit::GetIn)
        .Method("GetOut", &VehicleEnterExit::GetOut)
        .Method("ToggleInOut", &VehicleEnterExit::ToggleInOut);

    // --- ads --------------------------------------------------------------
    reg.Enum<BannerPosition>("BannerPosition", {{"TopLeft", BannerPosition::TopLeft},
                                                {"TopCenter", BannerPosition::TopCenter},
                                                {"TopRight", BannerPosition::TopRight},
                                                {"BottomLeft", BannerPosition::BottomLeft},
                                                {"BottomCenter", BannerPosition::BottomCenter},
                                                {"BottomRight", BannerPosition::BottomRight},
                                                {"Center", BannerPosition::Center}});
    // Of the ads package, two enumerations are registered here, and neither the service nor its
    // listeners. The names start with a capital, unlike the values of the service's own completion
    // setting: "Completed" here is "completed" in AdsService::Configure, so the two spellings
    // cannot be swapped.
    reg.Enum<AdsShowCompletionState>("AdsShowCompletionState",
                                     {{"Skipped", AdsShowCompletionState::Skipped},
                                      {"Completed", AdsShowCompletionState::Completed},
                                      {"Indeterminate", AdsShowCompletionState::Indeterminate}});

    // --- minimap ----------------------------------------------------------
    reg.Component<MinimapView>("MinimapView")
        .Field("target", &MinimapView::target)
        .Field("viewSize", &MinimapView::viewSize)
        .Field("rotateWithTarget", &MinimapView::rotateWithTarget)
        .Field("screenRect", &MinimapView::screenRect);
}
