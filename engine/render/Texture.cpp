/*
 * Stores texture pixels as four bytes each and converts them to and from float colours. The buffer
 * stays empty until the first SetPixel inside the texture; up to then `color` stands for the whole
 * picture. SetPixel and Fill raise `version` when they write.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace {
uint8_t Byte(float v) {
    // NaN and both infinities become 0. In range, 0.5 gives 127.5 and is stored as 128, so it
    // reads back as about 0.502.
    return static_cast<uint8_t>(std::lround(Math::Clamp01(std::isfinite(v) ? v : 0.0f) * 255.0f));
}
float Unit(uint8_t b) {
    return static_cast<float>(b) / 255.0f;
}

}  // namespace

void Texture::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // Also true when width or height changed the pixel count; the old pixels are then replaced by
    // `color`.
    if (rgba.size() != size) {
        rgba.resize(size);
        for (size_t i = 0; i < size; i += 4) {
            rgba[i] = Byte(color.r);
            rgba[i + 1] = Byte(color.g);
            rgba[i + 2] = Byte(color.b);
            rgba[i + 3] = Byte(color.a);
        }
    }
    // Rows follow each other from y = 0: in a texture 4 wide, (1, 2) starts at byte (2 * 4 + 1) *
    // 4 = 36.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    rgba[i] = Byte(c.r);
    rgba[i + 1] = Byte(c.g);
    rgba[i + 2] = Byte(c.b);
    rgba[i + 3] = Byte(c.a);
    ++version;
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (rgba.size() != size) return color;
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {Unit(rgba[i]), Unit(rgba[i + 1]), Unit(rgba[i + 2]), Unit(rgba[i + 3])};
}

void Texture::Fill(const Color& c) {
    color = c;
    // Does nothing on an empty buffer, so filling a flat texture allocates no pixels.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        rgba[i] = Byte(c.r);
        rgba[i + 1] = Byte(c.g);
        rgba[i + 2] = Byte(c.b);
        rgba[i + 3] = Byte(c.a);
    }
    ++version;
}

std::shared_ptr<Texture> Texture::Make(std::string name, int w, int h, Color c) {
    auto t = std::make_shared<Texture>();
    t->name = std::move(name);
    t->width = std::clamp(w, 1, kMaxSize);
    t->height = std::clamp(h, 1, kMaxSize);
    t->color = c;
    return t;
}
