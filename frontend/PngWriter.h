// PngWriter: writes a picture of the screen as a PNG file (stb_image_write).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PngWriter {
  public:
    // `rgba` holds width x height pixels, the bottom row first (as GL reads
    // them); the file has the top row first and is fully opaque.
    static bool Write(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height,
                      std::string& error);
};
