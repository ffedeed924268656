// ObjectPathResolver: object references as the automation protocol spells
// them - the path of an object in the loaded scene ("/GameCanvas/Panel[1]"),
// or null. Written paths carry [k] wherever a name repeats among siblings, so
// they always resolve back to the same object.
#pragma once

#include "engine/reflect/Codec.h"

class Engine;

class ObjectPathResolver final : public RefResolver {
  public:
    explicit ObjectPathResolver(Engine& engine) : engine_(&engine) {}

    bool ReadObject(const JsonValue& j, SceneObject*& out, std::string& error) override;
    JsonValue WriteObject(const SceneObject& object) override;
    AssetDatabase* Assets() override;

    // The object at `path` in the loaded scene, or nullptr.
    SceneObject* Find(std::string_view path) const;

  private:
    Engine* engine_;
};
