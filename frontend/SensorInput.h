// SensorInput: the device's accelerometer, read through SDL's sensor
// interface and handed to the InputSystem once a frame (the tilt steering
// reads it there). A device without one (most desktops) gives no reading; an
// accelerometer that goes away takes its reading with it.
#pragma once

class Engine;
typedef struct _SDL_Sensor SDL_Sensor;

class SensorInput {
  public:
    explicit SensorInput(Engine& engine);
    ~SensorInput();
    SensorInput(const SensorInput&) = delete;
    SensorInput& operator=(const SensorInput&) = delete;

    // Once a frame, before the engine's frame.
    void Update();
    bool Present() const { return sensor_ != nullptr; }

  private:
    void Open();
    Engine* engine_;
    SDL_Sensor* sensor_ = nullptr;
    bool initialised_ = false;
};
