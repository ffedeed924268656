// Font: a named font asset for text labels. Headless, a font is its name, the
// file the front end loads it from and its design size; labels without a font
// use the front end's default font.
#pragma once

#include "engine/core/AssetDatabase.h"

#include <string>

struct Font : Asset {
    std::string file;  // path of the font file (TrueType), for the front end
    int size = 14;     // the size the font was made for, in points
};
