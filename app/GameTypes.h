// GameTypes: registers every engine and game class with the type registry,
// once at start-up, before any scene or asset is read. Scene files, delayed
// calls, scene-configured events and the automation protocol all find
// classes, fields and operations by the names registered here.
#pragma once

#include <string>
#include <vector>

class TypeRegistry;

class GameTypes {
  public:
    static void RegisterAll(TypeRegistry& registry);
    // The groups of classes this build registers ("ui", "physics", "gameplay", ...).
    static std::vector<std::string> Groups();
};
