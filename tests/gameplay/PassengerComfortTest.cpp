// Passenger comfort on the real bus and physics: what each driving event
// costs, that passengers feel nothing before they are on board, the slow
// recovery, the notices and the causes of the statement, and the comfort
// money of the statement.
#include "GameplayTestSupport.h"
#include "cabin/PassengerAndLagguageDoorAnimation.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/PassengerComfort.h"
#include "gameplay/PlayerController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using Cause = PassengerComfort::Cause;

// A flat ground, a wall across the road 60 m ahead of the start, a 12 t bus
// with a door, and one physics step per frame.
struct ComfortBus {
    TestWorld w{0.02f};
    VehicleController* vehicle = nullptr;
    PlayerController* pc = nullptr;
    PassengerComfort* comfort = nullptr;
    PassengerAndLagguageDoorAnimation* door = nullptr;
    SceneObject* roads = nullptr;

    explicit ComfortBus(float roadWidth = 0.0f) {
        RegisterGameplayForTests();
        VehicleController::ResetSharedState();
        SceneObject* ground = w.Create("Ground");
        auto* g = ground->AddComponent<BoxCollider>();
        g->SetSize({4000, 1, 4000});
        g->SetCenter({0, -0.5f, 0});
        SceneObject* wall = w.Create("Wall");
        wall->SetPosition({0, 0, 60});
        auto* wb = wall->AddComponent<BoxCollider>();
        wb->SetSize({40, 4, 1});
        wb->SetCenter({0, 2, 0});
        if (roadWidth > 0.0f) {
            // A road along z through the start, as the world's streets are laid: a flat, disabled box.
            roads = w.Create("Streets");
            SceneObject* road = w.Create("Road0", roads);
            auto* box = road->AddComponent<BoxCollider>();
            box->SetSize({roadWidth, 0.02f, 400});
            box->SetEnabled(false);
        }

        SceneObject* bus = w.Create("Bus");
        bus->SetTag("Player");
        bus->SetPosition({0, 0.05f, 0});
        bus->AddComponent<Rigidbody>()->SetMass(12000.0f);
        auto* box = bus->AddComponent<BoxCollider>();
        box->SetSize({2.5f, 3.0f, 12.0f});
        box->SetCenter({0, 1.8f, 0});
        vehicle = bus->AddComponent<VehicleController>();
        vehicle->keyboardInput = false;
        pc = bus->AddComponent<PlayerController>();
        comfort = bus->AddComponent<PassengerComfort>();
        if (roads) comfort->roads = {Ref<SceneObject>(roads)};
        SceneObject* d = w.Create("FrontDoor", bus);
        d->SetTag("Door");
        d->SetLocalPosition({1.3f, 0.4f, 4.5f});
        door = d->AddComponent<PassengerAndLagguageDoorAnimation>();
        w.RunSeconds(2.0f);  // settles on its springs
    }
    ~ComfortBus() { VehicleController::ResetSharedState(); }

    Rigidbody& Body() { return *vehicle->GetComponent<Rigidbody>(); }
    void Board(bool onBoard) {
        pc->sitPessenger = onBoard;
        pc->iSCutScene = false;
    }
    // Rolling straight ahead at `speed` m/s before the passengers feel anything.
    void Rolling(float speed) {
        Board(false);
        Body().SetVelocity({0, 0, speed});
        w.Ticks(3);
        Body().SetVelocity({0, 0, speed});
        Board(true);
    }
    void Drive(float throttle, float brake, float steer, float seconds) {
        vehicle->SetExternalInput(throttle, brake, steer, false);
        w.RunSeconds(seconds);
    }
    // Frames until `done` or `seconds`.
    void Until(const std::function<bool()>& done, float seconds) {
        for (float t = 0; t < seconds && !done(); t += w.frameTime) w.Tick();
    }
    float Lost() const { return 100.0f - pc->pessengerComfort; }
};

}  // namespace

TEST(PassengerComfortTest, WhatEachDrivingEventCosts) {
    struct Case {
        const char* event;
        std::function<void(ComfortBus&)> drive;
        float roadWidth;
        Cause cause;  // what it is charged to (ignored when it costs nothing)
        float least, most;
    } cases[] = {
        {"a gentle stop from 30 km/h",
         [](ComfortBus& b) {
             b.Rolling(8.3f);
             b.Drive(0, 0.2f, 0, 0.1f);
             b.Until([&] { return b.vehicle->Speed() < 0.3f; }, 20);
         },
         0, Cause::HardBraking, 0, 0.2f},
        {"a full stop from 50 km/h",
         [](ComfortBus& b) {
             b.Rolling(13.9f);
             b.Drive(0, 1, 0, 0.1f);
             b.Until([&] { return b.vehicle->Speed() < 0.3f; }, 10);
         },
         0, Cause::HardBraking, 8, 12},
        {"a full stop from 30 km/h",
         [](ComfortBus& b) {
             b.Rolling(8.3f);
             b.Drive(0, 1, 0, 0.1f);
             b.Until([&] { return b.vehicle->Speed() < 0.3f; }, 10);
         },
         0, Cause::HardBraking, 4, 7},
        {"pulling away at full throttle (a strong bus)",
         [](ComfortBus& b) {
             b.vehicle->maxAcceleration = 4.0f;
             b.Board(true);
             b.Drive(1, 0, 0, 3);
         },
         0, Cause::HardAcceleration, 1, 10},
        {"pulling away backwards at full throttle (a strong bus)",
         [](ComfortBus& b) {
             b.vehicle->maxAcceleration = 4.0f;
             ASSERT_TRUE(b.vehicle->SetDirection(-1));
             b.Board(true);
             b.Drive(1, 0, 0, 1.2f);
         },
         0, Cause::HardAcceleration, 0.5f, 10},
        {"a full-lock turn at 40 km/h",
         [](ComfortBus& b) {
             b.Rolling(11.0f);
             b.Drive(0.3f, 0, 1, 3);
         },
         0, Cause::SharpCornering, 2, 25},
        {"a gentle bend at 25 km/h",
         [](ComfortBus& b) {
             b.Rolling(7.0f);
             b.Drive(0.2f, 0, 0.25f, 3);
         },
         0, Cause::SharpCornering, 0, 0.2f},
        {"touching the wall at walking pace",
         [](ComfortBus& b) {
             b.Board(false);
             b.vehicle->Object().SetPosition({0, 0.05f, 52.5f});
             b.Body().SetVelocity({0, 0, 0});
             b.w.Ticks(3);
             b.Rolling(1.2f);
             b.Drive(0, 0, 0, 2);
         },
         0, Cause::Touch, 3, 3},
        {"crashing into the wall at 30 km/h",
         [](ComfortBus& b) {
             b.Board(false);
             b.vehicle->Object().SetPosition({0, 0.05f, 40});
             b.w.Ticks(3);
             b.Rolling(8.3f);
             b.Drive(0.3f, 0, 0, 3);
         },
         0, Cause::Crash, 25, 45},
        {"driving 4 s with the door open",
         [](ComfortBus& b) {
             b.door->isOpened = true;
             b.Rolling(5.0f);
             b.Drive(0.15f, 0, 0, 4);
         },
         0, Cause::DoorOpen, 7, 8.5f},
        {"4 s with a wheel on the kerb",
         [](ComfortBus& b) {
             b.vehicle->Object().SetPosition({3.0f, 0.05f, 0});
             b.Rolling(5.0f);
             b.Drive(0.15f, 0, 0, 4);
         },
         7, Cause::OffRoad, 5.5f, 6.5f},
        {"4 s inside the road",
         [](ComfortBus& b) {
             b.Rolling(5.0f);
             b.Drive(0.15f, 0, 0, 4);
         },
         7, Cause::OffRoad, 0, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        ComfortBus b(c.roadWidth);
        c.drive(b);
        EXPECT_GE(b.Lost(), c.least);
        EXPECT_LE(b.Lost(), c.most);
        if (c.least > 0) {
            // All of it is charged to the event's own cause.
            EXPECT_NEAR(b.comfort->CostOf(c.cause), b.Lost(), 0.01f);
            const auto top = b.comfort->TopCauses(3);
            ASSERT_EQ(top.size(), 1u);
            EXPECT_EQ(top[0].cause, c.cause);
        }
    }
}

TEST(PassengerComfortTest, NothingCountsBeforeThePassengersAreOnBoardOrDuringACutScene) {
    ComfortBus b;
    b.Rolling(13.9f);
    b.Board(false);
    b.door->isOpened = true;
    b.Drive(0, 1, 0, 4);
    EXPECT_FLOAT_EQ(b.pc->pessengerComfort, 100.0f);
    // Seated but the cut scene still holds the bus: the bus is set down, nobody feels it.
    b.pc->sitPessenger = true;
    b.pc->iSCutScene = true;
    b.vehicle->Object().SetPosition({30, 0.05f, -30});
    b.w.Ticks(20);
    EXPECT_FLOAT_EQ(b.pc->pessengerComfort, 100.0f);
    // On board after it: the set-down is not a jolt either.
    b.door->isOpened = false;
    b.Board(true);
    b.vehicle->Object().SetPosition({-30, 0.05f, -30});
    b.w.Ticks(20);
    EXPECT_FLOAT_EQ(b.pc->pessengerComfort, 100.0f);
}

TEST(PassengerComfortTest, HardBrakingAtEveryChanceFallsBelowHalfAndSmoothDrivingRecovers) {
    ComfortBus b;
    b.Board(true);
    // Ten times: pull away gently to 50 km/h, then stop with the brake pedal on the floor.
    for (int i = 0; i < 10; ++i) {
        b.vehicle->Object().SetPosition({0, 0.05f, -200});  // well back from the wall, at a stand
        b.vehicle->SetExternalInput(0.6f, 0, 0, false);
        b.Until([&] { return b.vehicle->Speed() > 13.9f; }, 30);
        b.vehicle->SetExternalInput(0, 1, 0, false);
        b.Until([&] { return b.vehicle->Speed() < 0.3f; }, 10);
    }
    EXPECT_LT(b.pc->pessengerComfort, 50.0f);
    EXPECT_GT(b.pc->pessengerComfort, 0.0f);
    EXPECT_EQ(b.comfort->TopCauses(3).at(0).cause, Cause::HardBraking);
    EXPECT_GT(b.comfort->CostOf(Cause::HardBraking), 50.0f);

    // Driving on smoothly: about a point every 10 s comes back.
    b.vehicle->SetExternalInput(0, 0, 0, true);
    b.w.RunSeconds(5.0f);
    const float before = b.pc->pessengerComfort;
    b.w.RunSeconds(20.0f);
    EXPECT_NEAR(b.pc->pessengerComfort - before, 2.0f, 0.4f);
}

TEST(PassengerComfortTest, NoticesAndTheCausesLine) {
    ComfortBus b;
    b.Rolling(13.9f);
    b.Drive(0, 1, 0, 0.1f);
    b.Until([&] { return b.vehicle->Speed() < 0.3f; }, 10);
    const PassengerComfort::Notice first = b.comfort->LastNotice();
    EXPECT_EQ(first.cause, Cause::HardBraking);
    EXPECT_NEAR(first.points, b.Lost(), 0.01f) << "one stop is one notice";
    const std::string text = PassengerComfort::NoticeText(first);
    EXPECT_EQ(text, "Hard braking \u2212" + std::to_string(std::max(1L, std::lround(first.points))));

    // Later costs are new notices; the line lists the three that cost the most, most first.
    b.w.RunSeconds(2.0f);
    b.comfort->Charge(Cause::Crash, 20.0f);
    EXPECT_GT(b.comfort->LastNotice().serial, first.serial);
    b.comfort->Charge(Cause::DoorOpen, 2.2f);
    b.comfort->Charge(Cause::OffRoad, 0.4f);  // under half a point: not worth a mention
    b.comfort->Charge(Cause::Touch, 1.0f);
    const int braking = static_cast<int>(std::lround(b.comfort->CostOf(Cause::HardBraking)));
    EXPECT_EQ(b.comfort->CausesLine(),
              "Crash \u221220   Hard braking \u2212" + std::to_string(braking) + "   Door open \u22122");
    EXPECT_EQ(b.comfort->TopCauses(9).size(), 4u);

    // A fresh ride starts a fresh record.
    b.Board(false);
    b.w.Tick();
    b.Board(true);
    b.w.Tick();
    EXPECT_EQ(b.comfort->CausesLine(), "A smooth ride: nothing upset the passengers");
}

TEST(PassengerComfortTest, ComfortNeverGoesBelowZeroAndThenFailsTheLevel) {
    ComfortBus b;
    b.Board(true);
    b.comfort->Charge(PassengerComfort::Cause::Crash, 45.0f);
    b.comfort->Charge(PassengerComfort::Cause::Crash, 45.0f);
    b.comfort->Charge(PassengerComfort::Cause::Crash, 45.0f);
    EXPECT_EQ(b.pc->pessengerComfort, 0.0f);
    b.w.RunSeconds(5.0f);
    EXPECT_EQ(b.pc->pessengerComfort, 0.0f) << "used-up comfort does not recover";
}

TEST(PassengerComfortTest, ComfortMoneyIsHalfTheJobMoneyAtFullComfort) {
    struct Case {
        int32_t job;
        float comfort;
        int32_t money;
    } cases[] = {
        {400, 100.0f, 200}, {400, 37.0f, 74},  {400, 0.0f, 0},  {400, 37.6f, 75},
        {300, 99.9f, 149},  {650, 81.0f, 263}, {400, -5.0f, 0}, {400, 130.0f, 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PassengerComfort::ComfortMoney(c.job, c.comfort), c.money) << c.job << " at " << c.comfort;
    EXPECT_EQ(PassengerComfort::ComfortMoney(400, std::nanf("")), 0);
}
