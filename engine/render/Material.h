// Material: a named, shared look - a main texture and a colour (tint) that
// every renderer using the material shows. Materials are shared: changing one
// (a road's texture and colour for a snow landscape) changes every road that
// uses it, on the next frame the front end draws.
#pragma once

#include "engine/core/AssetDatabase.h"
#include "engine/core/Math.h"
#include "engine/core/SceneEvent.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>

struct Material : Asset {
    std::shared_ptr<Texture> mainTexture;  // may be null: the colour alone
    Color color = Color::White();
    std::string shader =
        "Standard";  // which of the front end's programs draws it ("Standard", "Unlit", "Skybox")
    Vec2 mainTextureScale{1, 1};
    Vec2 mainTextureOffset{0, 0};

    // From {"name": "Road", "mainTexture": "RoadForest", "color": [0.4, 0.4, 0.4, 1],
    //       "shader": "Standard", "textureScale": [1, 1], "textureOffset": [0, 0]}.
    // Texture names are looked up in `assets` (a name that is not there is an
    // error; without `assets` a named texture cannot be read).
    static std::shared_ptr<Material> FromJson(const JsonValue& json, std::string& error,
                                              AssetDatabase* assets = nullptr);
    static std::shared_ptr<Material> Make(std::string name, Color color = Color::White(),
                                          std::shared_ptr<Texture> texture = nullptr);
};
