// GameController: makes a level out of the gameplay scene, which holds every
// city, stop, bus and route at once. On scene start it places the selected
// bus, the walking driver and the waiting passengers at the stored departure
// city and shows that city's departure stop; once a route is chosen it shows
// the route's objects and destination stop, starts the countdown (Timer, on
// the same object) and takes the route's waypoints.
//
// The per-city lists are indexed with city number - 1, the per-route lists
// with route number - 1. Numbers outside the configured lists are logged and
// skipped; they never index outside a list.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "gameplay/City.h"

#include <array>
#include <cstdint>
#include <vector>

class GameController : public Component {
  public:
    static constexpr int kCityCount = 4;   // route play knows cities 1 to 4
    static constexpr int kRouteCount = 4;  // and routes 1 to 4 of each
    static constexpr size_t kPointCount = 8;

    Ref<SceneObject> driver;                            // the walking driver
    Ref<SceneObject> _Pessengers;                       // group carrying the waiting passengers
    std::vector<Ref<SceneObject>> bus;                  // one drivable bus per store bus ("SelectedPlayer")
    std::vector<Ref<SceneObject>> pessengerPickPoints;  // per city: the departure stop (tag "Start")
    std::vector<Ref<SceneObject>> busStartSpwan;        // per city: bus start point
    std::vector<Ref<SceneObject>> driverSpwan;          // per city: driver start point
    std::vector<Ref<SceneObject>> pessengersSpwan;      // per city: waiting-passenger group spawn
    std::vector<City> cities;                           // the route data
    bool IsStart = false;                               // the next set-up also places bus and driver
    std::array<Ref<SceneObject>, kPointCount> points;   // the chosen route's waypoints

    void Start() override;

    // The level set-up for a departure city (1 to 4) and a route (1 to 4, or 0
    // for none yet).
    void _GameController(int32_t cityNum, int32_t pathNUm);

  private:
    // The selected bus, or nullptr (logged) when "SelectedPlayer" is outside `bus`.
    SceneObject* SelectedBus(const char* step) const;
};
