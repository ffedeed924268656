// RoutesSelection: one row of the route list, four text labels that the
// route list fills for one route of the current city.
#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

struct RoutesSelection {
    Ref<Text> currentStation;
    Ref<Text> nextStation;
    Ref<Text> distance;
    Ref<Text> time;
};
