/*
 * Converts between scene objects and their path strings in JSON, looking paths up in the active
 * scene and reporting a bad value through the error text.
 */
#include "frontend/InspectorRefResolver.h"

#include "engine/core/Engine.h"

bool InspectorRefResolver::ReadObject(const JsonValue& j, SceneObject*& out, std::string& error) {
    Scene* scene = engine_->ActiveScene();
    // The type is tested first because get<std::string>() below throws on JSON that is not a
    // string.
    if (!j.is_string() || !scene) {
        error = "an object is named by its path, such as \"/Bus/Horn\"";
        return false;
    }
    out = scene->FindPath(j.get<std::string>());
    if (!out) {
        error = "there is no object at '" + j.get<std::string>() + "'";
        return false;
    }
    return true;
}

JsonValue InspectorRefResolver::WriteObject(const SceneObject& object) {
    return object.GetScene().PathOf(object);
}

AssetDatabase* InspectorRefResolver::Assets() {
    return &engine_->Assets();
}
