// BusStop: one bus stop of the gameplay scene, on the stop object next to the
// trigger volume of its zone. A departure stop (tag "Start") holds the waiting
// passengers: when the bus controller starts boarding it builds the passenger
// list (the waiting passengers plus copies), sends everyone walking into the
// bus and keeps them in their seats while the bus drives. A destination stop
// (tag "Finish") receives the list from the bus and sends the passengers out
// to its three drop points. After a level the result screens ask, through the
// stored flags "Restart" and "NewPlay", for the passengers to be put back;
// the stop where they boarded does that.
//
// Children of a stop object: 0 is `Side` on a departure stop (where the copies
// stand) and the first drop point on a destination stop; 0, 1 and 2 are a
// destination stop's drop points; 1 on a departure stop is its marker.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <cstdint>
#include <vector>

class GameController;
class PlayerController;

class BusStop : public Component {
  public:
    Ref<GameController> gameController;  // the level set-up (read by the next-level reset)
    Ref<SceneObject> pessengerParent;    // where the waiting passengers return; children 0-2 are the spots
    std::vector<Ref<SceneObject>> PessengerArr;  // the waiting passengers, also the copies' templates
    int32_t NoofPassengers = 3;                  // copies made when boarding begins
    Ref<SceneObject> player;                     // the bus that boarded here
    bool isPlayer = false;                    // the next step with the bus in the zone stores it in `player`
    bool isInvokeSit = false;                 // the first seating frame schedules "SitPessenger"
    bool isPick = true;                       // the bus controller's latch for a first departure
    Ref<SceneObject> Side;                    // child 0: where the copies are placed
    std::vector<Ref<SceneObject>> psg;        // the passenger list
    std::vector<Ref<SceneObject>> tempList;   // the bus's boarding waypoints
    std::vector<Ref<SceneObject>> seatsList;  // the bus's seats
    std::vector<Ref<SceneObject>> stopSide;   // children 0-2: the drop points
    bool isPessengerGenrate = false;          // the next update builds the passenger list
    bool isMoving = false;                    // the next update sends the passengers in
    bool loopClose = true;                    // the first seating or alighting pass still sets the index
    bool dropPessenger = false;               // the next update sends the passengers out
    bool isPessengersDroped = false;          // this stop has hidden its passengers after an alighting
    int32_t count = 0;                        // passengers already sent walking, in or out

    // Operations of the bus controller and the delayed calls.
    void ActivePlayers(std::vector<Ref<SceneObject>> wayPoints, std::vector<Ref<SceneObject>> seats);
    void DropPessenger(std::vector<Ref<SceneObject>> Pessengers);
    void SitPessenger();
    void PessengerDroped();
    void RestartLevel();
    void NextLevel();

    // Ends what the finished level still has scheduled on this stop (the
    // seating and hiding calls, a pending boarding or alighting step) and
    // readies it for a new level: a destination lets passengers off again and
    // a departure stop hides them again after the next alighting.
    void EndLevelTimetables();

    void Start() override;
    void OnDisable() override;
    void Update() override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // The work of the trigger callbacks, given the other collider's object.
    void StayInZone(SceneObject& other);
    void LeaveZone(SceneObject& other);

    // True when this stop can put the passengers back: it holds the bus that
    // boarded here and the list of the waiting passengers and their copies.
    bool CanReset() const;

    // The passengers of a full list that the resets keep (the waiting ones) and
    // the size such a list has.
    static constexpr size_t kKeptPassengers = 3;
    static constexpr size_t kFullList = 6;

  private:
    enum class ResetKind { Restart, Next };
    // Acts on a set flag: resets if this stop can, leaves it to the stop that
    // can, or clears it when no active stop can.
    void OnFlag(ResetKind kind);
    void Reset(ResetKind kind);
    void BuildPassengerList();
    PlayerController* Bus() const;

    bool seatWarningGiven_ = false;
};
