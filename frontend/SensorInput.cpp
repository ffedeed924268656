/*
 * Opens the first accelerometer that SDL can open and passes its three values to the InputSystem
 * at each Update. Without a sensor, Update does nothing.
 */
#include "frontend/SensorInput.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"

#include <SDL.h>

SensorInput::SensorInput(Engine& engine) : engine_(&engine) {
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) {
        Log::Infof("No sensors: {}", SDL_GetError());
        return;
    }
    initialised_ = true;
    Open();
    if (!sensor_) Log::Info("No accelerometer: tilt steering falls back to the arrows");
}

SensorInput::~SensorInput() {
    // The sensor is closed before its subsystem quits. SDL counts the inits, so only one that
    // succeeded is matched by a quit.
    if (sensor_) SDL_SensorClose(sensor_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

void SensorInput::Open() {
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        // One that fails to open is passed over for the next.
        sensor_ = SDL_SensorOpen(i);
        if (sensor_) {
            const char* name = SDL_SensorGetName(sensor_);
            Log::Infof("Accelerometer: {}", name ? name : "?");
            return;
        }
    }
}

void SensorInput::Update() {
    if (!sensor_) return;
    SDL_SensorUpdate();
    float data[3] = {0.0f, 0.0f, 0.0f};
    InputSystem& input = engine_->GetSystem<InputSystem>();
    if (SDL_SensorGetData(sensor_, data, 3) != 0) {
        Log::Warningf("The accelerometer stopped answering: {}", SDL_GetError());
        SDL_SensorClose(sensor_);
        // Later updates now return at once. Open runs only in the constructor, so the sensor is
        // not looked for again.
        sensor_ = nullptr;
        input.ClearAccelerometer();
        return;
    }
    input.SetAccelerometer({data[0], data[1], data[2]});
}
