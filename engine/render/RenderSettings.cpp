#include "engine/render/RenderSettings.h"

#include "engine/reflect/Codec.h"
#include "engine/reflect/TypeRegistry.h"

namespace {

constexpr const char* kSkybox = "skybox";

// The record's fields, registered once with the first engine: every program
// that has render settings can read them, whatever else it registers.
void RegisterRecord() {
    static const bool registered = [] {
        TypeRegistry::Global()
            .Record<RenderSettingsRecord>("RenderSettings")
            .Field(kSkybox, &RenderSettingsRecord::skybox)
            .Field("ambientColor", &RenderSettingsRecord::ambientColor)
            .Field("ambientIntensity", &RenderSettingsRecord::ambientIntensity)
            .Field("sunColor", &RenderSettingsRecord::sunColor)
            .Field("sunIntensity", &RenderSettingsRecord::sunIntensity)
            .Field("sunRotation", &RenderSettingsRecord::sunRotation)
            .Field("fog", &RenderSettingsRecord::fog)
            .Field("fogColor", &RenderSettingsRecord::fogColor)
            .Field("fogDensity", &RenderSettingsRecord::fogDensity);
        return true;
    }();
    (void)registered;
}

}  // namespace

RenderSettings::RenderSettings(Engine& engine) : EngineSystem(engine) {
    RegisterRecord();
}

void RenderSettings::Reset() {
    static_cast<RenderSettingsRecord&>(*this) = RenderSettingsRecord{};
}

bool RenderSettings::ReadJson(const JsonValue& json, AssetDatabase& assets, std::string& error) {
    if (!json.is_object()) {
        error = "renderSettings must be a JSON object";
        return false;
    }
    // Read into a copy of the values, so that an error changes nothing.
    RenderSettingsRecord v = *this;
    // The sky is looked up among the loaded materials by its name; the other
    // members are read by the record's codec.
    JsonValue rest = json;
    if (const auto sky = json.find(kSkybox); sky != json.end()) {
        const JsonValue& j = *sky;
        std::string inner;
        if (j.is_null()) {
            v.skybox = nullptr;
        } else if (!j.is_string()) {
            inner = "expected a material name";
        } else {
            v.skybox = assets.Find<Material>(j.get<std::string>());
            if (!v.skybox) inner = "there is no material named '" + j.get<std::string>() + "'";
        }
        if (!inner.empty()) {
            error = std::string("renderSettings/") + kSkybox + ": " + inner;
            return false;
        }
        rest.erase(kSkybox);
    }
    std::string inner;
    // The codec's errors start with the JSON pointer of the member ("/fog: ...").
    if (!Codec<RenderSettingsRecord>::Read(v, rest, nullptr, inner)) {
        error = "renderSettings" + inner;
        return false;
    }
    static_cast<RenderSettingsRecord&>(*this) = std::move(v);
    return true;
}

JsonValue RenderSettings::WriteJson() const {
    return Codec<RenderSettingsRecord>::Write(*this, nullptr);
}
