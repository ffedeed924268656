// Shared helpers of the route-play tests: the type registrations the delayed
// calls need, and small builders for the objects of a stop scene.
#pragma once

#include "engine/core/SceneObject.h"
#include "support/TestWorld.h"

#include <string>
#include <vector>

// Registers the engine's and the route-play classes with the global registry (once).
void RegisterGameplayForTests();

// Names of the registered fields and operations of a class, in order.
std::vector<std::string> RegisteredFields(const std::string& typeName);
std::vector<std::string> RegisteredMethods(const std::string& typeName);

// `n` objects named prefix0, prefix1, ... under `parent`, at `positions` if given.
std::vector<Ref<SceneObject>> MakeObjects(TestWorld& w, const std::string& prefix, int n,
                                          SceneObject* parent = nullptr);
