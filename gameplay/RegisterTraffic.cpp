/*
 * Binds the traffic, driver and fade components to their names in the same chained style as the
 * route-play types, with no records. Most members are open for reading and writing; two go through
 * ReadOnly, which takes a getter instead of a member pointer.
 */
#include "gameplay/RegisterTraffic.h"

#include "engine/reflect/TypeRegistry.h"
#include "gameplay/DistantTraffic.h"
#include "gameplay/Driver.h"
#include "gameplay/FadeCamera.h"
#include "gameplay/FrontTrigger.h"
#include "gameplay/GateStopBarrier.h"
#include "gameplay/GateTrafficLine.h"
#include "gameplay/OnFootMode.h"
#include "gameplay/TrafficSignal.h"
#include "gameplay/WheelRotation.h"

// Member names belong to their type, so initRotation or FadeCameraOn can appear here and on a
// route-play type without a clash.
void RegisterTrafficAndDriverTypes(TypeRegistry& reg) {
    reg.Component<FrontTrigger>("FrontTrigger")
        .Field("delay", &FrontTrigger::delay)
        .Field("initRotation", &FrontTrigger::initRotation);

    reg.Component<DistantTraffic>("DistantTraffic")
        .Field("nearDistance", &DistantTraffic::nearDistance)
        .Field("farDistance", &DistantTraffic::farDistance)
        .Field("gateDistance", &DistantTraffic::gateDistance);

    reg.Component<TrafficSignal>("TrafficSignal")
        .Field("alongZ", &TrafficSignal::alongZ)
        .Field("greenTime", &TrafficSignal::greenTime)
        .Field("clearTime", &TrafficSignal::clearTime)
        .Field("offset", &TrafficSignal::offset);

    // The traffic vehicles' wheels; the bus models use it as well.
    reg.Component<WheelRotation>("WheelRotation").Field("speed", &WheelRotation::speed);

    // The strings repeat the member spelling, including "isGateStoper" and the capital in "Value";
    // text that names these fields has to match.
    reg.Component<GateStopBarrier>("GateStopBarrier")
        .Field("GateToOpen", &GateStopBarrier::GateToOpen)
        .Field("isRailingGate", &GateStopBarrier::isRailingGate)
        .Field("isGateStoper", &GateStopBarrier::isGateStoper)
        .Field("Value", &GateStopBarrier::Value);

    reg.Component<GateTrafficLine>("GateTrafficLine").Field("gate", &GateTrafficLine::gate);

    // FadeCameraOn and FadeCameraOff are also methods of PlayerController. A call by name starts
    // from a given component, so the bus and the driver each run their own.
    reg.Component<Driver>("Driver")
        .Field("isDriverCutScene", &Driver::isDriverCutScene)
        .Field("driverAnim", &Driver::driverAnim)
        .Field("camFade", &Driver::camFade)
        .Field("driver", &Driver::driver)
        .Field("pController", &Driver::pController)
        .Field("buttonCanvus", &Driver::buttonCanvus)
        .Method("Walking", &Driver::Walking)
        .Method("DoorOpen", &Driver::DoorOpen)
        .Method("FadeCameraOn", &Driver::FadeCameraOn)
        .Method("FadeCameraOff", &Driver::FadeCameraOff);

    // The texture is exposed through its getter, so it can be inspected by name but not replaced,
    // unlike _alpha and IsFadeOn.
    reg.Component<FadeCamera>("FadeCamera")
        .Field("_alpha", &FadeCamera::_alpha)
        .ReadOnly("_texture", &FadeCamera::FadeTexture)
        .Field("IsFadeOn", &FadeCamera::IsFadeOn);

    // isOnFoot is read-only: a caller can query the state by name but not assign it, and the
    // listed operations are GetOut, GetIn and ToggleOnFoot.
    reg.Component<OnFootMode>("OnFootMode")
        .Field("enterExit", &OnFootMode::enterExit)
        .Field("footControls", &OnFootMode::footControls)
        .Field("drivingControls", &OnFootMode::drivingControls)
        .Field("getOutButton", &OnFootMode::getOutButton)
        .Field("getInButton", &OnFootMode::getInButton)
        .Field("seatedWhile", &OnFootMode::seatedWhile)
        .Field("keyboardInput", &OnFootMode::keyboardInput)
        .ReadOnly("isOnFoot", &OnFootMode::IsOnFoot)
        .Method("GetOut", &OnFootMode::GetOut)
        .Method("GetIn", &OnFootMode::GetIn)
        .Method("ToggleOnFoot", &OnFootMode::ToggleOnFoot);
}
