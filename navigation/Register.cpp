/*
 * Describes the navigation classes to the type registry through chained calls: Record or Component
 * opens an entry under a type name, and each Field after it ties a text name to a member pointer.
 * The function keeps nothing itself; the result lives in the registry passed in. The compiler
 * checks the member pointers but not the quoted text, so a misspelt name still builds.
 */
#include "navigation/Register.h"

#include "engine/reflect/TypeRegistry.h"
#include "navigation/FootKeyboard.h"
#include "navigation/MakeMapObject.h"
#include "navigation/MapObject.h"
#include "navigation/MiniMap.h"
#include "navigation/MiniMapController.h"
#include "navigation/MobileControl1.h"

void RegisterNavigationTypes(TypeRegistry& reg) {
    // MapObject is entered with Record, while the other types here go in with Component.
    reg.Record<MapObject>("MapObject").Field("owner", &MapObject::owner).Field("icon", &MapObject::icon);

    reg.Component<MakeMapObject>("MakeMapObject").Field("iconImage", &MakeMapObject::iconImage);

    // mapObjects goes through ReadOnly, unlike the two settings before it.
    reg.Component<MiniMapController>("MiniMapController")
        .Field("mapCamera", &MiniMapController::mapCamera)
        .Field("updateDelay", &MiniMapController::updateDelay)
        .ReadOnly("mapObjects", &MiniMapController::MapObjects);

    reg.Component<MiniMap>("MiniMap").Field("player", &MiniMap::player);

    // When a member is renamed only its pointer has to follow; scene files hold the quoted name.
    reg.Component<MobileControl1>("MobileControl1")
        .Field("toqueAnalogic", &MobileControl1::toqueAnalogic)
        .Field("toqueLook", &MobileControl1::toqueLook)
        .Field("analogLeft", &MobileControl1::analogLeft)
        .Field("lookDirection", &MobileControl1::lookDirection)
        .Field("player", &MobileControl1::player)
        .Field("camLook", &MobileControl1::camLook)
        .Field("imgAnalog", &MobileControl1::imgAnalog)
        .Field("imgLook", &MobileControl1::imgLook)
        .Field("joystickImgAnalog", &MobileControl1::joystickImgAnalog)
        .Field("joystickImgLook", &MobileControl1::joystickImgLook)
        .Field("inputVectorAnalogic", &MobileControl1::inputVectorAnalogic)
        .Field("inputVectorLook", &MobileControl1::inputVectorLook)
        .Field("speed", &MobileControl1::speed)
        .Field("rectTransform", &MobileControl1::rectTransform)
        .Field("xyBase", &MobileControl1::xyBase)
        .Field("charController", &MobileControl1::charController);

    reg.Component<FootKeyboard>("FootKeyboard")
        .Field("control", &FootKeyboard::control)
        .Field("turnSpeed", &FootKeyboard::turnSpeed)
        .Field("tiltSpeed", &FootKeyboard::tiltSpeed)
        .Field("maxPitch", &FootKeyboard::maxPitch);
}
