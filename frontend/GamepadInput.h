// GamepadInput: a game controller drives the bus - the left stick steers,
// the right trigger is the accelerator and the left one the brake, A holds
// the handbrake. B is the Back key, X starts and stops the engine (E), Y
// switches the camera view (C). The pad's driving is the bus's external
// input (the same that code can set), given while the pad is used and taken
// back once stick and triggers rest, so the keyboard and the on-screen
// buttons work alongside it.
#pragma once

#include "engine/core/Ref.h"
#include "engine/packages/vehicle/VehicleInput.h"

#include <vector>

class Engine;
class VehicleController;
union SDL_Event;
typedef struct _SDL_GameController SDL_GameController;

class GamepadInput {
  public:
    static constexpr float kDeadZone = 0.15f;

    explicit GamepadInput(Engine& engine) : engine_(&engine) {}
    ~GamepadInput();
    GamepadInput(const GamepadInput&) = delete;
    GamepadInput& operator=(const GamepadInput&) = delete;

    // Controllers coming and going, and their buttons. True when used.
    bool Handle(const SDL_Event& event);
    // Once a frame, before the engine's frame: the sticks and triggers.
    void Update();
    void ReleaseAll();
    size_t Count() const { return pads_.size(); }

    // Stick and trigger positions (-32768..32767, 0..32767) as driving input.
    static VehicleInput FromAxes(int stickX, int leftTrigger, int rightTrigger, bool handbrake);

  private:
    void Apply(const VehicleInput& input);
    Engine* engine_;
    std::vector<SDL_GameController*> pads_;
    Ref<VehicleController> driving_;
    bool active_ = false;
    bool handbrake_ = false;
};
