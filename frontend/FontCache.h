// FontCache: TrueType fonts by file, pixel size and style (SDL_ttf). Labels
// without a font of their own use DejaVu Sans (Debian's fonts-dejavu-core),
// with its bold, oblique and bold-oblique faces for rich text. It also
// measures text for TextLayout.
#pragma once

#include "frontend/TextLayout.h"

#include <string>
#include <string_view>
#include <unordered_map>

typedef struct _TTF_Font TTF_Font;

class FontCache final : public TextMeasurer {
  public:
    static constexpr int kMinPixels = 6;
    static constexpr int kMaxPixels = 160;

    FontCache();
    ~FontCache() override;
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // False (with a message) when the default font cannot be opened.
    bool Init(std::string& error);
    // The font for `file` ("" for the default) at a pixel size (clamped to a
    // readable range); the default font when `file` cannot be opened.
    TTF_Font* Get(const std::string& file, const TextStyle& style);

    // The file the next measurements and renderings use ("" for the default).
    void SetFile(const std::string& file) { file_ = file; }
    const std::string& File() const { return file_; }

    float Width(std::string_view text, const TextStyle& style) override;
    float LineHeight(const TextStyle& style) override;

    static std::string DefaultFile(bool bold, bool italic);

  private:
    std::unordered_map<std::string, TTF_Font*> fonts_;
    std::string key_, scratch_, file_;
    bool ownsTtf_ = false;
};
