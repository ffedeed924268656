#include "cabin/Register.h"

#include "cabin/PassengerAndLagguageDoorAnimation.h"
#include "cabin/VehicleDoorOpener.h"
#include "cabin/VehicleHorn.h"
#include "cabin/WheelRotation.h"
#include "engine/reflect/TypeRegistry.h"

void RegisterCabinTypes(TypeRegistry& reg) {
    using Leaf = PassengerAndLagguageDoorAnimation;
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

    reg.Component<VehicleHorn>("VehicleHorn")
        .Field("hornSound", &VehicleHorn::hornSound)
        .Field("minHornDuration", &VehicleHorn::minHornDuration)
        .Field("hornStopPending", &VehicleHorn::hornStopPending)
        .Field("hornAnimationScale", &VehicleHorn::hornAnimationScale)
        .Field("animationSpeed", &VehicleHorn::animationSpeed)
        .Field("horn", &VehicleHorn::horn)
        .Field("initialHornScale", &VehicleHorn::initialHornScale);

    reg.Component<WheelRotation>("WheelRotation").Field("speed", &WheelRotation::speed);
}
