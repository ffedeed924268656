// GameManager: the screen manager of the gameplay scene, on the gameplay
// canvas object. It owns the pause, level-complete, level-failed, loading and
// route-selection panels and switches the in-level control canvas.
//
// It runs the end of a route: the countdown stops, the revenue statement is
// shown and paid into "TotalCash" with experience into "CurrentXP", and the
// finished city and route are recorded for the bus stops. From the result
// screens the player goes on from the arrival city (Next), repeats the
// departure city from its start point (Restart) or returns to the menu
// (Home). It also pauses and resumes the level and opens the route list.
//
// City numbers ("CurrentLevel") and route numbers ("SelectedPath") index the
// level controller's tables with the number - 1. A number outside the
// configured tables is logged and the flow that needs it changes nothing;
// a failed level still fails, without the names it cannot read.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "gameplay/ResultScreens.h"

#include <cstdint>
#include <memory>
#include <string>

struct City;
struct CityPaths;
class GameController;
class PlayerController;
class Timer;

class GameManager : public Component, public ResultScreens {
  public:
    Ref<SceneObject> PausePanel;
    Ref<SceneObject> levelCompletePanel;
    Ref<SceneObject> levelFailedPanel;
    Ref<SceneObject> loadingPanel;
    Ref<SceneObject> routeSelectionPanael;
    Ref<SceneObject> gameController;  // carries GameController and Timer
    Ref<SceneObject> MainCanvus;      // the in-level controls
    Ref<Text> currentCity;            // level complete: departure city
    Ref<Text> endCity;                // level complete: arrival city
    Ref<Text> failedCurrentCity;      // level failed: departure city
    Ref<Text> failedEndCity;          // level failed: arrival city
    Ref<Text> distanceTarvelled;
    Ref<Text> cash;
    Ref<Text> pessengerComfort;
    Ref<Text> timeBouns;
    Ref<Text> totalRevenue;
    bool isPause = false;                     // the pause argument of the last panel switch
    float ZeroTime = 0.000001f;               // time scale of the frozen screens (not 0)
    std::shared_ptr<AsyncLoad> ALLOperation;  // the pending load of "MainMenu"; nothing polls it
    int32_t jobMoney = 0;
    int32_t pessengerComfortMoney = 0;
    int32_t timeBonusMoney = 0;
    int32_t totalRevenueMoney = 0;
    Ref<SceneObject> Player;  // the bus (tag "Player")
    Ref<Text> comfortCauses;  // level complete, under the comfort line: what cost the most
    Ref<Text> failedReason;   // level failed: why (the time or the passengers' comfort ran out)

    // The city that Next continues from: the arrival city's number, or for
    // "London" one chosen by the departure city; 0 when no row of the table
    // matches (Next then repeats the departure city). Exact, case-sensitive names.
    static int32_t NextCityNumber(const std::string& endCityName, const std::string& currentCityName);

    // Why a level failed, as the level-failed screen says it.
    static constexpr const char* kTimeRanOut = "The time ran out before you reached the stop.";
    static constexpr const char* kComfortRanOut =
        "The passengers' comfort ran out. Brake gently and take corners slowly.";

    // --- Screens (ResultScreens) -------------------------------------------
    void showlevelComplete() override;
    void showLevelFailed() override;
    void ShowRouteSelection() override;

    // --- Buttons ------------------------------------------------------------
    void OnClickPause();
    void showPause();
    void OnClickResume();
    void OnClickNext();
    void OnClickRestart();
    void OnClickHome();
    void LoadGamePlay();
    void showLoading();
    void SetActivePanel(bool ispause, bool islevelcomplete, bool islevelfailed, bool isloading,
                        bool isrouteselection);
    void loadlevelMain();  // a delayed call: starts loading "MainMenu"

    // The scene being loaded by Home ("" until loadlevelMain ran).
    std::string PendingSceneName() const;

    void Start() override;

  private:
    // What the flows read from the level controller for the stored numbers;
    // null members where the tables have no entry (logged).
    struct Level {
        GameController* controller = nullptr;
        City* city = nullptr;
        CityPaths* route = nullptr;
        int32_t cityIndex = -1;
        int32_t routeIndex = -1;
    };
    // `consequence` ends the log line when a number is outside the tables.
    Level Current(const char* flow, bool needRoute, const char* consequence) const;
    Timer* CountdownTimer() const;
    SceneObject* Bus();
    PlayerController* BusController();
    void SetAudioPaused(bool paused);
    void SetTimeScale(float scale);
    void StopCountdown();
    void ShowChild1OfPickPoint(const Level& level);
    SceneObject* RouteMarkers(const Level& level) const;

    // A result screen is up (from level complete or failed until Next or
    // Restart): repeated result calls, such as the comfort test's on every
    // frame, change nothing more.
    bool resultOnScreen_ = false;
};
