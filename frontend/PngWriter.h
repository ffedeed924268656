// PngWriter: writes a picture of the screen as a PNG file (stb_image_write).
//
// The picture never damages what it replaces: it is written to a new file
// beside the target and renamed over it once complete. A target that exists
// and is not a PNG picture, is not a regular file (a folder, a device, a FIFO,
// a symbolic link), or lies in a folder that does not exist is refused with
// the reason, and nothing is written.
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

    // Whether `file` may receive a picture (see above); false with the reason.
    static bool CheckTarget(const std::string& file, std::string& error);
};
