// Window: the game's SDL window with its OpenGL context (3.3 core, or ES 3.0).
// Resizable, high-DPI aware (the drawable has the screen's real pixels) and
// switchable to full screen. SDL's video and game-controller parts live as
// long as the window.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;
struct FrontendOptions;

struct WindowMetrics {
    int windowWidth = 1, windowHeight = 1;      // points: what mouse events use
    int drawableWidth = 1, drawableHeight = 1;  // pixels: what is drawn and what the game's screen is
};

class Window {
  public:
    static std::unique_ptr<Window> Open(const FrontendOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* Sdl() const { return window_; }
    void* GlContext() const { return context_; }
    bool IsEs() const { return es_; }
    WindowMetrics Metrics() const;
    // The display's refresh rate (60 when it cannot be told).
    int DisplayHz() const;

    void ToggleFullscreen();
    bool Fullscreen() const { return fullscreen_; }
    void SetSwapInterval(int interval);
    void Swap();
    std::string RendererName() const;

  private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool es_ = false;
    bool fullscreen_ = false;
    int swapInterval_ = -100;
};
