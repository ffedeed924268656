// CityPaths: one route leaving a departure city, as the scene author sets it
// up on the level controller.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <cstdint>
#include <string>
#include <vector>

struct CityPaths {
    std::string endCityName;                          // arrival city
    Ref<SceneObject> pathSprite;                      // the route's drawing, shown while it is driven
    float gameTime = 0.0f;                            // countdown length, seconds
    float gameShowTime = 0.0f;                        // route time shown in the route list, seconds
    int32_t pathDistane = 0;                          // route length, whole kilometres
    int32_t cash = 0;                                 // job money for completing the route, dollars
    Ref<SceneObject> pessengerDropPoint;              // the destination stop object (tag "Finish")
    std::vector<Ref<SceneObject>> distanceWaypoints;  // the route's waypoints, at most 8
};
