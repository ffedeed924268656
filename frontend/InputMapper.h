// InputMapper: the window's input events as the game's input.
//   - The mouse is a touch pointer (id 0): the left button presses, moving
//     with it held drags, letting go releases.
//   - Touches are pointers of their own (ids 1 to 10, the lowest free id for
//     each new finger), so several fingers hold several controls at once.
//   - Keys go to the game by their place on the keyboard (KeyMap); typed
//     text goes to the focused input field.
//   - While a full-screen ad is up, a press goes to the ad (its close
//     control, or a click on the ad) and not to the game.
// Window points become screen pixels (origin bottom-left), which differ on
// high-DPI screens.
#pragma once

#include "engine/core/Math.h"
#include "frontend/Window.h"

#include <array>
#include <cstdint>
#include <optional>

class Engine;
union SDL_Event;

class InputMapper {
  public:
    static constexpr int kMousePointer = 0;
    static constexpr int kMaxFingers = 10;

    explicit InputMapper(Engine& engine) : engine_(&engine) {}

    // True when the event was input the game took (or the ad).
    bool Handle(const SDL_Event& event, const WindowMetrics& metrics);
    // Lets go of everything held (the window lost focus): every held pointer
    // comes up where it is, every key is released.
    void ReleaseAll();

    // Where the mouse is, in screen pixels, while it is over the window.
    std::optional<Vec2> MousePosition() const {
        return mouseInside_ ? std::optional<Vec2>(mouse_) : std::nullopt;
    }

    static Vec2 WindowToScreen(float x, float y, const WindowMetrics& m);
    static Vec2 TouchToScreen(float nx, float ny, const WindowMetrics& m);

  private:
    struct Finger {
        int64_t id = 0;
        bool down = false;
        bool toAd = false;
        Vec2 last{0, 0};
    };
    void Press(int pointer, Vec2 at, bool& toAd);
    Finger* FindFinger(int64_t id, int* pointer);

    Engine* engine_;
    std::array<Finger, kMaxFingers> fingers_{};
    bool mouseDown_ = false;
    bool mouseToAd_ = false;
    bool mouseInside_ = false;
    Vec2 mouse_{0, 0};
};
