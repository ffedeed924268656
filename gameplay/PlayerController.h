// PlayerController: on every drivable bus (tagged "Player"). It turns the bus
// standing still in a stop zone into the level's events: in the departure
// zone (tag "Start") it opens the route list until a route is chosen, then
// starts the boarding cut scene; in the destination zone (tag "Finish") it
// starts the alighting cut scene and completes the level two seconds later.
// During a cut scene it takes driving away from the player, shows the
// cut-scene camera with its fade overlay, works the doors and hands the
// passengers to the stops on a fixed timetable of delayed calls. It also
// holds passenger comfort, whose exhaustion fails the level.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <array>
#include <cstdint>
#include <vector>

class BusStop;

class PlayerController : public Component {
  public:
    std::vector<Ref<SceneObject>> wayPointsList;     // the boarding path, at least five waypoints
    std::vector<Ref<SceneObject>> SeatPositsion;     // the seats, at least one per passenger
    Ref<Animator> animFadeCam;                       // fade overlay; bool "isTrue" (true: black)
    Ref<SceneObject> gamePlayCanvas;                 // in-level controls; hidden in cut scenes
    Ref<SceneObject> drivingCam;                     // the driving camera (carries VehicleCamera)
    Ref<SceneObject> fadeCam;                        // the cut-scene camera
    Ref<SceneObject> gamePlayCanvus;                 // the object carrying the screen manager
    bool iSCutScene = false;                         // a cut scene runs: driving is held off
    bool isPessengerDrooped = false;                 // the alighting timetable is scheduled
    bool sitPessenger = false;                       // the departure stop keeps the passengers seated
    std::vector<Ref<SceneObject>> allPessengerList;  // the passengers riding in the bus
    float pessengerComfort = 100.0f;                 // passenger comfort; 100 is full
    bool go = false;                                 // boarding began: schedule its timetable
    bool goAgain = false;                            // alighting began: schedule its timetable
    int32_t pickDropCount = 0;                       // 1: a zone has reacted; leave it first

    // Standing: the length of the bus's velocity is below this (units per second).
    static constexpr float kStandingSpeed = 1.0f;

    // Operations (most run as delayed calls of the cut-scene timetables).
    void CutScene();
    void showControl();
    void BusDoorOpenClose();
    void FadeCameraOn();
    void FadeCameraOff();
    void PessengerSit();
    void LevelCompleted();
    void StartEngine();

    // Ends what the finished level still has scheduled on the bus: the cut-scene
    // timetables and a pending level complete. The fade clears, and the bus no
    // longer counts as arrived. Run by the result flows before the next level.
    void EndLevelTimetables();
    // The destination zone the bus stood in during this level (nullptr before).
    SceneObject* ArrivedAt() const { return arrivedAt_.Get(); }
    // The walking driver takes his seat before the route list may open.
    void SetDriverAboard(bool aboard) { driverAboard_ = aboard; }
    bool DriverAboard() const { return driverAboard_; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // The work of the trigger callbacks, given the zone's object: once per
    // physics step while the bus is in the zone, and once when it has left.
    // The bus has several colliders (its body and the boarding path's
    // volumes), each reported on its own; the callbacks fold them into one.
    void StayInZone(SceneObject& zone);
    void LeaveZone(SceneObject& zone);

    // Whether the bus counts as standing now.
    bool IsStanding() const;
    // Whether part of the bus is inside a stop zone now.
    bool InStopZone() const { return !zones_.empty(); }

  private:
    struct ZoneContact {
        const SceneObject* zone = nullptr;
        int colliders = 0;  // colliders of the bus inside the zone
    };
    static bool IsStopZone(const SceneObject& zone);
    void StandInDeparture(SceneObject& zone, BusStop* stop);
    void StandInDestination(SceneObject& zone, BusStop* stop);
    void SetFade(bool black);

    // True when the zone reached is the destination of the route now played.
    bool ArrivedAtCurrentDestination() const;

    Ref<SceneObject> arrivedAt_;
    bool driverAboard_ = true;
    std::vector<ZoneContact> zones_;
    double stayStep_ = -1.0;                      // the physics step of the stays below
    std::array<const SceneObject*, 4> stayed_{};  // zones already handled in that step
    size_t stayedCount_ = 0;
};
