/*
 * Opens the window front end as a shared library and passes calls on to its two entry points.
 * RunWindowed and the screenshot hook both go through Load, which searches the candidate paths
 * once and keeps the outcome, a failure included, for later calls. The reason for a failure
 * travels as text in Entry: RunWindowed logs it, the hook hands it to its caller.
 */
#include "app/WindowModule.h"

#include "engine/core/Log.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace WindowModule {
namespace {

using RunFn = int (*)(Engine&, const FrontendOptions&);
using HookFn = void (*)(Engine&, std::function<bool(const std::string&, std::string&)>&);

// The error is also set when just one entry point is missing, so callers test the pointer they
// need.
struct Entry {
    RunFn run = nullptr;
    HookFn hook = nullptr;
    std::string error;
};

// Where the module is: $CITYBUS_WINDOW_MODULE, else next to the program,
// else where the build put it.
std::vector<std::string> Candidates() {
    std::vector<std::string> out;
    if (const char* env = std::getenv("CITYBUS_WINDOW_MODULE"); env && *env) out.emplace_back(env);
    char self[PATH_MAX];
    // readlink does not end the text with a zero, so one byte is kept free for it.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = '\0';
        out.push_back((std::filesystem::path(self).parent_path() / "libcitybus_window.so").string());
    }
#ifdef CITYBUS_WINDOW_MODULE_PATH
    out.emplace_back(CITYBUS_WINDOW_MODULE_PATH);
#endif
    return out;
}

// Opened once, kept for the rest of the run.
const Entry& Load() {
    static const Entry entry = [] {
        Entry e;
        for (const std::string& path : Candidates()) {
            std::error_code ec;
            // With the error code given, a path that cannot be examined is skipped instead of
            // throwing.
            if (!std::filesystem::exists(path, ec)) continue;
            // RTLD_NOW makes unresolved symbols fail here, with a message, rather than in the
            // middle of play.
            void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!module) {
                const char* why = ::dlerror();
                e.error =
                    "the window front end " + path + " cannot be opened: " + (why ? why : "unknown error");
                // The first file that exists decides: if it cannot be opened, later candidates are
                // not tried.
                return e;
            }
            // Nothing checks the signatures, so RunFn and HookFn must match what the module
            // exports.
            e.run = reinterpret_cast<RunFn>(::dlsym(module, "citybus_window_run"));
            e.hook = reinterpret_cast<HookFn>(::dlsym(module, "citybus_window_screenshot_hook"));
            if (!e.run || !e.hook) e.error = "the window front end " + path + " is not a citybus front end";
            return e;
        }
        e.error = "the window front end (libcitybus_window.so) is not installed next to the program";
        return e;
    }();
    return entry;
}

}  // namespace

int RunWindowed(Engine& engine, const FrontendOptions& options) {
    const Entry& e = Load();
    if (!e.run) {
        Log::Errorf("No window: {}", e.error);
        return kWindowUnavailable;
    }
    return e.run(engine, options);
}

std::function<bool(const std::string& file, std::string& error)> MakeScreenshotHook(Engine& engine) {
    // Shared, so copies of the returned hook use the same function once it is filled. The engine
    // is held by reference and must outlive them.
    auto real = std::make_shared<std::function<bool(const std::string&, std::string&)>>();
    return [&engine, real](const std::string& file, std::string& error) -> bool {
        if (!*real) {
            const Entry& e = Load();
            if (!e.hook) {
                error = "there is no window to draw the picture in: " + e.error;
                return false;
            }
            e.hook(engine, *real);
            // Left empty by the module, it is asked for again at the next picture.
            if (!*real) {
                error = "there is no window to draw the picture in";
                return false;
            }
        }
        return (*real)(file, error);
    };
}

}  // namespace WindowModule
