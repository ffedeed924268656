/*
 * Opens the SDL window and its OpenGL context, and wraps the few calls the rest of the front end
 * needs on them. Open works in a fixed order: hints, SDL subsystems, GL attributes, window,
 * context, version check. Once the Window object exists, a failing step simply returns and the
 * destructor releases whatever was made so far. The context is made current on the calling thread,
 * which RendererName and the later GL calls depend on.
 */
#include "frontend/Window.h"

#include "engine/core/Log.h"
#include "frontend/FrontendOptions.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: SDL loads the system's display and sound libraries when
// it starts and unloads them when it stops; what they keep until exit could
// then not be named (and not be told apart from the game's own leaks). Held
// here, they stay loaded.
void KeepSystemLibrariesLoaded() {
    // One round per process is enough, since the handles are never closed. A library that is not
    // installed just gives null and is passed over.
    static bool done = false;
    if (done) return;
    done = true;
    for (const char* lib : {"libX11.so.6",
                            "libX11-xcb.so.1",
                            "libxcb.so.1",
                            "libXext.so.6",
                            "libXi.so.6",
                            "libXrandr.so.2",
                            "libXcursor.so.1",
                            "libXfixes.so.3",
                            "libXss.so.1",
                            "libXinerama.so.1",
                            "libXxf86vm.so.1",
                            "libGL.so.1",
                            "libGLX.so.0",
                            "libGLX_mesa.so.0",
                            "libEGL.so.1",
                            "libEGL_mesa.so.0",
                            "libGLESv2.so.2",
                            "libdbus-1.so.3",
                            "libasound.so.2",
                            "libpulse.so.0",
                            "libpulse-simple.so.0",
                            "libdecor-0.so.0",
                            "libwayland-client.so.0",
                            "libxkbcommon.so.0",
                            "libudev.so.1",
                            "libdrm.so.2"})
        (void)dlopen(lib, RTLD_NOW | RTLD_GLOBAL);
    // Mesa's drivers are one library under many names; one name holds it.
    for (const char* dri :
         {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
          "/usr/lib64/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
        if (dlopen(dri, RTLD_NOW | RTLD_LOCAL)) break;
}
#else
// Other builds need none of this; the empty function lets Open call it without a condition.
void KeepSystemLibrariesLoaded() {}
#endif

}  // namespace

// If SDL itself fails to start, no Window exists yet, so the destructor does not give back
// subsystems that were never taken.
std::unique_ptr<Window> Window::Open(const FrontendOptions& options, std::string& error) {
    KeepSystemLibrariesLoaded();
    // The hints come before the subsystems start because some of them are read only then.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as touches, not also as a mouse
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // On Android the back button then arrives as a key event instead of leaving the app.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        error = std::string("the window system cannot be started: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    // Only the exact value "1" asks for OpenGL ES; the option alone is enough too.
    const char* env = std::getenv("CITYBUS_GLES");
    w->es_ = options.gles || (env && std::strcmp(env, "1") == 0);

    // SDL uses the attributes when it creates the window and the context, so they must be set
    // before both. The reset drops values left over from an earlier window.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        w->es_ ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, w->es_ ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // Hidden wins over full screen, so a hidden run does not take over the display.
    if (options.fullscreen && !options.hidden) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(options.width, 1), std::max(options.height, 1), flags);
    if (!w->window_) {
        error = std::string("the window cannot be opened: ") + SDL_GetError();
        return nullptr;
    }
    // Starts from the mode the window was opened in, so that the first ToggleFullscreen goes the
    // right way.
    w->fullscreen_ = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("OpenGL ") + (w->es_ ? "ES 3.0" : "3.3") + " is not available: " + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // The version is ten times the major number plus the minor one, so 3.3 reads as 33 and ES 3.0
    // as 30. It needs the current context set just above.
    if (epoxy_gl_version() < 30) {
        error = "the OpenGL context is older than 3.0";
        return nullptr;
    }
    Log::Infof("Window: {} x {} points, {}", options.width, options.height, w->RendererName());
    return w;
}

// The context goes before the window it was made for. SDL counts the users of each subsystem, so
// quitting here gives back only this window's share.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    // Another part of the program still uses SDL, so the full shutdown is left for later.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) != 0) return;
    // The last part of SDL to go also lets go of its system connections. SDL
    // closes its D-Bus connection but leaves D-Bus's own globals; they go too.
    void* dbus = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_NOLOAD);
    // The D-Bus handle is taken before this call, and only if the library is already loaded. It
    // keeps the library mapped, so that its shutdown function can still be called after SDL has
    // let go.
    SDL_Quit();
    if (dbus) {
        if (auto shutdown = reinterpret_cast<void (*)()>(dlsym(dbus, "dbus_shutdown"))) shutdown();
        dlclose(dbus);
    }
}

// Sizes in points and in pixels differ on a high-DPI display: 1280 points at double density are
// 2560 pixels. Each is kept at 1 or more, so callers can divide by it.
WindowMetrics Window::Metrics() const {
    WindowMetrics m;
    SDL_GetWindowSize(window_, &m.windowWidth, &m.windowHeight);
    SDL_GL_GetDrawableSize(window_, &m.drawableWidth, &m.drawableHeight);
    m.windowWidth = std::max(m.windowWidth, 1);
    m.windowHeight = std::max(m.windowHeight, 1);
    m.drawableWidth = std::max(m.drawableWidth, 1);
    m.drawableHeight = std::max(m.drawableHeight, 1);
    return m;
}

int Window::DisplayHz() const {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    // SDL reports a refresh rate of 0 when it does not know it, which also ends in the fallback.
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

void Window::ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    if (SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warningf("Full screen cannot be switched: {}", SDL_GetError());
        // Undone on failure, so Fullscreen() keeps telling the window's real state.
        fullscreen_ = !fullscreen_;
    }
}

void Window::SetSwapInterval(int interval) {
    // The field starts at -100, so the first ordinary request gets through. The value is stored
    // before the attempt, so an interval the driver refuses is not tried, or warned about, again
    // on every call.
    if (interval == swapInterval_) return;
    swapInterval_ = interval;
    if (SDL_GL_SetSwapInterval(interval) != 0 && interval != 0)
        Log::Warningf("Vertical sync is not available here: {}", SDL_GetError());
}

void Window::Swap() {
    SDL_GL_SwapWindow(window_);
}

std::string Window::RendererName() const {
    // glGetString gives null when no context is current; a question mark then takes its place.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(renderer ? renderer : "?") + ", OpenGL " + (version ? version : "?");
}
