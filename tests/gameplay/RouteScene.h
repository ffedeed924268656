// RouteScene: a small gameplay scene built in code: one city ("Madrid") with
// one route ("Berlin"), one bus with a five-point boarding path and six seats,
// a departure stop with three waiting passengers, a destination stop with
// three drop points, the cameras and canvases the bus controller works, a
// stand-in screen manager and a door that counts its toggles.
//
//   departure stop (tag "Start") at the origin, its zone 16 x 6 x 24
//   destination stop (tag "Finish") at x = 200
//   the bus (tag "Player") starts at the departure stop
//
// With `withVehicle` the bus carries the vehicle package's controller and
// rests on its wheels; without it the bus is a body without gravity whose
// velocity a test sets directly.
#pragma once

#include "FakeResultScreens.h"
#include "GameplayTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/BusStop.h"
#include "gameplay/GameController.h"
#include "gameplay/PassengerController.h"
#include "gameplay/PlayerController.h"
#include "gameplay/Timer.h"

#include <memory>
#include <vector>

class VehicleController;

// Counts the door toggles that the bus controller asks for.
class FakeDoorAnimation : public Component {
  public:
    int toggles = 0;
    std::vector<double> times;
    void DoorAnimation();
};

struct RouteSceneOptions {
    bool withVehicle = false;
    float frameTime = 0.02f;
};

class RouteScene {
  public:
    explicit RouteScene(RouteSceneOptions options = {});
    ~RouteScene();

    TestWorld w;
    FakeResultScreens* screens = nullptr;
    GameController* gc = nullptr;
    Timer* timer = nullptr;

    SceneObject* bus = nullptr;
    PlayerController* pc = nullptr;
    Rigidbody* busBody = nullptr;
    VehicleController* vehicle = nullptr;
    std::vector<Ref<SceneObject>> waypoints;
    std::vector<Ref<SceneObject>> seats;

    SceneObject* startStop = nullptr;
    BusStop* departure = nullptr;
    SceneObject* endStop = nullptr;
    BusStop* destination = nullptr;
    SceneObject* waiting = nullptr;  // pessengerParent and _Pessengers
    std::vector<SceneObject*> passengers;

    SceneObject* drivingCam = nullptr;
    SceneObject* fadeCam = nullptr;
    SceneObject* gamePlayCanvas = nullptr;
    Animator* fadeAnim = nullptr;
    FakeDoorAnimation* door = nullptr;
    SceneObject* routeSprite = nullptr;
    SceneObject* routeMarkers = nullptr;

    static constexpr float kDestinationX = 200.0f;

    // Frames until `done` holds (false after `maxSeconds` of frames).
    template <class F>
    bool RunUntil(F done, float maxSeconds) {
        const double end = w.time().UnscaledTime() + maxSeconds;
        while (!done()) {
            if (w.time().UnscaledTime() >= end) return false;
            w.Tick();
        }
        return true;
    }
    // What the route list does when route 1 is picked.
    void ChooseRoute();
    // Puts the bus at a place, at rest (or at the velocity given).
    void PlaceBus(Vec3 position, Vec3 velocity = {0, 0, 0});
    bool IsFaded() const { return fadeAnim->GetBool("isTrue"); }
    PassengerController* Walker(size_t i) const;
    // Passengers in the departure stop's list, waiting ones first.
    std::vector<SceneObject*> List(const BusStop& stop) const;
};

// The animations of the scene: passengers ("aniSpeed") and the fade overlay ("isTrue").
std::shared_ptr<AnimatorController> PassengerWalkAnimation();
std::shared_ptr<AnimatorController> FadeAnimation();
// Registers the stand-ins for the screen manager and the doors with the global registry (once).
void RegisterTestStandIns();
