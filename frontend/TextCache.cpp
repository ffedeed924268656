/*
 * Turns text into GL textures and label layouts, and keeps both between frames. Get finds a
 * texture by font, style and text, or renders it; Layout keeps one result per owner and redoes it
 * when an input differs. Both stamp what they hand out with the current frame number, which
 * EndFrame advances and compares to decide what to free.
 */
#include "frontend/TextCache.h"

#include "engine/ui/RichText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <cstring>

TextCache::~TextCache() {
    for (auto& [key, e] : textures_)
        if (e.texture.id) glDeleteTextures(1, &e.texture.id);
}

const TextTexture& TextCache::Get(const std::string& fontFile, const std::string& text,
                                  const TextStyle& style) {
    if (text.empty()) return empty_;
    // Bold "Hi" at 14 pixels from a.ttf gets the key "a.ttf|14|b-|Hi". The buffer is a member so
    // that its memory is reused from call to call.
    key_.clear();
    fmt::format_to(std::back_inserter(key_), "{}|{}|{}{}|", fontFile, style.pixelSize, style.bold ? 'b' : '-',
                   style.italic ? 'i' : '-');
    key_ += text;
    auto it = textures_.find(key_);
    if (it != textures_.end()) {
        it->second.used = frame_;
        return it->second.texture;
    }
    Entry entry;
    entry.used = frame_;
    // If the font or the rendering fails, the entry is still stored, with id 0, so the failure is
    // not retried on every frame that asks for it.
    if (TTF_Font* font = fonts_->Get(fontFile, style)) {
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
        SDL_Surface* rgba =
            rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (rgba) {
            glGenTextures(1, &entry.texture.id);
            glBindTexture(GL_TEXTURE_2D, entry.texture.id);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            // Rows are uploaded top first: v = 0 is the text's top.
            std::vector<uint8_t> packed(static_cast<size_t>(rgba->w) * rgba->h * 4);
            // A surface row may be padded (pitch larger than w * 4), so the rows are copied one by
            // one into a tightly packed buffer.
            for (int y = 0; y < rgba->h; ++y)
                std::memcpy(packed.data() + static_cast<size_t>(y) * rgba->w * 4,
                            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                            static_cast<size_t>(rgba->w) * 4);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         packed.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            entry.texture.width = rgba->w;
            entry.texture.height = rgba->h;
        }
        if (rgba) SDL_FreeSurface(rgba);
        if (rendered) SDL_FreeSurface(rendered);
    }
    // An unordered_map does not move its elements when it grows, so the reference stays good until
    // EndFrame erases the entry.
    return textures_.emplace(key_, entry).first->second.texture;
}

const TextLayoutResult& TextCache::Layout(const void* owner, const std::string& fontFile,
                                          const std::string& text, bool rich, Color color, int fontSize,
                                          float scale, TextAnchor alignment, Vec2 box) {
    LayoutEntry& e = layouts_[owner];
    e.used = frame_;
    // The box is compared with the one last laid out, so small changes add up: from a width of
    // 100, 100.4 keeps the layout and 100.6 redoes it.
    if (e.fontSize == fontSize && e.scale == scale && e.rich == rich && e.color == color &&
        e.alignment == alignment && std::fabs(e.box.x - box.x) < 0.5f && std::fabs(e.box.y - box.y) < 0.5f &&
        e.text == text && e.font == fontFile)
        return e.result;
    e.text = text;
    e.font = fontFile;
    e.rich = rich;
    e.color = color;
    e.fontSize = fontSize;
    e.scale = scale;
    e.alignment = alignment;
    e.box = box;
    runs_.clear();
    // A TextRun only views its text, so the parsed runs are declared out here to outlive the
    // Layout call below.
    std::vector<RichTextRun> richRuns;
    if (rich) {
        // Sizes in the markup are in the label's own units, like its font size.
        richRuns = RichText::Parse(text, color, fontSize);
        for (const RichTextRun& r : richRuns)
            runs_.push_back(
                TextRun{r.text, TextStyle{PixelSize(r.fontSize, scale), r.bold, r.italic}, r.color});
    } else {
        runs_.push_back(TextRun{text, TextStyle{PixelSize(fontSize, scale), false, false}, color});
    }
    // TextLayout hands the measurer only text and style, so the font file has to be set
    // beforehand.
    fonts_->SetFile(fontFile);
    TextLayout::Layout(runs_, box.x, alignment, box, *fonts_, e.result);
    fonts_->SetFile("");
    return e.result;
}

int TextCache::PixelSize(int fontSize, float scale) {
    // A scale that is zero, negative or not finite counts as 1. Halves round up: size 13 at scale
    // 1.5 is 19.5, so 20 pixels, before the clamp.
    const float px = static_cast<float>(fontSize) * (std::isfinite(scale) && scale > 0 ? scale : 1.0f);
    return std::clamp(static_cast<int>(std::lround(px)), FontCache::kMinPixels, FontCache::kMaxPixels);
}

void TextCache::EndFrame(uint64_t keepFrames) {
    ++frame_;
    // The sweep runs on every 60th frame only. With keepFrames at 120, an entry last used in frame
    // 59 goes in frame 180 (179 < 180), but one used in frame 60 stays until frame 240.
    if (frame_ % 60 != 0) return;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.used + keepFrames < frame_) {
            if (it->second.texture.id) glDeleteTextures(1, &it->second.texture.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = layouts_.begin(); it != layouts_.end();)
        it = (it->second.used + keepFrames < frame_) ? layouts_.erase(it) : std::next(it);
}
