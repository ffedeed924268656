// SourceDir: the source tree the tests read their fixtures and the game's
// assets from. The build compiles it in, so a test program runs from any
// directory; CITYBUS_SOURCE_DIR in the environment points it at another tree.
#pragma once

#include <cstdlib>
#include <filesystem>

inline std::filesystem::path SourceDir() {
    if (const char* root = std::getenv("CITYBUS_SOURCE_DIR"); root && *root) return root;
    return CITYBUS_TEST_SOURCE_DIR;
}
