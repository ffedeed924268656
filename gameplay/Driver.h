// Driver: the bus driver walking up to the bus at the start of a level. One
// second after the scene starts his walking animation begins (the animation
// carries him). When he reaches the door point next to the bus (a trigger
// volume tagged "DriverPoint"), he plays his door animation, the bus doors
// toggle a second later, the screen fades to black, and when it clears the
// walking figure is gone and the seated driver (the door point's first
// child) is shown. With `isDriverCutScene` the bus is held in cut-scene mode
// until he is seated. The route list does not open before he is aboard; the
// player then drives the bus the few metres into the departure stop.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "gameplay/PlayerController.h"

class Driver : public Component {
  public:
    bool isDriverCutScene = false;      // hold the bus in cut-scene mode from the start
    Ref<Animator> driverAnim;           // the walking driver; triggers "Walking" and "DoorOpen"
    Ref<Animator> camFade;              // the fade overlay; bool "isTrue" (true: black)
    Ref<SceneObject> driver;            // the seated driver, found at the door point
    Ref<PlayerController> pController;  // the bus controller, found on start
    Ref<SceneObject> buttonCanvus;      // on-screen buttons, hidden on start

    // The timetable from arrival at the door point, in seconds.
    static constexpr float kWalkAfter = 1.0f;
    static constexpr float kDoorsAfter = 1.0f;
    static constexpr float kFadeOnAfter = 1.2f;
    static constexpr float kFadeOffAfter = 5.0f;

    // Delayed-call targets.
    void Walking();
    void DoorOpen();
    void FadeCameraOn();
    void FadeCameraOff();

    // Ends a walk-in that a finished level left pending: the figure goes and
    // the driver is in his seat at once.
    void EndLevelTimetables();

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
};
