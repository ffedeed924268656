// RenderSettings: the look of the loaded scene that is not on any object -
// the sky material, the ambient light and the sun - kept per engine. Game code
// changes it at run time (a landscape theme sets the sky); the scene loader
// resets it and reads the scene's "renderSettings" record; the front end
// draws with it.
#pragma once

#include "engine/core/AssetDatabase.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/core/SceneEvent.h"
#include "engine/render/Material.h"

#include <memory>
#include <string>

// The values of the render settings, as the scene's "renderSettings" record
// holds them: read and written through the type registry as the record
// "RenderSettings".
struct RenderSettingsRecord {
    std::shared_ptr<Material> skybox;  // null: a flat sky of ambientColor
    Color ambientColor{0.21f, 0.23f, 0.26f, 1.0f};
    float ambientIntensity = 1.0f;
    Color sunColor{1.0f, 0.96f, 0.84f, 1.0f};
    float sunIntensity = 1.0f;
    Vec3 sunRotation{50.0f, -30.0f, 0.0f};  // Euler angles in degrees of the light's direction
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogDensity = 0.01f;
};

class RenderSettings : public EngineSystem, public RenderSettingsRecord {
  public:
    explicit RenderSettings(Engine& engine);

    // Back to the defaults above.
    void Reset();
    // Reads {"skybox": "SnowSky", "ambientColor": [...], "ambientIntensity": 1, "sunColor": [...],
    // "sunIntensity": 1, "sunRotation": [50, -30, 0], "fog": false, "fogColor": [...], "fogDensity": 0.01};
    // every member optional. On an error nothing changes.
    bool ReadJson(const JsonValue& json, AssetDatabase& assets, std::string& error);
    JsonValue WriteJson() const;
    // The direction the sunlight travels, in world space.
    Vec3 SunDirection() const { return Math::Euler(sunRotation) * Math::Forward; }
};
