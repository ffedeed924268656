#include "engine/render/RenderSettings.h"

#include "engine/reflect/Codec.h"

void RenderSettings::Reset() {
    const RenderSettings defaults(GetEngine());
    skybox = nullptr;
    ambientColor = defaults.ambientColor;
    ambientIntensity = defaults.ambientIntensity;
    sunColor = defaults.sunColor;
    sunIntensity = defaults.sunIntensity;
    sunRotation = defaults.sunRotation;
    fog = defaults.fog;
    fogColor = defaults.fogColor;
    fogDensity = defaults.fogDensity;
}

bool RenderSettings::ReadJson(const JsonValue& json, AssetDatabase& assets, std::string& error) {
    if (!json.is_object()) {
        error = "renderSettings must be a JSON object";
        return false;
    }
    // Read into a copy of the values, so that an error changes nothing.
    struct Values {
        std::shared_ptr<Material> skybox;
        Color ambientColor, sunColor, fogColor;
        float ambientIntensity, sunIntensity, fogDensity;
        Vec3 sunRotation;
        bool fog;
    } v{skybox,       ambientColor, sunColor,    fogColor, ambientIntensity,
        sunIntensity, fogDensity,   sunRotation, fog};
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& k = it.key();
        const JsonValue& j = it.value();
        std::string inner;
        bool ok = true;
        if (k == "skybox") {
            if (j.is_null()) {
                v.skybox = nullptr;
            } else if (!j.is_string()) {
                ok = false;
                inner = "expected a material name";
            } else {
                v.skybox = assets.Find<Material>(j.get<std::string>());
                if (!v.skybox) {
                    ok = false;
                    inner = "there is no material named '" + j.get<std::string>() + "'";
                }
            }
        } else if (k == "ambientColor") {
            ok = Codec<Color>::Read(v.ambientColor, j, nullptr, inner);
        } else if (k == "sunColor") {
            ok = Codec<Color>::Read(v.sunColor, j, nullptr, inner);
        } else if (k == "fogColor") {
            ok = Codec<Color>::Read(v.fogColor, j, nullptr, inner);
        } else if (k == "ambientIntensity") {
            ok = Codec<float>::Read(v.ambientIntensity, j, nullptr, inner);
        } else if (k == "sunIntensity") {
            ok = Codec<float>::Read(v.sunIntensity, j, nullptr, inner);
        } else if (k == "fogDensity") {
            ok = Codec<float>::Read(v.fogDensity, j, nullptr, inner);
        } else if (k == "sunRotation") {
            ok = Codec<Vec3>::Read(v.sunRotation, j, nullptr, inner);
        } else if (k == "fog") {
            ok = Codec<bool>::Read(v.fog, j, nullptr, inner);
        } else {
            error = "renderSettings: '" + k + "' is not a member of the render settings";
            return false;
        }
        if (!ok) {
            error = "renderSettings/" + k + ": " + inner;
            return false;
        }
    }
    skybox = v.skybox;
    ambientColor = v.ambientColor;
    sunColor = v.sunColor;
    fogColor = v.fogColor;
    ambientIntensity = v.ambientIntensity;
    sunIntensity = v.sunIntensity;
    fogDensity = v.fogDensity;
    sunRotation = v.sunRotation;
    fog = v.fog;
    return true;
}

JsonValue RenderSettings::WriteJson() const {
    JsonValue out = JsonValue::object();
    out["skybox"] = skybox ? JsonValue(skybox->name) : JsonValue(nullptr);
    out["ambientColor"] = Codec<Color>::Write(ambientColor, nullptr);
    out["ambientIntensity"] = ambientIntensity;
    out["sunColor"] = Codec<Color>::Write(sunColor, nullptr);
    out["sunIntensity"] = sunIntensity;
    out["sunRotation"] = Codec<Vec3>::Write(sunRotation, nullptr);
    out["fog"] = fog;
    out["fogColor"] = Codec<Color>::Write(fogColor, nullptr);
    out["fogDensity"] = fogDensity;
    return out;
}
