// The window front end, opened on demand from its module (libcitybus_window.so
// next to the program), so that a run without a window never loads SDL,
// OpenGL or the display and sound libraries.
#pragma once

#include "frontend/FrontendOptions.h"

#include <functional>
#include <string>

class Engine;

namespace WindowModule {

// RunWindowed's answer when no window could be opened (as the front end's).
inline constexpr int kWindowUnavailable = -1;

// Plays the game in a window (see frontend/RunWindowed.h); kWindowUnavailable
// with the reason in the log when the module cannot be opened either.
int RunWindowed(Engine& engine, const FrontendOptions& options);

// The automation protocol's "screenshot" hook. The module is opened on the
// first picture; until then nothing of the front end is loaded.
std::function<bool(const std::string& file, std::string& error)> MakeScreenshotHook(Engine& engine);

}  // namespace WindowModule
