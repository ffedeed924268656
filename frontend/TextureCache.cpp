/*
 * Gives each game texture a GL texture, uploading it again when what was recorded at the last
 * upload no longer matches. Get makes that comparison and Upload refreshes both the image and the
 * record, so a new property that affects the image must be added to both. Entries hold their
 * texture weakly, and Prune deletes the GL textures of those that died.
 */
#include "frontend/TextureCache.h"

#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "frontend/RenderTargetCache.h"

#include <algorithm>

namespace {
uint8_t Byte(float v) {
    // Adding 0.5 rounds to the nearest value, as the cast only cuts off: 0.5 becomes 127.5 + 0.5 =
    // 128.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

TextureCache::TextureCache(const RenderTargetCache& targets) : targets_(&targets) {
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

TextureCache::~TextureCache() {
    for (auto& [key, e] : entries_)
        if (e.id) glDeleteTextures(1, &e.id);
    if (white_) glDeleteTextures(1, &white_);
}

GLuint TextureCache::Get(const std::shared_ptr<Texture>& texture) {
    if (!texture) return white_;
    // A render texture without a target yet has colour 0 here and goes on to an entry of its own,
    // like a plain texture.
    if (auto* rt = dynamic_cast<const RenderTexture*>(texture.get()))
        if (GLuint color = targets_->ColorOf(rt)) return color;
    Entry& e = entries_[texture.get()];
    // True for a fresh entry, and for a new texture that took a dead one's address. The GL id is
    // kept and its image replaced.
    const bool stale = e.texture.lock() != texture;
    const bool hasPixels = !texture->rgba.empty();
    if (stale || !e.id || e.version != texture->version || e.pixels != hasPixels ||
        (!hasPixels && !(e.color == texture->color)) || e.width != texture->width ||
        e.height != texture->height) {
        e.texture = texture;
        Upload(e, *texture);
    }
    return e.id;
}

// Leaves the texture bound to the active unit, so bind what a draw needs after calling Get, not
// before.
void TextureCache::Upload(Entry& e, const Texture& t) {
    if (!e.id) glGenTextures(1, &e.id);
    glBindTexture(GL_TEXTURE_2D, e.id);
    // GL would read past the end of a short buffer: 64 x 64 needs 16384 bytes, and with fewer the
    // flat colour is used.
    const bool pixels = !t.rgba.empty() && t.width > 0 && t.height > 0 &&
                        t.rgba.size() >= static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4;
    if (pixels) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t.rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    } else {
        // A texture without pixels shows its flat colour.
        const uint8_t c[4] = {Byte(t.color.r), Byte(t.color.g), Byte(t.color.b), Byte(t.color.a)};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, c);
        // Filters belong to the GL texture and outlast an upload, so both branches set them for an
        // id that may have held the other kind.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    e.version = t.version;
    e.color = t.color;
    e.width = t.width;
    e.height = t.height;
    // Records whether there was data, not whether it was used. Get compares the same thing, so a
    // texture with too few bytes is not uploaded again on every call.
    e.pixels = !t.rgba.empty();
}

void TextureCache::Prune() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.texture.expired()) {
            if (it->second.id) glDeleteTextures(1, &it->second.id);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}
