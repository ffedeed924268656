// TouchDriver: the autoplay bot's fingers on the driving screen's on-screen
// controls (the bot's --touch mode). It drives with nothing but the
// protocol's pointer events on the stored layout's controls, and, in the Tilt
// layout, sensor readings:
//   - the pedals are pressed by pointers 1 (accelerator) and 2 (brake); a
//     pedal is on or off, so a part pedal is pressed for that share of the
//     frames;
//   - Buttons: pointer 3 holds the left or the right arrow while the wanted
//     steering is more than a little to that side;
//   - Steering wheel: pointer 3 takes the wheel by its top and drags round
//     its centre to the wanted angle (at most 40 degrees a drag event), and
//     lets go when the bus stands;
//   - Tilt: the accelerometer reading turns in the screen's plane by the
//     angle that asks for the wanted steering (the device held level reads
//     9.81 m/s^2 along x); it is held level whenever the bot lets go.
// The forward/reverse selector is the cabin's gear control, pressed like any
// control. Reads (where a control is, whether it is held) are requests too.
#pragma once

#include "app/ScenePaths.h"
#include "engine/core/Math.h"
#include "engine/core/SceneEvent.h"  // JsonValue

#include <cstdint>
#include <functional>
#include <string>

class TouchDriver {
  public:
    using Ask = std::function<JsonValue(JsonValue request)>;

    static constexpr const char* kControls = ScenePaths::DrivingControls;
    static constexpr const char* kLayoutChoice = ScenePaths::LayoutChoice;
    static constexpr const char* kGear = ScenePaths::GearSlider;
    static constexpr float kGravity = 9.81f;

    explicit TouchDriver(Ask ask) : ask_(std::move(ask)) {}

    // The stored layout, 0 to 2 (0 when none is stored).
    int StoredLayout();
    // Holds the device level (Tilt), so that the game calibrates to it.
    void HoldLevel();
    // The first level's choice of layouts, when it is up: the stored one.
    void AnswerLayoutChoice(const std::function<bool(const std::string&)>& shown);
    // Where the controls stand now, the layout and the sensitivity: before a drive.
    void Begin();
    // This frame's wishes: pedals 0..1, steering -1..1.
    void Drive(float throttle, float brake, float steer);
    // Lets go of everything (the device held level).
    void Release();
    // The forward/reverse selector: a press of the gear control (runs one
    // frame; while the control is hidden the frame passes without it).
    void ToggleDirection();

  private:
    struct Finger {
        int pointer = 0;
        bool down = false;
        bool fresh = false;  // pressed in this frame: the game sees it from the next one
        std::string path;    // what it presses
        Vec2 at{0.0f, 0.0f};
    };
    Vec2 CentreOf(const std::string& path);
    bool Held(const std::string& path, const char* component);
    void Press(Finger& f, const std::string& path, Vec2 at);
    void Lift(Finger& f);
    void Hold(Finger& f, bool wanted, const std::string& path, float* sigma, float share,
              const char* component);
    void Wheel(float steer);
    void Tilt(float steer);
    void Pointer(const char* phase, int pointer, Vec2 at);

    Ask ask_;
    int layout_ = 0;
    float sensitivity_ = 1.0f;
    float tiltFull_ = 30.0f, tiltDead_ = 3.0f, lock_ = 135.0f;
    Vec2 accelerator_{0.0f}, brake_{0.0f}, left_{0.0f}, right_{0.0f}, wheel_{0.0f};
    Finger gas_{1, false, false, {}, {0.0f, 0.0f}}, stop_{2, false, false, {}, {0.0f, 0.0f}},
        steer_{3, false, false, {}, {0.0f, 0.0f}};
    float gasSigma_ = 0.0f, brakeSigma_ = 0.0f;
    float fingerAngle_ = 0.0f;  // degrees clockwise from the wheel's top
    float wheelAtPress_ = 0.0f;
    float tilt_ = 0.0f;  // degrees the device is turned now
    bool tiltSent_ = false;
};
