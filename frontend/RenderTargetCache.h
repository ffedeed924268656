// RenderTargetCache: the GL framebuffers behind the game's render textures
// (a camera's targetTexture, such as the minimap's picture), made on first
// use and remade when the texture's size changes.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>

struct RenderTexture;

struct RenderTarget {
    GLuint framebuffer = 0;
    GLuint color = 0;  // the texture a UI panel shows
    GLuint depth = 0;
    int width = 0, height = 0;
};

class RenderTargetCache {
  public:
    RenderTargetCache() = default;
    ~RenderTargetCache();
    RenderTargetCache(const RenderTargetCache&) = delete;
    RenderTargetCache& operator=(const RenderTargetCache&) = delete;

    // The framebuffer for `texture`, made or resized as needed (null on failure).
    const RenderTarget* Get(const std::shared_ptr<RenderTexture>& texture);
    // The colour texture of a render texture drawn into already, or 0.
    GLuint ColorOf(const RenderTexture* texture) const;
    // Frees the targets of textures that no longer exist.
    void Prune();

    // Makes or resizes a target of this size (the frame's own target too).
    static bool Make(RenderTarget& target, int width, int height);
    static void Free(RenderTarget& target);

  private:
    struct Entry {
        std::weak_ptr<RenderTexture> texture;
        RenderTarget target;
    };
    std::unordered_map<const RenderTexture*, Entry> entries_;
};
