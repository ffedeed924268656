// The vehicle's parts on their own: the engine's start sequence and torque
// curve, the gearbox's selector and automatic shifts, and the tyre's brake,
// cornering and friction-circle limits.
#include "engine/packages/vehicle/TyreModel.h"
#include "engine/packages/vehicle/VehicleGearbox.h"
#include "engine/packages/vehicle/VehicleMotor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(VehicleMotorTest, StartSequenceRunsItsTimeThenTheEngineRuns) {
    VehicleMotor m;
    m.startDuration = 1.5f;
    EXPECT_EQ(m.GetState(), VehicleMotor::State::Off);
    m.Toggle();
    EXPECT_TRUE(m.IsStarting());
    EXPECT_FALSE(m.IsRunning());
    for (int i = 0; i < 74; ++i) m.Update(0.02f);  // 1.48 s
    EXPECT_FALSE(m.IsRunning());
    EXPECT_NEAR(m.StartProgress(), 1.48f / 1.5f, 1e-3f);
    m.Update(0.02f);  // 1.50 s
    EXPECT_TRUE(m.IsRunning());
    EXPECT_GE(m.Rpm(), m.idleRpm);

    // A running engine stops at once, fuel input 0.
    m.SetFuelInput(0.8f);
    EXPECT_FLOAT_EQ(m.FuelInput(), 0.8f);
    m.Toggle();
    EXPECT_EQ(m.GetState(), VehicleMotor::State::Off);
    EXPECT_EQ(m.FuelInput(), 0.0f);
    m.SetFuelInput(1.0f);  // no fuel reaches a stopped engine
    EXPECT_EQ(m.FuelInput(), 0.0f);
    EXPECT_EQ(m.TorqueShare(), 0.0f);

    // Toggling during the start sequence aborts it.
    m.Toggle();
    m.Update(1.0f);
    m.Toggle();
    EXPECT_EQ(m.GetState(), VehicleMotor::State::Off);
    m.Toggle();
    m.Update(1.0f);
    EXPECT_FALSE(m.IsRunning());  // the sequence begins again from zero
    m.Update(0.5f);
    EXPECT_TRUE(m.IsRunning());
}

TEST(VehicleMotorTest, TorqueCurveAndEngineSpeed) {
    VehicleMotor m;
    EXPECT_FLOAT_EQ(m.TorqueShareAt(m.idleRpm), m.idleTorqueShare);
    EXPECT_FLOAT_EQ(m.TorqueShareAt(1400.0f), 1.0f);
    EXPECT_FLOAT_EQ(m.TorqueShareAt(m.maxRpm), m.maxRpmTorqueShare);
    EXPECT_EQ(m.TorqueShareAt(m.maxRpm + 100.0f), 0.0f);  // rev limiter
    EXPECT_EQ(m.TorqueShareAt(NAN), 0.0f);
    EXPECT_GT(m.TorqueShareAt(1000.0f), m.idleTorqueShare);

    m.SetRunning();
    m.SetFuelInput(1.0f);
    for (int i = 0; i < 100; ++i) m.UpdateRpm(0.02f, -1.0f);  // neutral, full throttle
    EXPECT_FLOAT_EQ(m.Rpm(), m.maxRpm);
    m.SetFuelInput(0.0f);
    for (int i = 0; i < 100; ++i) m.UpdateRpm(0.02f, 100.0f);  // in gear, nearly standing: idle
    EXPECT_FLOAT_EQ(m.Rpm(), m.idleRpm);
    for (int i = 0; i < 100; ++i) m.UpdateRpm(0.02f, 1500.0f);
    EXPECT_FLOAT_EQ(m.Rpm(), 1500.0f);
    m.Stop();
    for (int i = 0; i < 100; ++i) m.UpdateRpm(0.02f, 1500.0f);
    EXPECT_EQ(m.Rpm(), 0.0f);
}

TEST(VehicleGearboxTest, NeutralWhileTheEngineIsOffAndTheSelectorIsKept) {
    VehicleGearbox g;
    EXPECT_TRUE(g.InNeutral());
    EXPECT_EQ(g.Direction(), 1);
    EXPECT_LT(g.EngineRpmAt(100.0f), 0.0f);
    g.Engage(true);
    EXPECT_EQ(g.Gear(), 1);
    EXPECT_TRUE(g.SetDirection(-1));
    EXPECT_EQ(g.Gear(), -1);
    EXPECT_EQ(g.Direction(), -1);
    g.Engage(false);
    EXPECT_TRUE(g.InNeutral());
    EXPECT_EQ(g.Direction(), -1);  // the selector stays in reverse
    g.Engage(true);
    EXPECT_EQ(g.Gear(), -1);
    EXPECT_FALSE(g.SetDirection(0));
    EXPECT_FALSE(g.SetDirection(2));
    EXPECT_EQ(g.Direction(), -1);
    EXPECT_TRUE(g.SetDirection(1));
    EXPECT_EQ(g.Gear(), 1);
    EXPECT_FLOAT_EQ(g.RelativeRatio(), 1.0f);
}

TEST(VehicleGearboxTest, ShiftsByEngineSpeedAndHoldsEachGearAWhile) {
    VehicleGearbox g;
    g.Engage(true);
    g.Update(0.3f, 2000.0f);
    EXPECT_EQ(g.Gear(), 1);  // held for minShiftInterval first
    g.Update(0.3f, 2000.0f);
    EXPECT_EQ(g.Gear(), 2);
    for (int i = 0; i < 20; ++i) g.Update(0.7f, 2000.0f);
    EXPECT_EQ(g.Gear(), g.ForwardGearCount());  // never beyond the top gear
    for (int i = 0; i < 20; ++i) g.Update(0.7f, 800.0f);
    EXPECT_EQ(g.Gear(), 1);
    g.Update(1.0f, 1500.0f);
    EXPECT_EQ(g.Gear(), 1);
    // No gears configured: one gear of ratio 1.
    VehicleGearbox bare;
    bare.ratios.clear();
    bare.Engage(true);
    bare.Update(1.0f, 5000.0f);
    EXPECT_EQ(bare.Gear(), 1);
    EXPECT_FLOAT_EQ(bare.Ratio(), 1.0f);
}

TEST(TyreModelTest, BrakeStopsButNeverPushesBackwards) {
    TyreModel t;
    TyreInput in;
    in.load = 30000.0f;
    in.massShare = 3000.0f;
    in.dt = 0.02f;
    in.brakeForce = 20000.0f;

    struct Case {
        const char* name;
        float longVelocity;
        float drive;
        float expected;
    } cases[] = {
        {"fast: full brake", 10.0f, 0.0f, -20000.0f},
        {"backwards: brake pushes forward", -10.0f, 0.0f, 20000.0f},
        {"almost stopped: only what stops it", 0.05f, 0.0f, -7500.0f},
        {"standing: holds against the drive", 0.0f, 15000.0f, 0.0f},
        {"standing: a stronger drive gets through", 0.0f, 25000.0f, 5000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        in.longVelocity = c.longVelocity;
        in.driveForce = c.drive;
        EXPECT_NEAR(t.Compute(in).longitudinal, c.expected, 1.0f);
    }
}

TEST(TyreModelTest, CorneringForceGrowsWithSlipUpToTheFrictionCircle) {
    TyreModel t;
    TyreInput in;
    in.load = 30000.0f;
    in.massShare = 3000.0f;
    in.longVelocity = 15.0f;
    const float maxF = t.grip * in.load;

    in.latVelocity = 0.3f;  // a small slip angle
    const TyreForce small = t.Compute(in);
    EXPECT_LT(small.lateral, 0.0f);  // opposes the sideways slide
    EXPECT_LT(-small.lateral, maxF);
    in.latVelocity = 0.6f;
    EXPECT_LT(t.Compute(in).lateral, small.lateral);  // more slip, more force

    in.latVelocity = 10.0f;
    in.driveForce = 20000.0f;
    const TyreForce big = t.Compute(in);
    EXPECT_NEAR(std::hypot(big.longitudinal, big.lateral), maxF, 1.0f);
    EXPECT_TRUE(big.sliding);

    // Never more than what stops the wheel's share sideways within the step.
    in.driveForce = 0.0f;
    in.latVelocity = 0.01f;
    in.longVelocity = 0.0f;
    EXPECT_NEAR(t.Compute(in).lateral, -0.01f * 3000.0f / 0.02f, 1.0f);

    // No load, no force; nonsense in, nothing out.
    in.load = 0.0f;
    EXPECT_EQ(t.Compute(in).lateral, 0.0f);
    in.load = 30000.0f;
    in.latVelocity = NAN;
    EXPECT_EQ(t.Compute(in).lateral, 0.0f);
}

TEST(TyreModelTest, ALockedWheelSlidesWithLessGrip) {
    TyreModel t;
    TyreInput in;
    in.load = 30000.0f;
    in.massShare = 3000.0f;
    in.locked = true;
    in.driveForce = 50000.0f;  // the drive does not reach a locked wheel
    in.longVelocity = 6.0f;
    in.latVelocity = 8.0f;
    const TyreForce f = t.Compute(in);
    const float expected = t.grip * t.lockedGripShare * in.load;
    EXPECT_NEAR(std::hypot(f.longitudinal, f.lateral), expected, 1.0f);
    EXPECT_NEAR(f.longitudinal / f.lateral, 6.0f / 8.0f, 1e-4f);  // straight against the slide
    EXPECT_LT(f.longitudinal, 0.0f);
    in.longVelocity = in.latVelocity = 0.0f;
    EXPECT_EQ(t.Compute(in).longitudinal, 0.0f);
}

}  // namespace
