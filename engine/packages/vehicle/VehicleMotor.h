// VehicleMotor: the bus's engine as the driver knows it: off, starting (the
// starter turns for `startDuration` seconds) or running; its speed in rpm and
// how much of its torque it gives at that speed.
//
// A plain class with no engine dependencies, so that the start sequence and
// the torque curve can be tested on their own; VehicleController drives it.
#pragma once

class VehicleMotor {
  public:
    enum class State { Off, Starting, Running };

    float startDuration = 1.5f;  // seconds of game time from the start control to running
    float idleRpm = 700.0f;
    float maxRpm = 2300.0f;
    // Where the torque curve is flat (full torque).
    float peakTorqueFromRpm = 1100.0f;
    float peakTorqueToRpm = 1700.0f;
    // Share of full torque at idle and at the rev limit.
    float idleTorqueShare = 0.65f;
    float maxRpmTorqueShare = 0.7f;
    // How fast the engine revs freely (in neutral), rpm per second.
    float freeRevRate = 2500.0f;

    State GetState() const { return state_; }
    bool IsRunning() const { return state_ == State::Running; }
    bool IsStarting() const { return state_ == State::Starting; }
    // 0 when the start sequence begins, 1 when it has ended.
    float StartProgress() const;

    // A running (or starting) engine stops at once with fuel input 0; a stopped
    // one begins its start sequence.
    void Toggle();
    // Off to starting; nothing otherwise.
    void Start();
    // Stops at once (fuel input 0).
    void Stop();
    // Running at once, without the start sequence (a scene that opens with the engine on).
    void SetRunning();

    // Advances the start sequence by `dt` seconds.
    void Update(float dt);

    // The accelerator: 0 to 1, and 0 while the engine does not run.
    float FuelInput() const { return fuelInput_; }
    void SetFuelInput(float fuel);

    // Engine speed. `coupledRpm` is the speed the wheels and the gear would turn
    // it at; a negative value means it turns freely (neutral).
    void UpdateRpm(float dt, float coupledRpm);
    float Rpm() const { return rpm_; }
    // Share of full torque (0 to 1) at the current speed; 0 while not running.
    float TorqueShare() const;
    // The torque curve itself: share of full torque at `rpm` (0 above maxRpm).
    float TorqueShareAt(float rpm) const;

  private:
    State state_ = State::Off;
    float startElapsed_ = 0.0f;
    float fuelInput_ = 0.0f;
    float rpm_ = 0.0f;
};
