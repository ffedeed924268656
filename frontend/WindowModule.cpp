// The window front end as a module: the app opens it with dlopen only when a
// window is wanted, so that a headless run never loads SDL, OpenGL or the
// display libraries. The engine's symbols come from the program that opens it.
#include "frontend/RunWindowed.h"

extern "C" {

__attribute__((visibility("default"))) int citybus_window_run(Engine& engine,
                                                              const FrontendOptions& options) {
    return RunWindowed(engine, options);
}

__attribute__((visibility("default"))) void citybus_window_screenshot_hook(
    Engine& engine, std::function<bool(const std::string& file, std::string& error)>& hook) {
    hook = MakeScreenshotHook(engine);
}
}
