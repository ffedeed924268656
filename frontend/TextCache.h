// TextCache: pieces of text drawn by SDL_ttf into GL textures (white, so
// that a label's colour tints them), kept while they are in use and freed a
// while after their last use. Also lays out labels, keeping each label's
// layout until its text, size, rectangle or alignment changes.
#pragma once

#include "frontend/FontCache.h"
#include "frontend/TextLayout.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <unordered_map>

struct TextTexture {
    GLuint id = 0;
    int width = 0, height = 0;
};

class TextCache {
  public:
    explicit TextCache(FontCache& fonts) : fonts_(&fonts) {}
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The texture of one piece of text in one style (id 0 for empty text).
    const TextTexture& Get(const std::string& fontFile, const std::string& text, const TextStyle& style);

    // The layout of a label (`owner` identifies it between frames). Font sizes
    // (the label's and those of rich-text size tags) are in the label's
    // units; `scale` turns them into pixels.
    const TextLayoutResult& Layout(const void* owner, const std::string& fontFile, const std::string& text,
                                   bool rich, Color color, int fontSize, float scale, TextAnchor alignment,
                                   Vec2 box);
    static int PixelSize(int fontSize, float scale);

    // Frees textures and layouts not used for `frames` frames; call once a frame.
    void EndFrame(uint64_t keepFrames = 120);
    size_t TextureCount() const { return textures_.size(); }
    FontCache& Fonts() { return *fonts_; }

  private:
    struct Entry {
        TextTexture texture;
        uint64_t used = 0;
    };
    struct LayoutEntry {
        std::string text, font;
        bool rich = false;
        Color color;
        int fontSize = 0;
        float scale = 0;
        TextAnchor alignment = TextAnchor::UpperLeft;
        Vec2 box{0, 0};
        TextLayoutResult result;
        uint64_t used = 0;
    };
    FontCache* fonts_;
    std::unordered_map<std::string, Entry> textures_;
    std::unordered_map<const void*, LayoutEntry> layouts_;
    std::string key_;
    std::vector<TextRun> runs_;
    uint64_t frame_ = 1;
    TextTexture empty_;
};
