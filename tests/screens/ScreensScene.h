// ScreensScene: the two-city gameplay scene of tests/fixtures/screens/assets,
// loaded through its asset manifest as the app would, with handles on what
// the screen tests look at.
//
//   Madrid (city 1): departure stop at x = 0; routes 1 "Berlin" (destination
//     x = 200; 300 s, shown 5400 s, 120 KM, $ 400) and 2 "London" (x = -300;
//     40 s, shown 3599 s, 48 KM, $ 250)
//   Berlin (city 2): departure stop at x = 400; routes 1 "London" (x = 600;
//     200 s, shown 7200 s, 95 KM, $ 300) and 2 "Madrid" (x = 800; 20 s)
//   the bus (tag "Player", with the vehicle package) starts at the stored city's
//   departure stop; "GameUI" carries GameManager and LevelSelection with the
//   five panels; "GamePlayCanvas" is the in-level control canvas; "MainMenu"
//   is a second, tiny scene for Home.
//
// The same folder serves the app (--assets tests/fixtures/screens/assets).
#pragma once

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "gameplay/BusStop.h"
#include "gameplay/GameController.h"
#include "gameplay/PlayerController.h"
#include "gameplay/Timer.h"
#include "screens/GameManager.h"
#include "screens/LevelSelection.h"
#include "support/TestWorld.h"

#include <string>

class VehicleController;

// Registers the engine's, route play's, the screens' and the rewards' classes (once).
void RegisterScreensForTests();
// The fixture's assets folder.
std::string ScreensAssetsFolder();

struct ScreensSceneOptions {
    int32_t city = 1;  // "CurrentLevel" before the scene starts
    float frameTime = 0.02f;
    bool adsReady = false;  // the ads service is initialised before the scene loads
};

class ScreensScene {
  public:
    explicit ScreensScene(ScreensSceneOptions options = {});
    ~ScreensScene();

    TestWorld w;
    GameManager* gm = nullptr;
    LevelSelection* ls = nullptr;
    GameController* gc = nullptr;
    Timer* timer = nullptr;
    SceneObject* bus = nullptr;
    PlayerController* pc = nullptr;
    Rigidbody* busBody = nullptr;
    VehicleController* vehicle = nullptr;

    SceneObject* Object(const std::string& path);  // by absolute path, "/UI/GameUI/PausePanel"
    SceneObject* Named(const std::string& name);   // the first object of that name
    Text* Label(const std::string& path);
    BusStop* Stop(const std::string& name);
    bool Shown(const std::string& path);

    SceneObject* pausePanel() const { return gm->PausePanel.Get(); }
    SceneObject* completePanel() const { return gm->levelCompletePanel.Get(); }
    SceneObject* failedPanel() const { return gm->levelFailedPanel.Get(); }
    SceneObject* loadingPanel() const { return gm->loadingPanel.Get(); }
    SceneObject* routePanel() const { return gm->routeSelectionPanael.Get(); }
    SceneObject* mainCanvas() const { return gm->MainCanvus.Get(); }
    // Which of the five panels are shown, as "pause complete failed loading route" flags ("00001").
    std::string Panels() const;

    // Frames until `done` holds (false after `maxSeconds` of unscaled frame time).
    template <class F>
    bool RunUntil(F done, float maxSeconds) {
        const double end = w.time().UnscaledTime() + maxSeconds;
        while (!done()) {
            if (w.time().UnscaledTime() >= end) return false;
            w.Tick();
        }
        return true;
    }
    // Runs the scene's start with the bus parked far from every stop, so that
    // no stop zone reacts (the start frame is too short for a physics step).
    void StartWithBusAway();
    // Puts the bus somewhere at rest.
    void PlaceBus(Vec3 position);
    // Presses and releases a button through the pointer routing, as a player does (one frame).
    bool Click(const std::string& path);
};
