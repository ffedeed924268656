// The front end's entry points for the app.
//
//     if (display && !headless) {
//         int status = RunWindowed(engine, options);
//         if (status != kWindowUnavailable) return status;   // else: the headless demo
//     }
//     protocolOptions.screenshot = MakeScreenshotHook(engine);
#pragma once

#include "frontend/FrontendOptions.h"

#include <functional>
#include <string>

class Engine;

// RunWindowed's answer when no window could be opened (no display, no OpenGL).
inline constexpr int kWindowUnavailable = -1;

// Plays the loaded game in a window until the player or the game quits:
// 0, or 1 when a --screenshot-at picture could not be written, or
// kWindowUnavailable (with the reason in the log) when there is no window.
int RunWindowed(Engine& engine, const FrontendOptions& options);

// The automation protocol's "screenshot": the first request opens a hidden
// window of the game's screen size; each request draws the game as it
// stands and writes it as a PNG. The hook keeps that window until the
// engine's last frame; it must not outlive the engine.
std::function<bool(const std::string& file, std::string& error)> MakeScreenshotHook(Engine& engine);
