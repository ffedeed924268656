// RenderTexture: a texture that a camera renders into (Camera::targetTexture),
// such as the minimap's picture. A UI panel shows it like any texture; the
// front end draws the camera's view into it every frame. Headless, it is its
// size and stays its flat colour.
#pragma once

#include "engine/core/SceneEvent.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>

struct RenderTexture : Texture {
    int depthBits = 24;           // 0, 16 or 24
    uint64_t renderedFrames = 0;  // frames the front end has drawn into it

    static std::shared_ptr<RenderTexture> Make(std::string name, int width, int height);
    // From {"name": "MiniMapView", "width": 256, "height": 256, "depth": 24}.
    static std::shared_ptr<RenderTexture> FromJson(const JsonValue& json, std::string& error);
};
