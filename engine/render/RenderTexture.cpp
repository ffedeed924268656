/*
 * Creates render textures from values or from JSON. Make clamps sizes that are out of range, while
 * FromJson refuses them with a message and then hands the checked values to Make.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>

std::shared_ptr<RenderTexture> RenderTexture::Make(std::string name, int width, int height) {
    auto t = std::make_shared<RenderTexture>();
    t->name = std::move(name);
    // A width of 0 or less becomes 1, and one above kMaxSize becomes kMaxSize.
    t->width = std::clamp(width, 1, kMaxSize);
    t->height = std::clamp(height, 1, kMaxSize);
    // With no pixel data, this is the colour that GetPixel returns.
    t->color = Color::Clear();
    return t;
}

std::shared_ptr<RenderTexture> RenderTexture::FromJson(const JsonValue& json, std::string& error) {
    if (!json.is_object()) {
        error = "a render texture must be a JSON object";
        return nullptr;
    }
    if (!json.contains("name") || !json["name"].is_string() || json["name"].get<std::string>().empty()) {
        error = "a render texture needs a non-empty \"name\"";
        return nullptr;
    }
    const std::string name = json["name"].get<std::string>();
    // Unknown members are refused before the sizes are looked at, so a misspelt "widht" is
    // reported rather than silently leaving the default of 256.
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& k = it.key();
        if (k != "name" && k != "type" && k != "width" && k != "height" && k != "depth") {
            error = "the render texture '" + name + "': '" + k + "' is not a member of a render texture";
            return nullptr;
        }
    }
    int size[2] = {256, 256};
    const char* keys[2] = {"width", "height"};
    for (int i = 0; i < 2; ++i) {
        if (!json.contains(keys[i])) continue;
        const JsonValue& v = json[keys[i]];
        // The range is tested on 64 bits, before the cast to int: 4294967552 would otherwise wrap
        // to 256 and pass.
        if (!v.is_number_integer() || v.get<int64_t>() < 1 || v.get<int64_t>() > kMaxSize) {
            error = "the render texture '" + name + "' needs a whole " + keys[i] + " from 1 to " +
                    std::to_string(kMaxSize);
            return nullptr;
        }
        size[i] = static_cast<int>(v.get<int64_t>());
    }
    auto t = Make(name, size[0], size[1]);
    // Without this member depthBits keeps its default of 24.
    if (json.contains("depth")) {
        const JsonValue& d = json["depth"];
        if (!d.is_number_integer() ||
            (d.get<int64_t>() != 0 && d.get<int64_t>() != 16 && d.get<int64_t>() != 24)) {
            error = "the render texture '" + name + "' has a depth other than 0, 16 or 24";
            return nullptr;
        }
        t->depthBits = static_cast<int>(d.get<int64_t>());
    }
    return t;
}
