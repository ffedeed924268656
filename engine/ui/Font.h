// Font: a named font asset for text labels. Headless, a font is its name, the
// file the front end loads it from and its design size; labels without a font
// use the front end's default font.
//
// In the asset manifest a font is an entry of the kind "font":
//     "font": {"Body": {"file": "fonts/DejaVuSans.ttf", "size": 14}}
// (both members optional; without a file the front end's default font is used).
#pragma once

#include "engine/core/AssetDatabase.h"

#include <memory>
#include <string>

struct AssetEntry;

struct Font : Asset {
    std::string file;  // full path of the font file (TrueType), for the front end
    int size = 14;     // the size the font was made for, in points

    // Makes a font from its manifest entry; nullptr and a message when the entry is wrong.
    static std::shared_ptr<Font> FromEntry(const AssetEntry& entry, std::string& error);
};
