/*
 * Turns the chosen layout, the sensitivity and the device's readings into amounts on the steering
 * buttons. ReadSettings loads the stored values and ShowLayout makes the scene match them. Update
 * then follows the driven bus and the sensor each frame, ramps the arrows and feeds the wheel or
 * the tilt into `steerInput`. Calibrate sets the centre that TiltSteering and TurnedRound both
 * measure from, so tilt gives 0 until one calibration has succeeded.
 */
#include "cabin/DrivingControls.h"

#include "cabin/SteeringWheel.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/packages/vehicle/VehicleInputButton.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Text.h"
#include "gameplay/StoreKeys.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

namespace {

// m/s^2: a reading with less than this in the screen's plane (the device
// lies flat) has no direction to steer by.
constexpr float kLeastInPlane = 2.0f;
// Degrees from the calibration beyond which the device counts as turned round.
constexpr float kTurnedRound = 100.0f;

void Show(const Ref<SceneObject>& o, bool shown) {
    if (SceneObject* object = o.Get(); object && object->ActiveSelf() != shown) object->SetActive(shown);
}

// The reading's direction in the screen's plane, degrees anticlockwise.
bool PlaneAngle(Vec3 a, float* degrees) {
    // On failure `degrees` is left untouched, so callers must test the result before using the
    // angle.
    if (std::hypot(a.x, a.y) < kLeastInPlane) return false;
    *degrees = glm::degrees(std::atan2(a.y, a.x));
    return true;
}

bool Driving() {
    const VehicleController* bus = VehicleController::Driven();
    return bus && bus->IsActiveAndEnabled();
}

}  // namespace

float DrivingControls::StoredSensitivity(const SettingsStore& store) {
    const float s = store.GetFloat(StoreKeys::SteeringSensitivity, 1.0f);
    // NaN compares false with both bounds and would pass through clamp, so it is replaced first. A
    // stored 5 becomes 2.
    return std::isfinite(s) ? std::clamp(s, kMinSensitivity, kMaxSensitivity) : 1.0f;
}

std::string DrivingControls::SensitivityText(float sensitivity) {
    return fmt::format("Steering {}%", static_cast<int>(std::lround(sensitivity * 100.0f)));
}

void DrivingControls::ReadSettings() {
    const SettingsStore& store = GetEngine().Store();
    const int32_t stored = store.GetInt(StoreKeys::Controller);
    // A stored number that is no known layout falls back to the arrows.
    layout_ = stored >= kButtons && stored <= kTilt ? stored : kButtons;
    sensitivity_ = StoredSensitivity(store);
    if (Text* label = sensitivityLabel.Get()) label->SetText(SensitivityText(sensitivity_));
    if (store.HasKey(StoreKeys::Controller)) Show(layoutChoice, false);  // chosen
    // Choosing tilt takes the present pose as the centre, so steering starts from straight ahead.
    if (layout_ == kTilt) Calibrate();
    ShowLayout();
}

void DrivingControls::ChangeSensitivity(int steps) {
    // Three steps from 1.0 give 1.75; two more would give 2.25, which is held at 2.
    const float wanted = sensitivity_ + kSensitivityStep * static_cast<float>(steps);
    sensitivity_ = std::clamp(wanted, kMinSensitivity, kMaxSensitivity);
    GetEngine().Store().SetFloat(StoreKeys::SteeringSensitivity, sensitivity_);
    if (Text* label = sensitivityLabel.Get()) label->SetText(SensitivityText(sensitivity_));
}

void DrivingControls::Calibrate() {
    const InputSystem* input = GetEngine().FindSystem<InputSystem>();
    float angle = 0.0f;
    // Without a usable reading the earlier calibration stays in force.
    if (!input || !input->HasAccelerometer() || !PlaneAngle(input->Accelerometer(), &angle)) return;
    calibration_ = angle;
    calibrated_ = true;
}

// The difference from the calibration is wrapped to -180 to 180 degrees: calibrated at 170 and now
// reading -170, the tilt is 20, not -340.
float DrivingControls::TiltSteering() const {
    const InputSystem* input = GetEngine().FindSystem<InputSystem>();
    float angle = 0.0f;
    if (!calibrated_ || !input || !input->HasAccelerometer() || !PlaneAngle(input->Accelerometer(), &angle))
        return 0.0f;
    // Turning the device clockwise turns the reading anticlockwise in the
    // device's own axes: a growing angle is a tilt to the right.
    const float tilt = std::remainder(angle - calibration_, 360.0f);
    // Further round than any wheel turns: the device was turned round in the
    // hand (the screen rotated); that is how it is held now.
    if (std::fabs(tilt) > kTurnedRound) return 0.0f;
    const float dead = std::max(0.0f, tiltDeadZone);
    // Kept at least one degree above the dead zone, so the division below cannot be by zero.
    const float full = std::max(dead + 1.0f, tiltFullAngle);
    // With the default angles and sensitivity 1, a tilt of 16.5 degrees gives (16.5 - 3) / (30 -
    // 3) = 0.5. Counting from the edge of the dead zone makes steering grow from 0 there instead
    // of jumping.
    const float beyond = std::max(0.0f, std::fabs(tilt) - dead) / (full - dead);
    return std::clamp(std::copysign(beyond * sensitivity_, tilt), -1.0f, 1.0f);
}

bool DrivingControls::TurnedRound() const {
    const InputSystem* input = GetEngine().FindSystem<InputSystem>();
    float angle = 0.0f;
    if (!calibrated_ || !input || !input->HasAccelerometer() || !PlaneAngle(input->Accelerometer(), &angle))
        return false;
    return std::fabs(std::remainder(angle - calibration_, 360.0f)) > kTurnedRound;
}

void DrivingControls::ShowLayout() {
    const bool arrowsShown = layout_ == kButtons || TiltFallback();
    Show(arrows, arrowsShown);
    Show(wheel, layout_ == kWheel);
    Show(tiltMark, layout_ == kTilt && sensorPresent_);
    for (size_t i = 0; i < layoutButtons.size(); ++i)
        if (Image* image = layoutButtons[i].Get())
            image->color = static_cast<int>(i) == layout_ ? chosenColor : otherColor;
    if (TiltFallback() && !noSensorSaid_) {
        noSensorSaid_ = true;
        noticeLeft_ = noticeSeconds;
        Show(noSensorNotice, true);
        Log::Info("DrivingControls: this device has no tilt sensor; the arrows steer");
    }
    // Leaving the fallback closes the notice early. `noSensorSaid_` stays set, so a later fallback
    // does not show it again.
    if (!TiltFallback()) {
        noticeLeft_ = 0.0f;
        Show(noSensorNotice, false);
    }
}

void DrivingControls::Start() {
    const InputSystem* input = GetEngine().FindSystem<InputSystem>();
    // Must be set before ReadSettings: ShowLayout tests it, and a stored tilt layout would
    // otherwise show the no-sensor notice on a device that has one.
    sensorPresent_ = input && input->HasAccelerometer();
    // The first level: the player learns that there are three layouts.
    Show(layoutChoice, !GetEngine().Store().HasKey(StoreKeys::Controller));
    choiceLeft_ = choiceSeconds;
    ReadSettings();
}

void DrivingControls::OnEnable() {
    // Shown again: a cut scene has handed driving back.
    Calibrate();
}

void DrivingControls::OnDisable() {
    ReleaseSteer();
}

void DrivingControls::ReleaseSteer() {
    if (VehicleInputButton* s = steerInput.Get(); s && s->IsHeld()) s->SetHeld(false);
}

// Gives a digital press a gradual build-up by raising the arrow's amount each frame while it is
// held.
void DrivingControls::RampArrow(VehicleInputButton* arrow, float dt) {
    if (!arrow) return;
    if (!arrow->IsHeld()) {
        // Reset while released, so the next press begins its ramp at `arrowStart` and not where
        // the last one ended.
        arrow->SetAmount(arrowStart);
        return;
    }
    // With the defaults this is 0.65 / 0.35, about 1.86 per second, so 0.35 grows to 1 in 0.35 s;
    // sensitivity 2 halves that time.
    const float rate = (1.0f - arrowStart) * sensitivity_ / std::max(0.01f, arrowBuildUp);
    arrow->SetAmount(std::min(1.0f, arrow->Amount() + rate * dt));
}

void DrivingControls::Update() {
    const bool driving = Driving();
    // Only the change to driving calibrates; doing so every frame would make each pose the centre
    // and tilt would never steer.
    if (driving && !wasDriving_) Calibrate();
    wasDriving_ = driving;
    Show(controls, driving);

    const InputSystem* input = GetEngine().FindSystem<InputSystem>();
    const bool present = input && input->HasAccelerometer();
    // The sensor may come or go while the scene runs, so the fallback arrows and the tilt mark are
    // chosen again on each change.
    if (present != sensorPresent_) {
        sensorPresent_ = present;
        if (present && !calibrated_) Calibrate();
        ShowLayout();
    }
    // Unscaled, so a changed time scale does not stretch or shorten the notice, the choice or the
    // arrows' ramp.
    const float dt = GetTime().UnscaledDeltaTime();
    if (noticeLeft_ > 0.0f) {
        noticeLeft_ -= dt;
        if (noticeLeft_ <= 0.0f) Show(noSensorNotice, false);
    }
    // Comes after the notice's countdown, which runs on foot too, and before the choice's, which
    // counts driving time only.
    if (!driving) {
        ReleaseSteer();
        return;
    }
    if (SceneObject* choice = layoutChoice.Get(); choice && choice->ActiveSelf()) {
        choiceLeft_ -= dt;
        if (choiceLeft_ <= 0.0f) {
            // Offered once: not answered, the layout in use stays.
            GetEngine().Store().SetInt(StoreKeys::Controller, layout_);
            choice->SetActive(false);
        }
    }
    RampArrow(steerLeft.Get(), dt);
    RampArrow(steerRight.Get(), dt);

    VehicleInputButton* steer = steerInput.Get();
    if (!steer) return;
    float amount = 0.0f;
    bool held = false;
    if (layout_ == kWheel) {
        if (const SteeringWheel* w = steeringWheel.Get()) {
            amount = std::clamp(w->Steering() * sensitivity_, -1.0f, 1.0f);
            // A wheel let go but still reporting a turn keeps the button held until its amount
            // reaches 0.
            held = w->IsHeld() || amount != 0.0f;
        }
    } else if (layout_ == kTilt && sensorPresent_) {
        // TiltSteering gives 0 beyond the turned-round limit, so without a new centre a device
        // held the other way round would not steer.
        if (TurnedRound()) Calibrate();
        amount = TiltSteering();
        held = true;
    }
    // In Buttons, or in Tilt without a sensor, neither branch above ran: `steerInput` is let go at
    // 0 and the arrows steer through their own buttons.
    if (held != steer->IsHeld()) steer->SetHeld(held);
    steer->SetAmount(amount);
}
