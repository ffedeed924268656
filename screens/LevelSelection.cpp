/*
 * Serves both ends of choosing a trip: in the menu it highlights and stores the departure city,
 * and in the gameplay scene it fills the route rows and starts the picked route. Both roles share
 * the stored CurrentLevel number, which counts from 1 while the tables it selects from count from
 * 0. Start sets the highlight and fills the rows; Update repeats the first when the stored city
 * changes and the second when HitTrigger is 1. A row's time travels through member fields: FillAll
 * sets gameTime, TimeConversion turns it into hours and minutes, and FillAll formats them before
 * the next row overwrites them.
 */
#include "screens/LevelSelection.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/store/SettingsStore.h"
#include "gameplay/GameController.h"
#include "gameplay/StoreKeys.h"
#include "screens/GameManager.h"
#include "screens/MenuManager.h"

#include <fmt/format.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string_view>

namespace {

// Each number is padded to at least two digits: 3 and 5 give "03 Hours 05 Mints", and 100 hours
// simply take a third digit.
constexpr const char* kTimeFormat = "{:02} Hours {:02} Mints";

// Rows are refilled on every frame while the bus stands at the departure stop
// after boarding began, so a label is written only when its text changes and
// the texts are formatted into stack buffers: a refill allocates nothing.
void SetLabel(Text* label, std::string_view text) {
    if (label && label->text != text) label->text.assign(text.data(), text.size());
}

// The view points into the buffer, so it must be used before the buffer is cleared or refilled.
// The length goes with the pointer because fmt puts no terminating zero there.
std::string_view View(const fmt::memory_buffer& buffer) {
    return {buffer.data(), buffer.size()};
}

// floor(v) as a 32-bit integer, held inside the integer range (0 for NaN).
int32_t FloorToInt(float v) {
    const float f = std::floor(v);
    if (std::isnan(f)) return 0;
    // As a float the largest int32_t rounds up to 2147483648, one past the range, so >= also
    // catches the first value that would overflow. The cast of an out-of-range float is undefined
    // in C++, so these tests must come before it.
    if (f >= static_cast<float>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (f <= static_cast<float>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);
}

}  // namespace

void LevelSelection::Start() {
    Selector();
    // Has to be set before FillAll, which measures the elapsed time from it; with t still 0 the
    // rows would lose all the game time that passed before this component started.
    t = static_cast<float>(GetTime().GameTime());
    FillAll();
}

void LevelSelection::Update() {
    SettingsStore& store = GetEngine().Store();
    // The city picker follows the stored city, whoever changed it (the
    // experience display does after the picker started), so the highlight
    // always shows the city that Next loads.
    if (!citySelector.empty()) {
        static const std::string cityKey = StoreKeys::CurrentLevel;
        // Without a stored city this equals the initial value of highlighted_, so the picker is
        // not refreshed in every frame.
        const int32_t city = store.HasKey(cityKey) ? store.GetInt(cityKey) : kNoCityShown;
        if (city != highlighted_) Selector();
    }
    if (store.GetInt(StoreKeys::HitTrigger) != 1) return;
    FillAll();
    // Cleared after the fill, also when FillAll returned early, so one request gives one attempt
    // and at most one set of log lines.
    store.SetInt(StoreKeys::HitTrigger, 0);
}

// --- Menu -----------------------------------------------------------------------

void LevelSelection::Selector() {
    const SettingsStore& store = GetEngine().Store();
    if (!store.HasKey(StoreKeys::CurrentLevel)) return;
    // City 3 shows picture 2 and hides the others; a number without a picture hides them all.
    // Without a stored city the return above leaves the pictures as they are.
    highlighted_ = store.GetInt(StoreKeys::CurrentLevel);
    const int32_t cityIndex = highlighted_ - 1;
    for (size_t i = 0; i < citySelector.size(); ++i)
        if (Image* picture = citySelector[i].Get())
            picture->Object().SetActive(static_cast<int32_t>(i) == cityIndex);
}

void LevelSelection::onClickLevel(int32_t Level_No) {
    // Stored first, because Selector reads the city back from the store.
    GetEngine().Store().SetInt(StoreKeys::CurrentLevel, Level_No);
    Selector();
}

MenuManager* LevelSelection::Menu(const char* operation) {
    MenuManager* menu = Object().GetComponent<MenuManager>();
    if (!menu)
        Log::Errorf("LevelSelection: no MenuManager on '{}'; {} is not run", Object().Name(), operation);
    return menu;
}

void LevelSelection::onClickBack() {
    if (MenuManager* menu = Menu("Store")) menu->Store();
}

void LevelSelection::OnClickNext() {
    if (MenuManager* menu = Menu("LoadGamePlay")) menu->LoadGamePlay();
}

// --- Gameplay -------------------------------------------------------------------

void LevelSelection::TimeConversion() {
    // With gameTime 9000 and 1230 seconds elapsed, 7770 remain: 2 hours, then (7770 - 7200) / 60 =
    // 9.5, floored to 9 minutes.
    elapsed = static_cast<float>(GetTime().GameTime()) - t;
    RemainingTime = gameTime - elapsed;
    // Written as a negated test so that NaN, which fails every comparison, becomes 0 as well.
    if (!(RemainingTime > 0.0f)) RemainingTime = 0.0f;
    hours = FloorToInt(RemainingTime / 3600.0f);
    minutes = FloorToInt((RemainingTime - static_cast<float>(hours) * 3600.0f) / 60.0f);
}

void LevelSelection::FillAll() {
    if (routes.empty()) return;  // the menu's instance has no rows
    GameController* controller = gameController.Get();
    if (!controller) {
        Log::Error("LevelSelection: no gameController; the route rows are not filled");
        return;
    }
    const int32_t cityNumber = GetEngine().Store().GetInt(StoreKeys::CurrentLevel);
    if (cityNumber < 1 || static_cast<size_t>(cityNumber) > controller->cities.size()) {
        Log::Warningf(
            "LevelSelection: \"CurrentLevel\" {} is not one of the {} configured cities; the route rows "
            "are left as they are",
            cityNumber, controller->cities.size());
        return;
    }
    const size_t cityIndex = static_cast<size_t>(cityNumber - 1);
    const City& city = controller->cities[cityIndex];
    if (cityIndex >= titleImages.size())
        Log::Warningf("LevelSelection: no station title for city {} ({} configured)", cityNumber,
                      titleImages.size());
    if (city.cityPath.size() < routes.size())
        Log::Warningf(
            "LevelSelection: city {} has {} routes for {} rows; the other rows are left as they are",
            cityNumber, city.cityPath.size(), routes.size());
    fmt::memory_buffer text;
    for (size_t i = 0; i < routes.size() && i < city.cityPath.size(); ++i) {
        const CityPaths& route = city.cityPath[i];
        RoutesSelection& row = routes[i];
        if (cityIndex < titleImages.size()) SetLabel(StationName.Get(), titleImages[cityIndex]);
        SetLabel(row.currentStation.Get(), city.startingCityName);
        SetLabel(row.nextStation.Get(), route.endCityName);
        // format_to appends, so without this the previous row's time would stand in front of the
        // distance.
        text.clear();
        fmt::format_to(std::back_inserter(text), "{} KM", route.pathDistane);
        SetLabel(row.distance.Get(), View(text));
        gameTime = route.gameShowTime;
        TimeConversion();
        text.clear();
        fmt::format_to(std::back_inserter(text), kTimeFormat, hours, minutes);
        SetLabel(row.time.Get(), View(text));
    }
}

void LevelSelection::OnClickSelect(int32_t path) {
    SettingsStore& store = GetEngine().Store();
    GameController* controller = gameController.Get();
    if (!controller) {
        Log::Error("LevelSelection: no gameController; the route cannot be chosen");
        return;
    }
    const int32_t cityNumber = store.GetInt(StoreKeys::CurrentLevel);
    if (cityNumber < 1 || static_cast<size_t>(cityNumber) > controller->cities.size()) {
        Log::Warningf(
            "LevelSelection: \"CurrentLevel\" {} is not one of the {} configured cities; no route is "
            "chosen",
            cityNumber, controller->cities.size());
        return;
    }
    const City& city = controller->cities[static_cast<size_t>(cityNumber - 1)];
    // The route must be within the game's fixed limit and within this city's own list. All checks
    // come before the first write, so a refused pick leaves the store and the level untouched.
    if (path < 1 || path > GameController::kRouteCount || static_cast<size_t>(path) > city.cityPath.size()) {
        Log::Warningf("LevelSelection: route {} is not one of the {} routes of city {}; no route is chosen",
                      path, city.cityPath.size(), cityNumber);
        return;
    }
    // 1-3. The route, its set-up (markers, destination, countdown, waypoints), and the boarding go-ahead.
    store.SetInt(StoreKeys::SelectedPath, path);
    controller->_GameController(cityNumber, path);
    store.SetInt(StoreKeys::RouteSelected, 1);
    // 4-5. The route panel closes and time runs again; the audio pause stays until boarding ends.
    if (GameManager* manager = GetComponent<GameManager>()) {
        if (SceneObject* panel = manager->routeSelectionPanael.Get()) panel->SetActive(false);
    } else {
        Log::Error("LevelSelection: no GameManager on this object; the route panel stays");
    }
    // Runs also when no GameManager was found: the route is already set up by then, so time must
    // not stay stopped.
    GetTime().SetTimeScale(1.0f);
}
