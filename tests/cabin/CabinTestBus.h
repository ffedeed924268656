// A bus of the vehicle package without a body: enough for its engine, its
// driving direction and the package's two shared flags (engine running, in
// reverse), which the cabin reads. It is made first, so that on every frame
// it updates the flags before the cabin's components read them.
#pragma once

#include "engine/packages/vehicle/VehicleController.h"
#include "support/TestWorld.h"

struct CabinTestBus {
    VehicleController* vehicle = nullptr;

    explicit CabinTestBus(TestWorld& w, bool engineRunning = true) {
        VehicleController::ResetSharedState();
        SceneObject* bus = w.Create("Bus");
        bus->SetTag("Player");
        vehicle = bus->AddComponent<VehicleController>();
        vehicle->engineRunningAtStart = engineRunning;
        vehicle->keyboardInput = false;
    }
    ~CabinTestBus() { VehicleController::ResetSharedState(); }
    CabinTestBus(const CabinTestBus&) = delete;
    CabinTestBus& operator=(const CabinTestBus&) = delete;
};
