/*
 * Pairs the registration in the shared marker list with a removal on destruction.
 */
#include "navigation/MakeMapObject.h"

#include "navigation/MiniMapController.h"

void MakeMapObject::Start() {
    MiniMapController::RegisterMapObject(&Object(), iconImage.Get());
}

void MakeMapObject::OnDestroy() {
    MiniMapController::RemoveMapObject(&Object());
}
