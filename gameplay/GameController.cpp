#include "gameplay/GameController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/packages/minimap/MinimapView.h"
#include "engine/store/SettingsStore.h"
#include "gameplay/StoreKeys.h"
#include "gameplay/Timer.h"

namespace {

// The element `index` of `list`, or nullptr with a log line naming the list.
SceneObject* At(const std::vector<Ref<SceneObject>>& list, int index, const char* listName) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        Log::Warningf("GameController: {} has no entry {} ({} configured); skipped", listName, index,
                      list.size());
        return nullptr;
    }
    SceneObject* o = list[static_cast<size_t>(index)].Get();
    if (!o) Log::Warningf("GameController: {}[{}] is not set; skipped", listName, index);
    return o;
}

void Show(SceneObject* o) {
    if (o) o->SetActive(true);
}

}  // namespace

SceneObject* GameController::SelectedBus(const char* step) const {
    const int selected = GetEngine().Store().GetInt(StoreKeys::SelectedPlayer);
    if (selected < 0 || static_cast<size_t>(selected) >= bus.size() || !bus[static_cast<size_t>(selected)]) {
        Log::Warningf("GameController: no bus for \"SelectedPlayer\" {} ({} configured); {} skipped",
                      selected, bus.size(), step);
        return nullptr;
    }
    return bus[static_cast<size_t>(selected)].Get();
}

void GameController::Start() {
    SettingsStore& store = GetEngine().Store();
    // 1. The minimap follows the selected bus for the rest of the scene.
    if (SceneObject* b = SelectedBus("minimap target")) MinimapView::SetGlobalTarget(b);
    // 2. The screen never dims while the game is played.
    GetTime().sleepTimeout = Time::kNeverSleep;
    // 3. A fresh table of route waypoints.
    points.fill(nullptr);
    // 4. The first set-up places the bus and the driver.
    IsStart = true;
    // 5.
    store.SetInt(StoreKeys::SpwanPointsGenrated, 0);
    // 6. The stored departure city, no route yet.
    _GameController(store.GetInt(StoreKeys::CurrentLevel), 0);
}

void GameController::_GameController(int32_t cityNum, int32_t pathNUm) {
    // 1. Only cities 1 to 4 that are configured have a set-up.
    if (cityNum < 1 || cityNum > kCityCount) return;
    if (static_cast<size_t>(cityNum) > cities.size()) {
        Log::Warningf("GameController: city {} is not configured ({} cities); nothing set up", cityNum,
                      cities.size());
        return;
    }
    const int cityIndex = cityNum - 1;
    // The waiting passengers and the departure stop follow the stored city,
    // which every caller passes as `cityNum`.
    const int storedIndex = GetEngine().Store().GetInt(StoreKeys::CurrentLevel) - 1;

    // 2. The waiting-passenger group to the city's spawn point.
    if (SceneObject* spawn = At(pessengersSpwan, storedIndex, "pessengersSpwan")) {
        if (SceneObject* group = _Pessengers.Get()) {
            group->SetPosition(spawn->Position());
            group->SetRotation(spawn->Rotation());
        }
    }
    // 3. The city's departure stop.
    Show(At(pessengerPickPoints, storedIndex, "pessengerPickPoints"));

    // 4. On scene start and on Restart: the bus and the driver to the start points.
    if (IsStart) {
        if (SceneObject* b = SelectedBus("set-up")) {
            b->SetActive(true);
            if (SceneObject* spawn = At(busStartSpwan, cityIndex, "busStartSpwan")) {
                b->SetPosition(spawn->Position());
                b->SetLocalRotation(spawn->LocalRotation());
            }
        }
        if (SceneObject* d = driver.Get()) {
            if (SceneObject* spawn = At(driverSpwan, cityIndex, "driverSpwan")) {
                d->SetPosition(spawn->Position());
                d->SetLocalRotation(spawn->LocalRotation());
            }
        }
        IsStart = false;
    }

    // 5. The chosen route, if any.
    if (pathNUm < 1 || pathNUm > kRouteCount) return;
    City& c = cities[static_cast<size_t>(cityIndex)];
    const int routeIndex = pathNUm - 1;
    if (static_cast<size_t>(routeIndex) >= c.cityPath.size()) {
        Log::Warningf("GameController: city {} has no route {} ({} configured); route not set up", cityNum,
                      pathNUm, c.cityPath.size());
        return;
    }
    CityPaths& r = c.cityPath[static_cast<size_t>(routeIndex)];
    Show(At(c.pathPointsObject, routeIndex, "pathPointsObject"));
    Show(r.pathSprite.Get());
    Show(r.pessengerDropPoint.Get());
    if (Timer* timer = GetComponent<Timer>()) {
        timer->gameTime = r.gameTime;
        timer->isTimeStart = true;
    } else {
        Log::Warning("GameController: no Timer on this object; the route countdown does not run");
    }
    const size_t n = r.distanceWaypoints.size();
    for (size_t i = 0; i < n && i < kPointCount; ++i) points[i] = r.distanceWaypoints[i];
    if (n > kPointCount)
        Log::Warningf("GameController: route {} of city {} has {} waypoints; the last {} are ignored",
                      pathNUm, cityNum, n, n - kPointCount);
}
