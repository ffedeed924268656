// InspectorRefResolver: how the inspector reads and writes references in
// fields - objects by their scene path ("/Bus/Horn"), assets by name.
#pragma once

#include "engine/reflect/Codec.h"

class Engine;

class InspectorRefResolver final : public RefResolver {
  public:
    explicit InspectorRefResolver(Engine& engine) : engine_(&engine) {}
    bool ReadObject(const JsonValue& j, SceneObject*& out, std::string& error) override;
    JsonValue WriteObject(const SceneObject& object) override;
    AssetDatabase* Assets() override;

  private:
    Engine* engine_;
};
