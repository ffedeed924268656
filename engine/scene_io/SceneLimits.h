// Caps on what one scene, prefab or manifest file may ask of the loader. A file
// over a cap is refused with a message naming the cap; nothing is built.
#pragma once

#include <cstddef>

struct SceneLimits {
    size_t maxFileBytes = 32u << 20;       // one scene or prefab file
    size_t maxManifestBytes = 4u << 20;    // the asset manifest
    size_t maxAssetFileBytes = 64u << 20;  // one file read by an asset loader
    int maxJsonDepth = 128;                // nesting of arrays and objects in one file
    size_t maxJsonValues = 4'000'000;      // values in one file
    int maxHierarchyDepth = 48;            // objects inside objects, prefab contents included
    int maxPrefabNesting = 16;             // prefabs placed inside prefabs
    size_t maxObjects = 250'000;           // objects one load may make, prefab contents included
    size_t maxComponents = 1'000'000;      // components one load may make
};
