// Textures and sprites as named assets. Headless, a texture is its size and an
// optional flat colour or pixel data; the front end uploads what it draws.
#pragma once

#include "engine/core/AssetDatabase.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

struct Texture : Asset {
    int width = 1;
    int height = 1;
    Color color = Color::White();   // used when there are no pixels
    std::vector<uint8_t> rgba;      // width * height * 4 bytes, or empty
};

// A rectangle of a texture (in pixels); the whole texture when the rectangle is empty.
struct Sprite : Asset {
    std::shared_ptr<Texture> texture;
    Vec4 rect{0, 0, 0, 0};  // x, y, width, height
};
