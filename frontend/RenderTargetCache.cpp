/*
 * Keeps one framebuffer, with its colour texture and depth buffer, for each render texture asked
 * for. Entries are keyed by the texture's address and hold it weakly, so the cache does not keep
 * it alive. Get finds the entry and has Make fit it to the texture's size, ColorOf only looks it
 * up, and Prune frees what dead textures left behind. Freeing calls GL, so the context must still
 * be current when the cache is destroyed.
 */
#include "frontend/RenderTargetCache.h"

#include "engine/core/Log.h"
#include "engine/render/RenderTexture.h"

#include <algorithm>

RenderTargetCache::~RenderTargetCache() {
    for (auto& [key, entry] : entries_) Free(entry.target);
}

void RenderTargetCache::Free(RenderTarget& t) {
    if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = RenderTarget{};
}

bool RenderTargetCache::Make(RenderTarget& t, int width, int height) {
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    // The sizes are compared after clamping: a texture 9000 wide is held as 8192 and is not remade
    // on each call. An unchanged size also keeps the picture already drawn.
    if (t.framebuffer && t.width == width && t.height == height) return true;
    Free(t);
    glGenFramebuffers(1, &t.framebuffer);
    glGenTextures(1, &t.color);
    glGenRenderbuffers(1, &t.depth);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Errorf("A {} x {} render target cannot be made (status {:#x})", width, height, status);
        Free(t);
        return false;
    }
    // Stored only on success. A failed target was reset by Free, so the next call tries again.
    t.width = width;
    t.height = height;
    return true;
}

const RenderTarget* RenderTargetCache::Get(const std::shared_ptr<RenderTexture>& texture) {
    if (!texture) return nullptr;
    Entry& e = entries_[texture.get()];
    // A new texture can get a dead one's address; the weak pointer tells them apart. A fresh entry
    // also comes here, with nothing to free.
    if (e.texture.lock() != texture) {
        Free(e.target);
        e.texture = texture;
    }
    if (!Make(e.target, texture->width, texture->height)) return nullptr;
    return &e.target;
}

GLuint RenderTargetCache::ColorOf(const RenderTexture* texture) const {
    auto it = entries_.find(texture);
    if (it == entries_.end() || it->second.texture.expired()) return 0;
    return it->second.target.color;
}

void RenderTargetCache::Prune() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.texture.expired()) {
            Free(it->second.target);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}
