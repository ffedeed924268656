/*
 * Opens fonts on demand and keeps each under a key made of file, clamped size and style,
 * remembering failed opens as null. Init starts SDL_ttf if needed and checks that the default font
 * opens. Width and LineHeight measure with the file last given to SetFile, through the same Get
 * that hands out fonts. The cache owns the fonts, so a pointer from Get must not outlive it.
 */
#include "frontend/FontCache.h"

#include "engine/core/Log.h"

#include <SDL_ttf.h>

#include <fmt/format.h>
#include <algorithm>

#ifndef CITYBUS_DEFAULT_FONT_DIR
#define CITYBUS_DEFAULT_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

FontCache::FontCache() = default;

FontCache::~FontCache() {
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    // Last, because closing a font needs the library still running.
    if (ownsTtf_) TTF_Quit();
}

std::string FontCache::DefaultFile(bool bold, bool italic) {
    const char* face = bold ? (italic ? "DejaVuSans-BoldOblique.ttf" : "DejaVuSans-Bold.ttf")
                            : (italic ? "DejaVuSans-Oblique.ttf" : "DejaVuSans.ttf");
    return std::string(CITYBUS_DEFAULT_FONT_DIR) + "/" + face;
}

bool FontCache::Init(std::string& error) {
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) {
            error = std::string("the font library cannot be started: ") + TTF_GetError();
            return false;
        }
        ownsTtf_ = true;
    }
    if (!Get("", TextStyle{})) {
        error = "the default font " + DefaultFile(false, false) + " cannot be opened (fonts-dejavu-core)";
        return false;
    }
    return true;
}

TTF_Font* FontCache::Get(const std::string& file, const TextStyle& style) {
    const int px = std::clamp(style.pixelSize, kMinPixels, kMaxPixels);
    key_.clear();
    // Size 200 of "a.ttf" in bold gives "a.ttf|160|b-", so sizes above 160 share one font.
    fmt::format_to(std::back_inserter(key_), "{}|{}|{}{}", file, px, style.bold ? 'b' : '-',
                   style.italic ? 'i' : '-');
    auto it = fonts_.find(key_);
    // A known failure goes to the default font without a new open or warning; the default's own
    // failure returns null, which ends the recursion.
    if (it != fonts_.end()) return it->second ? it->second : (file.empty() ? nullptr : Get("", style));
    TTF_Font* font = nullptr;
    if (file.empty()) {
        font = TTF_OpenFont(DefaultFile(style.bold, style.italic).c_str(), px);
        if (!font && (style.bold || style.italic)) {
            font = TTF_OpenFont(DefaultFile(false, false).c_str(), px);
            if (font)
                TTF_SetFontStyle(font,
                                 (style.bold ? TTF_STYLE_BOLD : 0) | (style.italic ? TTF_STYLE_ITALIC : 0));
        }
    } else {
        font = TTF_OpenFont(file.c_str(), px);
        if (font)
            TTF_SetFontStyle(font, (style.bold ? TTF_STYLE_BOLD : 0) | (style.italic ? TTF_STYLE_ITALIC : 0));
        else
            Log::Warningf("The font file '{}' cannot be opened; the default font shows instead", file);
    }
    if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // Stored before the fallback below, whose Get call overwrites key_.
    fonts_.emplace(key_, font);
    if (!font && !file.empty()) return Get("", style);
    return font;
}

float FontCache::Width(std::string_view text, const TextStyle& style) {
    TTF_Font* font = Get(file_, style);
    if (!font || text.empty()) return 0.0f;
    // SDL_ttf needs a terminated string, which a string_view does not promise.
    scratch_.assign(text);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, scratch_.c_str(), &w, &h) != 0) return 0.0f;
    return static_cast<float>(w);
}

float FontCache::LineHeight(const TextStyle& style) {
    TTF_Font* font = Get(file_, style);
    return font ? static_cast<float>(TTF_FontLineSkip(font)) : static_cast<float>(style.pixelSize);
}
