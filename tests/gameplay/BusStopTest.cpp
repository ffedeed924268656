/*
 * Takes a departure and a destination stop through boarding, seating, alighting, leaving, restart
 * and the next route, and checks passenger list, flags and log after each step. The tests set
 * flags on a stop or on the player controller, or write a request into the store, and then tick
 * the world, because the stops act in their update. After Board() the first tick builds the list
 * and the second starts the walk in, so tests that need boarded passengers run at least two ticks
 * first. The list then travels from the departure stop to the bus or the destination, while a
 * restart cuts it back to the waiting passengers.
 */
#include "RouteScene.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "gameplay/StoreKeys.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The scene started and the bus parked away from both zones; the tests drive
// the stops through their operations.
struct Stops : RouteScene {
    // The order matters: the first tick starts the scene, the second lets it see the bus at its
    // parking place, and the third gives the end stop a frame after it is switched on.
    Stops() : RouteScene(RouteSceneOptions{}) {
        w.Tick();
        PlaceBus({0, 0.1f, -100.0f});
        w.Tick();
        endStop->SetActive(true);
        w.Tick();
    }
    // Boarding begins at the departure stop as the bus controller starts it.
    void Board() {
        // StayInZone() stores the bus only while isPlayer is set and then clears it, so the stop
        // has to be armed before that call. Seating clears isInvokeSit, so a second boarding needs
        // it set again.
        departure->isPlayer = true;
        departure->isInvokeSit = true;
        departure->ActivePlayers(waypoints, seats);
        departure->StayInZone(*bus);
    }
    // Compares object identity, so a copy made from a waiting passenger does not count as waiting.
    bool IsWaiting(const SceneObject* p) const {
        return std::find(passengers.begin(), passengers.end(), p) != passengers.end();
    }
};

}  // namespace

TEST(BusStopTest, BoardingWithTheDefaultsMakesSixPassengers) {
    Stops s;
    LogCapture log;
    s.Board();
    EXPECT_EQ(s.departure->player.Get(), s.bus);
    EXPECT_FALSE(s.departure->isPlayer);
    EXPECT_TRUE(s.departure->isPessengerGenrate);
    s.w.Tick();  // the list is built
    ASSERT_EQ(s.departure->psg.size(), 6u);
    EXPECT_TRUE(log.Contains("After Total Pessengers :6"));
    SceneObject* side = s.startStop->GetChild(0);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(s.departure->psg[i].Get(), s.passengers[i]) << "waiting ones first";
    // Three copies follow the three waiting passengers. With k = 0, 1, 2 they stand at offsets (0,
    // 0, 0), (1, 0, 2) and (2, 0, 4) from the first child of the start stop.
    for (size_t i = 3; i < 6; ++i) {
        SceneObject* copy = s.departure->psg[i].Get();
        ASSERT_TRUE(copy);
        EXPECT_FALSE(s.IsWaiting(copy));
        ASSERT_TRUE(copy->GetComponent<PassengerController>());
        const float k = static_cast<float>(i - 3);
        EXPECT_EQ(copy->Position(), side->Position() + Vec3(k, 0.0f, 2.0f * k)) << "in the order made";
        EXPECT_LT(Math::Angle(copy->Rotation(), side->Rotation()), 1e-3f);
    }
    // In this frame the list exists but nobody walks yet: count stays 0 and isMoving is what
    // carries the work over to the next update.
    EXPECT_EQ(s.departure->count, 0);
    EXPECT_TRUE(s.departure->isMoving);
    for (auto& p : s.departure->psg) EXPECT_FALSE(p->GetComponent<PassengerController>()->inSideBus);

    s.w.Tick();  // the walk in begins in the update after
    EXPECT_EQ(s.departure->count, 6);
    EXPECT_FALSE(s.departure->isMoving);
    for (auto& p : s.departure->psg) {
        auto* walker = p->GetComponent<PassengerController>();
        EXPECT_TRUE(walker->inSideBus);
        EXPECT_EQ(walker->wayPoints, s.waypoints);
    }
}

TEST(BusStopTest, OnlyTheBusIsStoredAndOnlyWhileArmed) {
    Stops s;
    s.departure->StayInZone(*s.bus);
    EXPECT_EQ(s.departure->player.Get(), nullptr) << "not armed";
    s.departure->isPlayer = true;
    // A passenger in the zone is not stored and does not use up the arming either, so the bus can
    // still be taken by the next call.
    s.departure->StayInZone(*s.passengers[0]);
    EXPECT_EQ(s.departure->player.Get(), nullptr);
    EXPECT_TRUE(s.departure->isPlayer);
    s.departure->StayInZone(*s.bus);
    EXPECT_EQ(s.departure->player.Get(), s.bus);
}

// Index 5 is set on the first seating frame of a stop's life only; the seating
// itself and the later "SitPessenger" happen every time.
TEST(BusStopTest, SeatingSetsIndexFiveOnlyOnTheStopsFirstSeating) {
    Stops s;
    s.Board();
    s.w.Ticks(2);
    // The player controller's flag is the signal to seat the passengers; the stop reads it in its
    // next update.
    s.pc->sitPessenger = true;
    s.w.Tick();
    for (size_t i = 0; i < 6; ++i) {
        SceneObject* p = s.departure->psg[i].Get();
        EXPECT_EQ(p->GetComponent<PassengerController>()->currentWaypoint, 5);
        EXPECT_EQ(p->Parent(), s.bus);
    }
    // Standing at index 5 (past the end of the path), they no longer walk off their seats.
    s.w.Tick();
    for (size_t i = 0; i < 6; ++i)
        EXPECT_LT(Math::Distance(s.departure->psg[i]->Position(), s.seats[i]->Position()), 1e-4f);
    // loopClose stays false from here on, since Restart does not set it again. isInvokeSit has
    // done its work once the delayed call is queued.
    EXPECT_FALSE(s.departure->loopClose);
    EXPECT_FALSE(s.departure->isInvokeSit);
    EXPECT_TRUE(s.departure->IsDelayedCallPending("SitPessenger"));
    // The delayed call takes about three seconds: after 2.95 s the index is still 5, and 0.1 s
    // later it has become 7.
    s.w.RunSeconds(2.95f);
    EXPECT_EQ(s.Walker(0)->currentWaypoint, 5);
    s.w.RunSeconds(0.1f);
    for (auto& p : s.departure->psg) EXPECT_EQ(p->GetComponent<PassengerController>()->currentWaypoint, 7);

    // Riding: the passengers stay on their seats wherever the bus goes.
    s.PlaceBus({50, 0.1f, -100});
    // The seats move with the bus, so comparing with the seats' present positions shows that the
    // passengers were carried along.
    s.w.Ticks(3);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_LT(Math::Distance(s.departure->psg[i]->Position(), s.seats[i]->Position()), 1e-3f);

    // After Restart, a second boarding at the same stop.
    s.w.store().SetInt(StoreKeys::Restart, 1);
    s.w.Tick();
    // Restart leaves the three waiting passengers, and the boarding that follows makes three new
    // copies from them.
    ASSERT_EQ(s.departure->psg.size(), 3u);
    s.Board();
    s.w.Ticks(2);
    // The value 2 is a marker: if the second seating wrote index 5 again, the check after the tick
    // would see 5 instead.
    for (auto& p : s.departure->psg) p->GetComponent<PassengerController>()->currentWaypoint = 2;
    s.pc->sitPessenger = true;
    s.w.Tick();
    for (auto& p : s.departure->psg) EXPECT_EQ(p->GetComponent<PassengerController>()->currentWaypoint, 2);
    EXPECT_TRUE(s.departure->IsDelayedCallPending("SitPessenger"));
    s.w.RunSeconds(3.05f);
    for (auto& p : s.departure->psg) EXPECT_EQ(p->GetComponent<PassengerController>()->currentWaypoint, 7);
}

TEST(BusStopTest, FewerSeatsThanPassengersSeatsThoseWithASeat) {
    Stops s;
    s.departure->isPlayer = true;
    // Two seats for six passengers, so the passengers at list index 2 to 5 have no seat to match.
    s.departure->ActivePlayers(s.waypoints, {s.seats[0], s.seats[1]});
    s.departure->StayInZone(*s.bus);
    s.w.Ticks(2);
    // Captured after boarding, so the log holds what the seating frames write and nothing from the
    // walk in.
    LogCapture log;
    s.pc->sitPessenger = true;
    s.w.Ticks(3);
    // Three frames have passed since the seating signal, so a count of one also shows that the
    // message is not repeated per frame.
    EXPECT_EQ(log.Count("6 passengers but 2 seats"), 1);
    EXPECT_LT(Math::Distance(s.departure->psg[1]->Position(), s.seats[1]->Position()), 1e-4f);
    EXPECT_EQ(s.departure->psg[5]->Parent(), s.bus) << "still carried by the bus";
}

TEST(BusStopTest, DestinationSendsThePassengersOutOnce) {
    Stops s;
    s.Board();
    s.w.Ticks(2);
    // A copy of the list, so the loops below do not depend on what the departure stop does with
    // its own.
    auto list = s.departure->psg;
    // The call just hands over the list and raises dropPessenger; the passengers are sent out by
    // the next update, which lowers the flag again.
    s.destination->DropPessenger(list);
    EXPECT_TRUE(s.destination->dropPessenger);
    s.w.Tick();
    EXPECT_FALSE(s.destination->dropPessenger);
    EXPECT_EQ(s.destination->count, 6);
    // The assertion guards the indexing below. The drop points are the children of the end stop,
    // in child order.
    ASSERT_EQ(s.destination->stopSide.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.destination->stopSide[static_cast<size_t>(i)].Get(), s.endStop->GetChild(i));
    for (auto& p : list) {
        auto* walker = p->GetComponent<PassengerController>();
        EXPECT_TRUE(walker->outsideBus);
        EXPECT_LE(walker->currentWaypoint, 4) << "from the last boarding waypoint";
        EXPECT_EQ(walker->dropPoints.size(), 3u);
    }

    // A stop that has let passengers out before sends nobody walking.
    for (auto& p : list) p->GetComponent<PassengerController>()->outsideBus = false;
    // The outsideBus flags were cleared by hand above, so a second send would show up as true
    // again.
    s.destination->DropPessenger(list);
    s.w.Tick();
    EXPECT_TRUE(s.destination->dropPessenger) << "the branch never ran";
    // Drop points would number six if the second call had appended the stop's three points to
    // those the passengers already hold.
    for (auto& p : list) {
        EXPECT_FALSE(p->GetComponent<PassengerController>()->outsideBus);
        EXPECT_EQ(p->GetComponent<PassengerController>()->dropPoints.size(), 3u);
    }
}

TEST(BusStopTest, TheBoardingStopHidesThePassengersSixSecondsAfterAlightingBegan) {
    Stops s;
    s.Board();
    s.w.Ticks(2);
    // Raised on the bus's controller to tell the stops that alighting has begun. The stop that
    // boarded these passengers lowers it in its next update and starts its timer.
    s.pc->isPessengerDrooped = true;
    s.w.Tick();
    EXPECT_FALSE(s.pc->isPessengerDrooped);
    // The two runs bracket the six seconds: at 5.95 s the passengers are still shown, at 6.05 s
    // they are hidden.
    s.w.RunSeconds(5.95f);
    for (auto& p : s.departure->psg) EXPECT_TRUE(p->ActiveSelf());
    s.w.RunSeconds(0.1f);
    EXPECT_TRUE(s.departure->isPessengersDroped);
    for (auto& p : s.departure->psg) EXPECT_FALSE(p->ActiveSelf());

    // Once hidden, a later alighting does not schedule the hiding again.
    s.pc->isPessengerDrooped = true;
    s.w.Tick();
    // With isPessengersDroped already true the stop neither schedules the call nor takes the flag.
    EXPECT_FALSE(s.departure->IsDelayedCallPending("PessengerDroped"));
    EXPECT_TRUE(s.pc->isPessengerDrooped) << "left for another stop";
}

TEST(BusStopTest, LeavingAZoneHandsTheStopsListToTheBus) {
    Stops s;
    // The bus's list starts with one entry so that the emptying can be seen. The destination has
    // boarded nobody, so what it hands over is an empty list.
    s.pc->allPessengerList = {s.passengers[0]};
    s.destination->LeaveZone(*s.bus);
    EXPECT_TRUE(s.pc->allPessengerList.empty()) << "no boarding here: the bus's list is emptied";

    s.Board();
    s.w.Ticks(2);
    // The stop has six passengers by now, so if a passenger leaving the zone counted, the bus's
    // list would be filled here.
    s.departure->LeaveZone(*s.passengers[1]);
    EXPECT_TRUE(s.pc->allPessengerList.empty()) << "only the bus counts";
    // Through the physics world: the bus rolls out of the departure zone.
    s.PlaceBus({0, 0.1f, 0});
    // The bus needs a tick inside the zone first, because a move out is noticed only when it was
    // seen inside before.
    s.w.Tick();
    s.PlaceBus({0, 0.1f, -100});
    s.w.Ticks(2);
    EXPECT_EQ(s.pc->allPessengerList, s.departure->psg);
}

TEST(BusStopTest, RestartPutsTheWaitingPassengersBack) {
    Stops s;
    s.Board();
    s.w.Ticks(2);
    s.pc->sitPessenger = true;
    s.w.Ticks(2);
    // These references are taken before the restart shortens the list. They read null once their
    // objects are destroyed, which is how the end of the copies is checked below.
    std::vector<Ref<SceneObject>> copies(s.departure->psg.begin() + 3, s.departure->psg.end());
    // Three flags are set by hand to values that must survive, so that a restart which reset the
    // whole stop would be noticed.
    s.departure->loopClose = false;
    s.departure->isPessengersDroped = true;
    s.departure->isPick = false;
    for (int i = 0; i < 3; ++i) {  // one left inside the bus on its way out, seated, collider off
        auto* walker = s.passengers[static_cast<size_t>(i)]->GetComponent<PassengerController>();
        walker->inSideBus = true;
        walker->outsideBus = true;
        s.passengers[static_cast<size_t>(i)]->GetComponent<BoxCollider>()->SetEnabled(false);
    }
    LogCapture log;
    // The restart is a request in the store. The stop that carries it out sets the key back to 0,
    // so it runs once.
    s.w.store().SetInt(StoreKeys::Restart, 1);
    s.w.Tick();
    EXPECT_EQ(s.w.store().GetInt(StoreKeys::Restart), 0);
    EXPECT_FALSE(s.pc->sitPessenger);
    EXPECT_EQ(s.departure->count, 0);
    // The six entries shrink to the three waiting passengers, in their old order. The assertion
    // keeps the indexing below inside the list.
    ASSERT_EQ(s.departure->psg.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SceneObject* p = s.departure->psg[static_cast<size_t>(i)].Get();
        EXPECT_EQ(p, s.passengers[static_cast<size_t>(i)]);
        EXPECT_EQ(p->Parent(), s.waiting);
        EXPECT_LT(Math::Distance(p->Position(), s.waiting->GetChild(i)->Position()), 0.05f);
        auto* body = p->GetComponent<Rigidbody>();
        EXPECT_FALSE(body->IsKinematic());
        EXPECT_TRUE(body->UseGravity());
        EXPECT_FALSE(p->GetComponent<BoxCollider>()->IsTrigger());
        EXPECT_EQ(p->GetComponent<PassengerController>()->currentWaypoint, 0);
        EXPECT_FALSE(p->GetComponent<PassengerController>()->inSideBus) << "waiting, not walking";
        EXPECT_FALSE(p->GetComponent<PassengerController>()->outsideBus);
        EXPECT_TRUE(p->GetComponent<BoxCollider>()->Enabled()) << "the boarding path's volumes see it again";
        EXPECT_TRUE(p->ActiveSelf());
    }
    for (auto& c : copies) EXPECT_EQ(c.Get(), nullptr) << "the copies are gone";
    // The count is logged as it stood before the reset, six, while the names are those of the
    // three passengers that remain.
    const std::vector<std::string> expected = {"RestartPessengerCount :6", "Name : Passenger0",
                                               "Name : Passenger1", "Name : Passenger2"};
    auto lines = log.Lines(LogLevel::Info);
    // Must hold before the first four lines are taken, as begin() + 4 would otherwise run past the
    // end.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), expected);
    // Nothing else of the stop is reset.
    EXPECT_FALSE(s.departure->loopClose);
    EXPECT_TRUE(s.departure->isPessengersDroped);
    EXPECT_FALSE(s.departure->isPick);
    EXPECT_TRUE(s.startStop->ActiveSelf());
}

TEST(BusStopTest, NextAlsoRetiresTheFinishedStops) {
    Stops s;
    s.Board();
    s.w.Ticks(2);
    s.destination->DropPessenger(s.departure->psg);
    s.w.Tick();
    LogCapture log;
    // The finished route is given by indices counted from zero, so 0 and 0 mean the first entries,
    // which are this scene's start and end stop.
    s.w.store().SetInt(StoreKeys::OldCity, 0);
    s.w.store().SetInt(StoreKeys::OldPath, 0);
    s.w.store().SetInt(StoreKeys::NewPlay, 1);
    s.w.Tick();
    EXPECT_EQ(s.w.store().GetInt(StoreKeys::NewPlay), 0);
    EXPECT_TRUE(log.Contains("NextPessengerCount :6"));
    EXPECT_FALSE(s.startStop->ActiveSelf());
    EXPECT_FALSE(s.endStop->ActiveSelf());
    EXPECT_TRUE(s.departure->psg.empty()) << "a hidden stop empties its list";
    // The passengers are moved back under their waiting parent even though the stop itself is
    // hidden in the same frame.
    for (SceneObject* p : s.passengers) EXPECT_EQ(p->Parent(), s.waiting);
    EXPECT_EQ(s.destination->count, 6) << "the destination keeps its count";
}

TEST(BusStopTest, NextWithFinishedNumbersOutsideTheTablesHidesNothing) {
    Stops s;
    s.Board();
    s.w.Ticks(2);
    LogCapture log;
    // City index 3 is beyond this scene's tables, while path 0 is not, so the city alone makes the
    // lookup fail.
    s.w.store().SetInt(StoreKeys::OldCity, 3);
    s.w.store().SetInt(StoreKeys::OldPath, 0);
    s.w.store().SetInt(StoreKeys::NewPlay, 1);
    s.w.Tick();
    EXPECT_EQ(s.w.store().GetInt(StoreKeys::NewPlay), 0);
    EXPECT_TRUE(s.startStop->ActiveSelf());
    EXPECT_TRUE(s.endStop->ActiveSelf());
    EXPECT_TRUE(log.Contains("\"OldCity\" 3 has no departure stop"));
    // A failed lookup skips just the hiding: the passengers are still put back, which leaves three
    // in the list, and the request is still cleared.
    EXPECT_EQ(s.departure->psg.size(), 3u);
}

// The stop where the passengers boarded takes the request, whichever stop updates first.
TEST(BusStopTest, ResetsReachTheStopWhereThePassengersBoarded) {
    Stops s;
    s.Board();
    s.w.Ticks(2);
    // The destination (updated after the departure) holds the list but not the bus;
    // a fresh stop made now updates last.
    s.destination->DropPessenger(s.departure->psg);
    s.w.Tick();
    SceneObject* other = s.w.Create("OtherStop");
    auto* third = other->AddComponent<BusStop>();
    s.w.Tick();
    // Made the stop that boarded update last: the others must leave the request to it.
    std::swap(s.departure->psg, third->psg);
    // After the swap the departure stop has the bus but an empty list, and the destination has a
    // list but no bus. The third stop is the one holding both, which is what makes the request its
    // own.
    third->player = s.bus;
    third->pessengerParent = s.waiting;
    s.w.store().SetInt(StoreKeys::Restart, 1);
    s.w.Tick();
    EXPECT_EQ(s.w.store().GetInt(StoreKeys::Restart), 0);
    EXPECT_EQ(third->psg.size(), 3u) << "the stop with the bus and the six passengers reset";
    // The destination's list keeps its six entries, which shows that it did not carry out the
    // reset itself.
    EXPECT_EQ(s.destination->psg.size(), 6u);
}

TEST(BusStopTest, ARequestNoStopCanCarryOutIsDropped) {
    Stops s;
    LogCapture log;
    s.w.store().SetInt(StoreKeys::Restart, 1);  // failed before anyone boarded
    s.w.Tick();
    EXPECT_EQ(s.w.store().GetInt(StoreKeys::Restart), 0);
    EXPECT_TRUE(log.Contains("\"Restart\" with no stop holding the boarded passengers; cleared"));
    // The next boarding is not undone by the old request.
    s.Board();
    // Enough frames to build the list and walk in. A request left over would cut the list to three
    // and log a restart count.
    s.w.Ticks(3);
    EXPECT_EQ(s.departure->psg.size(), 6u);
    EXPECT_EQ(log.Count("RestartPessengerCount"), 0);
}
