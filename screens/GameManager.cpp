/*
 * Switches the gameplay scene's panels and runs the steps behind their buttons. Current turns the
 * stored city and route numbers into pointers into the level controller's tables, and the result,
 * Next and Restart flows start from what it found. The two result screens shut each other out
 * through resultOnScreen_, which Next and Restart clear. Completing a route pays the player and
 * leaves the finished city and route in the store; Next and Restart write their own flags there
 * before they hand the city to _GameController. Home shows the loading panel and starts the menu's
 * load through a delayed call.
 */
#include "screens/GameManager.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/store/SettingsStore.h"
#include "gameplay/City.h"
#include "gameplay/CityPaths.h"
#include "gameplay/GameController.h"
#include "gameplay/LevelTimetables.h"
#include "gameplay/PassengerComfort.h"
#include "gameplay/PhysicsLink.h"
#include "gameplay/PlayerController.h"
#include "gameplay/StoreKeys.h"
#include "gameplay/Timer.h"
#include "gameplay/VehicleLink.h"
#include "gameplay/WinLoseAds.h"
#include "rewards/StoredTotals.h"
#include "screens/RevenueStatement.h"

#include <vector>

namespace {

// A reference that yields no object is skipped, so a flow runs on when a panel or sprite is not
// set.
void SetShown(const Ref<SceneObject>& o, bool shown) {
    if (SceneObject* object = o.Get()) object->SetActive(shown);
}

void SetLabel(const Ref<Text>& label, std::string text) {
    if (Text* t = label.Get()) t->SetText(std::move(text));
}

std::string LabelText(const Ref<Text>& label) {
    const Text* t = label.Get();
    // A missing label reads as an empty string, which matches no city in NextCityNumber and so
    // makes Next repeat the stored city.
    return t ? t->text : std::string();
}

// The entry `index` of a per-city or per-route list, or nullptr (logged).
SceneObject* At(const std::vector<Ref<SceneObject>>& list, int32_t index, const char* listName) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        Log::Warningf("GameManager: {} has no entry {} ({} configured); skipped", listName, index,
                      list.size());
        return nullptr;
    }
    // An entry within range that refers to no object also gives null, but without a log line;
    // callers test for null in both cases.
    return list[static_cast<size_t>(index)].Get();
}

// The random experience of a result, from `low` to `high` inclusive.
void AddExperience(Engine& engine, int low, int high) {
    StoredTotals::Add(engine.Store(), StoreKeys::CurrentXP, engine.GetRandom().RangeInclusive(low, high));
}

}  // namespace

// --- Helpers ----------------------------------------------------------------------

int32_t GameManager::NextCityNumber(const std::string& endCityName, const std::string& currentCityName) {
    if (endCityName == "Madrid") return 1;
    if (endCityName == "Berlin") return 2;
    if (endCityName == "Vienna") return 3;
    if (endCityName == "Rome") return 4;
    // London is the one arrival that depends on the departure: coming from Berlin gives 1, from
    // Madrid, Vienna or Rome 2, and any other departure falls through to 0.
    if (endCityName == "London") {
        if (currentCityName == "Madrid") return 2;
        if (currentCityName == "Berlin") return 1;
        if (currentCityName == "Vienna") return 2;
        if (currentCityName == "Rome") return 2;
    }
    return 0;
}

// Fills the result step by step and returns at the first gap, so a null member shows how far it
// got. Callers test just the member they need. For example, "CurrentLevel" 2 with "SelectedPath" 0
// gives the controller, the city at index 1 and a null route. The pointers lead into the
// controller's own lists, so they must not be kept past a change to those lists.
GameManager::Level GameManager::Current(const char* flow, bool needRoute, const char* consequence) const {
    Level level;
    SceneObject* holder = gameController.Get();
    level.controller = holder ? holder->GetComponent<GameController>() : nullptr;
    if (!level.controller) {
        Log::Errorf("GameManager ({}): gameController carries no GameController; {}", flow, consequence);
        return level;
    }
    const SettingsStore& store = GetEngine().Store();
    const int32_t cityNumber = store.GetInt(StoreKeys::CurrentLevel);
    const auto& cities = level.controller->cities;
    if (cityNumber < 1 || static_cast<size_t>(cityNumber) > cities.size()) {
        Log::Warningf("GameManager ({}): \"CurrentLevel\" {} is not one of the {} configured cities; {}",
                      flow, cityNumber, cities.size(), consequence);
        return level;
    }
    level.cityIndex = cityNumber - 1;
    level.city = &level.controller->cities[static_cast<size_t>(level.cityIndex)];
    const int32_t routeNumber = store.GetInt(StoreKeys::SelectedPath);
    const auto& routes = level.city->cityPath;
    if (routeNumber < 1 || static_cast<size_t>(routeNumber) > routes.size()) {
        // The needRoute argument decides only whether a missing route is logged; a valid route is
        // filled in either way.
        if (needRoute)
            Log::Warningf("GameManager ({}): \"SelectedPath\" {} is not one of the {} routes of city {}; {}",
                          flow, routeNumber, routes.size(), cityNumber, consequence);
        return level;
    }
    level.routeIndex = routeNumber - 1;
    level.route = &level.city->cityPath[static_cast<size_t>(level.routeIndex)];
    return level;
}

Timer* GameManager::CountdownTimer() const {
    SceneObject* holder = gameController.Get();
    return holder ? holder->GetComponent<Timer>() : nullptr;
}

SceneObject* GameManager::Bus() {
    // The tag search is repeated while the reference is empty, so a bus that Start did not find
    // can still be picked up later.
    if (!Player) Player = GetScene().FindWithTag("Player");
    return Player.Get();
}

PlayerController* GameManager::BusController() {
    SceneObject* bus = Bus();
    return bus ? bus->GetComponent<PlayerController>() : nullptr;
}

void GameManager::SetAudioPaused(bool paused) {
    GetEngine().GetSystem<AudioSystem>().SetPaused(paused);
}

void GameManager::SetTimeScale(float scale) {
    GetTime().SetTimeScale(scale);
}

void GameManager::StopCountdown() {
    if (Timer* timer = CountdownTimer())
        timer->isTimeStart = false;
    else
        Log::Error("GameManager: gameController carries no Timer; no countdown to stop");
}

void GameManager::ShowChild1OfPickPoint(const Level& level) {
    if (SceneObject* stop = At(level.controller->pessengerPickPoints, level.cityIndex, "pessengerPickPoints"))
        if (SceneObject* marker = stop->GetChild(1)) marker->SetActive(true);
}

SceneObject* GameManager::RouteMarkers(const Level& level) const {
    return At(level.city->pathPointsObject, level.routeIndex, "pathPointsObject");
}

std::string GameManager::PendingSceneName() const {
    return ALLOperation ? ALLOperation->sceneName : std::string();
}

// --- Lifecycle ------------------------------------------------------------------

void GameManager::Start() {
    Player = GetScene().FindWithTag("Player");
}

// --- Panels ---------------------------------------------------------------------

void GameManager::SetActivePanel(bool ispause, bool islevelcomplete, bool islevelfailed, bool isloading,
                                 bool isrouteselection) {
    // Each call sets all five panels, so opening one closes the others, and five false arguments
    // close everything.
    SetShown(PausePanel, ispause);
    isPause = ispause;
    SetShown(levelCompletePanel, islevelcomplete);
    SetShown(levelFailedPanel, islevelfailed);
    SetShown(loadingPanel, isloading);
    SetShown(routeSelectionPanael, isrouteselection);
}

// --- Results --------------------------------------------------------------------

void GameManager::showlevelComplete() {
    // Tested before anything else, because a second pass would pay the revenue and the experience
    // again.
    if (resultOnScreen_) {
        Log::Info("GameManager: a result screen is up already; level complete ignored");
        return;
    }
    const Level level = Current("level complete", true, "nothing changes");
    if (!level.route) return;
    SettingsStore& store = GetEngine().Store();
    // Raised only once the route is known: a call that returned above has opened no screen, and
    // must not block a later result.
    resultOnScreen_ = true;

    SetAudioPaused(true);
    SetShown(MainCanvus, false);
    // This clears only the running flag; the timer's RemainingTime is still read below for the
    // time bonus.
    StopCountdown();
    // The finished city and route, for the bus stop's next-level step.
    store.SetInt(StoreKeys::OldCity, level.cityIndex);
    // Both values are indices from 0, unlike the stored numbers they come from: city 2 and route 3
    // are kept as 1 and 2.
    store.SetInt(StoreKeys::OldPath, level.routeIndex);
    ShowChild1OfPickPoint(level);
    Log::Info("Hi I am here");
    if (SceneObject* markers = RouteMarkers(level)) markers->SetActive(false);
    SetShown(level.route->pathSprite, false);

    // The statement.
    SetLabel(currentCity, level.city->startingCityName);
    // OnClickNext reads the departure and arrival labels back to choose the following city, so
    // their texts must stay the exact city names, without decoration or translation.
    SetLabel(endCity, level.route->endCityName);
    SetLabel(distanceTarvelled, RevenueStatement::Distance(level.route->pathDistane));
    const Timer* timer = CountdownTimer();
    // Comfort at arrival pays its share of the job money.
    PlayerController* pc = BusController();
    // Without a PlayerController the comfort counts as 0, and without a Timer the remaining time
    // below does too; the job money is still worked out.
    pessengerComfortMoney =
        PassengerComfort::ComfortMoney(level.route->cash, pc ? pc->pessengerComfort : 0.0f);
    const PassengerComfort* comfortRule = pc ? pc->GetComponent<PassengerComfort>() : nullptr;
    const std::string causes = comfortRule ? comfortRule->CausesLine() : std::string();
    // The rule is looked up through pc, so a non-null comfortRule means that pc can be read here
    // without a test of its own.
    if (comfortRule)
        Log::Infof("GameManager: the passengers arrived with comfort {:.1f} ({})", pc->pessengerComfort,
                   causes);
    SetLabel(comfortCauses, causes);
    const RevenueStatement statement =
        RevenueStatement::Make(level.route->cash, pessengerComfortMoney, timer ? timer->RemainingTime : 0.0f);
    jobMoney = statement.jobMoney;
    SetLabel(cash, RevenueStatement::Money(jobMoney));
    SetLabel(pessengerComfort, RevenueStatement::Money(pessengerComfortMoney));
    timeBonusMoney = statement.timeBonusMoney;
    SetLabel(timeBouns, RevenueStatement::Money(timeBonusMoney));
    totalRevenueMoney = statement.totalRevenueMoney;
    SetLabel(totalRevenue, RevenueStatement::Money(totalRevenueMoney));

    // Paid at once.
    StoredTotals::Add(store, StoreKeys::TotalCash, totalRevenueMoney);
    AddExperience(GetEngine(), 10, 29);
    WinLoseAds::Request();
    // The scene runs on at normal speed behind the statement, its sound paused.
    SetActivePanel(false, true, false, false, false);
}

void GameManager::showLevelFailed() {
    if (resultOnScreen_) return;  // the comfort test repeats this on every frame
    // Raised before the tables are read, the other way round from level complete: a failure goes
    // through even when the stored numbers match no entry.
    resultOnScreen_ = true;
    // A failed level does not complete as well: a bus that stood at the
    // destination just before the countdown ran out pays nothing later.
    if (PlayerController* pc = BusController()) pc->CancelDelayedCall("LevelCompleted");
    SetAudioPaused(true);
    SetShown(MainCanvus, false);
    StopCountdown();
    const Level level = Current("level failed", true, "its names are left out");
    if (level.city) SetLabel(failedCurrentCity, level.city->startingCityName);
    if (level.route) SetLabel(failedEndCity, level.route->endCityName);
    const PlayerController* pc = BusController();
    // Comfort is the reason whenever it is not above 0, even if the time ran out as well; the
    // negated test also catches NaN. Comfort 0 gives the comfort text, while 12.5 or a missing
    // controller gives the time text.
    SetLabel(failedReason, pc && !(pc->pessengerComfort > 0.0f) ? kComfortRanOut : kTimeRanOut);
    AddExperience(GetEngine(), 5, 9);
    WinLoseAds::Request();
    SetActivePanel(false, false, true, false, false);
    SetTimeScale(ZeroTime);
}

void GameManager::ShowRouteSelection() {
    // The control canvas is left as it is here, unlike in OnClickPause.
    SetAudioPaused(true);
    SetActivePanel(false, false, false, false, true);
    SetTimeScale(ZeroTime);
}

// --- Pause ----------------------------------------------------------------------

void GameManager::OnClickPause() {
    SetAudioPaused(true);
    SetShown(MainCanvus, false);
    SetActivePanel(true, false, false, false, false);
    SetTimeScale(ZeroTime);
}

// Opens the pause panel and freezes time but leaves the sound and the control canvas alone.
// OnClickResume can follow either way of pausing, because it sets both back on regardless.
void GameManager::showPause() {
    SetActivePanel(true, false, false, false, false);
    SetTimeScale(ZeroTime);
}

void GameManager::OnClickResume() {
    SetAudioPaused(false);
    SetShown(MainCanvus, true);
    SetShown(PausePanel, false);  // directly: isPause keeps its value
    SetTimeScale(1.0f);
}

// --- Next, Restart, Home --------------------------------------------------------

void GameManager::OnClickNext() {
    SettingsStore& store = GetEngine().Store();
    // Only the controller is needed, and Current fills it in even when the stored city is outside
    // the tables; the range test below looks at the new city instead.
    GameController* controller = Current("next", false, "nothing changes").controller;
    if (!controller) return;
    const int32_t stored = store.GetInt(StoreKeys::CurrentLevel);
    // Labels "London" and "Vienna" give 2. A result of 0 means no match, and the stored city is
    // then played again.
    const int32_t matched = NextCityNumber(LabelText(endCity), LabelText(currentCity));
    const int32_t next = matched != 0 ? matched : stored;
    // Everything up to here only reads, so returning leaves the result screen up and the store as
    // it was.
    if (next < 1 || static_cast<size_t>(next) > controller->cities.size()) {
        Log::Warningf("GameManager (next): city {} is not one of the {} configured cities; nothing changes",
                      next, controller->cities.size());
        return;
    }
    if (matched == 0)
        Log::Infof("GameManager (next): the arrival \"{}\" is no city of the table; city {} again",
                   LabelText(endCity), stored);
    resultOnScreen_ = false;
    LevelTimetables::EndAll(GetScene());

    SetAudioPaused(false);
    store.SetInt(StoreKeys::RouteSelected, 0);
    if (next != stored) store.SetInt(StoreKeys::CurrentLevel, next);
    PlayerController* pc = BusController();
    if (pc)
        pc->pessengerComfort = 100.0f;
    else
        Log::Error("GameManager (next): no bus with a PlayerController");
    // The waiting passengers to the new city.
    if (SceneObject* spawn = At(controller->pessengersSpwan, next - 1, "pessengersSpwan")) {
        // The spawn list has its own length, so a configured city may still lack an entry there;
        // the group of passengers then stays where it is.
        if (SceneObject* group = controller->_Pessengers.Get()) {
            group->SetPosition(spawn->Position());
            group->SetRotation(spawn->Rotation());
        }
    }
    StopCountdown();
    SetShown(MainCanvus, true);
    SetActivePanel(false, false, false, false, false);
    SetTimeScale(1.0f);
    // The bus stop where the passengers boarded puts them back and retires the finished stops.
    store.SetInt(StoreKeys::NewPlay, 1);
    // Driving back where the bus stands.
    if (pc) {
        SetShown(pc->drivingCam, true);
        SetShown(pc->fadeCam, false);
        pc->iSCutScene = false;
        // A kinematic body does not respond to forces, so the bus is made dynamic again before
        // driving is switched on.
        PhysicsLink::SetBodyKinematic(pc->Object(), false);
        VehicleLink::SetDrivingEnabled(pc->Object(), true);
        LevelTimetables::DriveForward(pc->Object());
    }
    // The new city with no route yet; the bus is not moved.
    controller->_GameController(store.GetInt(StoreKeys::CurrentLevel), 0);
}

void GameManager::OnClickRestart() {
    SettingsStore& store = GetEngine().Store();
    const Level level = Current("restart", false, "nothing changes");
    // A city is enough to restart. The route serves only to hide its objects further down, so an
    // unusable "SelectedPath" gives a warning and the restart goes on.
    if (!level.city) return;
    resultOnScreen_ = false;
    LevelTimetables::EndAll(GetScene());

    PlayerController* pc = BusController();
    if (pc)
        pc->pessengerComfort = 100.0f;
    else
        Log::Error("GameManager (restart): no bus with a PlayerController");
    StopCountdown();
    // Hidden here; the set-up below shows the selected bus at the start point.
    if (SceneObject* bus = Bus()) bus->SetActive(false);
    SetShown(MainCanvus, true);
    store.SetInt(StoreKeys::RouteSelected, 0);
    // Where Next raises the NewPlay flag, this flow raises Restart. "CurrentLevel" is not written,
    // so the set-up call below receives the same city again.
    store.SetInt(StoreKeys::Restart, 1);
    ShowChild1OfPickPoint(level);
    if (level.route) {
        if (SceneObject* markers = RouteMarkers(level)) markers->SetActive(false);
        SetShown(level.route->pathSprite, false);
        SetShown(level.route->pessengerDropPoint, false);
    } else {
        Log::Warningf(
            "GameManager (restart): \"SelectedPath\" {} is no route of city {}; no route objects to hide",
            store.GetInt(StoreKeys::SelectedPath), level.cityIndex + 1);
    }
    level.controller->IsStart = true;
    SetActivePanel(false, false, false, false, false);
    SetTimeScale(1.0f);
    // The 0 lies below the first route number, so the city is set up with no route chosen, as in
    // OnClickNext.
    level.controller->_GameController(store.GetInt(StoreKeys::CurrentLevel), 0);
    // The driver is aboard: the player drives the bus from the start point into the stop.
    if (pc) {
        pc->showControl();
        LevelTimetables::DriveForward(pc->Object());
    }
}

void GameManager::OnClickHome() {
    LoadGamePlay();
}

// Leads to the main menu in spite of its name. The delayed call finds its method by the string, so
// "loadlevelMain" must stay equal to the name that method is registered under. When this follows a
// result screen, resultOnScreen_ stays set, so no further result can open while the load is
// pending.
void GameManager::LoadGamePlay() {
    LevelTimetables::EndAll(GetScene());
    SetTimeScale(1.0f);
    SetActivePanel(false, false, false, true, false);
    DelayedCall("loadlevelMain", 4.0f);
}

void GameManager::showLoading() {
    SetActivePanel(false, false, false, true, false);
}

void GameManager::loadlevelMain() {
    // The handle is kept because PendingSceneName reads the target scene's name from it.
    ALLOperation = GetEngine().LoadSceneAsync("MainMenu");
}
