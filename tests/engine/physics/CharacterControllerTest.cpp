// The character mover: gravity, walls, slopes, the ground, trigger volumes.
#include "PhysicsTestKit.h"

#include "engine/physics/CharacterController.h"

#include <gtest/gtest.h>

namespace {

// Walks with SimpleMove every frame at a fixed speed.
class Walker : public Component {
  public:
    Vec3 speed{0, 0, 0};
    bool grounded = false;
    // Tests zero this after the walker has settled, so the first frames do not count.
    int airborneFrames = 0;
    void Update() override {
        // Called even at zero speed, since nothing else in this class moves the capsule and the
        // falling test needs it to drop.
        grounded = GetComponent<CharacterController>()->SimpleMove(speed);
        if (!grounded) ++airborneFrames;
    }
};

// Sets the frame to 1/60 s, so 60 ticks are one second and distances follow from speed and tick
// count. Mover makes a walker at rest; a test lets it settle, sets its speed through WalkerOf,
// ticks, and reads the height from Feet.
struct MoverFixture : PhysicsFixture {
    MoverFixture() { world.frameTime = 1.0f / 60.0f; }
    // A capsule of radius 0.5 and height 2 whose feet are at `feet`.
    CharacterController* Mover(Vec3 feet) {
        SceneObject* o = world.Create("walker");
        // The object's position is the capsule's centre, half the height of 2 above the feet; Feet
        // takes off the same 1.
        o->SetPosition(feet + Vec3(0, 1, 0));
        auto* cc = o->AddComponent<CharacterController>();
        o->AddComponent<Walker>();
        o->AddComponent<CallbackLog>();
        return cc;
    }
    Walker& WalkerOf(CharacterController* cc) { return *cc->GetComponent<Walker>(); }
    float Feet(CharacterController* cc) { return cc->Object().Position().y - 1.0f; }
};

TEST(CharacterController, FallsWithGravityAndLandsOnTheGround) {
    MoverFixture f;
    f.Floor();
    CharacterController* cc = f.Mover({0, 3, 0});
    f.world.Ticks(30);  // half a second of free fall: about 1.2 units
    // 0.5 * 9.81 * 0.5² is about 1.23, so the feet should be near 1.77. The tolerance leaves room
    // for frame-by-frame integration.
    EXPECT_NEAR(f.Feet(cc), 3.0f - 0.5f * 9.81f * 0.25f, 0.1f);
    EXPECT_FALSE(cc->IsGrounded());
    f.world.Ticks(60);
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_NEAR(f.Feet(cc), 0.0f, 0.03f);
    EXPECT_NEAR(cc->Velocity().y, 0.0f, 0.05f);
    // The resting height may be up to 0.03 off the floor, but from here on it must not drift.
    const float rest = f.Feet(cc);
    f.world.Ticks(60);
    EXPECT_NEAR(f.Feet(cc), rest, 1e-4f) << "standing still stays put";
    EXPECT_TRUE(cc->CollisionFlags() & CharacterController::kBelow);
}

TEST(CharacterController, StopsAtAWallAndSlidesAlongIt) {
    MoverFixture f;
    f.Floor();
    f.Box("wall", {3, 1.5f, 0}, {1, 3, 20}, false, false);  // its face at x = 2.5
    CharacterController* cc = f.Mover({0, 0, 0});
    f.WalkerOf(cc).speed = {2, 0, 0};
    // Three seconds at 2 would cover 6 units; the wall's face at 2.5 less the radius 0.5 stops the
    // centre at 2.
    f.world.Ticks(180);
    EXPECT_NEAR(cc->Object().Position().x, 2.0f, 0.03f) << "the capsule's side rests against the wall";
    // The check above would accept 2.03; this one allows no sinking into the wall.
    EXPECT_LE(cc->Object().Position().x, 2.0f);
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_TRUE(cc->CollisionFlags() & CharacterController::kSides);
    EXPECT_NEAR(f.Feet(cc), 0.0f, 0.03f) << "the wall does not lift it";

    // Walking into the wall at an angle slides along it at the speed's parallel part.
    f.WalkerOf(cc).speed = {2, 0, 2};
    const float z0 = cc->Object().Position().z;
    f.world.Ticks(60);
    // One second at 2 along z: the blocked x part must not slow the free one.
    EXPECT_NEAR(cc->Object().Position().z - z0, 2.0f, 0.05f);
    EXPECT_LE(cc->Object().Position().x, 2.0f);
}

// A ramp rising along +x from the floor, `degrees` steep.
BoxCollider* Ramp(PhysicsFixture& f, float degrees, float length = 20.0f) {
    const float a = degrees * Math::Deg2Rad;
    // Top face through the origin line (x = 0, y = 0) rising along +x.
    const Vec3 halfTop{std::cos(a) * length * 0.5f, std::sin(a) * length * 0.5f, 0};
    // Half the thickness, square to the top face and into the ramp. At 20 degrees and length 20
    // the top's middle is (9.40, 3.42) and the box centre (9.57, 2.95).
    const Vec3 down{std::sin(a) * 0.5f, -std::cos(a) * 0.5f, 0};
    BoxCollider* ramp = f.Box("ramp", halfTop + down, {length, 1, 10}, false, false);
    ramp->Object().SetEulerAngles({0, 0, degrees});
    return ramp;
}

TEST(CharacterController, ClimbsAWalkableSlopeAndStaysOnItGoingDown) {
    MoverFixture f;
    f.Floor();
    Ramp(f, 20.0f);
    CharacterController* cc = f.Mover({-2, 0, 0});
    f.world.Ticks(10);
    Walker& w = f.WalkerOf(cc);
    w.speed = {3, 0, 0};
    w.airborneFrames = 0;
    f.world.Ticks(180);  // 9 units of walking, most of it on the ramp
    const float x = cc->Object().Position().x;
    ASSERT_GT(x, 4.0f) << "it climbs";
    // Standing on a slope, the capsule's lowest point touches the surface
    // below its centre line: the feet are at x*tan - r*(1 - cos) above the line.
    const float t = std::tan(20.0f * Math::Deg2Rad);
    // The lower sphere's centre is r / cos above the ramp line and the feet are r below that
    // centre. At 20 degrees this adds 0.532 - 0.5, about 0.03, to x * t.
    EXPECT_NEAR(f.Feet(cc), x * t + 0.5f / std::cos(20.0f * Math::Deg2Rad) - 0.5f, 0.05f);
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_LE(w.airborneFrames, 2);

    w.speed = {-3, 0, 0};
    w.airborneFrames = 0;
    f.world.Ticks(90);
    EXPECT_EQ(w.airborneFrames, 0) << "walking down, it keeps to the ground";
    // At most 4.5 units are walked in 90 ticks, so 3 leaves slack for the slope and the turn.
    EXPECT_LT(cc->Object().Position().x, x - 3.0f);
}

TEST(CharacterController, ASlopeSteeperThanTheLimitIsAWall) {
    MoverFixture f;
    f.Floor();
    Ramp(f, 60.0f);
    CharacterController* cc = f.Mover({-2, 0, 0});
    f.world.Ticks(10);
    f.WalkerOf(cc).speed = {3, 0, 0};
    f.world.Ticks(120);
    EXPECT_LT(f.Feet(cc), 0.35f) << "no higher than a step";
    // Two seconds at 3 would reach x = 4 on open floor; the ramp begins at 0.
    EXPECT_LT(cc->Object().Position().x, 0.6f);
    // The walker is still pushing against the ramp, so only the limit changes between the two
    // results.
    cc->SetSlopeLimit(70.0f);
    f.world.Ticks(60);
    EXPECT_GT(f.Feet(cc), 1.0f) << "with a laxer limit the same slope is climbed";
}

TEST(CharacterController, StepsUpOntoAKerbButNotOntoATable) {
    MoverFixture f;
    f.Floor();
    f.Box("kerb", {3, 0.1f, 0}, {2, 0.2f, 10}, false, false);
    // The table covers z 5 to 7 and the kerb ends at z = 5, so walkers at z = 0 and z = 6 each
    // meet just one obstacle.
    f.Box("table", {3, 0.4f, 6}, {2, 0.8f, 2}, false, false);
    CharacterController* kerbWalker = f.Mover({0, 0, 0});
    f.world.Ticks(5);
    f.WalkerOf(kerbWalker).speed = {2, 0, 0};
    f.world.Ticks(90);
    // 90 ticks at 2 are 3 units, which ends near the middle of the kerb's x range of 2 to 4.
    EXPECT_GT(kerbWalker->Object().Position().x, 2.5f);
    EXPECT_NEAR(f.Feet(kerbWalker), 0.2f, 0.03f);
    EXPECT_TRUE(kerbWalker->IsGrounded());

    CharacterController* tableWalker = f.Mover({0, 0, 6});
    f.world.Ticks(5);
    f.WalkerOf(tableWalker).speed = {2, 0, 0};
    f.world.Ticks(90);
    // The table's side is at x = 2, less the radius 0.5.
    EXPECT_NEAR(tableWalker->Object().Position().x, 1.5f, 0.03f) << "blocked by the table's side";
    EXPECT_NEAR(f.Feet(tableWalker), 0.0f, 0.03f);
}

TEST(CharacterController, ReportsToTriggerVolumes) {
    MoverFixture f;
    f.Floor();
    f.Box("DriverPoint", {4, 1, 0}, {1, 2, 1}, true);
    CharacterController* cc = f.Mover({0, 0, 0});
    f.world.Ticks(5);
    f.WalkerOf(cc).speed = {2, 0, 0};
    bool entered = false;
    // Stopping at the first entry keeps the position of that frame for the check below; one frame
    // moves only 0.033.
    for (int i = 0; i < 120 && !entered; ++i) {
        f.world.Tick();
        // Or-ing keeps a match when later lines of the same frame differ.
        for (auto& l : f.TakeLines()) entered |= l == "DriverPoint:Enter:walker";
    }
    EXPECT_TRUE(entered);
    EXPECT_NEAR(cc->Object().Position().x, 3.0f, 0.1f) << "the capsule's side reaches the volume at x = 3";
}

TEST(CharacterController, DynamicBodiesBumpIntoIt) {
    MoverFixture f;
    f.Floor();
    CharacterController* cc = f.Mover({0, 0, 0});
    Rigidbody* ball = f.Body("ball", {0, 4, 0}, {0.5f, 0.5f, 0.5f}, false, false, false);
    f.world.Ticks(120);
    // The standing capsule's top is at y = 2, so a body that slid off would lie lower.
    EXPECT_GT(ball->Object().Position().y, 2.0f) << "it lies on the walker's head";
    EXPECT_NEAR(f.Feet(cc), 0.0f, 0.03f) << "and does not push the walker down";
}

TEST(CharacterController, MoveNeedsAnActiveController) {
    MoverFixture f;
    CharacterController* cc = f.Mover({0, 0, 0});
    cc->SetEnabled(false);
    LogCapture log;
    EXPECT_EQ(cc->Move({1, 0, 0}), CharacterController::kNone);
    // The controller is disabled before any tick, so the position must still be exactly the
    // starting one.
    EXPECT_EQ(cc->Object().Position(), Vec3(0, 1, 0));
    EXPECT_EQ(log.Lines(LogLevel::Error).size(), 1u);
}

}  // namespace
