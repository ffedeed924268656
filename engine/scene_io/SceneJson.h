// SceneJson: the strict parser for scene, prefab and manifest files.
//
// Text comes from files the game does not control, so the parser checks what
// nlohmann's DOM parser lets through: a cap on the size, the nesting depth and
// the number of values, member names repeated in one object, and numbers too
// large for a double. Every message names the file and where in it the fault
// is ("GamePlay.json: /objects/3: the member 'name' appears twice").
#pragma once

#include "engine/core/SceneEvent.h"  // JsonValue
#include "engine/scene_io/SceneLimits.h"

#include <cstddef>
#include <string>
#include <string_view>

class SceneJson {
  public:
    // Parses `text` into `out`; false and "<fileName>: ..." in `error` on failure.
    static bool Parse(std::string_view text, std::string_view fileName, size_t maxBytes,
                      const SceneLimits& limits, JsonValue& out, std::string& error);
};
