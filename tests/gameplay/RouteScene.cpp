#include "RouteScene.h"

#include "engine/anim/AnimatorController.h"
#include "engine/core/Time.h"
#include "engine/packages/vehicle/VehicleCamera.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/physics/BoxCollider.h"
#include "engine/reflect/TypeRegistry.h"
#include "gameplay/StoreKeys.h"

#include <gtest/gtest.h>

// Grows the count and the list together, so times holds the game time of each toggle in order.
void FakeDoorAnimation::DoorAnimation() {
    ++toggles;
    times.push_back(GetTime().GameTime());
}

// Passengers walk forward by their animation at 3 units per second times "aniSpeed";
// above 0.8 they sit still.
std::shared_ptr<AnimatorController> PassengerWalkAnimation() {
    // Sitting can be entered from any state, but the way back to walking goes through Idle. At
    // aniSpeed 0.3 a seated passenger first meets the "less than 0.8" condition to Idle, then the
    // "greater than 0.01" condition to Walk, and moves at 3 x 0.3 = 0.9 units per second.
    std::string error;
    auto c = AnimatorController::FromJson(JsonValue::parse(R"({
        "name": "Passenger",
        "parameters": [{"name": "aniSpeed", "type": "float", "default": 0}],
        "states": [{"name": "Idle"},
                   {"name": "Walk", "speedParameter": "aniSpeed",
                    "tracks": [{"type": "move", "velocity": [0, 0, 3]}]},
                   {"name": "Sit"}],
        "transitions": [
            {"from": "*", "to": "Sit", "conditions": [{"parameter": "aniSpeed", "greater": 0.8}]},
            {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "aniSpeed", "greater": 0.01}]},
            {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "aniSpeed", "less": 0.01}]},
            {"from": "Sit", "to": "Idle", "conditions": [{"parameter": "aniSpeed", "less": 0.8}]}]
    })"),
                                          error);
    // EXPECT, because ASSERT can only be used in functions returning void. After a parse failure
    // the null pointer is still returned to the caller.
    EXPECT_TRUE(c) << error;
    return c;
}

// One state and no transitions: the parameter is only a flag to be set and read back through
// IsFaded, and no picture changes with it.
std::shared_ptr<AnimatorController> FadeAnimation() {
    std::string error;
    auto c = AnimatorController::FromJson(JsonValue::parse(R"({
        "name": "Fade",
        "parameters": [{"name": "isTrue", "type": "bool", "default": false}],
        "states": [{"name": "Clear"}]
    })"),
                                          error);
    EXPECT_TRUE(c) << error;
    return c;
}

// The registry is global and outlives a single scene, so the registration sits in the initializer
// of a static local. It runs on the first call in the process, and later scenes skip it.
void RegisterTestStandIns() {
    static const bool done = [] {
        TypeRegistry& reg = TypeRegistry::Global();
        reg.Component<FakeDoorAnimation>("PassengerAndLagguageDoorAnimation")
            .Method("DoorAnimation", &FakeDoorAnimation::DoorAnimation);
        reg.Component<FakeResultScreens>("FakeResultScreens")
            .Field("timer", &FakeResultScreens::timer)
            .Method("ShowRouteSelection", &FakeResultScreens::ShowRouteSelection)
            .Method("showLevelFailed", &FakeResultScreens::showLevelFailed)
            .Method("showlevelComplete", &FakeResultScreens::showlevelComplete);
        return true;
    }();
    (void)done;
}

namespace {

// The centre is relative to the object. A box whose centre is half its height stands on the
// object's origin, as with the passengers' 1.8 high box centred at 0.9.
BoxCollider* Box(SceneObject* o, Vec3 size, Vec3 center, bool trigger) {
    auto* box = o->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetCenter(center);
    box->SetIsTrigger(trigger);
    return box;
}

}  // namespace

RouteScene::RouteScene(RouteSceneOptions options) : w(options.frameTime) {
    RegisterGameplayForTests();
    RegisterTestStandIns();
    // Vehicle state is shared beyond one scene, so what an earlier test left behind is cleared
    // before this bus is created.
    VehicleController::ResetSharedState();
    w.store().SetInt(StoreKeys::CurrentLevel, 1);
    Scene& scene = w.scene();
    scene.BeginBuild();

    SceneObject* ground = w.Create("Ground");
    // One unit thick and centred at -0.5, so the walking surface lies exactly at y = 0.
    Box(ground, {1000, 1, 1000}, {0, -0.5f, 0}, false);

    // The screen manager, the level controller and the countdown.
    screens = w.Add<FakeResultScreens>("Canvas");
    SceneObject* controller = w.Create("GameController");
    gc = controller->AddComponent<GameController>();
    timer = controller->AddComponent<Timer>();
    timer->gameManager = &screens->Object();
    screens->timer = timer;

    // Cameras, canvas, fade overlay, a door.
    gamePlayCanvas = w.Create("GamePlayCanvas");
    fadeCam = w.Create("FadeCam");
    fadeCam->SetActive(false);
    SceneObject* overlay = w.Create("FadeOverlay");
    fadeAnim = overlay->AddComponent<Animator>();
    fadeAnim->controller = FadeAnimation();
    SceneObject* doorObject = w.Create("Door");
    doorObject->SetTag("Door");
    door = doorObject->AddComponent<FakeDoorAnimation>();

    // The bus, with its boarding path (door on the +x side) and seats.
    bus = w.Create("Bus");
    bus->SetTag("Player");
    bus->SetActive(false);  // the level set-up shows it
    busBody = bus->AddComponent<Rigidbody>();
    // With the vehicle package the wheels carry a heavy body that may tilt. Without it nothing
    // would hold the bus up or level, so gravity is off and rotation is frozen.
    busBody->SetMass(options.withVehicle ? 12000.0f : 1000.0f);
    busBody->SetFreezeRotation(!options.withVehicle);
    busBody->SetUseGravity(options.withVehicle);
    Box(bus, {2.5f, 3.0f, 10.0f}, {0, 1.5f, 0}, false);
    // Offsets from the bus, in walking order. The body's side is at x = 1.25: the first point lies
    // outside it, the second just inside, and the rest lead down the middle to z = -1.5, just
    // ahead of the first seats at z = -2.
    const Vec3 path[] = {{3.0f, 0, 3.0f}, {1.0f, 0, 3.0f}, {0, 0, 2.0f}, {0, 0, 0}, {0, 0, -1.5f}};
    for (int i = 0; i < 5; ++i) {
        SceneObject* p = w.Create("WayPoint" + std::to_string(i), bus);
        p->SetTag("wayPoint");
        p->SetLocalPosition(path[i]);
        Box(p, {0.8f, 2.0f, 0.8f}, {0, 1.0f, 0}, true);
        waypoints.push_back(p);
    }
    for (int i = 0; i < 6; ++i) {
        SceneObject* seat = w.Create("Seat" + std::to_string(i), bus);
        // Even seats go to the -x side and odd ones to the +x side. The integer division makes
        // rows of two: seats 0 and 1 at z = -2, 2 and 3 at -3, 4 and 5 at -4.
        seat->SetLocalPosition({i % 2 == 0 ? -0.8f : 0.8f, 0.6f, -2.0f - static_cast<float>(i / 2)});
        seats.push_back(seat);
    }
    // Without this option the vehicle pointer stays null, so tests of the plain body must not use
    // it.
    if (options.withVehicle) {
        vehicle = bus->AddComponent<VehicleController>();
        vehicle->keyboardInput = false;
    }
    pc = bus->AddComponent<PlayerController>();
    drivingCam = w.Create("DrivingCam");
    if (options.withVehicle) drivingCam->AddComponent<VehicleCamera>()->target = bus;
    pc->wayPointsList = waypoints;
    pc->SeatPositsion = seats;
    pc->animFadeCam = fadeAnim;
    pc->gamePlayCanvas = gamePlayCanvas;
    pc->drivingCam = drivingCam;
    pc->fadeCam = fadeCam;
    pc->gamePlayCanvus = &screens->Object();

    // The waiting passengers and their return spots.
    waiting = w.Create("Pessengers");
    waiting->SetPosition({8.0f, 0, 3.0f});
    // Spots and passengers use the same offsets, so passenger i starts on spot i, at world x = 8 +
    // i and z = 3. That z is also the first way point's while the bus is at the origin, which
    // makes the walk to it a straight line along -x.
    for (int i = 0; i < 3; ++i)
        w.Create("Spot" + std::to_string(i), waiting)->SetLocalPosition({static_cast<float>(i), 0, 0});
    auto walk = PassengerWalkAnimation();
    for (int i = 0; i < 3; ++i) {
        SceneObject* p = w.Create("Passenger" + std::to_string(i), waiting);
        p->SetLocalPosition({static_cast<float>(i), 0.0f, 0.0f});
        p->SetEulerAngles({0, 270.0f, 0});  // facing the bus
        auto* anim = p->AddComponent<Animator>();
        anim->controller = walk;
        auto* body = p->AddComponent<Rigidbody>();
        // Keeps the walkers upright when they bump into each other or the bus.
        body->SetFreezeRotation(true);
        body->SetMass(70.0f);
        Box(p, {0.5f, 1.8f, 0.5f}, {0, 0.9f, 0}, false);
        p->AddComponent<PassengerController>()->anim = anim;
        passengers.push_back(p);
    }

    // The departure stop: child 0 is Side, child 1 the marker.
    startStop = w.Create("StartStop");
    startStop->SetTag("Start");
    startStop->SetActive(false);  // the level set-up shows it
    // Reaches from -8 to 8 in x and from -12 to 12 in z, so a bus of 2.5 by 10 at the origin
    // stands wholly inside.
    Box(startStop, {16, 6, 24}, {0, 3, 0}, true);
    // Creation order matters: the end-to-end test finds the marker as child 1.
    w.Create("Side", startStop)->SetLocalPosition({8.0f, 0, -6.0f});
    w.Create("Marker", startStop);
    departure = startStop->AddComponent<BusStop>();
    departure->gameController = gc;
    departure->pessengerParent = waiting;
    for (SceneObject* p : passengers) departure->PessengerArr.push_back(p);

    // The destination stop: children 0 to 2 are the drop points.
    endStop = w.Create("EndStop");
    endStop->SetTag("Finish");
    endStop->SetActive(false);  // shown when the route is chosen
    endStop->SetPosition({kDestinationX, 0, 0});
    Box(endStop, {16, 6, 24}, {0, 3, 0}, true);
    for (int i = 0; i < 3; ++i)
        w.Create("Drop" + std::to_string(i), endStop)
            ->SetLocalPosition({10.0f, 0, -4.0f + 4.0f * static_cast<float>(i)});
    // No waiting passengers are listed here; the end-to-end test expects this stop to receive its
    // six from the bus.
    destination = endStop->AddComponent<BusStop>();
    destination->gameController = gc;
    destination->pessengerParent = waiting;

    // The level set-up's tables: one city, one route.
    routeSprite = w.Create("RouteSprite");
    routeSprite->SetActive(false);
    routeMarkers = w.Create("RouteMarkers");
    routeMarkers->SetActive(false);
    SceneObject* busSpawn = w.Create("BusSpawn");
    // The vehicle starts at 0.6 and needs time to settle on its wheels. The plain body has no
    // gravity and hovers at 0.1, clear of the ground.
    busSpawn->SetPosition({0, options.withVehicle ? 0.6f : 0.1f, 0});
    SceneObject* driverSpawn = w.Create("DriverSpawn");
    SceneObject* driver = w.Create("Driver");
    SceneObject* groupSpawn = w.Create("GroupSpawn");
    // The same place as the group, so putting the group at its spawn point does not shift the
    // layout.
    groupSpawn->SetPosition(waiting->Position());
    gc->driver = driver;
    gc->_Pessengers = waiting;
    gc->bus = {bus};
    gc->pessengerPickPoints = {startStop};
    gc->busStartSpwan = {busSpawn};
    gc->driverSpwan = {driverSpawn};
    gc->pessengersSpwan = {groupSpawn};
    City city;
    city.startingCityName = "Madrid";
    CityPaths route;
    route.endCityName = "Berlin";
    route.gameTime = 300.0f;
    route.gameShowTime = 300.0f;
    route.pathDistane = 85;
    route.cash = 400;
    route.pathSprite = routeSprite;
    route.pessengerDropPoint = endStop;
    city.cityPath = {route};
    city.pathPointsObject = {routeMarkers};
    gc->cities = {city};

    scene.EndBuild();
}

// Clears the shared vehicle state for tests that do not build a RouteScene. The body runs before
// the members are destroyed, so the world and its bus still exist at this point.
RouteScene::~RouteScene() {
    VehicleController::ResetSharedState();
}

// RouteSelected is written last, once the set-up for the route has run. The end-to-end test then
// waits for it to become 2, its sign that boarding has begun.
void RouteScene::ChooseRoute() {
    w.store().SetInt(StoreKeys::SelectedPath, 1);
    gc->_GameController(w.store().GetInt(StoreKeys::CurrentLevel), 1);
    w.store().SetInt(StoreKeys::RouteSelected, 1);
}

// Keeps the bus's rotation and always sets the velocity, so speed from before the move does not
// carry on. No frame is run here; the caller ticks the world to let the stops notice.
void RouteScene::PlaceBus(Vec3 position, Vec3 velocity) {
    busBody->Teleport(position, bus->Rotation());
    busBody->SetVelocity(velocity);
}

// Covers only the three passengers created by the scene, so i must be below 3. Others are reached
// through a stop's psg list.
PassengerController* RouteScene::Walker(size_t i) const {
    return passengers[i]->GetComponent<PassengerController>();
}

// A snapshot in list order: passengers added to or removed from the stop later do not change the
// returned vector.
std::vector<SceneObject*> RouteScene::List(const BusStop& stop) const {
    std::vector<SceneObject*> out;
    for (auto& p : stop.psg) out.push_back(p.Get());
    return out;
}
