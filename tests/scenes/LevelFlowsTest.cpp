// The result flows on the real GamePlay scene: after Restart or Next nothing
// the ended level still had scheduled reaches into the next one, every seat of
// the real bus walks out at the destination, a route driven again lets its
// passengers off again, and the bus is handed back driving forward.
#include "GamePlayWorld.h"
#include "engine/anim/Animator.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/SettingsStore.h"
#include "gameplay/BusStop.h"
#include "gameplay/GameController.h"
#include "gameplay/PassengerController.h"
#include "gameplay/PlayerController.h"
#include "gameplay/StoreKeys.h"
#include "gameplay/Timer.h"
#include "navigation/MiniMapController.h"
#include "screens/GameManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct Level {
    GamePlayWorld g;
    int city;

    Level(int cityNumber, int bus) : g(cityNumber, bus), city(cityNumber) {}

    GameManager* Screens() { return g.Find("GameUI")->GetComponent<GameManager>(); }
    BusStop* Departure() {
        return g.Controller()->pessengerPickPoints[static_cast<size_t>(city - 1)]->GetComponent<BusStop>();
    }
    SceneObject* Destination(int path) {
        return g.Controller()
            ->cities[static_cast<size_t>(city - 1)]
            .cityPath[static_cast<size_t>(path - 1)]
            .pessengerDropPoint.Get();
    }
    bool Faded() { return g.Player()->animFadeCam->GetBool("isTrue"); }
    int Cash() { return g.w.store().GetInt(StoreKeys::TotalCash); }

    // The drive itself is left out: the bus stands in the route's destination zone.
    void StandAtDestination(int path) {
        SceneObject* end = Destination(path);
        g.Bus()->GetComponent<Rigidbody>()->Teleport(end->Position() + Vec3{0, 0.6f, 0}, end->Rotation());
        g.Bus()->GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
    }

    // The riders of the level: the departure stop's list once boarding has built it.
    std::vector<PassengerController*> Riders() {
        std::vector<PassengerController*> out;
        for (auto& p : Departure()->psg) out.push_back(p->GetComponent<PassengerController>());
        return out;
    }
    bool AllOff(const std::vector<PassengerController*>& riders) {
        for (PassengerController* p : riders)
            if (p->currentWaypoint != -2) return false;
        return true;
    }
};

}  // namespace

TEST(LevelFlowsTest, RestartSoonAfterTheStatementLeavesNothingOfTheEndedLevel) {
    Level l(1, 0);
    ASSERT_TRUE(l.g.loaded) << l.g.error;
    ASSERT_TRUE(l.g.ChooseRouteAndBoard(1)) << l.g.error;
    std::vector<PassengerController*> riders = l.Riders();
    ASSERT_EQ(riders.size(), 6u);
    l.StandAtDestination(1);
    ASSERT_TRUE(l.g.RunUntil([&] { return l.AllOff(riders); }, 6.0)) << "every seat walks out";
    ASSERT_TRUE(l.g.PanelShown("LevelCompletePanel"));
    const int paid = l.Cash();
    EXPECT_GT(paid, 0);
    l.g.Vehicle()->SetDirection(-1);  // the level ended in reverse

    l.Screens()->OnClickRestart();
    EXPECT_EQ(l.g.Vehicle()->DrivingDirection(), 1) << "handed back in forward";
    for (PassengerController* p : l.Riders()) {
        EXPECT_FALSE(p->inSideBus);
        EXPECT_FALSE(p->outsideBus) << "the waiting passengers stand still";
    }
    // The old alighting timetable (fade at 3 s, hiding at 6 s, doors at 10.2 s) is gone.
    for (int frame = 0; frame < 12 * 30; ++frame) {
        l.g.w.Tick();
        ASSERT_FALSE(l.Faded()) << "frame " << frame;
        for (auto& p : l.Departure()->psg) ASSERT_TRUE(p->ActiveSelf()) << "frame " << frame;
    }
    EXPECT_FALSE(l.g.PanelShown("LevelCompletePanel"));

    // The same route again: the six board, and all get off again at the destination.
    ASSERT_TRUE(l.g.ChooseRouteAndBoard(1)) << l.g.error;
    riders = l.Riders();
    ASSERT_EQ(riders.size(), 6u);
    for (auto& p : l.Departure()->psg) EXPECT_TRUE(p->ActiveSelf());
    l.StandAtDestination(1);
    ASSERT_TRUE(l.g.RunUntil([&] { return l.AllOff(riders); }, 6.0)) << "the destination lets them off again";
    ASSERT_TRUE(l.g.PanelShown("LevelCompletePanel"));
    EXPECT_GT(l.Cash(), paid);
    l.g.w.RunSeconds(7.0f);
    for (auto& p : l.Departure()->psg) EXPECT_FALSE(p->ActiveSelf()) << "hidden once they are off";
}

TEST(LevelFlowsTest, ACountdownRunningOutAfterArrivalPaysNothingInTheNextLevel) {
    Level l(1, 0);
    ASSERT_TRUE(l.g.loaded) << l.g.error;
    ASSERT_TRUE(l.g.ChooseRouteAndBoard(1)) << l.g.error;
    Timer* timer = l.g.Find("GameController")->GetComponent<Timer>();
    timer->gameTime = timer->elapsed + 0.5f;  // runs out just after the bus stands there
    l.StandAtDestination(1);
    ASSERT_TRUE(l.g.RunUntil([&] { return l.g.PanelShown("LevelFailedPanel"); }, 2.0));
    const int cash = l.Cash();
    l.Screens()->OnClickRestart();
    ASSERT_TRUE(l.g.ChooseRouteAndBoard(2)) << l.g.error;
    l.g.w.RunSeconds(5.0f);
    EXPECT_FALSE(l.g.PanelShown("LevelCompletePanel")) << "a route never driven completes nothing";
    EXPECT_EQ(l.Cash(), cash);
}

TEST(LevelFlowsTest, NextSoonAfterTheStatementKeepsTheScreenClearAndDrivesForward) {
    Level l(1, 0);
    ASSERT_TRUE(l.g.loaded) << l.g.error;
    ASSERT_TRUE(l.g.ChooseRouteAndBoard(1)) << l.g.error;
    l.StandAtDestination(1);
    ASSERT_TRUE(l.g.RunUntil([&] { return l.g.PanelShown("LevelCompletePanel"); }, 3.0));
    l.g.Vehicle()->SetDirection(-1);
    l.Screens()->OnClickNext();
    EXPECT_EQ(l.g.Vehicle()->DrivingDirection(), 1) << "handed back in forward";
    for (int frame = 0; frame < 8 * 30; ++frame) {
        l.g.w.Tick();
        ASSERT_FALSE(l.Faded()) << "frame " << frame;
        ASSERT_TRUE(l.g.Vehicle()->Enabled()) << "frame " << frame;
    }
}

// Every destination of every city, each city with another bus, its routes one
// after another through Restart: the six riders all get off every time.
TEST(LevelFlowsTest, EveryRiderGetsOffAtEveryDestination) {
    for (int city = 1; city <= 4; ++city) {
        Level l(city, (city + 1) % 5);
        ASSERT_TRUE(l.g.loaded) << l.g.error;
        for (int path = 1; path <= 4; ++path) {
            SCOPED_TRACE(testing::Message() << "city " << city << " route " << path);
            if (path > 1) l.Screens()->OnClickRestart();
            ASSERT_TRUE(l.g.ChooseRouteAndBoard(path)) << l.g.error;
            const std::vector<PassengerController*> riders = l.Riders();
            ASSERT_EQ(riders.size(), 6u);
            // Seated, every rider rides with the bus, also one seated before it reached the door.
            for (PassengerController* r : riders) {
                const auto* body = r->Object().GetComponent<Rigidbody>();
                ASSERT_TRUE(body && body->IsKinematic()) << r->Object().Name() << " rides as a free body";
            }
            l.StandAtDestination(path);
            ASSERT_TRUE(l.g.RunUntil([&] { return l.AllOff(riders); }, 6.0));
            ASSERT_TRUE(l.g.RunUntil([&] { return l.g.PanelShown("LevelCompletePanel"); }, 2.0));
        }
    }
}

// On the minimap: the bus, the city's departure stop and, once a route is
// chosen, its destination; nothing of the other cities and routes.
TEST(LevelFlowsTest, TheMinimapShowsTheBusTheDepartureStopAndTheDestination) {
    Level l(2, 1);
    ASSERT_TRUE(l.g.loaded) << l.g.error;
    auto sorted = [](std::vector<SceneObject*> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    auto shownOwners = [&] {
        std::vector<SceneObject*> out;
        for (const MapObject& m : MiniMapController::mapObjects)
            if (m.icon && m.icon->Object().ActiveInHierarchy()) out.push_back(m.owner.Get());
        return sorted(out);
    };
    l.g.w.RunSeconds(1.0f);
    EXPECT_EQ(shownOwners(), sorted({l.g.Bus(), &l.Departure()->Object()}));
    ASSERT_TRUE(l.g.ChooseRouteAndBoard(3)) << l.g.error;
    l.g.w.RunSeconds(1.0f);
    EXPECT_EQ(shownOwners(), sorted({l.g.Bus(), &l.Departure()->Object(), l.Destination(3)}));
}
