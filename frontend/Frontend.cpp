/*
 * Runs the game in a window: passes events to the engine, ticks it, draws the scene and UI and
 * shows the result. Frame is one step of the loop: events, tick, timing, wait. RenderFrame draws
 * into the offscreen frame_ at the game's screen size, and both the window and the screenshots are
 * copied from there. Init builds the parts in order of need, the window first because the
 * renderers use its GL context. In Pictures mode the window is hidden, the game gets no input
 * events, and neither sound nor inspector is made.
 */
#include "frontend/Frontend.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/InputSystem.h"
#include "engine/packages/ads/AdsService.h"
#include "engine/packages/minimap/MinimapView.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/UISystem.h"
#include "frontend/AdsOverlay.h"
#include "frontend/AudioOutput.h"
#include "frontend/ClipLibrary.h"
#include "frontend/FontCache.h"
#include "frontend/FrontendRenderSystem.h"
#include "frontend/GamepadInput.h"
#include "frontend/InputMapper.h"
#include "frontend/Inspector.h"
#include "frontend/NoticeOverlay.h"
#include "frontend/PngWriter.h"
#include "frontend/SensorInput.h"
#include "frontend/TextCache.h"
#include "frontend/TextureCache.h"
#include "frontend/UiBatch.h"
#include "frontend/UiRenderer.h"
#include "frontend/Window.h"
#include "frontend/WorldRenderer.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <fmt/format.h>
#include <chrono>
#include <ctime>
#include <filesystem>

namespace {

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The enabled cameras that draw into textures (or onto the screen), lowest
// depth first and in enabling order among equals, as CameraSystem orders
// them - sorted in place, without the temporary buffer of a stable sort.
void OrderedCameras(const std::vector<Camera*>& all, bool intoTextures, std::vector<Camera*>& out) {
    out.clear();
    for (Camera* c : all)
        if (static_cast<bool>(c->targetTexture) == intoTextures) out.push_back(c);
    // An insertion sort: the strict > never swaps equal depths, so these keep their enabling
    // order. Depths 2, 0, 2 become 0, 2, 2 with the first 2 still ahead of the other.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t k = i; k > 0 && out[k - 1]->depth > out[k]->depth; --k) std::swap(out[k - 1], out[k]);
}

// A view in the engine's camera convention (see Camera::ViewMatrix).
Mat4 ViewFrom(Vec3 eye, Quat rotation) {
    // Read from right to left: move the eye to the origin, undo its rotation, then flip z, because
    // GL looks along -z while the engine's cameras look along +z.
    return glm::scale(Mat4(1.0f), Vec3{1, 1, -1}) * glm::mat4_cast(glm::inverse(rotation)) *
           glm::translate(Mat4(1.0f), -eye);
}

}  // namespace

Frontend::Frontend(Engine& engine, const FrontendOptions& options, Mode mode)
    : engine_(&engine), options_(options), mode_(mode), focus_(engine) {}

std::unique_ptr<Frontend> Frontend::Open(Engine& engine, const FrontendOptions& options, std::string& error,
                                         Mode mode) {
    std::unique_ptr<Frontend> f(new Frontend(engine, options, mode));
    // On failure the half-built object is destroyed here, so the destructor has to cope with parts
    // that are still null.
    if (!f->Init(error)) return nullptr;
    return f;
}

bool Frontend::Init(std::string& error) {
    FrontendOptions windowOptions = options_;
    InputSystem& input = engine_->GetSystem<InputSystem>();
    if (mode_ == Mode::Pictures) {
        // Pictures at the game's own screen size; the game's screen is not changed.
        windowOptions.hidden = true;
        // High-DPI scaling or full screen could make the drawable differ from the size asked for
        // below.
        windowOptions.highDpi = false;
        windowOptions.fullscreen = false;
        windowOptions.width = input.ScreenWidth();
        windowOptions.height = input.ScreenHeight();
    }
    window_ = Window::Open(windowOptions, error);
    if (!window_) return false;
    fonts_ = std::make_unique<FontCache>();
    if (!fonts_->Init(error)) return false;
    text_ = std::make_unique<TextCache>(*fonts_);
    textures_ = std::make_unique<TextureCache>(targets_);
    world_ = std::make_unique<WorldRenderer>();
    if (!world_->Init(error)) return false;
    batch_ = std::make_unique<UiBatch>();
    if (!batch_->Init(error)) return false;
    ui_ = std::make_unique<UiRenderer>();
    input_ = std::make_unique<InputMapper>(*engine_);
    pad_ = std::make_unique<GamepadInput>(*engine_);

    if (mode_ == Mode::Play) {
        // Sounds get their samples before a device can play them.
        const ClipLibraryReport clips = ClipLibrary::Install(engine_->Assets());
        Log::Infof("Sounds: {} from files, {} synthesised, {} added by name, {} silent", clips.fromFiles,
                   clips.synthesised, clips.added, clips.silent);
    }
    if (options_.audio && mode_ == Mode::Play) {
        std::string why;
        audio_ = AudioOutput::Open(*engine_, why);
        // Missing sound does not stop the game: audio_ stays null and ApplyFocus checks for that.
        if (!audio_) Log::Warningf("The game plays without sound: {}", why);
    }
    if (mode_ == Mode::Play) {
        inspector_ = std::make_unique<Inspector>(*engine_, window_->Sdl(), window_->GlContext());
        std::string why;
        if (!inspector_->Init(why)) {
            Log::Warningf("The inspector is not available: {}", why);
            // A null inspector_ is how PumpEvents and RenderFrame know that there is none, so one
            // that failed to start is not kept.
            inspector_.reset();
        } else {
            inspector_->SetVisible(options_.inspectorVisible);
        }
        // Gives the engine the real drawable size before the first tick, since the window may not
        // have the size asked for.
        FollowWindowSize();
        sensor_ = std::make_unique<SensorInput>(*engine_);
        // A full-screen ad stays up until the player closes it, as on a phone.
        engine_->GetSystem<AdsService>().Options().interactive = true;
        // Done near the end, when everything RenderFrame uses has been made. The destructor takes
        // it back.
        engine_->GetSystem<FrontendRenderSystem>().Attach(this);
        // SDL can start with text input on; PumpEvents turns it on again only while a field has
        // the focus.
        SDL_StopTextInput();
    }
    return true;
}

Frontend::~Frontend() {
    FrontendRenderSystem* system = engine_->FindSystem<FrontendRenderSystem>();
    // Detaches only itself, so another frontend attached in the meantime keeps its place.
    if (system && system->Attached() == this) system->Attach(nullptr);
    if (pad_) pad_->ReleaseAll();
    // The engine lives on after this object, so a pause made for the background must not stay in
    // it.
    if (focus_.Paused()) focus_.FocusGained();
    audio_.reset();
    sensor_.reset();
    inspector_.reset();
    // GL objects can be freed only while the window's context exists; if the window never opened,
    // there is no frame to free.
    if (window_) RenderTargetCache::Free(frame_);
}

void Frontend::FollowWindowSize() {
    const WindowMetrics m = window_->Metrics();
    InputSystem& input = engine_->GetSystem<InputSystem>();
    // SDL can report one resize with two events; comparing first lets only a real change reach the
    // input system.
    if (input.ScreenWidth() != m.drawableWidth || input.ScreenHeight() != m.drawableHeight)
        input.SetScreenSize(m.drawableWidth, m.drawableHeight);
}

void Frontend::ApplyFocus(bool focused) {
    if (!options_.pauseInBackground) return;
    if (focused) {
        focus_.FocusGained();
    } else {
        // Keys and buttons are let go before the pause, because their release events may go to
        // another window and they would stay held on return.
        input_->ReleaseAll();
        pad_->ReleaseAll();
        // Minimising can bring two events for one switch; FocusPause ignores the second.
        focus_.FocusLost();
    }
    if (audio_) audio_->SetMuted(focus_.Muted());
}

bool Frontend::PumpEvents() {
    const WindowMetrics metrics = window_->Metrics();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            // Only noted here, so the events still queued are handled too; the return value then
            // ends the loop.
            quit_ = true;
            continue;
        }
        // Repeats are left out, or a held F11 would flip full screen over and over. Each
        // `continue` in the switch belongs to the event loop, so these presses reach neither the
        // inspector nor the game.
        if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            switch (e.key.keysym.scancode) {
                case SDL_SCANCODE_F1:
                    if (inspector_) inspector_->Toggle();
                    continue;
                case SDL_SCANCODE_F11:
                    window_->ToggleFullscreen();
                    continue;
                case SDL_SCANCODE_F12:
                    // Only a request: RenderFrame takes the picture once the frame is complete.
                    shotPending_ = true;
                    continue;
                default:
                    break;
            }
        }
        if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    if (mode_ == Mode::Play) FollowWindowSize();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    ApplyFocus(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    ApplyFocus(true);
                    break;
                default:
                    break;
            }
        }
        if (e.type == SDL_APP_WILLENTERBACKGROUND) ApplyFocus(false);
        if (e.type == SDL_APP_DIDENTERFOREGROUND) ApplyFocus(true);
        // The order sets who gets an event first: the inspector may keep it, then the pad, and the
        // input mapper gets what is left.
        if (inspector_ && inspector_->HandleEvent(e)) continue;
        if (mode_ != Mode::Play) continue;
        if (pad_->Handle(e)) continue;
        input_->Handle(e, metrics);
    }
    if (mode_ == Mode::Play) {
        // The on-screen keyboard (on phones) while an input field is being typed in.
        const UISystem* ui = engine_->FindSystem<UISystem>();
        const bool typing = ui && ui->FocusedField();
        // SDL is called only when the state changes, not on every frame of typing.
        if (typing != static_cast<bool>(SDL_IsTextInputActive()))
            typing ? SDL_StartTextInput() : SDL_StopTextInput();
        const int sleep = engine_->GetTime().sleepTimeout;
        // sleepTimeout_ holds the value last applied, so the screen saver is switched only when
        // the game changes its setting. Values other than kNeverSleep just turn it on; their
        // number of seconds is not used.
        if (sleep != sleepTimeout_) {
            sleepTimeout_ = sleep;
            sleep == Time::kNeverSleep ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
        }
    }
    return !quit_;
}

bool Frontend::Frame() {
    if (!PumpEvents()) return false;
    pad_->Update();
    if (sensor_) sensor_->Update();
    const Time& time = engine_->GetTime();
    double dt = pacer_.FrameTime();
    // A fixed step replaces the measured time and also skips the wait below. Otherwise the first
    // frame, which has no earlier one to measure from and gets 0, counts as 1/60 s.
    if (options_.fixedFrameTime > 0.0f)
        dt = options_.fixedFrameTime;
    else if (dt <= 0.0)
        dt = 1.0 / 60.0;
    // Planned anew each frame, since the game can change its rate settings and the window can move
    // to another display.
    PacingPlan plan = FramePacer::Plan(time.targetFrameRate, time.vSyncCount, window_->DisplayHz());
    window_->SetSwapInterval(plan.swapInterval);
    const auto start = std::chrono::steady_clock::now();
    // RenderFrame sets this when it draws during the tick. Cleared first, or a tick without
    // drawing would count the previous frame's render time. With 12 ms for the tick and 5 ms of
    // drawing, 7 ms go to the update part.
    lastRenderMs_ = 0.0;
    engine_->Tick(static_cast<float>(dt));
    const double totalMs = Seconds(std::chrono::steady_clock::now() - start) * 1000.0;
    stats_.Record(FrameTiming{std::max(0.0, totalMs - lastRenderMs_), lastRenderMs_});
    // At least 0.1 s per frame, so at most ten frames a second while paused; a slower plan stays
    // as it is.
    if (focus_.Paused())
        plan.minFrameSeconds = std::max(plan.minFrameSeconds, 0.1);  // idle in the background
    if (options_.fixedFrameTime <= 0.0f) pacer_.Wait(plan);
    return !engine_->QuitRequested() && !quit_;
}

// Returns 0 after a normal end or a saved screenshot and 1 when the picture cannot be written. A
// maxFrames of 0 or less sets no limit.
int Frontend::Run() {
    const auto start = std::chrono::steady_clock::now();
    long long frames = 0;
    while (Frame()) {
        ++frames;
        if (options_.screenshotAt) {
            // The small margin absorbs rounding: sixty steps of 1/60 s can add up to slightly less
            // than 1.
            const bool due = engine_->GetTime().GameTime() + 1e-9 >= *options_.screenshotAt;
            // Time that stands still (a frozen screen) would never get there: give up after a while.
            const bool stuck = Seconds(std::chrono::steady_clock::now() - start) >
                               std::max(60.0, *options_.screenshotAt * 10);
            if (due || stuck) {
                if (stuck)
                    Log::Warningf("Game time did not reach {} s; the picture shows where it stands",
                                  *options_.screenshotAt);
                std::string error;
                if (!SaveFrame(options_.screenshotFile, error)) {
                    Log::Error(error);
                    return 1;
                }
                Log::Infof("Screenshot: {} after {:.2f} s of game time", options_.screenshotFile,
                           engine_->GetTime().GameTime());
                return 0;
            }
        }
        if (options_.maxFrames > 0 && frames >= options_.maxFrames) break;
    }
    return 0;
}

// A camera with a target texture fills all of it and leaves out the sky. Any other camera gets the
// part of the screen its rect names in fractions.
WorldView Frontend::ViewOf(const Camera& camera, int width, int height) const {
    WorldView v;
    v.view = camera.ViewMatrix();
    v.projection = camera.ProjectionMatrix();
    v.eye = camera.Object().Position();
    if (camera.targetTexture) {
        v.width = width;
        v.height = height;
        v.sky = false;
    } else {
        // A value that is not finite falls back to the full screen's. Width and height are cut at
        // the screen's edge: x 0.75 and w 0.5 on 1000 pixels give x 750 and width 250, not 500.
        // The size stays at least 1, so the viewport is never empty.
        auto frac = [](float f, float fallback) { return std::isfinite(f) ? Math::Clamp01(f) : fallback; };
        const float x = frac(camera.rect.x, 0), y = frac(camera.rect.y, 0);
        const float w = std::min(frac(camera.rect.z, 1), 1.0f - x),
                    h = std::min(frac(camera.rect.w, 1), 1.0f - y);
        v.x = static_cast<int>(std::lround(x * width));
        v.y = static_cast<int>(std::lround(y * height));
        v.width = std::max(1, static_cast<int>(std::lround(w * width)));
        v.height = std::max(1, static_cast<int>(std::lround(h * height)));
    }
    v.background = camera.backgroundColor;
    return v;
}

void Frontend::DrawMinimaps(int width, int height) {
    const RenderSettings& settings = engine_->GetSystem<RenderSettings>();
    for (const MinimapView* map : collector_.Minimaps()) {
        const Vec4 r = map->screenRect;
        const int x = static_cast<int>(std::lround(Math::Clamp01(r.x) * width));
        const int y = static_cast<int>(std::lround(Math::Clamp01(r.y) * height));
        const int w = static_cast<int>(std::lround(Math::Clamp01(r.z) * width));
        const int h = static_cast<int>(std::lround(Math::Clamp01(r.w) * height));
        // Skips maps too small to see and keeps the division by h below from meeting 0.
        if (w < 2 || h < 2) continue;
        const SceneObject* target = map->target.Get();
        const Vec3 centre = target ? target->Position() : Vec3{0, 0, 0};
        WorldView v;
        // From 400 above the target, the near and far planes of 1 and 2000 take in everything from
        // 399 above it to 1600 below.
        v.eye = centre + Vec3{0, 400, 0};
        // Looking straight down; the map's heading is up.
        v.view = ViewFrom(v.eye, Math::Euler(90.0f, map->MapRotation(), 0.0f));
        // viewSize is the width shown, in world units. A size of 100 in a map of 200 x 100 pixels
        // gives 50 to each side and 25 up and down, so the ground is not stretched. The minimum of
        // 1 keeps the projection valid for a size of 0 or less.
        const float half = std::max(map->viewSize, 1.0f) * 0.5f;
        const float aspect = static_cast<float>(w) / static_cast<float>(h);
        v.projection = glm::ortho(-half, half, -half / aspect, half / aspect, 1.0f, 2000.0f);
        v.x = x, v.y = y, v.width = w, v.height = h;
        v.sky = false;
        v.background = {0.30f, 0.38f, 0.28f, 1};
        world_->Draw(items_, v, settings, *textures_);
    }
}

// Apart from DrawMinimaps because the maps are views of the world, drawn before the UI, while the
// frames go into the UI batch after the canvases. Both work out the rectangle from screenRect in
// the same way and have to stay in step.
void Frontend::DrawMinimapFrames(int width, int height) {
    const GLuint white = textures_->White();
    for (const MinimapView* map : collector_.Minimaps()) {
        const Vec4 r = map->screenRect;
        const float x = Math::Clamp01(r.x) * width, y = Math::Clamp01(r.y) * height;
        const float w = Math::Clamp01(r.z) * width, h = Math::Clamp01(r.w) * height;
        if (w < 2 || h < 2) continue;
        // 2 pixels on screens up to 720 high, 3 pixels at 1080.
        const float t = std::max(2.0f, height / 360.0f);
        const Color edge{0.95f, 0.95f, 0.95f, 0.9f};
        batch_->Rect(white, x, y, w, t, edge);
        batch_->Rect(white, x, y + h - t, w, t, edge);
        batch_->Rect(white, x, y, t, h, edge);
        batch_->Rect(white, x + w - t, y, t, h, edge);
        // The followed bus, pointing up (the map turns with it).
        const Vec2 c{x + w * 0.5f, y + h * 0.5f};
        const float s = std::max(5.0f, h / 22.0f);
        // The tip is given twice, which turns the quad into a triangle.
        batch_->Quad(white, {c + Vec2{-s, -s}, c + Vec2{0, s * 1.4f}, c + Vec2{0, s * 1.4f}, c + Vec2{s, -s}},
                     {Vec2{0, 0}, Vec2{0, 1}, Vec2{1, 1}, Vec2{1, 0}}, {1.0f, 0.85f, 0.1f, 1});
    }
}

void Frontend::RenderFrame(float dt) {
    const auto start = std::chrono::steady_clock::now();
    const InputSystem& input = engine_->GetSystem<InputSystem>();
    const int width = input.ScreenWidth(), height = input.ScreenHeight();
    // Without a target nothing is drawn or swapped; a pending screenshot or window capture waits
    // for a later frame.
    if (!RenderTargetCache::Make(frame_, width, height)) return;
    realTime_ = engine_->GetTime().UnscaledTime();

    const Scene* scene = engine_->ActiveScene();
    WorldCollectOptions collect;
    collect.showTriggers = inspector_ && inspector_->ShowTriggers();
    if (scene)
        collector_.Collect(*scene, dt, collect, items_);
    else
        items_.clear();
    const RenderSettings& settings = engine_->GetSystem<RenderSettings>();
    CameraSystem& cameras = engine_->GetSystem<CameraSystem>();

    // Cameras that draw into textures first (the minimap's picture), so the UI can show them.
    OrderedCameras(cameras.Cameras(), true, cameras_);
    for (Camera* camera : cameras_) {
        const RenderTarget* target = targets_.Get(camera->targetTexture);
        if (!target) continue;
        glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
        world_->Draw(items_, ViewOf(*camera, target->width, target->height), settings, *textures_);
        ++camera->targetTexture->renderedFrames;
    }

    // The texture cameras left their own framebuffer bound.
    glBindFramebuffer(GL_FRAMEBUFFER, frame_.framebuffer);
    glViewport(0, 0, width, height);
    // glClear obeys the scissor box, so one left on would keep parts of the old picture. The clear
    // also makes black what no camera's rect covers.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // cameras_ is filled again for this pass; the texture pass is done with it.
    OrderedCameras(cameras.Cameras(), false, cameras_);
    for (Camera* camera : cameras_)
        world_->Draw(items_, ViewOf(*camera, width, height), settings, *textures_);
    // cameras_ now holds only the on-screen cameras, so a scene whose cameras all draw into
    // textures gets this view as well.
    if (cameras_.empty() && scene && !items_.empty()) {
        // No camera in the scene: a view from above and behind the bus (or the middle), for developers.
        if (!warnedNoCamera_) Log::Warning("The scene has no camera: showing it from a default viewpoint");
        warnedNoCamera_ = true;
        const SceneObject* bus = scene->FindWithTag("Player");
        const Vec3 target = bus ? bus->Position() : Vec3{0, 0, 0};
        WorldView v;
        // The offset is along the world's axes and does not turn with the bus.
        v.eye = target + Vec3{0, 14, -24};
        v.view = ViewFrom(v.eye, Math::LookRotation(target - v.eye));
        v.projection =
            glm::perspective(60.0f * Math::Deg2Rad, static_cast<float>(width) / height, 0.3f, 2000.0f);
        v.width = width, v.height = height;
        world_->Draw(items_, v, settings, *textures_);
    }
    DrawMinimaps(width, height);

    glBindFramebuffer(GL_FRAMEBUFFER, frame_.framebuffer);
    // The batch stays open until End, and the order of the calls is the order of the layers:
    // canvases, map frames, GUI pass, ads, then notices on top.
    batch_->Begin(width, height);
    ui_->DrawCanvases(*engine_, *batch_, *text_, *textures_, input_ ? input_->MousePosition() : std::nullopt,
                      realTime_);
    DrawMinimapFrames(width, height);
    ui_->DrawGuiPass(*engine_, *batch_, *textures_);
    AdsOverlay::Draw(*engine_, {static_cast<float>(width), static_cast<float>(height)}, *batch_, *text_,
                     *textures_);
    NoticeOverlay::Draw(*engine_, {static_cast<float>(width), static_cast<float>(height)}, *batch_, *text_,
                        *textures_);
    batch_->End();
    text_->EndFrame();
    // About every five seconds at 60 frames per second, and after End, when this frame's UI no
    // longer needs the textures.
    if (engine_->GetTime().FrameCount() % 300 == 0) {
        textures_->Prune();
        targets_.Prune();
    }
    if (shotPending_) {
        // Cleared before saving, so a file that cannot be written gives one error and not one per
        // frame.
        shotPending_ = false;
        std::string error;
        const std::string file = NextScreenshotName();
        if (SaveFrame(file, error))
            Log::Infof("Screenshot: {}", file);
        else
            Log::Error(error);
    }

    // Show the frame in the window (scaled when the game's screen is not the window's size).
    const WindowMetrics m = window_->Metrics();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.framebuffer);
    // Framebuffer 0 is the window itself.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, m.drawableWidth, m.drawableHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // At equal sizes the pixels are copied one to one; otherwise they are blended. The picture is
    // stretched to fill the window, even when the proportions differ.
    glBlitFramebuffer(0, 0, width, height, 0, 0, m.drawableWidth, m.drawableHeight, GL_COLOR_BUFFER_BIT,
                      (width == m.drawableWidth && height == m.drawableHeight) ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Drawn onto the window and not into frame_, so its panels never appear in a screenshot.
    if (inspector_) inspector_->Draw(stats_, items_.size());
    // Read before the swap, because the back buffer's content is undefined afterwards. Unlike
    // frame_, this picture includes the inspector.
    if (captureWindow_) {
        captureWindow_ = false;
        windowWidth_ = m.drawableWidth;
        windowHeight_ = m.drawableHeight;
        windowPixels_.resize(static_cast<size_t>(windowWidth_) * windowHeight_ * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, windowWidth_, windowHeight_, GL_RGBA, GL_UNSIGNED_BYTE, windowPixels_.data());
    }
    window_->Swap();
    // GL only queues its commands; waiting for them here makes the time below include the graphics
    // card's work.
    if (options_.finishEachFrame) glFinish();
    ++framesDrawn_;
    // The swap is included, so time spent waiting for the display counts as rendering in the
    // statistics.
    lastRenderMs_ = Seconds(std::chrono::steady_clock::now() - start) * 1000.0;
}

// Reads the offscreen frame, four bytes per pixel and the bottom row first, as GL stores it. False
// before a first frame has been made.
bool Frontend::ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!frame_.framebuffer) return false;
    width = frame_.width;
    height = frame_.height;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

// Hands out the copy RenderFrame took of the window; false until a capture was asked for and a
// frame was drawn after that.
bool Frontend::ReadWindow(std::vector<uint8_t>& rgba, int& width, int& height) const {
    if (windowPixels_.empty()) return false;
    rgba = windowPixels_;
    width = windowWidth_;
    height = windowHeight_;
    return true;
}

// pixels_ is a member so that its memory is used again for the next picture.
bool Frontend::SaveFrame(const std::string& file, std::string& error) {
    int w = 0, h = 0;
    if (!ReadFrame(pixels_, w, h)) {
        error = "there is no drawn frame to take a picture of";
        return false;
    }
    return PngWriter::Write(file, pixels_, w, h, error);
}

// Draws without ticking the engine, so game time does not move and the picture shows the present
// state. Events come first, so in Play mode a waiting resize is already in effect.
bool Frontend::Screenshot(const std::string& file, std::string& error) {
    PumpEvents();
    RenderFrame(0.0f);
    return SaveFrame(file, error);
}

std::string Frontend::NextScreenshotName() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    // Without a folder the picture goes to the current directory.
    const std::filesystem::path folder = options_.screenshotFolder.empty() ? "." : options_.screenshotFolder;
    std::filesystem::path file = folder / fmt::format("citybus-{}.png", stamp);
    // The stamp is only exact to the second, so a second picture within that second gets "-2"
    // before the extension, the next "-3".
    for (int n = 2; std::filesystem::exists(file) && n < 1000; ++n)
        file = folder / fmt::format("citybus-{}-{}.png", stamp, n);
    return file.string();
}

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: the system's display, sound and GL libraries keep some
// allocations until the process ends; they are not the game's leaks.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by its plain C name. Each "leak:" line drops the leaks
    // whose call stack has a module, function or source file matching the text.
    return "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\nleak:libGLX\nleak:libGLdispatch\n"
           "leak:libEGL\nleak:libgallium\nleak:libLLVM\nleak:_dri.so\nleak:libasound.so\n"
           "leak:libpulse\nleak:libfontconfig.so\nleak:libSDL2\n";
}
#endif
