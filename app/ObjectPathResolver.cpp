/*
 * Translates between scene objects and their paths, read against the scene that is active at the
 * time of the call. Objects being destroyed count as absent both ways: Find returns nullptr for
 * them and WriteObject gives JSON null.
 */
#include "app/ObjectPathResolver.h"

#include "engine/core/Engine.h"

SceneObject* ObjectPathResolver::Find(std::string_view path) const {
    Scene* scene = engine_->ActiveScene();
    if (!scene || path.empty() || path.front() != '/') return nullptr;
    SceneObject* o = scene->FindPath(path);
    return o && !o->IsDestroying() ? o : nullptr;
}

bool ObjectPathResolver::ReadObject(const JsonValue& j, SceneObject*& out, std::string& error) {
    if (!j.is_string()) {
        error = "expected an object path, got " + reflect_detail::JsonKind(j);
        return false;
    }
    const std::string path = j.get<std::string>();
    // Assigned before the test, so out is nullptr after a path that leads nowhere.
    out = Find(path);
    if (!out) {
        error = "there is no object at the path '" + path + "'";
        return false;
    }
    return true;
}

JsonValue ObjectPathResolver::WriteObject(const SceneObject& object) {
    if (object.IsDestroying()) return nullptr;
    return object.GetScene().PathOf(object);
}

AssetDatabase* ObjectPathResolver::Assets() {
    return &engine_->Assets();
}
