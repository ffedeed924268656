#include "navigation/Register.h"

#include "engine/reflect/TypeRegistry.h"
#include "navigation/MakeMapObject.h"
#include "navigation/MapObject.h"
#include "navigation/MiniMap.h"
#include "navigation/MiniMapController.h"

void RegisterNavigationTypes(TypeRegistry& reg) {
    reg.Record<MapObject>("MapObject").Field("owner", &MapObject::owner).Field("icon", &MapObject::icon);

    reg.Component<MakeMapObject>("MakeMapObject").Field("iconImage", &MakeMapObject::iconImage);

    reg.Component<MiniMapController>("MiniMapController")
        .Field("mapCamera", &MiniMapController::mapCamera)
        .Field("updateDelay", &MiniMapController::updateDelay)
        .ReadOnly("mapObjects", &MiniMapController::MapObjects);

    reg.Component<MiniMap>("MiniMap").Field("player", &MiniMap::player);
}
