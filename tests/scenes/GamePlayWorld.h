// GamePlayWorld: the real GamePlay scene from assets/, loaded headless with
// every class of the game registered, and a simple route follower that drives
// the selected bus through the vehicle package's external input.
#pragma once

#include "engine/core/Math.h"
#include "support/TestWorld.h"

#include <functional>

#include <string>
#include <vector>

class GameController;
class PlayerController;
class SceneObject;
class VehicleController;

class GamePlayWorld {
  public:
    // Loads "GamePlay" with "CurrentLevel" = city and "SelectedPlayer" = bus.
    GamePlayWorld(int city, int bus, float frameTime = 1.0f / 30.0f);

    bool loaded = false;
    std::string error;
    TestWorld w;

    Scene& scene() { return w.scene(); }
    SceneObject* Find(const std::string& name) { return scene().FindByName(name); }
    GameController* Controller();
    SceneObject* Bus();
    PlayerController* Player();
    VehicleController* Vehicle();
    bool PanelShown(const std::string& name);

    // Ticks until `done` holds or `seconds` of game time have passed.
    template <class F>
    bool RunUntil(F done, double seconds) {
        const double end = w.time().GameTime() + seconds;
        while (!done()) {
            if (w.time().GameTime() > end) return false;
            w.Tick();
        }
        return true;
    }

    // Waits for the route list, picks route `path` as its row's button does,
    // and waits for driving to come back after boarding. False and `error`
    // when a step does not happen.
    bool ChooseRouteAndBoard(int path);
    // Waits for the driver to take his seat and drives from the start point
    // into the stored city's departure stop until the route list opens.
    bool DriveIntoDepartureStop();

    // Steers toward the route's waypoints until the level completes (true) or
    // fails or `seconds` run out (false, `error` says where the bus was).
    bool DriveRoute(double seconds);

    // Steers through `points` and stands at the last until `done` holds (true)
    // or the level fails or `seconds` run out (false, `error` says where).
    bool Follow(const std::vector<Vec3>& points, const std::function<bool()>& done, double seconds);

  private:
    // A traffic car ahead of `bus` crossing its way and not waiting for it.
    bool CrossingCarAhead(SceneObject& bus);
    // How near the bus has to come to waypoint `k` before it heads for the next one.
    static float TurnReach(const std::vector<Vec3>& points, size_t k);

    int city_;
    int bus_;
    long frames_ = 0;
};

// The game's classes, each group once (the app's list and what it lacks yet).
void RegisterGamePlayTypes();
