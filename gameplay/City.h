// City: a departure city with the routes that leave it. Route number p is
// element p - 1 of both lists.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "gameplay/CityPaths.h"

#include <string>
#include <vector>

struct City {
    std::string startingCityName;                    // shown on the route list and the result screens
    std::vector<CityPaths> cityPath;                 // the routes leaving this city
    std::vector<Ref<SceneObject>> pathPointsObject;  // per route, the object holding its markers
};
