/*
 * Searches the scene by component type and has each bus, stop and driver found cancel its own
 * timetables; a separate step sets one bus's gearbox to forward. No state is kept between calls.
 */
#include "gameplay/LevelTimetables.h"

#include "engine/core/Scene.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "gameplay/BusStop.h"
#include "gameplay/Driver.h"
#include "gameplay/PlayerController.h"
#include "gameplay/VehicleLink.h"

void LevelTimetables::EndAll(Scene& scene) {
    constexpr bool kHiddenToo = true;
    for (PlayerController* bus : scene.FindObjectsOfType<PlayerController>(kHiddenToo))
        bus->EndLevelTimetables();
    for (BusStop* stop : scene.FindObjectsOfType<BusStop>(kHiddenToo)) stop->EndLevelTimetables();
    for (Driver* driver : scene.FindObjectsOfType<Driver>(kHiddenToo)) driver->EndLevelTimetables();
}

// A bus for which no vehicle is found is left as it is.
void LevelTimetables::DriveForward(SceneObject& bus) {
    // The bus stands at the end of a level, so the selector may move.
    if (VehicleController* vehicle = VehicleLink::Find(bus)) vehicle->Gearbox().SetDirection(1);
}
