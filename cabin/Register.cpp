/*
 * Fills the registry with one entry per cabin component, tying text names to pointers to the
 * class's members. An entry starts with Component<T>(name) and chains Field for data, ReadOnly for
 * getters and Method for calls. The compiler checks the member pointers but not the strings:
 * renaming a member breaks the build here, while altering a string compiles and silently changes
 * the name that users of the registry must give. No component is created or run here.
 */
#include "cabin/Register.h"

#include "cabin/AnnouncementSystem.h"
#include "cabin/CabSteeringWheel.h"
#include "cabin/CabView.h"
#include "cabin/CabWarningLights.h"
#include "cabin/DoorLeafMirror.h"
#include "cabin/DrivingControls.h"
#include "cabin/GearSelector.h"
#include "cabin/HandBrakeController.h"
#include "cabin/MobileControl.h"
#include "cabin/PassengerAndLagguageDoorAnimation.h"
#include "cabin/SeatBeltSystem.h"
#include "cabin/Speedometer.h"
#include "cabin/SteeringWheel.h"
#include "cabin/VehicleDoorOpener.h"
#include "cabin/VehicleHorn.h"
#include "cabin/VehicleSoundSystem.h"
#include "cabin/WiperSystem.h"
#include "cabin/pushStartButton.h"
#include "engine/reflect/TypeRegistry.h"

// No statement uses the result of an earlier one. The includes above are needed in full, since a
// pointer to a member cannot be formed from a forward declaration.
void RegisterCabinTypes(TypeRegistry& reg) {
    using Leaf = PassengerAndLagguageDoorAnimation;
    // The alias only shortens the pointers; the registered name is the string, odd spelling
    // included. VehicleDoorOpener works with this class directly: it calls DoorAnimation to toggle
    // a leaf, takes a false temp to mean that the leaf is moving, and reads isOpened to decide
    // what a press of the passenger door button does.
    reg.Component<Leaf>("PassengerAndLagguageDoorAnimation")
        .Field("ValueX", &Leaf::ValueX)
        .Field("ValueY", &Leaf::ValueY)
        .Field("ValueZ", &Leaf::ValueZ)
        .Field("Duration", &Leaf::Duration)
        .Field("Delay", &Leaf::Delay)
        .Field("temp", &Leaf::temp)
        .Field("isOpened", &Leaf::isOpened)
        .Field("isHinged", &Leaf::isHinged)
        .Method("DoorAnimation", &Leaf::DoorAnimation)
        .Method("OpenDoorAnimation", &Leaf::OpenDoorAnimation)
        .Method("CloseDoorAnimation", &Leaf::CloseDoorAnimation)
        .Method("OpenSlideDoor", &Leaf::OpenSlideDoor)
        .Method("CloseSlideDoor", &Leaf::CloseSlideDoor)
        .Method("WaitforAnim", &Leaf::WaitforAnim);

    // The strings repeat the members' spelling, such as PassengerDoorOnen and PassengereDoorClose,
    // so both must be typed exactly so. State is registered beside the settings: with PdoorOpen
    // loaded as true the first press closes the door, unless a tweened leaf is found, whose
    // isOpened then replaces it. Pdoors and Ldoors are cleared and refilled at each toggle, so a
    // loaded list lasts only until then.
    reg.Component<VehicleDoorOpener>("VehicleDoorOpener")
        .Field("LauggageDoor1", &VehicleDoorOpener::LauggageDoor1)
        .Field("LauggageDoor2", &VehicleDoorOpener::LauggageDoor2)
        .Field("PassengerDoor1", &VehicleDoorOpener::PassengerDoor1)
        .Field("AnimSpeedLauggageDoor", &VehicleDoorOpener::AnimSpeedLauggageDoor)
        .Field("AnimSpeedPassengerDoor", &VehicleDoorOpener::AnimSpeedPassengerDoor)
        .Field("PassengerDoorAudio", &VehicleDoorOpener::PassengerDoorAudio)
        .Field("PdoorOpen", &VehicleDoorOpener::PdoorOpen)
        .Field("LdoorOpen", &VehicleDoorOpener::LdoorOpen)
        .Field("isAudioOn", &VehicleDoorOpener::isAudioOn)
        .Field("temp", &VehicleDoorOpener::temp)
        .Field("DoorLight", &VehicleDoorOpener::DoorLight)
        .Field("OnColor", &VehicleDoorOpener::OnColor)
        .Field("OffColor", &VehicleDoorOpener::OffColor)
        .Field("Pdoors", &VehicleDoorOpener::Pdoors)
        .Field("Ldoors", &VehicleDoorOpener::Ldoors)
        .Method("openPassengerDoor", &VehicleDoorOpener::openPassengerDoor)
        .Method("openLauggageDoor", &VehicleDoorOpener::openLauggageDoor)
        .Method("PassengerDoorButton", &VehicleDoorOpener::PassengerDoorButton)
        .Method("LauggageDoorButton", &VehicleDoorOpener::LauggageDoorButton)
        .Method("PassengerDoorOnen", &VehicleDoorOpener::PassengerDoorOnen)
        .Method("PassengereDoorClose", &VehicleDoorOpener::PassengereDoorClose)
        .Method("LauggageDoorOnen", &VehicleDoorOpener::LauggageDoorOnen)
        .Method("LauggageDoorClose", &VehicleDoorOpener::LauggageDoorClose);

    // Start overwrites horn and initialHornScale, so values loaded earlier last only until it
    // runs. A hornStopPending loaded as true would keep OnPointerUp from starting the delayed stop
    // until OnDisable clears it. The entry lists no methods, because pointer events drive the
    // horn.
    reg.Component<VehicleHorn>("VehicleHorn")
        .Field("hornSound", &VehicleHorn::hornSound)
        .Field("minHornDuration", &VehicleHorn::minHornDuration)
        .Field("hornStopPending", &VehicleHorn::hornStopPending)
        .Field("hornAnimationScale", &VehicleHorn::hornAnimationScale)
        .Field("animationSpeed", &VehicleHorn::animationSpeed)
        .Field("horn", &VehicleHorn::horn)
        .Field("initialHornScale", &VehicleHorn::initialHornScale);

    // The field wiperOn and the method WiperOn differ only in the case of one letter, so their
    // names must be matched with case.
    reg.Component<WiperSystem>("WiperSystem")
        .Field("wiperRight", &WiperSystem::wiperRight)
        .Field("wiperLeft", &WiperSystem::wiperLeft)
        .Field("AnimSpeed", &WiperSystem::AnimSpeed)
        .Field("WiperAudio", &WiperSystem::WiperAudio)
        .Field("wiperLight", &WiperSystem::wiperLight)
        .Field("OnColor", &WiperSystem::OnColor)
        .Field("OffColor", &WiperSystem::OffColor)
        .Field("wiperOn", &WiperSystem::wiperOn)
        .Field("isAudioOn", &WiperSystem::isAudioOn)
        .Field("temp", &WiperSystem::temp)
        .Method("WipersButton", &WiperSystem::WipersButton)
        .Method("WiperOn", &WiperSystem::WiperOn)
        .Method("WiperOff", &WiperSystem::WiperOff);

    // SeatBeltBtn is the switch's image, SeatBeltButton the method that works the belt. OnColor
    // and OffColor both default to white, so the belt light looks the same in either state until
    // at least one is set. A temp loaded as false keeps the alarm silent until OnDisable arms it
    // again. The red and green of the switch are constants and cannot be set by name.
    reg.Component<SeatBeltSystem>("SeatBeltSystem")
        .Field("SeatBeltAlarm", &SeatBeltSystem::SeatBeltAlarm)
        .Field("SeatBeltClick", &SeatBeltSystem::SeatBeltClick)
        .Field("SeatbeltBuckled", &SeatBeltSystem::SeatbeltBuckled)
        .Field("SeatbeltUnBuckled", &SeatBeltSystem::SeatbeltUnBuckled)
        .Field("seatbeltWarning", &SeatBeltSystem::seatbeltWarning)
        .Field("SeatBeltLight", &SeatBeltSystem::SeatBeltLight)
        .Field("SeatBeltBtn", &SeatBeltSystem::SeatBeltBtn)
        .Field("OnColor", &SeatBeltSystem::OnColor)
        .Field("OffColor", &SeatBeltSystem::OffColor)
        .Field("isSeatBelt", &SeatBeltSystem::isSeatBelt)
        .Field("temp", &SeatBeltSystem::temp)
        .Method("SeatBeltButton", &SeatBeltSystem::SeatBeltButton);

    // The name temp recurs in several entries, each bound to its own class's member, so its
    // meaning must be looked up per class: in SeatBeltSystem true means that the alarm is armed,
    // in a door leaf false means that it is moving.
    reg.Component<VehicleSoundSystem>("VehicleSoundSystem")
        .Field("Reverse", &VehicleSoundSystem::Reverse)
        .Field("ReverseBeep", &VehicleSoundSystem::ReverseBeep)
        .Field("temp", &VehicleSoundSystem::temp);

    // A control names its announcement clip; the clip is looked up when it plays.
    using Announcements = AnnouncementSystem;
    // The cast picks the PlayAnnouncement that takes a const std::string&, as the address of an
    // overloaded method is ambiguous without a target type. It also pins the signature: changing
    // the parameter type stops this line from compiling.
    reg.Component<Announcements>("AnnouncementSystem")
        .Field("AnnouncementSource", &Announcements::AnnouncementSource)
        .Field("AnnouncementClip", &Announcements::AnnouncementClip)
        .Field("AnnouncementPanel", &Announcements::AnnouncementPanel)
        .Field("temp", &Announcements::temp)
        .Field("ValueX", &Announcements::ValueX)
        .Field("Duration", &Announcements::Duration)
        .Method("PlayAnnouncement",
                static_cast<void (Announcements::*)(const std::string&)>(&Announcements::PlayAnnouncement))
        .Method("AnnouncementSliderBtn", &Announcements::AnnouncementSliderBtn);

    // These methods are passed without a cast, which works only while each name has a single
    // overload. Adding a second SwitchGear, for example, would call for a cast like the one for
    // PlayAnnouncement.
    reg.Component<GearSelector>("GearSelector")
        .Field("GearUpwards", &GearSelector::GearUpwards)
        .Field("GearDownwards", &GearSelector::GearDownwards)
        .Field("GearBar", &GearSelector::GearBar)
        .Field("vehicleController", &GearSelector::vehicleController)
        .Method("SwitchGear", &GearSelector::SwitchGear)
        .Method("ChangeSliderValue", &GearSelector::ChangeSliderValue);

    // Despite the similar names, handbrakeOn and handbrakeOff are fields and handbrake is the
    // method, so only the last can be called by name.
    reg.Component<HandBrakeController>("HandBrakeController")
        .Field("Handbrake_UIController", &HandBrakeController::Handbrake_UIController)
        .Field("isBrake", &HandBrakeController::isBrake)
        .Field("HandbrakeSource", &HandBrakeController::HandbrakeSource)
        .Field("handbrakeOn", &HandBrakeController::handbrakeOn)
        .Field("handbrakeOff", &HandBrakeController::handbrakeOff)
        .Method("handbrake", &HandBrakeController::handbrake);

    // The class name starts with a small letter, and the string keeps that.
    reg.Component<pushStartButton>("pushStartButton")
        .Field("pushStartLight", &pushStartButton::pushStartLight)
        .Field("OffColor", &pushStartButton::OffColor)
        .Field("OnColor", &pushStartButton::OnColor);

    // This entry offers one call and no data, so no MobileControl value can be set through it.
    reg.Component<MobileControl>("MobileControl")
        .Method("ChangeController", &MobileControl::ChangeController);

    // The last three names go through getters, since the angle and the holding finger are private
    // and change only with touches, the spring back and OnDisable. "steering" is worked out on
    // each read: an angle of 67.5 with the default lock of 135 gives 0.5.
    reg.Component<SteeringWheel>("SteeringWheel")
        .Field("rim", &SteeringWheel::rim)
        .Field("lockAngle", &SteeringWheel::lockAngle)
        .Field("returnSpeed", &SteeringWheel::returnSpeed)
        .Field("centreRadius", &SteeringWheel::centreRadius)
        .ReadOnly("angle", &SteeringWheel::Angle)
        .ReadOnly("steering", &SteeringWheel::Steering)
        .ReadOnly("held", &SteeringWheel::IsHeld);

    // "wheel" and "steeringWheel" are separate fields, as are the field "layoutChoice" and the
    // read-only "layout"; mixing them up still gives a valid name. Layout, sensitivity and tilt
    // steering are exposed through getters, so they cannot be assigned by name.
    reg.Component<DrivingControls>("DrivingControls")
        .Field("controls", &DrivingControls::controls)
        .Field("arrows", &DrivingControls::arrows)
        .Field("wheel", &DrivingControls::wheel)
        .Field("tiltMark", &DrivingControls::tiltMark)
        .Field("noSensorNotice", &DrivingControls::noSensorNotice)
        .Field("layoutChoice", &DrivingControls::layoutChoice)
        .Field("steerLeft", &DrivingControls::steerLeft)
        .Field("steerRight", &DrivingControls::steerRight)
        .Field("steerInput", &DrivingControls::steerInput)
        .Field("steeringWheel", &DrivingControls::steeringWheel)
        .Field("sensitivityLabel", &DrivingControls::sensitivityLabel)
        .Field("layoutButtons", &DrivingControls::layoutButtons)
        .Field("chosenColor", &DrivingControls::chosenColor)
        .Field("otherColor", &DrivingControls::otherColor)
        .Field("tiltFullAngle", &DrivingControls::tiltFullAngle)
        .Field("tiltDeadZone", &DrivingControls::tiltDeadZone)
        .Field("arrowBuildUp", &DrivingControls::arrowBuildUp)
        .Field("arrowStart", &DrivingControls::arrowStart)
        .Field("noticeSeconds", &DrivingControls::noticeSeconds)
        .Field("choiceSeconds", &DrivingControls::choiceSeconds)
        .ReadOnly("layout", &DrivingControls::Layout)
        .ReadOnly("sensitivity", &DrivingControls::Sensitivity)
        .ReadOnly("tiltSteering", &DrivingControls::TiltSteering)
        .Method("ReadSettings", &DrivingControls::ReadSettings)
        .Method("ChangeSensitivity", &DrivingControls::ChangeSensitivity)
        .Method("Calibrate", &DrivingControls::Calibrate);
    // The driver's cab.
    reg.Component<CabView>("CabView")
        .Field("camera", &CabView::camera)
        .Field("body", &CabView::body)
        .Field("hiddenInCab", &CabView::hiddenInCab);
    // The angles set the direction of the sweep: with minAngle above maxAngle the needle turns the
    // other way as speed rises. A maxSpeed of zero or less holds it at minAngle. The rest rotation
    // is private and comes from the object itself in Start.
    reg.Component<Speedometer>("Speedometer")
        .Field("vehicle", &Speedometer::vehicle)
        .Field("maxSpeed", &Speedometer::maxSpeed)
        .Field("minAngle", &Speedometer::minAngle)
        .Field("maxAngle", &Speedometer::maxAngle);
    // This is a different class from SteeringWheel, the on-screen wheel that a finger turns, and
    // the two share no registered names.
    reg.Component<CabSteeringWheel>("CabSteeringWheel")
        .Field("vehicle", &CabSteeringWheel::vehicle)
        .Field("ratio", &CabSteeringWheel::ratio)
        .ReadOnly("turn", &CabSteeringWheel::Turn);
    // Three lamps each have a lit colour of their own, but there is a single offColor, so the
    // unlit colour cannot be set per lamp here.
    reg.Component<CabWarningLights>("CabWarningLights")
        .Field("seatBelt", &CabWarningLights::seatBelt)
        .Field("handBrake", &CabWarningLights::handBrake)
        .Field("vehicle", &CabWarningLights::vehicle)
        .Field("seatBeltLamp", &CabWarningLights::seatBeltLamp)
        .Field("handbrakeLamp", &CabWarningLights::handbrakeLamp)
        .Field("engineLamp", &CabWarningLights::engineLamp)
        .Field("seatBeltColor", &CabWarningLights::seatBeltColor)
        .Field("handbrakeColor", &CabWarningLights::handbrakeColor)
        .Field("engineColor", &CabWarningLights::engineColor)
        .Field("offColor", &CabWarningLights::offColor);
    // The source is the only member that can be set by name for this type.
    reg.Component<DoorLeafMirror>("DoorLeafMirror").Field("source", &DoorLeafMirror::source);
}
