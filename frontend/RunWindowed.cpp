#include "frontend/RunWindowed.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "frontend/Frontend.h"
#include "frontend/PngWriter.h"

#include <memory>

int RunWindowed(Engine& engine, const FrontendOptions& options) {
    std::string error;
    std::unique_ptr<Frontend> frontend = Frontend::Open(engine, options, error);
    if (!frontend) {
        Log::Errorf("No window: {}", error);
        return kWindowUnavailable;
    }
    return frontend->Run();
}

std::function<bool(const std::string& file, std::string& error)> MakeScreenshotHook(Engine& engine) {
    // Shared by copies of the hook; the window opens on the first picture.
    auto frontend = std::make_shared<std::unique_ptr<Frontend>>();
    return [&engine, frontend](const std::string& file, std::string& error) -> bool {
        // A target that must not be replaced is refused before any window opens.
        if (!PngWriter::CheckTarget(file, error)) return false;
        if (!*frontend) {
            FrontendOptions options;
            options.audio = false;
            *frontend = Frontend::Open(engine, options, error, Frontend::Mode::Pictures);
            if (!*frontend) {
                error = "there is no window to draw the picture in: " + error;
                return false;
            }
        }
        return (*frontend)->Screenshot(file, error);
    };
}
