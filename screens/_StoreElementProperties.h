// _StoreElementProperties: one bus of the bus store, in store order. The
// position of a record in the store is the bus's index: the number stored
// under "SelectedPlayer" and appended to "PlayerLock", and the bus's place in
// the gameplay scene's bus list.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <cstdint>
#include <string>

struct _StoreElementProperties {
    std::string _Name;  // not shown by the store
    float _Price = 0.0f;
    int32_t _horsePower = 0;
    Ref<SceneObject> _Element;  // the bus's model in the showroom
    int32_t speed = 0;
    float acceleration = 0.0f;
    float breaking = 0.0f;
    float handling = 0.0f;
};
