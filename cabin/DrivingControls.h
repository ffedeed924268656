// DrivingControls: the on-screen driving controls of the driving screen, in
// the layout the player chose (stored under "Controller").
//
//   0 Buttons: accelerator and brake pedals at the right edge, steer-left and
//     steer-right arrows at the left edge.
//   1 Steering wheel: a wheel at the lower left that a finger turns; pedals
//     as in Buttons.
//   2 Tilt: the device is the wheel. Its accelerometer's direction in the
//     screen's plane, against the direction it had when driving was handed
//     to the player (the calibration), steers, with a small dead zone; full
//     lock at `tiltFullAngle`; a device turned round in the hand (the screen
//     rotated) is calibrated afresh. A device without an accelerometer says so once
//     and steers with the arrows of Buttons. Pedals as in Buttons.
//
// Every control is a VehicleInputButton (the wheel and the tilt steer through
// one analog Steer button), so several fingers drive at once and a key or a
// stick that steers wins over the touch steering. The steering sensitivity
// (stored under "SteeringSensitivity", 0.5 to 2, 1 when missing) applies to
// all three: the arrows build their steering up faster or slower, the wheel
// and the tilt reach full lock sooner or later.
//
// The layout is read when the scene starts and again by ReadSettings(), which
// the pause screen's choices invoke. The controls (`controls`) hide when no
// bus is being driven (the driver on foot); as part of the driving screen
// they hide in cut scenes too. The first time a level starts with no layout
// stored, `layoutChoice` offers the three; it goes once a layout is chosen
// (there or on the pause screen), or after `choiceSeconds` of driving, when
// the layout in use (Buttons) is stored so that it is offered only once.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/packages/vehicle/VehicleInputButton.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

class SceneObject;
class SettingsStore;
class SteeringWheel;

class DrivingControls : public Component {
  public:
    static constexpr int kButtons = 0, kWheel = 1, kTilt = 2;
    static constexpr float kMinSensitivity = 0.5f, kMaxSensitivity = 2.0f, kSensitivityStep = 0.25f;

    // --- Scene fields ----------------------------------------------------------
    Ref<SceneObject> controls;        // everything below; hidden while no bus is driven
    Ref<SceneObject> arrows;          // the Buttons layout's steering (also Tilt's fallback)
    Ref<SceneObject> wheel;           // the Steering wheel layout's steering
    Ref<SceneObject> tiltMark;        // shown in the Tilt layout while the tilt steers
    Ref<SceneObject> noSensorNotice;  // says once that there is no tilt sensor
    Ref<SceneObject> layoutChoice;    // the first level's choice of layouts
    Ref<VehicleInputButton> steerLeft, steerRight;
    Ref<VehicleInputButton> steerInput;  // the analog Steer button of the wheel and the tilt
    Ref<SteeringWheel> steeringWheel;
    Ref<Text> sensitivityLabel;  // on the pause screen, beside the layout choice
    // The pause screen's layout choices (Buttons, Steering wheel, Tilt): the
    // chosen one is drawn in `chosenColor`, the others in `otherColor`.
    std::vector<Ref<Image>> layoutButtons;
    Color chosenColor{1.0f, 0.8f, 0.25f, 1.0f};
    Color otherColor{0.95f, 0.95f, 0.95f, 1.0f};

    float tiltFullAngle = 30.0f;  // degrees of tilt for full lock (at sensitivity 1)
    float tiltDeadZone = 3.0f;    // degrees round the calibration that steer nothing
    float arrowBuildUp = 0.35f;   // seconds an arrow takes to full lock (at sensitivity 1)
    float arrowStart = 0.35f;     // the share of full lock an arrow gives at once
    float noticeSeconds = 4.0f;   // how long the no-sensor notice stays
    float choiceSeconds = 20.0f;  // seconds of driving the first level's choice stays

    // --- Operations ------------------------------------------------------------
    // Reads the stored layout and sensitivity and shows the layout's controls.
    void ReadSettings();
    // Moves the stored sensitivity by `steps` steps of 0.25, within 0.5 to 2.
    void ChangeSensitivity(int steps);
    // Takes the way the device is held now as level (the tilt's centre).
    void Calibrate();

    // --- State -----------------------------------------------------------------
    int Layout() const { return layout_; }
    float Sensitivity() const { return sensitivity_; }
    // The tilt's steering now, -1 to 1 (0 without a reading).
    float TiltSteering() const;
    // The layout wants tilt steering but the device has no sensor.
    bool TiltFallback() const { return layout_ == kTilt && !sensorPresent_; }
    // The sensitivity as the label shows it ("Steering 100%").
    static std::string SensitivityText(float sensitivity);
    // The stored sensitivity, within its range (1 when missing or not a number).
    static float StoredSensitivity(const SettingsStore& store);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    void ShowLayout();
    bool TurnedRound() const;
    void RampArrow(VehicleInputButton* arrow, float dt);
    void ReleaseSteer();

    int layout_ = kButtons;
    float sensitivity_ = 1.0f;
    float calibration_ = 0.0f;  // degrees: the reading's direction when driving was handed over
    bool calibrated_ = false;
    bool sensorPresent_ = false;
    bool noSensorSaid_ = false;
    bool wasDriving_ = false;
    float noticeLeft_ = 0.0f;
    float choiceLeft_ = 0.0f;
};
