#include "gameplay/PlayerController.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/store/SettingsStore.h"
#include "gameplay/BusStop.h"
#include "gameplay/GameController.h"
#include "gameplay/PhysicsLink.h"
#include "gameplay/ResultScreens.h"
#include "gameplay/StoreKeys.h"
#include "gameplay/VehicleLink.h"

namespace {

void SetShown(const Ref<SceneObject>& o, bool shown) {
    if (SceneObject* object = o.Get()) object->SetActive(shown);
}

void HideChild(SceneObject& zone, int index) {
    if (SceneObject* child = zone.GetChild(index)) child->SetActive(false);
}

}  // namespace

// --- Operations -----------------------------------------------------------------

void PlayerController::CutScene() {
    VehicleLink::SetDrivingEnabled(Object(), false);
    PhysicsLink::SetBodyKinematic(Object(), true);
    SetShown(drivingCam, false);
    SetShown(fadeCam, true);
    SetShown(gamePlayCanvas, false);
    iSCutScene = true;
}

void PlayerController::showControl() {
    VehicleLink::ShowCamera(drivingCam.Get());
    SetShown(fadeCam, false);
    SetShown(gamePlayCanvas, true);
    iSCutScene = false;
    PhysicsLink::SetBodyKinematic(Object(), false);
    VehicleLink::SetDrivingEnabled(Object(), true);
    GetEngine().GetSystem<AudioSystem>().SetPaused(false);
}

void PlayerController::BusDoorOpenClose() {
    // Every door leaf toggles: a closed door opens, an open one closes.
    // The doors' animation lives in cabin/, which builds on gameplay/, so
    // gameplay/ cannot include it: the leaves are found by their "Door" tag
    // and their DoorAnimation is called through the type registry by name.
    const TypeRegistry& reg = TypeRegistry::Global();
    for (SceneObject* door : GetScene().FindAllWithTag("Door")) {
        Component* animation = reg.FindComponentOn(*door, "PassengerAndLagguageDoorAnimation");
        if (!animation) {
            Log::Warningf("PlayerController: the door '{}' has no PassengerAndLagguageDoorAnimation",
                          door->Name());
            continue;
        }
        std::string error;
        if (!reg.InvokeByName(*animation, "DoorAnimation", &error))
            Log::Errorf("PlayerController: {}", error);
    }
}

void PlayerController::SetFade(bool black) {
    if (Animator* a = animFadeCam.Get()) a->SetBool("isTrue", black);
}

void PlayerController::FadeCameraOn() {
    SetFade(true);
}

void PlayerController::FadeCameraOff() {
    SetFade(false);
}

void PlayerController::PessengerSit() {
    sitPessenger = true;
}

void PlayerController::LevelCompleted() {
    // A call left over from an ended level (or a route other than the one now
    // played) pays nothing.
    if (!ArrivedAtCurrentDestination()) {
        Log::Info("PlayerController: the bus has not reached this level's destination; no level complete");
        return;
    }
    if (ResultScreens* screens = FindResultScreens(gamePlayCanvus.Get()))
        screens->showlevelComplete();
    else
        Log::Error("PlayerController: gamePlayCanvus has no result screens; the level cannot complete");
}

void PlayerController::StartEngine() {
    VehicleLink::ToggleEngine(Object());
}

void PlayerController::EndLevelTimetables() {
    CancelAllDelayedCalls();
    go = false;
    goAgain = false;
    isPessengerDrooped = false;
    arrivedAt_ = nullptr;
    SetFade(false);
}

bool PlayerController::ArrivedAtCurrentDestination() const {
    SceneObject* zone = arrivedAt_.Get();
    if (!zone || !zone->ActiveInHierarchy()) return false;
    const GameController* gc = GetScene().FindObjectOfType<GameController>();
    if (!gc) return true;  // no level set-up to compare with
    const SettingsStore& store = GetEngine().Store();
    const int32_t city = store.GetInt(StoreKeys::CurrentLevel) - 1;
    const int32_t route = store.GetInt(StoreKeys::SelectedPath) - 1;
    if (city < 0 || static_cast<size_t>(city) >= gc->cities.size()) return false;
    const auto& routes = gc->cities[static_cast<size_t>(city)].cityPath;
    if (route < 0 || static_cast<size_t>(route) >= routes.size()) return false;
    return routes[static_cast<size_t>(route)].pessengerDropPoint.Get() == zone;
}

// --- Lifecycle ------------------------------------------------------------------

void PlayerController::Start() {
    pessengerComfort = 100.0f;
    allPessengerList.clear();
    GetEngine().Store().SetInt(StoreKeys::RouteSelected, 0);
}

void PlayerController::OnEnable() {
    pessengerComfort = 100.0f;
    pickDropCount = 0;
    GetEngine().Store().SetInt(StoreKeys::RouteSelected, 0);
    zones_.clear();
    arrivedAt_ = nullptr;
}

// A hidden bus hears no trigger exits; its colliders enter anew when it is shown.
void PlayerController::OnDisable() {
    zones_.clear();
}

void PlayerController::Update() {
    // 1. Comfort used up fails the level, on every frame while it lasts.
    if (!(pessengerComfort > 0.0f)) {
        if (ResultScreens* screens = FindResultScreens(gamePlayCanvus.Get()))
            screens->showLevelFailed();
        else
            Log::Error("PlayerController: gamePlayCanvus has no result screens; the level cannot fail");
    }
    // 2. The boarding timetable, from this frame.
    if (go) {
        DelayedCall("FadeCameraOn", 12.0f);
        DelayedCall("PessengerSit", 15.0f);
        DelayedCall("FadeCameraOff", 15.0f);
        DelayedCall("BusDoorOpenClose", 17.2f);
        DelayedCall("showControl", 20.7f);
        go = false;
    }
    // 3. The alighting timetable.
    if (goAgain) {
        DelayedCall("FadeCameraOn", 3.0f);
        isPessengerDrooped = true;
        DelayedCall("FadeCameraOff", 6.0f);
        DelayedCall("BusDoorOpenClose", 10.2f);
        goAgain = false;
    }
    // 4. Nothing gives the player driving back during a cut scene.
    if (iSCutScene) {
        SetShown(drivingCam, false);
        VehicleLink::SetDrivingEnabled(Object(), false);
    }
}

// --- Stop zones -----------------------------------------------------------------

bool PlayerController::IsStanding() const {
    return PhysicsLink::Speed(Object()) < kStandingSpeed;
}

bool PlayerController::IsStopZone(const SceneObject& zone) {
    return zone.CompareTag("Start") || zone.CompareTag("Finish");
}

void PlayerController::OnTriggerEnter(Collider& other) {
    const SceneObject& zone = PhysicsLink::ObjectOf(other);
    if (!IsStopZone(zone)) return;
    for (ZoneContact& c : zones_)
        if (c.zone == &zone) {
            ++c.colliders;
            return;
        }
    zones_.push_back({&zone, 1});
}

void PlayerController::OnTriggerStay(Collider& other) {
    SceneObject& zone = PhysicsLink::ObjectOf(other);
    if (!IsStopZone(zone)) return;
    const double step = GetTime().FixedTime();
    if (step != stayStep_) {
        stayStep_ = step;
        stayedCount_ = 0;
    }
    for (size_t i = 0; i < stayedCount_; ++i)
        if (stayed_[i] == &zone) return;  // another collider of the bus in the same zone
    if (stayedCount_ < stayed_.size()) stayed_[stayedCount_++] = &zone;
    StayInZone(zone);
}

void PlayerController::OnTriggerExit(Collider& other) {
    SceneObject& zone = PhysicsLink::ObjectOf(other);
    if (!IsStopZone(zone)) return;
    for (size_t i = 0; i < zones_.size(); ++i)
        if (zones_[i].zone == &zone) {
            if (--zones_[i].colliders > 0) return;  // part of the bus is still inside
            zones_.erase(zones_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    LeaveZone(zone);
}

void PlayerController::StayInZone(SceneObject& zone) {
    if (!IsStopZone(zone)) return;
    const bool departure = zone.CompareTag("Start");
    if (pickDropCount != 0 || !IsStanding()) return;
    // An empty bus is only parked: the stop waits for its driver.
    if (VehicleLink::DriverAway(Object())) return;
    BusStop* stop = zone.GetComponent<BusStop>();
    if (departure)
        StandInDeparture(zone, stop);
    else
        StandInDestination(zone, stop);
}

void PlayerController::StandInDeparture(SceneObject& zone, BusStop* stop) {
    // The route list waits until the walking driver has taken his seat.
    if (!driverAboard_) return;
    SettingsStore& store = GetEngine().Store();
    // 1. The route list refreshes its rows.
    store.SetInt(StoreKeys::HitTrigger, 1);
    // 2.
    if (!store.HasKey(StoreKeys::RouteSelected)) {
        store.SetInt(StoreKeys::RouteSelected, 0);
        return;
    }
    const int32_t routeSelected = store.GetInt(StoreKeys::RouteSelected);
    // 3. No route yet: the route list opens.
    if (routeSelected == 0) {
        if (ResultScreens* screens = FindResultScreens(gamePlayCanvus.Get()))
            screens->ShowRouteSelection();
        else
            Log::Error("PlayerController: gamePlayCanvus has no result screens; no route list");
        SetShown(gamePlayCanvas, false);
        return;
    }
    // 4. Boarding has begun already.
    if (routeSelected != 1) return;
    // 5. Boarding begins.
    if (!stop) Log::Errorf("PlayerController: the departure zone '{}' has no BusStop", zone.Name());
    HideChild(zone, 1);
    if (stop) {
        stop->isPlayer = true;
        stop->isInvokeSit = true;
    }
    CutScene();
    BusDoorOpenClose();
    if (stop) stop->ActivePlayers(wayPointsList, SeatPositsion);
    go = true;
    store.SetInt(StoreKeys::RouteSelected, 2);
    pickDropCount += 1;
}

void PlayerController::StandInDestination(SceneObject& zone, BusStop* stop) {
    if (!stop) Log::Errorf("PlayerController: the destination zone '{}' has no BusStop", zone.Name());
    if (stop) stop->isInvokeSit = false;
    sitPessenger = false;
    HideChild(zone, 0);
    CutScene();
    BusDoorOpenClose();
    if (stop) stop->DropPessenger(allPessengerList);
    goAgain = true;
    pickDropCount += 1;
    arrivedAt_ = &zone;
    DelayedCall("LevelCompleted", 2.0f);
    allPessengerList.clear();
}

void PlayerController::LeaveZone(SceneObject& zone) {
    if (!IsStopZone(zone)) return;
    const bool departure = zone.CompareTag("Start");
    BusStop* stop = zone.GetComponent<BusStop>();
    if (!stop || pickDropCount == 0) return;
    // Every departure after boarding readies the bus for its destination: a
    // stop whose latch is spent (the bus comes back to a city after Next)
    // must not leave the destination deaf for the whole route.
    if (departure) {
        pickDropCount = 0;
        stop->isPick = false;
    } else if (stop->isPick) {
        pickDropCount = 0;
    }
}
