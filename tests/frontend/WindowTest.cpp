// The game in a real window, on a private X server (Xvfb) with Mesa's
// software renderer: what the player sees (the 3D world, the UI, the
// minimap's picture, an ad), what a click through the window's own event
// path does, the background pause, the screenshot key and the automation's
// pictures, the game binary's --screenshot-at, and steady frames that
// allocate nothing. Every test skips when Xvfb cannot be started.
#include "frontend/AudioOutput.h"
#include "frontend/Frontend.h"
#include "frontend/Inspector.h"
#include "frontend/RunWindowed.h"
#include "frontend/VirtualDisplay.h"
#include "frontend/Window.h"
#include "gameplay/PlayerController.h"

#include "app/GameTypes.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/packages/ads/AdsService.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene_io/AssetManifest.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/UISystem.h"
#include "gameplay/RegisterTraffic.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

extern std::atomic<long> g_news;  // AllocationCounter.cpp

namespace {

namespace fs = std::filesystem;

struct Pixel {
    int r, g, b;
};

class WindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // sound is mixed and played to nowhere
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        display_ = VirtualDisplay::Start(1280, 720, why_);
    }
    static void TearDownTestSuite() { display_.reset(); }

    void SetUp() override {
        if (!display_) GTEST_SKIP() << "no display for the window tests: " << why_;
        GameTypes::RegisterAll(TypeRegistry::Global());
        engine_ = std::make_unique<Engine>(EngineOptions{7});
        engine_->SetStore(SettingsStore::OpenMemory());
        std::string error;
        AssetManifest manifest;
        ASSERT_TRUE(manifest.LoadFolder(CITYBUS_FRONTEND_FIXTURES, error) &&
                    manifest.Install(*engine_, error))
            << error;
        engine_->GetSystem<InputSystem>().SetScreenSize(1280, 720);
        ASSERT_TRUE(engine_->LoadSceneNow("Street", &error)) << error;
        engine_->GetSystem<RenderSettings>().skybox = engine_->Assets().Find<Material>("Sky");
        folder_ = fs::temp_directory_path() / ("citybus-window-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }

    void TearDown() override {
        frontend_.reset();
        engine_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    static FrontendOptions Defaults() {
        FrontendOptions o;
        o.fixedFrameTime = 1.0f / 60.0f;
        return o;
    }

    Frontend& Open(FrontendOptions options = Defaults()) {
        std::string error;
        frontend_ = Frontend::Open(*engine_, options, error);
        EXPECT_NE(frontend_, nullptr) << error;
        if (!frontend_) throw std::runtime_error(error);
        return *frontend_;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) frontend_->Frame();
    }

    Pixel At(int x, int y) {  // screen pixels, origin bottom-left
        int w = 0, h = 0;
        EXPECT_TRUE(frontend_->ReadFrame(pixels_, w, h));
        const size_t i = (static_cast<size_t>(y) * w + x) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }

    size_t DistinctColours() {
        int w = 0, h = 0;
        frontend_->ReadFrame(pixels_, w, h);
        std::set<uint32_t> colours;
        for (size_t i = 0; i + 3 < pixels_.size(); i += 4 * 7)
            colours.insert(pixels_[i] << 16 | pixels_[i + 1] << 8 | pixels_[i + 2]);
        return colours.size();
    }

    void Push(const SDL_Event& e) {
        SDL_Event copy = e;
        ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
    }

    // A mouse press and release at a screen point, as the window reports it (points from the top-left).
    void ClickAt(Vec2 screen, bool release = true) {
        const WindowMetrics m = frontend_->GetWindow().Metrics();
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = SDL_GetWindowID(frontend_->GetWindow().Sdl());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.clicks = 1;
        e.button.x = static_cast<int>(screen.x * m.windowWidth / m.drawableWidth);
        e.button.y = static_cast<int>((m.drawableHeight - screen.y) * m.windowHeight / m.drawableHeight);
        Push(e);
        if (!release) return;
        e.type = SDL_MOUSEBUTTONUP;
        e.button.state = SDL_RELEASED;
        Push(e);
    }

    void Key(SDL_Scancode code) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(frontend_->GetWindow().Sdl());
        e.key.keysym.scancode = code;
        e.key.state = SDL_PRESSED;
        Push(e);
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        Push(e);
    }

    void WindowEvent(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(frontend_->GetWindow().Sdl());
        e.window.event = id;
        Push(e);
    }

    SceneObject& Find(const char* path) {
        SceneObject* o = engine_->ActiveScene()->FindPath(path);
        if (!o) throw std::runtime_error(std::string("no object ") + path);
        return *o;
    }

    static std::unique_ptr<VirtualDisplay> display_;
    static std::string why_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Frontend> frontend_;
    std::vector<uint8_t> pixels_;
    fs::path folder_;
};

std::unique_ptr<VirtualDisplay> WindowTest::display_;
std::string WindowTest::why_;

TEST_F(WindowTest, DrawsTheWorldTheSkyTheUiAndTheMinimapsPicture) {
    Open();
    Frames(3);
    EXPECT_GT(DistinctColours(), 60u) << "a blank or flat frame";
    EXPECT_GE(frontend_->LastDrawnItems(),
              8u);  // ground, road, bus, two buildings, passenger, stop mark, tree

    const Pixel panel = At(46, 526);  // the red info panel's corner
    EXPECT_GT(panel.r, 200);
    EXPECT_LT(panel.g, 60);
    const Pixel button = At(46, 46);
    EXPECT_GT(button.b, 200);
    EXPECT_LT(button.r, 80);
    const Pixel sky = At(640, 715);
    EXPECT_GT(sky.b, sky.r + 40) << "the sky material's blue";

    // The minimap panel shows what the map camera drew, not a plain white rectangle.
    const auto map = engine_->Assets().Find<RenderTexture>("MiniMapView");
    ASSERT_NE(map, nullptr);
    EXPECT_GE(map->renderedFrames, 3u);
    const Pixel mapCentre = At(1280 - 30 - 110, 720 - 30 - 110);
    EXPECT_FALSE(mapCentre.r > 240 && mapCentre.g > 240 && mapCentre.b > 240);

    // Text labels draw: the label area has white text pixels on the red panel.
    int white = 0;
    int w = 0, h = 0;
    ASSERT_TRUE(frontend_->ReadFrame(pixels_, w, h));
    for (int y = 540; y < 640; ++y)
        for (int x = 60; x < 340; ++x) {
            const uint8_t* p = &pixels_[(static_cast<size_t>(y) * w + x) * 4];
            white += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    EXPECT_GT(white, 10) << "no text drawn in the panel";

    const fs::path file = folder_ / "frame.png";
    std::string error;
    ASSERT_TRUE(frontend_->SaveFrame(file.string(), error)) << error;
    int n = 0;
    unsigned char* png = stbi_load(file.c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // The file has the top row first: the panel corner is 526 pixels above the bottom.
    const unsigned char* p = png + (static_cast<size_t>(h - 1 - 526) * w + 46) * 4;
    EXPECT_GT(p[0], 200);
    EXPECT_EQ(p[3], 255);
    stbi_image_free(png);
}

TEST_F(WindowTest, AClickThroughTheWindowDoesWhatTheProtocolsClickDoes) {
    Open();
    Frames(2);
    SceneObject& button = Find("/Canvas/HideButton");
    SceneObject& panel = Find("/Canvas/InfoPanel");
    UISystem& ui = engine_->GetSystem<UISystem>();
    Vec2 point;
    std::string error;
    ASSERT_EQ(ui.CheckClick(button, &point, &error), &button) << error;

    const Pixel normal = At(46, 46);
    ClickAt(point, false);
    Frames(2);
    const Pixel pressed = At(46, 46);
    EXPECT_LT(pressed.b, normal.b - 20) << "a held button looks pressed";
    EXPECT_TRUE(panel.ActiveSelf());

    SDL_Event up{};
    up.type = SDL_MOUSEBUTTONUP;
    up.button.windowID = SDL_GetWindowID(frontend_->GetWindow().Sdl());
    up.button.button = SDL_BUTTON_LEFT;
    up.button.x = static_cast<int>(point.x);
    up.button.y = static_cast<int>(720 - point.y);
    Push(up);
    Frames(2);
    EXPECT_FALSE(panel.ActiveSelf());
    // The panel's place now shows the world behind it.
    const Pixel behind = At(46, 526);
    EXPECT_FALSE(behind.r > 200 && behind.g < 60);

    // The protocol's click on the same scene has the same outcome.
    ASSERT_TRUE(engine_->LoadSceneNow("Street", &error)) << error;
    SceneObject& panel2 = Find("/Canvas/InfoPanel");
    ASSERT_NE(ui.QueueClick(Find("/Canvas/HideButton"), &error), nullptr) << error;
    Frames(2);
    EXPECT_FALSE(panel2.ActiveSelf());
}

TEST_F(WindowTest, SteadyFramesAllocateNothing) {
    Open();
    Frames(60);  // caches, text and GL buffers settle
    const long before = g_news.load();
    Frames(120);
    EXPECT_EQ(g_news.load() - before, 0) << "operator new calls in 120 steady frames";
}

TEST_F(WindowTest, InTheBackgroundTimeStopsAndTheSoundIsHeldAndSilent) {
    Open();
    Frames(2);
    ASSERT_NE(frontend_->Audio(), nullptr) << "no sound device, not even the dummy one";
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Frames(1);
    EXPECT_EQ(engine_->GetTime().TimeScale(), 0.0f);
    EXPECT_TRUE(engine_->GetSystem<AudioSystem>().Paused());
    EXPECT_TRUE(frontend_->Audio()->Muted());
    const double frozen = engine_->GetTime().GameTime();
    Frames(3);
    EXPECT_EQ(engine_->GetTime().GameTime(), frozen);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Frames(1);
    EXPECT_EQ(engine_->GetTime().TimeScale(), 1.0f);
    EXPECT_FALSE(engine_->GetSystem<AudioSystem>().Paused());
    EXPECT_FALSE(frontend_->Audio()->Muted());
}

TEST_F(WindowTest, F12WritesAPictureAndF1ShowsTheInspector) {
    FrontendOptions o = Defaults();
    o.screenshotFolder = folder_.string();
    Open(o);
    Frames(1);
    Key(SDL_SCANCODE_F12);
    Key(SDL_SCANCODE_F1);
    Frames(3);
    int pngs = 0;
    for (const auto& entry : fs::directory_iterator(folder_)) pngs += entry.path().extension() == ".png";
    EXPECT_EQ(pngs, 1);
    ASSERT_NE(frontend_->GetInspector(), nullptr);
    EXPECT_TRUE(frontend_->GetInspector()->Visible());
    // The window shows the inspector over the game; the game's own picture (and its screenshots) do not.
    std::vector<uint8_t> shown;
    int w = 0, h = 0, fw = 0, fh = 0;
    frontend_->CaptureWindowNextFrame();
    Frames(1);
    ASSERT_TRUE(frontend_->ReadWindow(shown, w, h));
    ASSERT_TRUE(frontend_->ReadFrame(pixels_, fw, fh));
    ASSERT_EQ(w * h, fw * fh);
    int differing = 0;
    for (int y = h - 500; y < h - 40; y += 3)
        for (int x = 20; x < 440; x += 3) {
            const size_t i = (static_cast<size_t>(y) * w + x) * 4;
            differing += std::abs(shown[i] - pixels_[i]) + std::abs(shown[i + 1] - pixels_[i + 1]) > 40;
        }
    EXPECT_GT(differing, 2000) << "the inspector's window is not in the window";
    // Every field of every component of the selected objects shows (and reads through the registry).
    for (const char* path :
         {"/Bus", "/Canvas", "/Canvas/HideButton", "/Canvas/InfoPanel/Label", "/Map Camera"}) {
        frontend_->GetInspector()->Select(&Find(path));
        Frames(1);
    }
    Key(SDL_SCANCODE_F1);
    Frames(1);
    EXPECT_FALSE(frontend_->GetInspector()->Visible());
}

TEST_F(WindowTest, AFullScreenAdShowsItsPlaceholderAndItsCloseControlEndsIt) {
    Open();
    AdsService& ads = engine_->GetSystem<AdsService>();
    std::string error;
    ASSERT_TRUE(ads.Configure("init_delay=0;load_delay=0;show_seconds=0", error)) << error;
    ads.Initialize("1234", true, nullptr);
    Frames(2);
    ads.Load("Interstitial_Android", nullptr);
    Frames(2);
    ads.Show("Interstitial_Android", nullptr);
    Frames(2);
    ASSERT_TRUE(ads.IsShowing()) << "the window's ads wait for their close control";
    const Pixel corner = At(20, 20);  // covered by the ad's dark backdrop
    EXPECT_LT(corner.r + corner.g + corner.b, 90);
    ClickAt({640, 100});  // on the ad, not on the game's button below it
    Frames(2);
    EXPECT_TRUE(ads.IsShowing());
    EXPECT_TRUE(Find("/Canvas/InfoPanel").ActiveSelf());
    ClickAt(ads.CloseControlRect({1280, 720}).Center());
    Frames(2);
    EXPECT_FALSE(ads.IsShowing());
}

TEST_F(WindowTest, OpenGlEsDrawsTheSameScene) {
    FrontendOptions o = Defaults();
    o.gles = true;
    std::string error;
    frontend_ = Frontend::Open(*engine_, o, error);
    if (!frontend_) GTEST_SKIP() << "no OpenGL ES 3.0 here: " << error;
    Frames(2);
    EXPECT_GT(At(46, 526).r, 200);
    EXPECT_GT(At(640, 715).b, At(640, 715).r + 40);
    EXPECT_GT(DistinctColours(), 60u);
}

TEST_F(WindowTest, TheAutomationsPicturesKeepTheGamesScreenSize) {
    engine_->GetSystem<InputSystem>().SetScreenSize(800, 600);
    auto hook = MakeScreenshotHook(*engine_);
    engine_->Tick(1.0f / 60);
    std::string error;
    const fs::path file = folder_ / "automation.png";
    ASSERT_TRUE(hook(file.string(), error)) << error;
    ASSERT_TRUE(hook(file.string(), error)) << error;  // the window is kept for the next one
    EXPECT_EQ(engine_->GetSystem<InputSystem>().ScreenWidth(), 800);
    int w = 0, h = 0, n = 0;
    unsigned char* png = stbi_load(file.c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    stbi_image_free(png);
    EXPECT_FALSE(hook((folder_ / "no-such-folder" / "x.png").string(), error));
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
    // A file that is not a picture is never replaced.
    const fs::path notes = folder_ / "notes.txt";
    std::ofstream(notes) << "keep me";
    EXPECT_FALSE(hook(notes.string(), error));
    EXPECT_NE(error.find("is not a PNG picture"), std::string::npos) << error;
    std::ifstream kept(notes);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
}

TEST_F(WindowTest, TheGameWritesAPictureAtAGameTimeAndQuits) {
    const fs::path file = folder_ / "at.png";
    const std::string command = std::string("'") + CITYBUS_BINARY + "' --memory-store --seed 3 --assets '" +
                                CITYBUS_FRONTEND_FIXTURES + "' --scene Street --screenshot-at 0.5 '" +
                                file.string() + "' --log '" + (folder_ / "log.txt").string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    int w = 0, h = 0, n = 0;
    unsigned char* png = stbi_load(file.c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr) << "no picture written";
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    std::set<uint32_t> colours;
    for (int i = 0; i < w * h; i += 11)
        colours.insert(png[i * 4] << 16 | png[i * 4 + 1] << 8 | png[i * 4 + 2]);
    EXPECT_GT(colours.size(), 60u);
    stbi_image_free(png);
}

// The game's own GamePlay scene, a moment after the first route is chosen: the
// sky is a gradient, not one flat colour, and the departure stop's zone behind
// the bus, with the route's line in it, is drawn evenly (no band where two
// marks on the road flicker into each other).
TEST_F(WindowTest, GamePlayHasASkyGradientAndStopZonesDrawnEvenly) {
    frontend_.reset();
    engine_ = std::make_unique<Engine>(EngineOptions{7});
    engine_->SetStore(SettingsStore::OpenMemory());
    if (!TypeRegistry::Global().Find("Driver")) RegisterTrafficAndDriverTypes(TypeRegistry::Global());
    std::string error;
    AssetManifest manifest;
    ASSERT_TRUE(manifest.LoadFolder(CITYBUS_ASSETS, error) && manifest.Install(*engine_, error)) << error;
    engine_->GetSystem<InputSystem>().SetScreenSize(1280, 720);
    engine_->Store().SetInt("CurrentLevel", 1);
    engine_->Store().SetInt("SelectedPlayer", 0);
    engine_->Store().SetInt("Controller", 0);  // the first level's choice of layouts answered
    ASSERT_TRUE(engine_->LoadSceneNow("GamePlay", &error)) << error;
    // The driver walks in and takes his seat: the driving view, behind the bus on its way into the
    // departure stop, with the stop zone ahead.
    SceneObject* bus = nullptr;
    for (int i = 0; i < 3; ++i) engine_->Tick(1.0f / 30.0f);
    for (SceneObject* o : engine_->ActiveScene()->FindAllWithTag("Player"))
        if (o->ActiveInHierarchy()) bus = o;
    ASSERT_NE(bus, nullptr);
    const PlayerController* player = bus->GetComponent<PlayerController>();
    ASSERT_NE(player, nullptr);
    for (int i = 0; i < 30 * 40 && (player->iSCutScene || !player->DriverAboard()); ++i)
        engine_->Tick(1.0f / 30.0f);
    ASSERT_FALSE(player->iSCutScene);
    for (int i = 0; i < 30 * 6; ++i) engine_->Tick(1.0f / 30.0f);  // the fade clears
    Open();
    Frames(2);

    // The sky over the street ahead: bluer and darker overhead than at the horizon.
    const Pixel high = At(640, 716), low = At(640, 540);
    EXPECT_GT(high.b, high.r + 30) << "a blue sky";
    EXPECT_GT(std::abs(high.r - low.r) + std::abs(high.g - low.g) + std::abs(high.b - low.b), 30)
        << "the sky is one flat colour";

    // Ahead of the bus, beside it: the stop zone over the road's marks, one even colour from row to row
    // (a flickering band alternates between the two marks' colours).
    std::vector<Pixel> column;
    for (int y = 392; y <= 424; ++y) column.push_back(At(540, y));
    int jumps = 0;
    for (size_t i = 1; i < column.size(); ++i) {
        const Pixel& a = column[i - 1];
        const Pixel& b = column[i];
        jumps += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 45;
    }
    EXPECT_LE(jumps, 2) << "a striped band in the stop zone";
    EXPECT_GT(column[10].g, column[10].r + 40) << "the green zone is there";
}

}  // namespace
