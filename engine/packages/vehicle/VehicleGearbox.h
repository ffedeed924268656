// VehicleGearbox: an automatic gearbox with a selector (forward or reverse)
// that stands in neutral while the engine does not run.
//
// In forward it shifts up and down on its own by engine speed; reverse has one
// gear. The driving direction is the selector's: 1 forward, -1 reverse. A
// plain class with no engine dependencies; VehicleController drives it.
#pragma once

#include <vector>

class VehicleGearbox {
  public:
    // Forward gear ratios, first gear first; the reverse ratio; the axle.
    std::vector<float> ratios{3.4f, 2.0f, 1.45f, 1.0f, 0.76f};
    float reverseRatio = 3.6f;
    float finalDrive = 5.5f;
    float shiftUpRpm = 1900.0f;
    float shiftDownRpm = 1050.0f;
    // Seconds a gear is held at least, so the gearbox does not hunt.
    float minShiftInterval = 0.6f;

    // -1 reverse, 0 neutral, 1.. forward gears.
    int Gear() const { return gear_; }
    bool InNeutral() const { return gear_ == 0; }
    // The selector: 1 forward, -1 reverse (kept while in neutral).
    int Direction() const { return direction_; }
    // Only 1 and -1 are taken; anything else is ignored (false).
    bool SetDirection(int direction);
    int ForwardGearCount() const { return ratios.empty() ? 1 : static_cast<int>(ratios.size()); }

    // Neutral while the engine does not run; otherwise the selected direction
    // in its starting gear (first, or reverse), keeping a forward gear already in.
    void Engage(bool engineRunning);
    // Automatic shifting by the engine speed the current gear gives.
    void Update(float dt, float engineRpm);

    // Ratio of the gear in (0 in neutral), and the whole reduction to the wheels.
    float Ratio() const;
    float TotalRatio() const { return Ratio() * finalDrive; }
    // The gear's ratio relative to first gear (1 in first; 0 in neutral).
    float RelativeRatio() const;
    // Engine rpm at which the wheels turn at `wheelRpm` in the current gear (negative in neutral).
    float EngineRpmAt(float wheelRpm) const;

  private:
    float ForwardRatio(int gear) const;
    int gear_ = 0;
    int direction_ = 1;
    float sinceShift_ = 0.0f;
};
