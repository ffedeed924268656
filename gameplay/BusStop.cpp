/*
 * Runs a stop's part in a passenger trip as a set of latches: the calls made on it store lists and
 * raise flags, and Update acts on them, one boarding or alighting step a frame. The list psg ties
 * the steps together: boarding fills it, seating places its entries on the bus, LeaveZone copies
 * it to the bus, and DropPessenger replaces it with the list given for alighting. A set Restart or
 * NewPlay flag makes a stop that still holds its bus and a full list put the waiting passengers
 * back and destroy copies. Order within the list matters, because the reset tells kept passengers
 * from copies by index alone.
 */
#include "gameplay/BusStop.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/store/SettingsStore.h"
#include "gameplay/GameController.h"
#include "gameplay/PassengerController.h"
#include "gameplay/PhysicsLink.h"
#include "gameplay/PlayerController.h"
#include "gameplay/StoreKeys.h"

#include <utility>

namespace {

PassengerController* Walker(SceneObject* passenger) {
    return passenger ? passenger->GetComponent<PassengerController>() : nullptr;
}

// A null passenger or one without a PassengerController is passed over, so callers can hand in the
// result of Get() unchecked.
void SetWaypoint(SceneObject* passenger, int32_t index) {
    if (PassengerController* w = Walker(passenger)) w->currentWaypoint = index;
}

// The controller is looked up through the parents, so the stored object may be a part of the bus
// rather than its root.
PlayerController* BusOf(SceneObject* bus) {
    if (!bus) return nullptr;
    return bus->GetComponentInParent<PlayerController>();
}

void Hide(SceneObject* o) {
    if (o) o->SetActive(false);
}

}  // namespace

PlayerController* BusStop::Bus() const {
    return BusOf(player.Get());
}

// Nothing moves yet: the next Update builds the list and a later one starts the walk. The seat
// warning is armed again, so each boarding can give it once.
void BusStop::ActivePlayers(std::vector<Ref<SceneObject>> wayPoints, std::vector<Ref<SceneObject>> seats) {
    isPessengerGenrate = true;
    tempList = std::move(wayPoints);
    seatsList = std::move(seats);
    seatWarningGiven_ = false;
}

// Clearing isPessengersDroped arms the alighting watch in Update again. The count is not touched
// here, and Update starts the walk only while it is below the list size, so it has to be back at 0
// from the level before.
void BusStop::DropPessenger(std::vector<Ref<SceneObject>> Pessengers) {
    dropPessenger = true;
    isPessengersDroped = false;
    psg = std::move(Pessengers);
}

// Runs by name, 3 s after the first seating frame.
void BusStop::SitPessenger() {
    for (auto& p : psg) SetWaypoint(p.Get(), 7);
}

// Setting isPessengersDroped keeps Update from scheduling this again until DropPessenger or
// EndLevelTimetables clears it.
void BusStop::PessengerDroped() {
    for (auto& p : psg)
        if (SceneObject* o = p.Get()) o->SetActive(false);
    isPessengersDroped = true;
}

void BusStop::RestartLevel() {
    Reset(ResetKind::Restart);
}

void BusStop::NextLevel() {
    Reset(ResetKind::Next);
}

// The delayed calls go first: a hiding call left over from the old level would hide passengers in
// the new one and set isPessengersDroped again. The list and the bus stay, because a reset still
// to come needs both.
void BusStop::EndLevelTimetables() {
    CancelAllDelayedCalls();
    isPlayer = false;
    isInvokeSit = false;
    isPessengerGenrate = false;
    isMoving = false;
    dropPessenger = false;
    isPessengersDroped = false;
    // The boarding stop's reset, which follows in its next update, clears its own count.
    if (!CanReset()) count = 0;
}

void BusStop::Start() {
    psg.clear();
    Side = Object().GetChild(0);
}

// With an empty list CanReset is false, so a stop that has been disabled can no longer put
// passengers back.
void BusStop::OnDisable() {
    psg.clear();
}

// A one-shot latch: the first step with the bus in the zone takes it, and later steps change
// nothing until isPlayer is set again.
void BusStop::StayInZone(SceneObject& other) {
    if (other.CompareTag("Player") && isPlayer) {
        player = &other;
        isPlayer = false;
    }
}

void BusStop::LeaveZone(SceneObject& other) {
    if (!other.CompareTag("Player")) return;
    // The boarded passengers travel on with the bus (an empty list where nobody boarded).
    if (PlayerController* bus = BusOf(&other)) bus->allPessengerList = psg;
}

void BusStop::OnTriggerStay(Collider& other) {
    StayInZone(PhysicsLink::ObjectOf(other));
}

void BusStop::OnTriggerExit(Collider& other) {
    LeaveZone(PhysicsLink::ObjectOf(other));
}

void BusStop::Update() {
    PlayerController* bus = Bus();

    // 1. Alighting watch: the stop where the passengers boarded hides them 6 s later.
    if (bus && bus->isPessengerDrooped && !isPessengersDroped) {
        // The hiding flag turns true only after the 6 s, so the bus's own flag is cleared at once;
        // otherwise every frame until then would queue another call.
        DelayedCall("PessengerDroped", 6.0f);
        bus->isPessengerDrooped = false;
    }

    // 2. Seating: while the bus holds them, the passengers ride on their seats.
    if (bus && bus->sitPessenger) {
        SceneObject* busObject = player.Get();
        if (seatsList.size() < psg.size() && !seatWarningGiven_) {
            Log::Warningf("BusStop: {} passengers but {} seats on the bus; the rest are not placed",
                          psg.size(), seatsList.size());
            seatWarningGiven_ = true;
        }
        // Positions are copied anew each frame, which keeps passengers on moving seats. With 6
        // passengers and 4 seats, entries 4 and 5 are not placed but still become children of the
        // bus object.
        for (size_t i = 0; i < psg.size(); ++i) {
            SceneObject* p = psg[i].Get();
            if (!p) continue;
            if (i < seatsList.size())
                if (SceneObject* seat = seatsList[i].Get()) {
                    p->SetPosition(seat->Position());
                    p->SetRotation(seat->Rotation());
                }
            if (loopClose) SetWaypoint(p, 5);
            // True only until the passenger hangs under the bus object, so the physics changes are
            // made once and not every frame.
            if (p->Parent() != busObject) {
                // Carried as a passenger who walked in is, also one seated
                // before reaching the door (left a free body, it would fall
                // through the floor it no longer collides with).
                PhysicsLink::SetBodyCarried(*p, true);
                PhysicsLink::SetColliderTrigger(*p, true);
                p->SetParent(busObject);
            }
        }
        loopClose = false;
        if (isInvokeSit) {
            DelayedCall("SitPessenger", 3.0f);
            isInvokeSit = false;
        }
    }

    // 3. The result screens' requests.
    SettingsStore& store = GetEngine().Store();
    // Restart is handled first. From a list of 6 it leaves 3, so CanReset then fails and a NewPlay
    // set in the same frame is left to another stop or cleared.
    if (store.GetInt(StoreKeys::Restart) == 1) OnFlag(ResetKind::Restart);
    if (store.GetInt(StoreKeys::NewPlay) == 1) OnFlag(ResetKind::Next);

    // 4. Boarding and alighting, one step per frame.
    const int64_t listSize = static_cast<int64_t>(psg.size());
    // The else-if chain lets one step run per frame: the list built here is sent walking by a
    // later update, when its new size has been read.
    if (isPessengerGenrate) {
        BuildPassengerList();
    } else if (isMoving && count < listSize) {
        // Empty entries are counted too, so count reaches the list size even when a passenger no
        // longer exists.
        for (auto& p : psg) {
            if (PassengerController* w = Walker(p.Get())) w->MovementTowardbus(tempList);
            ++count;
        }
        isMoving = false;
    } else if (dropPessenger && count < listSize) {
        // Rebuilt for each alighting; a missing child is left out, so the list can hold fewer than
        // three points.
        stopSide.clear();
        for (int i = 0; i < 3; ++i)
            if (SceneObject* c = Object().GetChild(i)) stopSide.push_back(c);
        if (count == 0 && loopClose)
            for (auto& p : psg) SetWaypoint(p.Get(), 4);  // from the last boarding waypoint
        for (auto& p : psg) {
            if (PassengerController* w = Walker(p.Get())) w->MovementOutwardFromBus(stopSide);
            ++count;
        }
        dropPessenger = false;
    }
}

// The waiting passengers come first and the copies after them, the order Reset relies on. Three
// waiting plus three copies give the 6 of kFullList. When copying is impossible the waiting
// passengers still board alone.
void BusStop::BuildPassengerList() {
    psg.clear();
    psg.insert(psg.end(), PessengerArr.begin(), PessengerArr.end());
    SceneObject* side = Side.Get();
    if (NoofPassengers > 0 && !side) {
        Log::Error("BusStop: the stop has no Side (child 0); no passengers are copied");
    } else if (NoofPassengers > 0 && PessengerArr.empty()) {
        Log::Error("BusStop: PessengerArr is empty; no passengers are copied");
    } else if (NoofPassengers > 0) {
        const Vec3 p = side->Position();
        const Quat rotation = side->Rotation();
        const int templates = static_cast<int>(PessengerArr.size());
        for (int32_t i = 0; i < NoofPassengers; ++i) {
            SceneObject* templ =
                PessengerArr[static_cast<size_t>(GetEngine().GetRandom().Range(0, templates))].Get();
            if (!templ) {
                Log::Warning("BusStop: a PessengerArr entry is not set; that copy is skipped");
                continue;
            }
            const float f = static_cast<float>(i);
            // The copies form a slanting row along the world axes, whatever way Side is turned:
            // copy 0 stands at Side, copy 1 at +1 x and +2 z, copy 2 at +2 x and +4 z.
            psg.push_back(GetScene().Instantiate(*templ, p + Vec3{f, 0.0f, 2.0f * f}, rotation));
        }
    }
    Log::Infof("After Total Pessengers :{}", psg.size());
    isPessengerGenrate = false;
    isMoving = true;
}

// A destination stop can hold the same six passengers, so the list size alone does not tell where
// they boarded; the stored bus is needed as well.
bool BusStop::CanReset() const {
    return Bus() && psg.size() >= kFullList;
}

// Runs each frame while the flag is 1. The search asks for an active stop because an inactive one
// gets no update and would leave the request standing.
void BusStop::OnFlag(ResetKind kind) {
    if (CanReset()) {
        Reset(kind);
        return;
    }
    // Only the stop where the passengers boarded can put them back; leave the
    // request to it when it is active, so it acts in its own update.
    for (BusStop* other : GetScene().FindObjectsOfType<BusStop>())
        if (other != this && other->IsActiveAndEnabled() && other->CanReset()) return;
    // Nobody can: clear the request so that it cannot fire in a later level.
    const char* key = kind == ResetKind::Restart ? StoreKeys::Restart : StoreKeys::NewPlay;
    GetEngine().Store().SetInt(key, 0);
    Log::Warningf("BusStop: \"{}\" with no stop holding the boarded passengers; cleared", key);
}

// RestartLevel and NextLevel come here without asking CanReset, so the loops are bounded by the
// list's real size and each entry is checked for null.
void BusStop::Reset(ResetKind kind) {
    SettingsStore& store = GetEngine().Store();
    // 1.-3.
    store.SetInt(kind == ResetKind::Restart ? StoreKeys::Restart : StoreKeys::NewPlay, 0);
    count = 0;
    // Otherwise the next update's seating pass would put the passengers straight back on the bus.
    if (PlayerController* bus = Bus()) bus->sitPessenger = false;

    // 4. The waiting passengers back to their spots.
    SceneObject* parent = pessengerParent.Get();
    for (size_t i = 0; i < kKeptPassengers && i < psg.size(); ++i) {
        SceneObject* p = psg[i].Get();
        if (!p) continue;
        p->SetParent(parent);
        // Passenger i takes the spot of child i; without a parent or that child it is given no new
        // place.
        if (SceneObject* spot = parent ? parent->GetChild(static_cast<int>(i)) : nullptr) {
            p->SetPosition(spot->Position());
            p->SetRotation(spot->Rotation());
        }
    }

    // 5.
    Log::Infof("{}{}",
               kind == ResetKind::Restart ? "RestartPessengerCount :" : "NextPessengerCount :", psg.size());
    for (size_t i = 0; i < kFullList && i < psg.size(); ++i) {
        SceneObject* p = psg[i].Get();
        Log::Infof("Name : {}", p ? p->Name() : std::string());
    }

    // 6. The waiting passengers stand free again; the copies go.
    for (size_t i = 0; i < kKeptPassengers && i < psg.size(); ++i) {
        SceneObject* p = psg[i].Get();
        if (!p) continue;
        // Undoes what the seating pass set when it took the passenger aboard.
        PhysicsLink::SetBodyCarried(*p, false);
        PhysicsLink::SetColliderTrigger(*p, false);
        PhysicsLink::SetColliderEnabled(*p, true);  // seated passengers had theirs off
        SetWaypoint(p, 0);
        // Waiting again: neither walking in nor out.
        if (PassengerController* w = Walker(p)) {
            w->inSideBus = false;
            w->outsideBus = false;
        }
        // The hiding call after an alighting may have switched them off.
        p->SetActive(true);
    }
    // Index 3 is read every time because each erase moves the next copy down into it: a list of 6
    // shrinks to 5, 4 and then 3, leaving entries 0 to 2.
    for (int k = 0; k < 3 && psg.size() > kKeptPassengers; ++k) {
        SceneObject* copy = psg[kKeptPassengers].Get();
        SetWaypoint(copy, 0);
        if (copy) GetScene().Destroy(copy);
        psg.erase(psg.begin() + static_cast<std::ptrdiff_t>(kKeptPassengers));
    }

    // 7. Next: the finished city's departure stop and the finished route's destination stop go.
    if (kind != ResetKind::Next) return;
    // By now the flag is cleared and the passengers are back, so a missing controller costs only
    // the hiding of the stops.
    GameController* gc = gameController.Get();
    if (!gc) {
        Log::Error("BusStop: gameController is not set; the finished stops stay shown");
        return;
    }
    // Both stored numbers are used as indexes from 0. The departure stop is checked on its own, so
    // a bad route number does not keep it shown.
    const int32_t oldCity = store.GetInt(StoreKeys::OldCity);
    const int32_t oldPath = store.GetInt(StoreKeys::OldPath);
    if (oldCity < 0 || static_cast<size_t>(oldCity) >= gc->pessengerPickPoints.size()) {
        Log::Warningf("BusStop: \"OldCity\" {} has no departure stop; not hidden", oldCity);
    } else {
        Hide(gc->pessengerPickPoints[static_cast<size_t>(oldCity)].Get());
    }
    // The order of the tests matters: the city must be known to be in range before its cityPath is
    // read for the route check.
    if (oldCity < 0 || static_cast<size_t>(oldCity) >= gc->cities.size() || oldPath < 0 ||
        static_cast<size_t>(oldPath) >= gc->cities[static_cast<size_t>(oldCity)].cityPath.size()) {
        Log::Warningf("BusStop: \"OldCity\" {} / \"OldPath\" {} has no destination stop; not hidden", oldCity,
                      oldPath);
    } else {
        Hide(gc->cities[static_cast<size_t>(oldCity)]
                 .cityPath[static_cast<size_t>(oldPath)]
                 .pessengerDropPoint.Get());
    }
}
