// Texts that read: every label of every screen of the real scenes, drawn by
// the window front end (on a private Xvfb, Mesa's software renderer) and
// measured on the picture: the contrast ratio between the label's glyphs and
// what is drawn behind them is at least 4.5 : 1 (the WCAG measure of
// relative luminance), and its words fit its box as the front end's fonts lay
// them out. Labels that are empty at that moment get a stand-in text, so that
// what they will show is measured too. Skips without Xvfb.
#include "frontend/FontCache.h"
#include "frontend/Frontend.h"
#include "frontend/TextLayout.h"
#include "frontend/VirtualDisplay.h"

#include "app/GameTypes.h"
#include "cabin/AnnouncementSystem.h"
#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene_io/AssetManifest.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameplay/RegisterTraffic.h"
#include "support/ScreenElements.h"
#include "support/SourceDir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

struct Rgb {
    float r, g, b;  // 0 .. 1
};

float Linear(float c) {
    return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float Luminance(Rgb c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}
float ContrastRatio(Rgb a, Rgb b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

using State = ScreenState;

class ContrastTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        display_ = VirtualDisplay::Start(1280, 720, why_);
    }
    static void TearDownTestSuite() { display_.reset(); }

    void SetUp() override {
        if (!display_) GTEST_SKIP() << "no display for the contrast check: " << why_;
        TypeRegistry& reg = TypeRegistry::Global();
        GameTypes::RegisterAll(reg);
        if (!reg.Find("Driver")) RegisterTrafficAndDriverTypes(reg);
        engine_ = std::make_unique<Engine>(EngineOptions{7});
        engine_->SetStore(SettingsStore::OpenMemory());
        const std::filesystem::path root = SourceDir();
        const std::filesystem::path assets = root / "assets";
        std::string error;
        AssetManifest manifest;
        ASSERT_TRUE(manifest.LoadFolder(assets, error) && manifest.Install(*engine_, error)) << error;
        engine_->GetSystem<InputSystem>().SetScreenSize(1280, 720);
    }
    void TearDown() override {
        fonts_.reset();
        frontend_.reset();
        engine_.reset();
    }

    void Load(const char* scene) {
        std::string error;
        ASSERT_TRUE(engine_->LoadSceneNow(scene, &error)) << error;
        FrontendOptions o;
        o.hidden = true;
        o.audio = false;
        o.fixedFrameTime = 1.0f / 30.0f;
        frontend_ = Frontend::Open(*engine_, o, error, Frontend::Mode::Pictures);
        ASSERT_NE(frontend_, nullptr) << error;
        for (int i = 0; i < 3; ++i) engine_->Tick(1.0f / 30.0f);
    }

    void ShowOnly(const std::vector<const char*>& panels, const State& state) {
        Scene& scene = *engine_->ActiveScene();
        for (const char* p : panels)
            if (SceneObject* o = scene.FindByName(p)) o->SetActive(false);
        for (const char* p : state.show) {
            SceneObject* o = scene.FindByName(p);
            ASSERT_NE(o, nullptr) << p;
            o->SetActive(true);
        }
    }

    // The picture of the moment, and every label on it measured.
    void ExpectReadable(const char* scene, const State& state) {
        std::vector<ScreenElement> shown = ScreenElements::Visible(*engine_);
        std::vector<Text*> stoodIn;
        for (const ScreenElement& e : shown) {
            auto* t = dynamic_cast<Text*>(const_cast<Graphic*>(e.graphic));
            if (t && t->text.empty() && t->color.a > 0.0f) {
                t->text = "Sample 88";
                stoodIn.push_back(t);
            }
        }
        frontend_->RenderFrame(0.0f);
        int w = 0, h = 0;
        ASSERT_TRUE(frontend_->ReadFrame(pixels_, w, h));
        int measured = 0;
        for (const ScreenElement& e : shown) {
            const auto* t = dynamic_cast<const Text*>(e.graphic);
            if (!t || t->text.empty() || t->color.a <= 0.0f) continue;
            const Rect& r = e.rect;
            if (r.xMax() <= 0.0f || r.yMax() <= 0.0f || r.xMin() >= w || r.yMin() >= h)
                continue;  // parked off screen
            float ratio = 0.0f;
            std::string why;
            if (!Measure(e.rect, *t, w, h, ratio, why)) {
                ADD_FAILURE() << scene << ", " << state.name << ": " << e.path << " '" << t->text << "' "
                              << why;
                continue;
            }
            ++measured;
            ExpectFits(scene, state, e, *t);
            EXPECT_GE(ratio, 4.5f) << scene << ", " << state.name << ": " << e.path << " '" << t->text
                                   << "' has a contrast of " << fmt::format("{:.2f}", ratio) << " : 1 "
                                   << why;
        }
        EXPECT_GT(measured, 0) << scene << ", " << state.name << ": no label was measured";
        for (Text* t : stoodIn) t->text.clear();
    }

    // The label's words fit its box as the front end lays them out: none is wider than the box (a word
    // is never broken, so it would spill over the box's edges or its control's), and the lines the text
    // breaks into fit the box's height.
    void ExpectFits(const char* scene, const State& state, const ScreenElement& e, const Text& t) {
        if (t.IsRichText()) return;
        const RectTransform* rect = t.GetRectTransform();
        if (!rect || rect->Size().x < 1e-3f) return;
        if (!fonts_) {
            fonts_ = std::make_unique<FontCache>();
            std::string error;
            ASSERT_TRUE(fonts_->Init(error)) << error;
        }
        const float scale = e.rect.width / rect->Size().x;
        const int px = std::clamp(static_cast<int>(std::lround(t.fontSize * scale)), FontCache::kMinPixels,
                                  FontCache::kMaxPixels);
        TextLayoutResult laid;
        TextLayout::Layout({TextRun{t.text, TextStyle{px, false, false}, t.color}}, e.rect.width, t.alignment,
                           {e.rect.width, e.rect.height}, *fonts_, laid);
        float widest = 0.0f;
        for (const TextPiece& p : laid.pieces) widest = std::max(widest, p.width);
        EXPECT_LE(widest, e.rect.width + 0.5f)
            << scene << ", " << state.name << ": " << e.path << " '" << t.text << "' is " << widest
            << " px wide in a box of " << e.rect.width;
        const float line = fonts_->LineHeight(TextStyle{px, false, false});
        EXPECT_LE(laid.height, std::max(e.rect.height, line) + 0.5f)
            << scene << ", " << state.name << ": " << e.path << " '" << t.text << "' breaks into "
            << laid.height / line << " lines in a box of " << e.rect.height << " px";
    }

    // Behind: the most common colour in the label's rectangle (glyph strokes cover the lesser part);
    // the glyphs: the pixel nearest to the label's own colour.
    bool Measure(const Rect& r, const Text& text, int w, int h, float& ratio, std::string& why) {
        const int x0 = std::max(0, static_cast<int>(std::ceil(r.xMin()))),
                  x1 = std::min(w, static_cast<int>(r.xMax()));
        const int y0 = std::max(0, static_cast<int>(std::ceil(r.yMin()))),
                  y1 = std::min(h, static_cast<int>(r.yMax()));
        if (x1 - x0 < 2 || y1 - y0 < 2) {
            why = "is not on the picture";
            return false;
        }
        std::map<int, std::pair<int, Rgb>> bins;
        auto at = [&](int x, int y) {
            const size_t i = (static_cast<size_t>(y) * w + x) * 4;
            return Rgb{pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f};
        };
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgb c = at(x, y);
                const int key = static_cast<int>(c.r * 15.99f) << 8 | static_cast<int>(c.g * 15.99f) << 4 |
                                static_cast<int>(c.b * 15.99f);
                auto& [count, sum] = bins[key];
                ++count;
                sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
            }
        const auto mode = std::max_element(bins.begin(), bins.end(), [](const auto& a, const auto& b) {
            return a.second.first < b.second.first;
        });
        const float n = static_cast<float>(mode->second.first);
        const Rgb behind{mode->second.second.r / n, mode->second.second.g / n, mode->second.second.b / n};
        const Rgb own{text.color.r, text.color.g, text.color.b};
        Rgb glyph = behind;
        float best = INFINITY;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgb c = at(x, y);
                const float d = (c.r - own.r) * (c.r - own.r) + (c.g - own.g) * (c.g - own.g) +
                                (c.b - own.b) * (c.b - own.b);
                if (d < best) {
                    best = d;
                    glyph = c;
                }
            }
        ratio = ContrastRatio(glyph, behind);
        why = fmt::format("(glyphs {:.2f} {:.2f} {:.2f} on {:.2f} {:.2f} {:.2f})", glyph.r, glyph.g, glyph.b,
                          behind.r, behind.g, behind.b);
        return true;
    }

    void CheckAll(const char* scene, const std::vector<const char*>& panels,
                  const std::vector<State>& states) {
        static const Vec2 screens[] = {{1280, 720}, {2400, 1080}, {1024, 768}};
        for (const Vec2 size : screens) {
            engine_->GetSystem<InputSystem>().SetScreenSize(static_cast<int>(size.x),
                                                            static_cast<int>(size.y));
            for (const State& state : states) {
                ShowOnly(panels, state);
                engine_->Tick(1.0f / 30.0f);
                SCOPED_TRACE(fmt::format("{:.0f}x{:.0f}", size.x, size.y));
                ExpectReadable(scene, state);
            }
        }
    }

    static std::unique_ptr<VirtualDisplay> display_;
    static std::string why_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Frontend> frontend_;
    std::vector<uint8_t> pixels_;
    // Made after the front end (whose fonts library it shares) and let go before it.
    std::unique_ptr<FontCache> fonts_;
};

std::unique_ptr<VirtualDisplay> ContrastTest::display_;
std::string ContrastTest::why_;

}  // namespace

TEST_F(ContrastTest, EveryTextOfTheDrivingSceneReads) {
    engine_->Store().SetInt("CurrentLevel", 1);
    Load("GamePlay");
    CheckAll("GamePlay",
             {"PausePanel", "LevelCompletePanel", "LevelFailedPanel", "LoadingPanel", "RouteSelectionPanel"},
             {
                 {"driving", {"GamePlayCanvas", "CabinControls", "StopCue", "SeatBeltWarning"}},
                 {"paused", {"PausePanel"}},
                 {"level complete", {"LevelCompletePanel"}},
                 {"level failed", {"LevelFailedPanel"}},
                 {"loading", {"LoadingPanel"}},
                 {"route list", {"RouteSelectionPanel"}},
             });
    // The announcement panel slid out from the left edge.
    ShowOnly({"PausePanel", "LevelCompletePanel", "LevelFailedPanel", "LoadingPanel", "RouteSelectionPanel"},
             {"driving", {"GamePlayCanvas", "CabinControls"}});
    SceneObject* announcements = engine_->ActiveScene()->FindByName("AnnouncementPanel");
    ASSERT_NE(announcements, nullptr);
    // Where its slide leaves it (the slide itself is the announcement system's own test).
    auto* slide = announcements->GetComponent<AnnouncementSystem>();
    auto* panel = announcements->GetComponent<RectTransform>();
    panel->SetAnchoredPosition(panel->AnchoredPosition() + Vec2{slide->ValueX, 0.0f});
    ExpectReadable("GamePlay", {"announcements out", {}});
}

TEST_F(ContrastTest, TheSplashReadsOnceFadedIn) {
    Load("Splash");
    for (int i = 0; i < 45; ++i) engine_->Tick(1.0f / 30.0f);  // 1.5 s: the texts stand at full strength
    CheckAll("Splash", {}, {{"splash", {}}});
}

TEST_F(ContrastTest, EveryTextOfTheMenuReads) {
    Load("MainMenu");
    const std::vector<const char*>& panels = MenuPanels();
    CheckAll("MainMenu", panels, MenuScreens());
    // The first day taken: its tile tinted as claimed, its strip to take it gone.
    ShowOnly(panels, {"daily reward", {"MenuPanel", "DailyRewardPanel"}});
    SceneObject* day = engine_->ActiveScene()->FindByName("Day1");
    ASSERT_NE(day, nullptr);
    day->Find("Glow")->SetActive(false);
    day->Find("Claimed")->SetActive(true);
    ExpectReadable("MainMenu", {"daily reward, a day claimed", {}});
}
