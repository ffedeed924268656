// MapObject: one marker of the small minimap: the marked scene object and the
// icon that stands for it on the map panel (a copy of the marker's icon
// template, owned by the map).
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"

struct MapObject {
    Ref<SceneObject> owner;  // the marked object
    Ref<Image> icon;         // its icon on the map panel
};
