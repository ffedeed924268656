/*
 * Gives the sprite's name, or an empty string without a sprite.
 */
#include "engine/ui/Image.h"

std::string Image::SpriteName() const {
    return sprite ? sprite->name : std::string();
}
