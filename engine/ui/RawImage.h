// RawImage: a whole texture (for example a camera's render texture, like the
// minimap's picture) drawn over the element's rectangle, tinted by its colour.
#pragma once

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

#include <memory>

class RawImage : public Graphic {
  public:
    std::shared_ptr<Texture> texture;
};
