// Frontend: the game in a window. It owns the window, the renderers, the
// sound output, the input mapping and the inspector, and runs the frame
// loop: the window's events become the game's input, the engine runs one
// frame (drawing it at the frame's render step), the frame is shown and the
// loop waits for the rate the game asked for.
//
// A frame is drawn in this order into a frame buffer of the game's screen
// size: the cameras that render into textures (the minimap's picture); the
// screen cameras by depth (the chase view, the cabin view or a cut-scene
// camera) with the sky; the minimap package's maps; then the UI, the GUI
// pass (the fade layer) and the ads placeholders over it. The picture is
// then shown in the window, where the inspector draws over it, so
// screenshots hold exactly what the player sees of the game.
#pragma once

#include "frontend/FocusPause.h"
#include "frontend/FramePacer.h"
#include "frontend/FrameStats.h"
#include "frontend/FrontendOptions.h"
#include "frontend/RenderTargetCache.h"
#include "frontend/WorldCollector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Engine;
class Window;
class FontCache;
class TextCache;
class TextureCache;
class WorldRenderer;
class UiBatch;
class UiRenderer;
class InputMapper;
class GamepadInput;
class SensorInput;
class AudioOutput;
class Inspector;
class Camera;
class MinimapView;
struct WorldView;

class Frontend {
  public:
    enum class Mode {
        Play,      // the window follows the player: its size is the game's screen, every frame is drawn
        Pictures,  // pictures on request only, at the game's screen size (the automation's screenshots)
    };

    // Null (with the reason) when there is no window or no OpenGL to be had.
    static std::unique_ptr<Frontend> Open(Engine& engine, const FrontendOptions& options, std::string& error,
                                          Mode mode = Mode::Play);
    ~Frontend();
    Frontend(const Frontend&) = delete;
    Frontend& operator=(const Frontend&) = delete;

    // Plays until the player quits, the game quits or a --screenshot-at
    // picture is written. The exit status: 0, or 1 when the picture could
    // not be written.
    int Run();
    // One pass of the loop: events, the engine's frame, pacing. False once
    // the window was closed or the game asked to quit.
    bool Frame();
    // Takes the window's events; false when the player closed the window.
    bool PumpEvents();

    // Draws the current state of the game (the render step calls it).
    void RenderFrame(float dt);
    // Draws the current state now and writes it as a PNG.
    bool Screenshot(const std::string& file, std::string& error);
    // The last drawn frame, bottom row first.
    bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height);
    // What the window showed (the frame with the inspector over it), bottom
    // row first: the next drawn frame is kept once this was asked for.
    void CaptureWindowNextFrame() { captureWindow_ = true; }
    bool ReadWindow(std::vector<uint8_t>& rgba, int& width, int& height) const;
    // Writes the last drawn frame as a PNG.
    bool SaveFrame(const std::string& file, std::string& error);

    Window& GetWindow() const { return *window_; }
    const FrameStats& Stats() const { return stats_; }
    FocusPause& Focus() { return focus_; }
    AudioOutput* Audio() const { return audio_.get(); }
    Inspector* GetInspector() const { return inspector_.get(); }
    size_t LastDrawnItems() const { return items_.size(); }
    int64_t FramesDrawn() const { return framesDrawn_; }
    // Time spent in the last RenderFrame, milliseconds.
    double LastRenderMs() const { return lastRenderMs_; }

  private:
    Frontend(Engine& engine, const FrontendOptions& options, Mode mode);
    bool Init(std::string& error);
    void FollowWindowSize();
    void ApplyFocus(bool focused);
    WorldView ViewOf(const Camera& camera, int width, int height) const;
    void DrawMinimaps(int width, int height);
    void DrawMinimapFrames(int width, int height);
    std::string NextScreenshotName() const;

    Engine* engine_;
    FrontendOptions options_;
    Mode mode_;
    // The window goes last: every GL object below needs its context.
    std::unique_ptr<Window> window_;
    std::unique_ptr<FontCache> fonts_;
    std::unique_ptr<TextCache> text_;
    RenderTargetCache targets_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<WorldRenderer> world_;
    std::unique_ptr<UiBatch> batch_;
    std::unique_ptr<UiRenderer> ui_;
    std::unique_ptr<InputMapper> input_;
    std::unique_ptr<GamepadInput> pad_;
    std::unique_ptr<SensorInput> sensor_;
    std::unique_ptr<AudioOutput> audio_;
    std::unique_ptr<Inspector> inspector_;
    RenderTarget frame_;
    WorldCollector collector_;
    FocusPause focus_;
    FramePacer pacer_;
    FrameStats stats_;

    std::vector<RenderItem> items_;
    std::vector<Camera*> cameras_;
    bool quit_ = false;
    bool shotPending_ = false;
    bool warnedNoCamera_ = false;
    int sleepTimeout_ = -100;
    int64_t framesDrawn_ = 0;
    double lastRenderMs_ = 0.0;
    double realTime_ = 0.0;
    std::vector<uint8_t> pixels_;
    bool captureWindow_ = false;
    std::vector<uint8_t> windowPixels_;
    int windowWidth_ = 0, windowHeight_ = 0;
};
