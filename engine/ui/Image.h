// Image: a sprite (or a plain rectangle when it has none) tinted by its
// colour. A panel is an object with an image.
#pragma once

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

#include <memory>

class Image : public Graphic {
  public:
    std::shared_ptr<Sprite> sprite;

    // The sprite's name, or "" when it has none.
    std::string SpriteName() const;
};
