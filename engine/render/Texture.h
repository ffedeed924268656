// Textures and sprites as named assets. Headless, a texture is its size and an
// optional flat colour or pixel data; the front end uploads what it draws.
#pragma once

#include "engine/core/AssetDatabase.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Texture : Asset {
    int width = 1;
    int height = 1;
    Color color = Color::White();  // used when there are no pixels
    std::vector<uint8_t> rgba;     // width * height * 4 bytes, or empty
    uint64_t version = 0;          // goes up with every change made through the calls below

    // A pixel, (0, 0) at the bottom left. The first call makes the pixel data
    // (filled with `color`); a point outside the texture is ignored.
    void SetPixel(int x, int y, const Color& c);
    // The pixel's colour (`color` without pixel data; clear outside the texture).
    Color GetPixel(int x, int y) const;
    // Every pixel (and `color`) becomes `c`.
    void Fill(const Color& c);

    static std::shared_ptr<Texture> Make(std::string name, int width, int height,
                                         Color color = Color::White());

    static constexpr int kMaxSize = 16384;  // pixels wide and high
};

// A rectangle of a texture (in pixels); the whole texture when the rectangle is empty.
struct Sprite : Asset {
    std::shared_ptr<Texture> texture;
    Vec4 rect{0, 0, 0, 0};  // x, y, width, height
};
