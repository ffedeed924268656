/*
 * Turns wanted throttle, brake and steering into protocol requests, all sent through ask_. Begin
 * has to run before Drive: it caches the layout, the steering settings and the centres of the
 * controls, and later presses use those cached places. Drive then updates the two pedal fingers
 * and steers in the way layout_ selects, while each Finger remembers what it presses and where, so
 * that requests go out on changes and Release can lift whatever is still down.
 */
#include "app/TouchDriver.h"

#include "app/ScenePaths.h"
#include "gameplay/StoreKeys.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kAccelerator = ScenePaths::Accelerator;
constexpr const char* kBrake = ScenePaths::Brake;
constexpr const char* kLeft = ScenePaths::SteerLeft;
constexpr const char* kRight = ScenePaths::SteerRight;
constexpr const char* kWheel = ScenePaths::SteeringWheel;
constexpr const char* kButton = "VehicleInputButton";
// Indexed by the stored layout, so the order must agree with the switch in Drive: 1 is the wheel,
// 2 is tilt.
constexpr const char* kChoices[] = {"ButtonsChoice", "WheelChoice", "TiltChoice"};

constexpr float kArrowThreshold = 0.15f;  // steering wanted before an arrow is held
constexpr float kWheelGrip = 50.0f;       // pixels from the wheel's centre where the finger holds it
constexpr float kLargestDrag = 40.0f;     // degrees the finger sweeps in one drag event at most
constexpr float kFingerReach = 170.0f;    // degrees from the top the finger goes round at most

// A setting that is absent or not a number leaves the driver on its default instead of stopping
// the drive.
float Number(const JsonValue& v, float fallback) {
    return v.is_number() ? v.get<float>() : fallback;
}

}  // namespace

Vec2 TouchDriver::CentreOf(const std::string& path) {
    const JsonValue found = ask_({{"cmd", "find"}, {"path", path}});
    const JsonValue& p = found["position"];
    if (!p.is_array() || p.size() != 3) return {0.0f, 0.0f};
    return {p[0].get<float>(), p[1].get<float>()};
}

bool TouchDriver::Held(const std::string& path, const char* component) {
    const JsonValue v =
        ask_({{"cmd", "get"}, {"path", path}, {"component", component}, {"field", "held"}})["value"];
    // An answer without a boolean value counts as not held, which makes the callers press again.
    return v.is_boolean() && v.get<bool>();
}

void TouchDriver::Pointer(const char* phase, int pointer, Vec2 at) {
    ask_({{"cmd", "pointer"}, {"phase", phase}, {"x", at.x}, {"y", at.y}, {"pointer", pointer}});
}

int TouchDriver::StoredLayout() {
    const JsonValue v = ask_({{"cmd", "store_get"}, {"key", StoreKeys::Controller}})["value"];
    const int layout = v.is_number_integer() ? v.get<int>() : 0;
    // Anything outside 0 to 2 becomes 0, which also keeps the index into kChoices in bounds.
    return layout >= 0 && layout <= 2 ? layout : 0;
}

void TouchDriver::HoldLevel() {
    // Recorded as sent, so that Tilt does not repeat the reading while the wanted angle stays near
    // zero.
    tilt_ = 0.0f;
    tiltSent_ = true;
    ask_({{"cmd", "sensor"}, {"accelerometer", {kGravity, 0.0f, 0.0f}}});
}

void TouchDriver::AnswerLayoutChoice(const std::function<bool(const std::string&)>& shown) {
    if (!shown(kLayoutChoice)) return;
    ask_({{"cmd", "click"}, {"path", std::string(kLayoutChoice) + "/" + kChoices[StoredLayout()]}});
}

void TouchDriver::Begin() {
    auto field = [&](const char* path, const char* component, const char* name) {
        return ask_({{"cmd", "get"}, {"path", path}, {"component", component}, {"field", name}})["value"];
    };
    const JsonValue layout = field(kControls, "DrivingControls", "layout");
    layout_ = layout.is_number_integer() ? layout.get<int>() : 0;
    // Wheel and Tilt divide by the sensitivity, so it is kept away from zero.
    sensitivity_ = std::max(0.1f, Number(field(kControls, "DrivingControls", "sensitivity"), 1.0f));
    tiltFull_ = Number(field(kControls, "DrivingControls", "tiltFullAngle"), 30.0f);
    tiltDead_ = Number(field(kControls, "DrivingControls", "tiltDeadZone"), 3.0f);
    lock_ = Number(field(kWheel, "SteeringWheel", "lockAngle"), 135.0f);
    accelerator_ = CentreOf(kAccelerator);
    brake_ = CentreOf(kBrake);
    left_ = CentreOf(kLeft);
    right_ = CentreOf(kRight);
    wheel_ = CentreOf(kWheel);
}

void TouchDriver::Press(Finger& f, const std::string& path, Vec2 at) {
    // A finger going from one arrow to the other must come up first, or its pointer would get two
    // downs in a row.
    if (f.down) Lift(f);
    Pointer("down", f.pointer, at);
    f.down = true;
    f.fresh = true;
    f.path = path;
    f.at = at;
}

void TouchDriver::Lift(Finger& f) {
    if (!f.down) return;
    // Lifts where the finger is now, which after drags on the wheel is no longer where it went
    // down.
    Pointer("up", f.pointer, f.at);
    f.down = false;
    f.fresh = false;
}

void TouchDriver::Hold(Finger& f, bool wanted, const std::string& path, float* sigma, float share,
                       const char* component) {
    if (sigma) {
        // A part pedal: pressed for that share of the frames.
        *sigma += std::clamp(share, 0.0f, 1.0f);
        // The shares add up until they make a whole frame, and the rest is carried on. From zero,
        // a share of 0.75 gives 0.75 (up), 1.5 (down, 0.5 left), 1.25 (down, 0.25 left) and 1.0
        // (down, 0 left): three frames of four.
        wanted = *sigma >= 1.0f;
        if (wanted) *sigma -= 1.0f;
    }
    // A press the control lost (it was hidden meanwhile) is made again.
    if (f.down && !f.fresh && wanted && f.path == path && !Held(path, component)) Lift(f);
    // Cleared after the test above, so the first call after a press does not ask Held yet; later
    // calls do.
    f.fresh = false;
    if (!wanted) {
        Lift(f);
        return;
    }
    if (!f.down || f.path != path)
        Press(f, path,
              path == kAccelerator ? accelerator_
              : path == kBrake     ? brake_
              : path == kLeft      ? left_
                                   : right_);
}

void TouchDriver::Drive(float throttle, float brake, float steer) {
    // The false is only a placeholder: with a sigma given, Hold works out for itself whether the
    // pedal is down.
    Hold(gas_, false, kAccelerator, &gasSigma_, throttle, kButton);
    Hold(stop_, false, kBrake, &brakeSigma_, brake, kButton);
    switch (layout_) {
        case 1:
            Wheel(steer);
            break;
        case 2:
            Tilt(steer);
            break;
        default: {
            const bool right = steer > kArrowThreshold, left = steer < -kArrowThreshold;
            Hold(steer_, left || right, right ? kRight : kLeft, nullptr, 0.0f, kButton);
            break;
        }
    }
}

void TouchDriver::Wheel(float steer) {
    // With sensitivity 1 and a lock of 135 degrees, a steer of 0.5 asks for 67.5 degrees.
    const float wanted = std::clamp(steer / sensitivity_, -1.0f, 1.0f) * lock_;
    if (steer_.down && !steer_.fresh && !Held(kWheel, "SteeringWheel")) steer_.down = false;
    steer_.fresh = false;
    if (!steer_.down) {
        if (std::fabs(steer) < 0.02f) return;  // the wheel springs back by itself
        // Take the wheel by its top; it turns on from where it stands.
        const JsonValue a = ask_(
            {{"cmd", "get"}, {"path", kWheel}, {"component", "SteeringWheel"}, {"field", "angle"}})["value"];
        wheelAtPress_ = Number(a, 0.0f);
        fingerAngle_ = 0.0f;
        Press(steer_, kWheel, wheel_ + Vec2{0.0f, kWheelGrip});
        return;
    }
    // The finger's angle counts from the grip, not from the wheel's zero: if the wheel stood at 20
    // degrees when taken and 67.5 is wanted, the finger goes to 47.5, in drags of 40 and 7.5.
    const float target = std::clamp(wanted - wheelAtPress_, -kFingerReach, kFingerReach);
    if (std::fabs(target - fingerAngle_) < 0.5f) return;
    // Round the rim in steps, so that every step is the short way round.
    while (std::fabs(target - fingerAngle_) > 0.01f) {
        const float step = std::clamp(target - fingerAngle_, -kLargestDrag, kLargestDrag);
        fingerAngle_ += step;
        const float r = glm::radians(fingerAngle_);
        // Sine on x and cosine on y put 0 degrees at the top and 90 at the right. Storing the
        // place in the finger lets Lift use it.
        steer_.at = wheel_ + Vec2{std::sin(r), std::cos(r)} * kWheelGrip;
        Pointer("drag", steer_.pointer, steer_.at);
    }
}

void TouchDriver::Tilt(float steer) {
    const float share = std::clamp(steer / sensitivity_, -1.0f, 1.0f);
    // Starts at the edge of the dead zone, so small wishes still steer: with 3 and 30 degrees, a
    // share of 0.5 gives 3 + 0.5 * 27 = 16.5. Shares under 0.02 stay level, as they would
    // otherwise jump past 3 degrees.
    const float angle = std::fabs(share) < 0.02f
                            ? 0.0f
                            : std::copysign(tiltDead_ + std::fabs(share) * (tiltFull_ - tiltDead_), share);
    // Compared with the angle last sent, not last wanted, so a slow drift is sent once it adds up.
    if (tiltSent_ && std::fabs(angle - tilt_) < 0.05f) return;
    tilt_ = angle;
    tiltSent_ = true;
    // Turning the device clockwise turns the reading anticlockwise in its own axes.
    const float r = glm::radians(angle);
    // The reading turns but keeps its length: at 30 degrees it is about 8.5 along x and 4.9 along
    // y.
    ask_({{"cmd", "sensor"}, {"accelerometer", {kGravity * std::cos(r), kGravity * std::sin(r), 0.0f}}});
}

void TouchDriver::Release() {
    Lift(gas_);
    Lift(stop_);
    Lift(steer_);
    // Drops the carried shares, so the next drive does not begin with a leftover press.
    gasSigma_ = brakeSigma_ = 0.0f;
    if (layout_ == 2) HoldLevel();
}

void TouchDriver::ToggleDirection() {
    // Hidden (a cut scene has begun), the control cannot be pressed: the frame passes.
    const JsonValue found = ask_({{"cmd", "find"}, {"path", kGear}});
    // An answer without this field counts as hidden.
    if (!found.value("activeInHierarchy", false)) {
        ask_({{"cmd", "step"}, {"frames", 1}});
        return;
    }
    ask_({{"cmd", "click"}, {"path", kGear}});
}
