// MakeMapObject: marks its scene object for the small minimap. On start it
// registers the object with a copy of `iconImage`; when it is destroyed (also
// when its scene unloads) the object's icons leave the map.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

class MakeMapObject : public Component {
  public:
    Ref<Image> iconImage;  // the icon template

    void Start() override;
    void OnDestroy() override;
};
