// InputSystem: what the player does to the device, as the game reads it.
//
// The front end (SDL) and the automation protocol feed it between frames: the
// screen size, raw pointer events (touches or the mouse, each with a pointer
// id), key changes and typed text. Everything fed in is queued and takes
// effect in the next frame's input step (step 3 of the frame), so that a
// frame sees one consistent input state:
//   - pointer events of the queue become this frame's events, in order; the
//     UI system (which runs right after this one) routes them to UI elements;
//   - each key changes at most once per frame, so a press and a release fed in
//     together still give one frame with the key down (GetKeyDown) and one
//     with it up (GetKeyUp);
//   - typed text becomes this frame's text (read by a focused input field).
// It also holds the device's accelerometer reading (the tilt steering reads
// it): the front end sets it from the device's sensor on every frame, the
// automation protocol from a request. Without a sensor there is no reading.
// Screen coordinates are pixels with the origin at the bottom-left.
#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/input/Key.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class PointerPhase { Down, Drag, Up };

struct PointerInput {
    PointerPhase phase = PointerPhase::Down;
    int pointerId = 0;
    Vec2 position{0, 0};  // screen pixels, origin bottom-left
};

class InputSystem final : public EngineSystem {
  public:
    static constexpr int kOrder = -100;
    static constexpr int kDefaultScreenWidth = 1280;
    static constexpr int kDefaultScreenHeight = 720;

    explicit InputSystem(Engine& engine);

    int Order() const override { return kOrder; }
    void OnInput() override;

    // --- Screen ------------------------------------------------------------
    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }
    Vec2 ScreenSize() const { return {static_cast<float>(screenWidth_), static_cast<float>(screenHeight_)}; }
    // Both at least 1 pixel; anything else is refused with an error (false).
    bool SetScreenSize(int width, int height);

    // --- Pointers ----------------------------------------------------------
    // Queued; delivered in the next frame's input step. Positions that are not
    // finite numbers are refused with an error.
    void PointerDown(int pointerId, Vec2 screenPixels) {
        QueuePointer(PointerPhase::Down, pointerId, screenPixels);
    }
    void PointerDrag(int pointerId, Vec2 screenPixels) {
        QueuePointer(PointerPhase::Drag, pointerId, screenPixels);
    }
    void PointerUp(int pointerId, Vec2 screenPixels) {
        QueuePointer(PointerPhase::Up, pointerId, screenPixels);
    }
    void QueuePointer(PointerPhase phase, int pointerId, Vec2 screenPixels);
    // The pointer events of this frame, in the order they were fed in.
    const std::vector<PointerInput>& FrameEvents() const { return frameEvents_; }
    // Events fed in since the last input step (delivered next frame).
    const std::vector<PointerInput>& PendingEvents() const { return pendingPointers_; }

    // --- Keys --------------------------------------------------------------
    // A held key stays down until SetKey(key, false).
    void SetKey(Key key, bool down);
    // Down for one frame, then up.
    void PressKey(Key key);
    // Held now.
    bool GetKey(Key key) const;
    // Went down / came up in this frame's input step.
    bool GetKeyDown(Key key) const;
    bool GetKeyUp(Key key) const;
    // Releases every key (for example when the window loses focus); takes
    // effect in the next input step like any other change.
    void ReleaseAllKeys();
    static Key KeyFromName(std::string_view name) { return ::KeyFromName(name); }

    // --- Typed text (UTF-8) -----------------------------------------------
    void TypeText(std::string_view utf8);
    const std::string& FrameText() const { return frameText_; }

    // --- Accelerometer ------------------------------------------------------
    // The latest reading in m/s^2, in the device's own axes (x to the right
    // and y up of its natural orientation, z out of the screen), as sensors
    // report it; read at once (it is not queued). Readings that are not
    // finite numbers are refused with an error.
    bool SetAccelerometer(Vec3 metresPerSecond2);
    // The device has no accelerometer (or it went away).
    void ClearAccelerometer() { hasAccelerometer_ = false; }
    bool HasAccelerometer() const { return hasAccelerometer_; }
    Vec3 Accelerometer() const { return hasAccelerometer_ ? accelerometer_ : Vec3{0.0f}; }

  private:
    struct KeyState {
        bool held = false;
        int64_t downFrame = -1;
        int64_t upFrame = -1;
    };
    struct KeyChange {
        Key key;
        bool down;
    };
    int64_t Frame() const;

    int screenWidth_ = kDefaultScreenWidth;
    int screenHeight_ = kDefaultScreenHeight;
    std::vector<PointerInput> pendingPointers_, frameEvents_;
    std::vector<KeyChange> pendingKeys_, carriedKeys_;
    std::array<KeyState, kKeyCount> keys_{};
    std::array<int64_t, kKeyCount> changedFrame_{};
    std::string pendingText_, frameText_;
    Vec3 accelerometer_{0.0f};
    bool hasAccelerometer_ = false;
};
