// TextureCache: the game's textures (engine/render/Texture.h) as GL
// textures, uploaded on first use and again whenever the texture changes (its
// version, or the flat colour of a texture without pixels). A render texture
// shows what its camera drew. Textures that no longer exist are freed.
#pragma once

#include "engine/core/Math.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

struct Texture;
class RenderTargetCache;

class TextureCache {
  public:
    explicit TextureCache(const RenderTargetCache& targets);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The GL texture for `texture` (the white texture for null).
    GLuint Get(const std::shared_ptr<Texture>& texture);
    GLuint White() const { return white_; }
    // Frees textures that no longer exist (call now and then, not per draw).
    void Prune();
    size_t Size() const { return entries_.size(); }

  private:
    struct Entry {
        std::weak_ptr<Texture> texture;
        GLuint id = 0;
        uint64_t version = 0;
        Color color;
        int width = 0, height = 0;
        bool pixels = false;
    };
    void Upload(Entry& e, const Texture& t);
    const RenderTargetCache* targets_;
    std::unordered_map<const Texture*, Entry> entries_;
    GLuint white_ = 0;
};
