/*
 * Builds a level of cities, routes and buses in code and checks what the game controller shows,
 * places and starts from the numbers in the store. LevelScene fills the controller's tables while
 * its object is inactive, a test then adjusts the store, and Run() activates the object and ticks
 * once. City and route numbers count from 1 and the bus number from 0, with route 0 meaning that
 * none is chosen yet. The minimap's target is global and outlives a scene, so tests that set it
 * clear it at the end.
 */
#include "GameplayTestSupport.h"
#include "engine/core/Log.h"
#include "engine/packages/minimap/MinimapView.h"
#include "gameplay/GameController.h"
#include "gameplay/StoreKeys.h"
#include "gameplay/Timer.h"

#include <gtest/gtest.h>

namespace {

// A gameplay scene of four cities with two buses, built in code. Everything
// the set-up may show starts hidden; every spawn point has its own place.
struct LevelScene {
    TestWorld w{0.02f};
    GameController* gc = nullptr;
    Timer* timer = nullptr;
    SceneObject* group = nullptr;
    SceneObject* driver = nullptr;

    explicit LevelScene(int cityCount = 4, int routesPerCity = 4) {
        RegisterGameplayForTests();
        SceneObject* controller = w.Create("Controller");
        // An active controller could start with its tables still empty, so it stays inactive until
        // Run().
        controller->SetActive(false);  // configured first, started by Run()
        gc = controller->AddComponent<GameController>();
        timer = controller->AddComponent<Timer>();
        group = w.Create("Pessengers");
        driver = w.Create("Driver");
        for (int b = 0; b < 2; ++b) {
            SceneObject* bus = w.Create("Bus" + std::to_string(b));
            bus->SetActive(false);
            gc->bus.push_back(bus);
        }
        gc->driver = driver;
        gc->_Pessengers = group;
        for (int c = 0; c < cityCount; ++c) {
            // City index c lies at x = 100 * (c + 1), so city number 2, index 1, is at x = 200.
            const float x = 100.0f * static_cast<float>(c + 1);
            SceneObject* pick = w.Create("Pick" + std::to_string(c));
            pick->SetActive(false);
            gc->pessengerPickPoints.push_back(pick);
            // Bus, driver and passenger group get z = 1, 2, 3 and yaw 90, 180, 270, so a mix-up
            // between the three spawn tables would show in both position and rotation.
            gc->busStartSpwan.push_back(Place("BusSpawn", c, {x, 0, 1}, 90.0f));
            gc->driverSpwan.push_back(Place("DriverSpawn", c, {x, 0, 2}, 180.0f));
            gc->pessengersSpwan.push_back(Place("GroupSpawn", c, {x, 0, 3}, 270.0f));
            City city;
            city.startingCityName = "City" + std::to_string(c);
            for (int r = 0; r < routesPerCity; ++r) {
                CityPaths path;
                path.endCityName = "End" + std::to_string(r);
                // The time differs for each city and route as long as there are fewer than 60
                // cities: city index 2 with route index 1 gives 60 * 2 + 2 = 122.
                path.gameTime = 60.0f * static_cast<float>(r + 1) + static_cast<float>(c);
                path.pathSprite = Hidden("Sprite", c, r);
                path.pessengerDropPoint = Hidden("Drop", c, r);
                for (int i = 0; i < 3; ++i)
                    path.distanceWaypoints.push_back(w.Create("Wp" + std::to_string(c) + std::to_string(r)));
                city.cityPath.push_back(path);
                city.pathPointsObject.push_back(Hidden("Markers", c, r));
            }
            gc->cities.push_back(city);
        }
    }

    SceneObject* Place(const std::string& name, int c, Vec3 p, float yaw) {
        SceneObject* o = w.Create(name + std::to_string(c));
        o->SetPosition(p);
        o->SetEulerAngles({0, yaw, 0});
        return o;
    }
    SceneObject* Hidden(const std::string& name, int c, int r) {
        SceneObject* o = w.Create(name + std::to_string(c) + std::to_string(r));
        o->SetActive(false);
        return o;
    }
    // Starts the controller (scene start) and runs one frame.
    void Run() {
        gc->Object().SetActive(true);
        w.Tick();
    }
    // Looks at buses, pick points, route markers, sprites and drop points. The driver and the
    // passenger group are visible from the start and are left out. The tables must hold no null
    // entries.
    bool AnyShown() const {
        for (auto& b : gc->bus)
            if (b->ActiveSelf()) return true;
        for (auto& p : gc->pessengerPickPoints)
            if (p->ActiveSelf()) return true;
        for (auto& c : gc->cities) {
            for (auto& o : c.pathPointsObject)
                if (o->ActiveSelf()) return true;
            for (auto& r : c.cityPath)
                if (r.pathSprite->ActiveSelf() || r.pessengerDropPoint->ActiveSelf()) return true;
        }
        return false;
    }
};

float Yaw(const SceneObject* o) {
    return o->EulerAngles().y;
}

}  // namespace

TEST(GameControllerTest, SceneStartPreparesTheLevel) {
    LevelScene s;
    // The selected bus is an index from zero, so 1 is the second of the two buses.
    s.w.store().SetInt(StoreKeys::SelectedPlayer, 1);
    // The stored 7 and the filled point below are leftovers of an earlier run, put there so that
    // clearing them can be seen.
    s.w.store().SetInt(StoreKeys::SpwanPointsGenrated, 7);
    s.gc->points[3] = s.driver;
    s.Run();
    EXPECT_EQ(MinimapView::GlobalTarget(), s.gc->bus[1].Get());
    EXPECT_EQ(s.w.time().sleepTimeout, Time::kNeverSleep);
    // With -1 as the default, a key that was merely removed would fail here; it has to be written
    // as 0.
    EXPECT_EQ(s.w.store().GetInt(StoreKeys::SpwanPointsGenrated, -1), 0);
    for (auto& p : s.gc->points) EXPECT_EQ(p.Get(), nullptr);
    // The target is global, and the bus it points to goes away with this scene.
    MinimapView::SetGlobalTarget(nullptr);
}

// A fresh install has no city yet; a city number outside 1 to 4 sets nothing up.
TEST(GameControllerTest, CityOutsideOneToFourSetsNothingUp) {
    for (int city : {0, 5, -1}) {
        SCOPED_TRACE(city);
        LevelScene s;
        // City 0 stands for the fresh install, so the key is left unset instead of being written
        // as 0.
        if (city != 0) s.w.store().SetInt(StoreKeys::CurrentLevel, city);
        const Vec3 groupAt = s.group->Position();
        const Vec3 driverAt = s.driver->Position();
        s.Run();
        EXPECT_FALSE(s.AnyShown());
        EXPECT_EQ(s.group->Position(), groupAt);
        EXPECT_EQ(s.driver->Position(), driverAt);
        EXPECT_TRUE(s.gc->IsStart) << "the first real set-up still places the bus";
        EXPECT_FALSE(s.timer->isTimeStart);
        MinimapView::SetGlobalTarget(nullptr);
    }
}

TEST(GameControllerTest, RouteZeroPlacesTheCityButShowsNoRoute) {
    LevelScene s;
    // City number 2 picks index 1 in the tables, hence x = 200 below. No route is stored, so the
    // set-up runs with route 0.
    s.w.store().SetInt(StoreKeys::CurrentLevel, 2);
    s.Run();
    SceneObject* bus = s.gc->bus[0].Get();
    EXPECT_TRUE(bus->ActiveSelf());
    EXPECT_EQ(bus->Position(), (Vec3{200, 0, 1}));
    EXPECT_NEAR(Yaw(bus), 90.0f, 1e-3f);
    EXPECT_EQ(s.driver->Position(), (Vec3{200, 0, 2}));
    EXPECT_NEAR(Yaw(s.driver), 180.0f, 1e-3f);
    EXPECT_EQ(s.group->Position(), (Vec3{200, 0, 3}));
    EXPECT_NEAR(Yaw(s.group), 270.0f, 1e-3f);
    EXPECT_TRUE(s.gc->pessengerPickPoints[1]->ActiveSelf());
    EXPECT_FALSE(s.gc->pessengerPickPoints[0]->ActiveSelf());
    // IsStart is cleared by the first set-up that places a bus, and later calls then leave the bus
    // where it is.
    EXPECT_FALSE(s.gc->IsStart);
    EXPECT_FALSE(s.timer->isTimeStart);
    for (auto& c : s.gc->cities)
        for (size_t r = 0; r < c.cityPath.size(); ++r) {
            EXPECT_FALSE(c.pathPointsObject[r]->ActiveSelf());
            EXPECT_FALSE(c.cityPath[r].pathSprite->ActiveSelf());
            EXPECT_FALSE(c.cityPath[r].pessengerDropPoint->ActiveSelf());
        }
    MinimapView::SetGlobalTarget(nullptr);
}

TEST(GameControllerTest, ChosenRouteShowsItsObjectsAndStartsTheCountdown) {
    LevelScene s;
    s.w.store().SetInt(StoreKeys::CurrentLevel, 3);
    s.Run();
    // The bus drives off; a route choice does not move it back.
    s.gc->bus[0]->SetPosition({5, 5, 5});
    // City 3 and route 2 are numbers from 1, so the entries used are cities[2] and cityPath[1],
    // with a countdown of 122.
    s.gc->_GameController(3, 2);
    City& c = s.gc->cities[2];
    EXPECT_TRUE(c.pathPointsObject[1]->ActiveSelf());
    EXPECT_TRUE(c.cityPath[1].pathSprite->ActiveSelf());
    EXPECT_TRUE(c.cityPath[1].pessengerDropPoint->ActiveSelf());
    EXPECT_FALSE(c.pathPointsObject[0]->ActiveSelf());
    EXPECT_EQ(s.timer->gameTime, c.cityPath[1].gameTime);
    EXPECT_TRUE(s.timer->isTimeStart);
    // The route's three waypoints fill the first three points, and the next one stays null instead
    // of keeping something old.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(s.gc->points[i], c.cityPath[1].distanceWaypoints[i]);
    EXPECT_EQ(s.gc->points[3].Get(), nullptr);
    EXPECT_EQ(s.gc->bus[0]->Position(), (Vec3{5, 5, 5}));
    MinimapView::SetGlobalTarget(nullptr);
}

TEST(GameControllerTest, RouteWithMoreThanEightWaypointsKeepsTheFirstEight) {
    LevelScene s;
    s.w.store().SetInt(StoreKeys::CurrentLevel, 1);
    s.Run();
    // A reference into the controller's own table, so the ten waypoints set here are the ones the
    // route choice reads.
    CityPaths& r = s.gc->cities[0].cityPath[0];
    r.distanceWaypoints.clear();
    for (int i = 0; i < 10; ++i) r.distanceWaypoints.push_back(s.w.Create("W" + std::to_string(i)));
    LogCapture log;
    s.gc->_GameController(1, 1);
    // Ten waypoints meet eight points: indices 0 to 7 are kept in order, and the last two are
    // logged and dropped without stopping the countdown.
    for (size_t i = 0; i < GameController::kPointCount; ++i)
        EXPECT_EQ(s.gc->points[i], r.distanceWaypoints[i]);
    EXPECT_TRUE(log.Contains("the last 2 are ignored"));
    EXPECT_TRUE(s.timer->isTimeStart);
    MinimapView::SetGlobalTarget(nullptr);
}

// Numbers that the configured tables do not reach are logged and skipped.
TEST(GameControllerTest, NumbersBeyondTheConfiguredTablesNeverIndexOutside) {
    // City 3 and bus 9 are within what the store can hold but beyond these tables of two, so the
    // lookups must check the table sizes and not just the range 1 to 4.
    LevelScene s(/*cityCount=*/2, /*routesPerCity=*/2);
    s.w.store().SetInt(StoreKeys::CurrentLevel, 3);
    s.w.store().SetInt(StoreKeys::SelectedPlayer, 9);
    LogCapture log;
    s.Run();
    EXPECT_FALSE(s.AnyShown());
    EXPECT_TRUE(log.Contains("city 3 is not configured"));
    EXPECT_TRUE(log.Contains("no bus for \"SelectedPlayer\" 9"));
    // With no bus found the target stays null, which relies on earlier tests having cleared the
    // global one.
    EXPECT_EQ(MinimapView::GlobalTarget(), nullptr);

    // City 2 exists, route 4 does not; the bus index is still out of range.
    s.w.store().SetInt(StoreKeys::CurrentLevel, 2);
    // Placing happens only while IsStart is set, so it is set here to have the second call place
    // city 2.
    s.gc->IsStart = true;
    s.gc->_GameController(2, 4);
    EXPECT_TRUE(s.gc->pessengerPickPoints[1]->ActiveSelf());
    EXPECT_EQ(s.driver->Position(), (Vec3{200, 0, 2})) << "the driver is placed without a bus";
    EXPECT_TRUE(log.Contains("city 2 has no route 4"));
    EXPECT_FALSE(s.timer->isTimeStart);
    // A bus number out of range does not fall back to the first bus.
    EXPECT_FALSE(s.gc->bus[0]->ActiveSelf());
}
