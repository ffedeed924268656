// One level from start to finish on a small scene: the bus stands at the
// departure stop, a route is chosen, the passengers board and ride in their
// seats, the bus is moved to the destination and stands, the passengers walk
// out, and the level completes two seconds after the bus stood still there.
#include "RouteScene.h"
#include "engine/core/Log.h"
#include "engine/packages/vehicle/VehicleCamera.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "gameplay/StoreKeys.h"

#include <gtest/gtest.h>

TEST(RouteEndToEndTest, OneCityOneRouteOneBus) {
    RouteScene s({.withVehicle = true});
    SettingsStore& store = s.w.store();
    LogCapture log;

    // Scene start: the bus stands at the departure stop, which is shown.
    s.w.Tick();
    ASSERT_TRUE(s.bus->ActiveInHierarchy());
    ASSERT_TRUE(s.startStop->ActiveInHierarchy());
    ASSERT_FALSE(s.endStop->ActiveInHierarchy());
    s.w.RunSeconds(3.0f);  // the bus settles on its wheels
    s.screens->calls.clear();
    ASSERT_TRUE(s.RunUntil([&] { return s.screens->Count("ShowRouteSelection") > 0; }, 5.0f))
        << "the bus stands and the route list opens";
    EXPECT_EQ(store.GetInt(StoreKeys::HitTrigger), 1);
    EXPECT_FALSE(s.gamePlayCanvas->ActiveSelf());
    EXPECT_FALSE(s.timer->isTimeStart);

    // The player picks the route.
    s.ChooseRoute();
    EXPECT_TRUE(s.endStop->ActiveInHierarchy());
    EXPECT_TRUE(s.timer->isTimeStart);
    ASSERT_TRUE(s.RunUntil([&] { return store.GetInt(StoreKeys::RouteSelected) == 2; }, 1.0f));
    const double boarded = s.w.time().GameTime();
    EXPECT_TRUE(s.pc->iSCutScene);
    EXPECT_FALSE(s.vehicle->Enabled()) << "driving is off during the cut scene";
    EXPECT_TRUE(s.busBody->IsKinematic());
    EXPECT_FALSE(s.drivingCam->ActiveSelf());
    EXPECT_TRUE(s.fadeCam->ActiveSelf());
    EXPECT_EQ(s.door->toggles, 1);
    EXPECT_FALSE(s.startStop->GetChild(1)->ActiveSelf()) << "the stop's marker is hidden";

    // The list is built and everyone walks toward the bus.
    s.w.Ticks(3);
    ASSERT_EQ(s.departure->psg.size(), 6u);
    EXPECT_EQ(s.departure->player.Get(), s.bus);
    EXPECT_TRUE(log.Contains("After Total Pessengers :6"));
    for (auto& p : s.departure->psg) EXPECT_TRUE(p->GetComponent<PassengerController>()->inSideBus);

    // Fade, seats, doors and driving back on the boarding timetable.
    s.w.RunSeconds(static_cast<float>(boarded + 20.8 - s.w.time().GameTime()));
    EXPECT_FALSE(s.pc->iSCutScene);
    EXPECT_TRUE(s.vehicle->Enabled());
    EXPECT_FALSE(s.busBody->IsKinematic());
    EXPECT_TRUE(s.drivingCam->ActiveSelf());
    EXPECT_TRUE(s.drivingCam->GetComponent<VehicleCamera>()->Enabled());
    EXPECT_FALSE(s.fadeCam->ActiveSelf());
    EXPECT_TRUE(s.gamePlayCanvas->ActiveSelf());
    EXPECT_FALSE(s.IsFaded());
    EXPECT_EQ(s.door->toggles, 2);
    EXPECT_TRUE(s.pc->sitPessenger);
    for (size_t i = 0; i < 6; ++i) {
        SceneObject* p = s.departure->psg[i].Get();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Parent(), s.bus);
        EXPECT_LT(Math::Distance(p->Position(), s.seats[i]->Position()), 1e-3f);
        EXPECT_EQ(p->GetComponent<PassengerController>()->currentWaypoint, 7) << "seated";
    }

    // The drive: the bus arrives at the destination and stands; the riders come along.
    s.PlaceBus({RouteScene::kDestinationX, 0.6f, 0});
    s.w.Tick();
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_LT(Math::Distance(s.departure->psg[i]->Position(), s.seats[i]->Position()), 1e-3f);
        EXPECT_GT(s.departure->psg[i]->Position().x, RouteScene::kDestinationX - 5.0f) << "riding along";
    }
    ASSERT_TRUE(s.RunUntil([&] { return s.pc->pickDropCount == 0; }, 1.0f)) << "out of the departure zone";
    EXPECT_FALSE(s.departure->isPick);
    EXPECT_EQ(s.pc->allPessengerList.size(), 6u);
    ASSERT_TRUE(s.RunUntil([&] { return s.pc->pickDropCount == 1; }, 5.0f)) << "standing at the destination";
    const double stood = s.w.time().GameTime();
    EXPECT_EQ(s.destination->psg.size(), 6u) << "the bus handed its passengers over";
    EXPECT_TRUE(s.pc->allPessengerList.empty());
    EXPECT_FALSE(s.pc->sitPessenger);
    EXPECT_FALSE(s.vehicle->Enabled());

    // The passengers walk out.
    s.w.Ticks(2);
    for (auto& p : s.destination->psg) {
        auto* walker = p->GetComponent<PassengerController>();
        EXPECT_TRUE(walker->outsideBus);
        EXPECT_FLOAT_EQ(walker->anim->GetFloat("aniSpeed"), 0.3f);
    }
    const Vec3 before = s.destination->psg[0]->Position();

    // The level completes 2 s after the bus stood still in the zone.
    ASSERT_TRUE(s.RunUntil([&] { return s.screens->Count("showlevelComplete") > 0; }, 3.0f));
    const double completed = s.screens->callTimes.back();
    EXPECT_GE(completed - stood, 2.0 - 1e-6);
    EXPECT_LT(completed - stood, 2.0 + s.w.frameTime + 1e-6);
    EXPECT_GT(Math::Distance(s.destination->psg[0]->Position(), before), 0.1f) << "still walking out";
    EXPECT_EQ(s.screens->Count("showLevelFailed"), 0);
    EXPECT_FALSE(s.timer->isTimeStart);

    // Behind the result screen: the departure stop hides the passengers 6 s after alighting began.
    s.w.RunSeconds(static_cast<float>(stood + 6.1 - s.w.time().GameTime()));
    EXPECT_TRUE(s.departure->isPessengersDroped);
    for (auto& p : s.departure->psg) EXPECT_FALSE(p->ActiveSelf());
}
