// PassengerComfort: what the passengers feel of the driving. It sits on every
// drivable bus next to PlayerController and, while passengers ride (seated,
// with driving handed back: from the end of boarding to the start of
// alighting), lowers PlayerController::pessengerComfort on every physics step
// by what the bus's motion does to them: hard braking and hard acceleration,
// sharp cornering, collisions, driving with a door open and driving over
// kerbs or grass. Smooth driving wins comfort back slowly. Comfort used up
// fails the level (PlayerController); comfort at arrival pays the comfort
// line of the revenue statement (ComfortMoney).
//
// Everything is measured from the bus's rigid body, as a passenger would
// feel it: the change of its velocity between two physics steps, split along
// the bus's heading (braking, accelerating) and across it (cornering),
// smoothed over a fraction of a second so that a single bounce of the
// suspension does not count. A collision is judged by the velocity change it
// gives the bus (its impulse over the bus's mass), so that a bus of any
// weight jolts its passengers alike. Kerbs and grass are wherever a wheel
// stands outside every road surface of `roads`.
//
// Each cost is also kept by cause for the level-complete screen (the causes
// that cost the most) and as a short notice for the HUD ("Hard braking −4").
// The record starts afresh whenever passengers get on.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class PlayerController;
class Rigidbody;
class VehicleController;

// The rule's numbers, in one place. Points are comfort points (100 is full);
// the bot's careful driving keeps comfort above 80 on a route, a run that
// brakes hard at every chance falls below 50.
struct ComfortRules {
    // Along the bus: a smooth stop or pull-away stays near 1.5 m/s²; from
    // 2.5 m/s² standing passengers reach for a rail.
    static constexpr float kLongitudinalLimit = 2.5f;  // m/s²
    // Points a second for each m/s² beyond the limit: a full stop from
    // 50 km/h (7 m/s² for 2 s) costs about 10 and one from a cruise into a
    // corner about 5, so braking hard at every corner and stop of a route
    // costs more than half the comfort.
    static constexpr float kBrakingCost = 1.25f;
    static constexpr float kAccelerationCost = 1.25f;
    // Across the bus: above 3 m/s² in a bend people slide on their seats
    // (a 90° turn at 20 km/h on a city corner is about 3 m/s²).
    static constexpr float kLateralLimit = 3.0f;  // m/s²
    static constexpr float kCorneringCost = 0.8f;
    // Seconds over which the pull is smoothed: the springs bounce for a step
    // or two at every bump, which nobody on board feels as a push.
    static constexpr float kSmoothing = 0.15f;

    // Collisions, by the velocity change they give the bus (m/s). Below the
    // first, a scrape nobody notices; up to the second, a touch; above, a crash.
    static constexpr float kJoltIgnored = 0.3f;
    static constexpr float kCrashJolt = 1.5f;
    static constexpr float kTouchCost = 3.0f;         // a touch costs a little
    static constexpr float kCrashCost = 12.0f;        // a crash a lot...
    static constexpr float kCrashCostPerJolt = 6.0f;  // ...and more, the harder it is
    static constexpr float kCrashCostMost = 45.0f;    // (a 30 km/h crash into a wall)
    static constexpr float kCollisionSeconds = 0.3f;  // one collision: its contacts within this time
    static constexpr float kOwnDeceleration = 8.0f;   // m/s²: the most the bus does on its own

    // While moving (faster than the standing test of the stops, m/s):
    static constexpr float kMovingSpeed = 1.0f;
    static constexpr float kDoorOpenCost = 2.0f;  // points a second with a door open
    static constexpr float kOffRoadCost = 1.5f;   // points a second with a wheel on a kerb or the grass

    // Recovery while driving is smooth: about 1 point every 10 s, once
    // nothing has cost comfort for a few seconds.
    static constexpr float kRecoveryPerSecond = 0.1f;
    static constexpr float kCalmBeforeRecovery = 3.0f;  // s

    // Costs of one cause less than this apart are one event (one notice).
    static constexpr float kEventGap = 1.0f;  // s
    // How long the HUD shows a notice after its last cost.
    static constexpr float kNoticeSeconds = 2.5f;  // s
};

class PassengerComfort : public Component {
  public:
    enum class Cause : int { HardBraking, HardAcceleration, SharpCornering, Touch, Crash, DoorOpen, OffRoad };
    static constexpr int kCauses = 7;
    // As the player reads it: "Hard braking".
    static const char* CauseName(Cause cause);

    // --- Scene fields --------------------------------------------------------
    // Objects whose children are the road surfaces: each child with a box
    // collider is a road of the collider's width and length. Empty: the bus
    // is on a road everywhere.
    std::vector<Ref<SceneObject>> roads;

    // --- The statement ---------------------------------------------------------
    // The comfort line: job money × comfort ÷ 200, rounded down (full
    // comfort adds half the job money). Comfort counts from 0 to 100.
    static int32_t ComfortMoney(int32_t jobMoney, float comfort);

    struct CauseCost {
        Cause cause = Cause::HardBraking;
        float points = 0.0f;
    };
    // The causes that cost the most since the passengers got on, most first,
    // at most `count` of them (causes under half a point are left out).
    std::vector<CauseCost> TopCauses(int count) const;
    // What the level-complete screen shows under the comfort line: the (at
    // most three) causes with their whole points, or a line for a smooth ride.
    std::string CausesLine() const;
    // The points one cause has cost since the passengers got on.
    float CostOf(Cause cause) const { return totals_[static_cast<size_t>(cause)]; }

    // --- The HUD ---------------------------------------------------------------
    struct Notice {
        Cause cause = Cause::HardBraking;
        float points = 0.0f;  // of this event so far
        double at = -1.0e9;   // game time of its last cost
        uint32_t serial = 0;  // grows with every event
    };
    const Notice& LastNotice() const { return notice_; }
    // The notice as shown: "Hard braking −4" (whole points, at least 1).
    static std::string NoticeText(const Notice& notice);

    // Passengers are on board and feel the driving.
    bool PassengersOnBoard() const;
    // Spends `points` of comfort on `cause` (never below 0), for code and tests.
    void Charge(Cause cause, float points);

    // The smoothed pull the passengers feel (m/s²): along (+ ahead) and across (+ right).
    float Longitudinal() const { return along_; }
    float Lateral() const { return across_; }

    PassengerComfort() { Forget(); }

    void Start() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;

  private:
    struct RoadArea {
        Vec3 centre{0.0f};
        Vec3 along{0.0f, 0.0f, 1.0f};  // unit, flat
        float halfWidth = 0.0f;
        float halfLength = 0.0f;
    };
    PlayerController* Controller();
    Rigidbody* Body();
    void CollectRoads();
    bool OnRoad(Vec3 point) const;
    bool AnyWheelOffRoad();
    bool AnyDoorOpen() const;
    void Forget();
    void Measure(float dt);

    Ref<PlayerController> controller_;
    Ref<Rigidbody> body_;
    Ref<VehicleController> vehicle_;
    std::vector<RoadArea> roadAreas_;
    mutable size_t lastRoadArea_ = 0;  // where OnRoad last found a point
    std::vector<Ref<SceneObject>> doors_;
    std::array<float, kCauses> totals_{};
    std::array<float, kCauses> event_{};
    std::array<double, kCauses> lastCost_{};
    Notice notice_;
    bool onBoard_ = false;
    bool measured_ = false;  // the last step's velocity and place are known
    Vec3 lastVelocity_{0.0f};
    Vec3 lastPosition_{0.0f};
    float along_ = 0.0f;
    float across_ = 0.0f;
    double lastAnyCost_ = -1.0e9;
    double collisionUntil_ = -1.0e9;  // a collision is being measured until then (-1e9: none)
    float collisionJolt_ = 0.0f;      // velocity change of that collision so far
    bool collisionPending_ = false;   // a contact came in the last step
};
