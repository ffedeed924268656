/*
 * Turns game controllers into driving input for the bus and a few key presses. Handle keeps the
 * list of open pads and the handbrake button's state; Update polls sticks and triggers, merges the
 * pads into one VehicleInput and gives it to Apply, which sets or withdraws the bus's external
 * input. Button A therefore reaches the bus only at the next Update, while the other buttons go to
 * the InputSystem at once.
 */
#include "frontend/GamepadInput.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/packages/vehicle/VehicleController.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace {
// What lies outside the dead zone is stretched back to 0..1, so the output starts at 0 without a
// jump: with a dead zone of 0.15, 0.575 gives 0.425 / 0.85 = 0.5. The clamp is for -32768, which
// lands just below -1.
float Axis(int raw, float deadZone) {
    const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    const float m = std::fabs(v);
    if (m < deadZone) return 0.0f;
    return std::copysign((m - deadZone) / (1.0f - deadZone), v);
}
}  // namespace

GamepadInput::~GamepadInput() {
    for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
}

VehicleInput GamepadInput::FromAxes(int stickX, int leftTrigger, int rightTrigger, bool handbrake) {
    VehicleInput in;
    in.steer = Axis(stickX, kDeadZone);
    in.throttle = std::max(0.0f, Axis(rightTrigger, kDeadZone * 0.5f));
    in.brake = std::max(0.0f, Axis(leftTrigger, kDeadZone * 0.5f));
    in.handbrake = handbrake;
    return in;
}

bool GamepadInput::Handle(const SDL_Event& e) {
    InputSystem& input = engine_->GetSystem<InputSystem>();
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                pads_.push_back(pad);
                Log::Infof("Game controller: {}",
                           SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
            }
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            // Removal events carry the joystick's instance ID, not the device index that the added
            // event passes to SDL_GameControllerOpen.
            for (auto it = pads_.begin(); it != pads_.end(); ++it)
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                    SDL_GameControllerClose(*it);
                    pads_.erase(it);
                    break;
                }
            // Update returns early without pads, so the last input has to be withdrawn here.
            if (pads_.empty()) ReleaseAll();
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A:
                    handbrake_ = down;
                    return true;
                case SDL_CONTROLLER_BUTTON_B:
                    input.SetKey(Key::Escape, down);
                    return true;
                case SDL_CONTROLLER_BUTTON_X:
                    input.SetKey(Key::E, down);
                    return true;
                case SDL_CONTROLLER_BUTTON_Y:
                    input.SetKey(Key::C, down);
                    return true;
                default:
                    return false;
            }
        }
        default:
            return false;
    }
}

void GamepadInput::Update() {
    if (pads_.empty()) return;
    VehicleInput sum;
    for (SDL_GameController* pad : pads_) {
        const VehicleInput in =
            FromAxes(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                     SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT),
                     SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT), handbrake_);
        // Steering adds up, so 0.6 and -0.6 cancel out, while each pedal follows the pad that
        // presses it harder.
        sum.steer = std::clamp(sum.steer + in.steer, -1.0f, 1.0f);
        sum.throttle = std::max(sum.throttle, in.throttle);
        sum.brake = std::max(sum.brake, in.brake);
        sum.handbrake = sum.handbrake || in.handbrake;
    }
    Apply(sum);
}

void GamepadInput::Apply(const VehicleInput& in) {
    const bool resting = in.steer == 0.0f && in.throttle == 0.0f && in.brake == 0.0f && !in.handbrake;
    VehicleController* bus = VehicleController::Driven();
    // When the driven bus has changed, the old one must not keep the last input.
    if (driving_ && driving_.Get() != bus && active_) driving_->ClearExternalInput();
    if (resting) {
        // Cleared only if the pad's input was set, so a resting pad leaves external input from
        // other code alone.
        if (active_ && driving_) driving_->ClearExternalInput();
        active_ = false;
        driving_ = nullptr;
        return;
    }
    if (!bus) return;
    bus->SetExternalInput(in.throttle, in.brake, in.steer, in.handbrake);
    driving_ = bus;
    active_ = true;
}

void GamepadInput::ReleaseAll() {
    // Otherwise the next Update with a pad still connected would pull the handbrake again.
    handbrake_ = false;
    Apply(VehicleInput{});
}
