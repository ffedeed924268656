// SceneWriter: a scene (or some of its object trees) as scene-file JSON.
//
// World tools build scenes in code and write them out; tests use it for round
// trips. Every object gets an id ("1", "2", ... in scene order); a component
// writes the data fields whose values differ from the ones its constructor
// gives, every property (a getter and a setter), and read-only fields not at all. Prefab instances come out
// expanded. A component of an unregistered class, or a reference to an object outside what is written, cannot
// be written: it is left out (the reference as null) and named in `problems`.
#pragma once

#include "engine/core/Scene.h"
#include "engine/core/SceneEvent.h"

#include <string>
#include <vector>

class SceneWriter {
  public:
    static JsonValue Write(const Scene& scene, std::vector<std::string>* problems = nullptr);
    static JsonValue WriteObjects(const std::vector<const SceneObject*>& roots,
                                  std::vector<std::string>* problems = nullptr);
};
