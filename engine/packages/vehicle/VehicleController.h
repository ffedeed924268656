// VehicleController: makes a bus a vehicle on the physics engine.
//
// It sits next to the bus's Rigidbody and drives it with forces every physics
// step: each wheel casts a ray down from its suspension point; a spring and a
// damper (with anti-roll bars per axle) carry the body, and each tyre passes
// its drive, brake and cornering forces to the road within one friction
// circle. An engine with a start sequence (VehicleMotor) and an automatic
// gearbox with a forward/reverse selector (VehicleGearbox) give the drive.
//
// Input: the keyboard (arrows or WASD, space the handbrake, E the engine,
// R the forward/reverse selector), the on-screen VehicleInputButtons, and
// external input that code sets (the automation's drive command, a game
// controller), which is kept until changed. Input goes to the bus being
// driven (Driven()). The analog Steer button (an on-screen wheel, the tilt)
// gives way to a key or an external input that steers.
//
// Disabled, the controller applies no input and no forces at all; enabled
// again, it carries on from where the bus stands. The bus being driven copies
// its engine state and its reverse state into two process-wide flags on every
// frame update (SharedEngineRunning, SharedReverse).
//
// Units: 1 scene unit is 1 metre; speeds in m/s unless named km/h.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/packages/vehicle/TyreModel.h"
#include "engine/packages/vehicle/VehicleGearbox.h"
#include "engine/packages/vehicle/VehicleInput.h"
#include "engine/packages/vehicle/VehicleMotor.h"
#include "engine/packages/vehicle/VehicleWheel.h"
#include "engine/packages/vehicle/WheelRaycaster.h"

#include <vector>

class Rigidbody;

class VehicleController : public Component {
  public:
    // --- Set-up (scene fields) ---------------------------------------------
    // The wheels; when empty, four are laid out under the body's box collider.
    std::vector<VehicleWheel> wheels;
    float maxSpeed = 80.0f;             // km/h, forward (the governor)
    float maxReverseSpeed = 15.0f;      // km/h
    float maxAcceleration = 2.4f;       // m/s^2 in first gear at full torque
    float brakeDeceleration = 7.0f;     // m/s^2 at full brake
    float engineBraking = 0.3f;         // m/s^2 in gear with the accelerator released
    float rollingResistance = 0.012f;   // share of each wheel's load
    float airDrag = 0.00025f;           // m/s^2 per (m/s)^2
    float maxSteerAngle = 35.0f;        // degrees at a standstill
    float highSpeedSteerAngle = 10.0f;  // degrees at top speed
    float steerSpeed = 90.0f;           // degrees per second the steering turns
    float suspensionLength = 0.35f;     // metres of travel
    float suspensionSag = 0.4f;         // share of the travel the weight takes at rest
    float suspensionDamping = 0.45f;    // damping ratio
    float antiRoll = 1.0f;              // anti-roll bar stiffness, as a share of the spring rate
    float rollInfluence = 0.25f;    // 0: tyre forces act at the height of the centre of mass; 1: at the road
    float grip = 0.9f;              // tyre friction coefficient
    float centerOfMassDrop = 0.8f;  // metres the centre of mass sits below the middle of the body's volume
    float engineStartTime = 1.5f;   // seconds the start sequence takes
    bool engineRunningAtStart = true;
    // Holding the brake at a standstill selects reverse, and the accelerator
    // forward again (in reverse the two pedals swap).
    bool automaticReverse = false;
    float maxDirectionChangeSpeed = 2.0f;  // m/s: the selector moves only below this speed
    bool keyboardInput = true;
    // False while the driver is away (the character is on foot): input is
    // ignored and the handbrake is on.
    bool canControl = true;

    VehicleController() = default;
    // Copies carry the set-up; the state (engine, gear, input) starts afresh.
    VehicleController(const VehicleController& other);

    // --- The process-wide view ----------------------------------------------
    // The bus being driven: the one most recently enabled or handed control
    // (nullptr while none is, or while its driver is away).
    static VehicleController* Driven();
    // Copied from the bus being driven on every frame update.
    static bool SharedEngineRunning();
    static bool SharedReverse();
    // Forgets the bus being driven and clears both flags (tests, tools).
    static void ResetSharedState();

    // --- Operations ------------------------------------------------------------
    // A running (or starting) engine stops at once; a stopped one starts, and
    // runs once the start sequence has ended.
    void ToggleEngine();
    // Input from code (the automation protocol): throttle and brake 0..1,
    // steer -1..1; kept until changed or cleared.
    void SetExternalInput(float throttle, float brake, float steer, bool handbrake);
    void ClearExternalInput();
    const VehicleInput& ExternalInput() const { return external_; }
    // The forward/reverse selector; refused (false) above maxDirectionChangeSpeed.
    bool ToggleDirection();
    bool SetDirection(int direction);
    // Hands control to a driver (true) or takes it away (false).
    void SetCanControl(bool value);

    // --- State -------------------------------------------------------------------
    bool EngineRunning() const { return motor_.IsRunning(); }
    bool EngineStarting() const { return motor_.IsStarting(); }
    // 1 forward, -1 reverse.
    int DrivingDirection() const { return gearbox_.Direction(); }
    // -1 reverse, 0 neutral, 1.. forward gears.
    int Gear() const { return gearbox_.Gear(); }
    bool InNeutral() const { return gearbox_.InNeutral(); }
    // In gear and driving backwards (what the shared reverse flag shows).
    bool IsReverse() const { return !gearbox_.InNeutral() && gearbox_.Direction() < 0; }
    float Rpm() const { return motor_.Rpm(); }
    // Speed of the body (length of its velocity), m/s and km/h.
    float Speed() const;
    float SpeedKmh() const { return Speed() * 3.6f; }
    // Speed along the bus's heading (negative when rolling backwards).
    float ForwardSpeed() const;
    // Current steering angle of the steered wheels, degrees (right positive).
    float SteerAngle() const { return steerAngle_; }
    // What the controller acted on in the last physics step.
    const VehicleInput& AppliedInput() const { return applied_; }
    int GroundedWheels() const;
    bool WheelGrounded(int index) const;
    // Load on a wheel in newtons in the last step (0 off the ground or outside the list).
    float WheelLoad(int index) const;

    VehicleMotor& Motor() { return motor_; }
    VehicleGearbox& Gearbox() { return gearbox_; }
    TyreModel& Tyres() { return tyre_; }

    // --- Lifecycle -----------------------------------------------------------------
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

  private:
    struct WheelState {
        float compression = 0.0f;
        float load = 0.0f;
        bool grounded = false;
        Vec3 contact{0, 0, 0};
        Vec3 normal{0, 1, 0};
        float hitDistance = 0.0f;
        float spin = 0.0f;       // degrees the wheel has turned
        float spinSpeed = 0.0f;  // degrees per second
        int antiRollPartner = -1;
    };

    Rigidbody* Body() const;
    void LayOutDefaultWheels();
    void PrepareWheels();
    VehicleInput GatherPlayerInput();
    void PlaceWheelVisuals(float dt);

    VehicleMotor motor_;
    VehicleGearbox gearbox_;
    TyreModel tyre_;
    VehicleInput player_;    // keyboard and buttons, read every physics step
    VehicleInput external_;  // from code, kept until changed
    VehicleInput applied_;
    std::vector<WheelState> state_;
    std::vector<WheelRay> rays_;   // this step's wheel rays (kept: no allocation per step)
    mutable Ref<Rigidbody> body_;  // found on first use
    float steerAngle_ = 0.0f;
    float directionHold_ = 0.0f;
    bool resetSuspension_ = true;
    bool centerOfMassSet_ = false;
};
