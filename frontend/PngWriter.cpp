#include "frontend/PngWriter.h"

#include <stb_image_write.h>

#include <cstring>
#include <filesystem>
#include <system_error>

bool PngWriter::Write(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height,
                      std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        error = "there is no picture to write";
        return false;
    }
    if (file.empty()) {
        error = "the picture needs a file name";
        return false;
    }
    const std::filesystem::path path(file);
    if (path.has_parent_path()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(path.parent_path(), ec)) {
            error = "the folder of '" + file + "' does not exist";
            return false;
        }
    }
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> flipped(rgba.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(flipped.data() + static_cast<size_t>(y) * row,
                    rgba.data() + static_cast<size_t>(height - 1 - y) * row, row);
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    if (!stbi_write_png(file.c_str(), width, height, 4, flipped.data(), static_cast<int>(row))) {
        error = "the picture could not be written to '" + file + "'";
        return false;
    }
    return true;
}
