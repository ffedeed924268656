// The small screen utilities: the audio settings and the time scale muting
// the scene's sound, the frame-rate setting, the player's name with its
// UTF-16 limit, the marquee slide that never drifts, the typed city number,
// the snow and forest landscapes, and the names scene files use for them.
#include "ScreensScene.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderSettings.h"
#include "gameplay/StoreKeys.h"
#include "screens/AudioController.h"
#include "screens/LevelSelectionDemo.h"
#include "screens/MenuManager.h"
#include "screens/TargetFrameRate.h"
#include "screens/TextMarqueeAnimation.h"
#include "screens/UserName.h"
#include "screens/um_EnvirementManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

AudioSource* Source(TestWorld& w, const std::string& name, SceneObject* parent = nullptr) {
    auto* s = w.Add<AudioSource>(name, parent);
    s->clip = AudioClip::Make(name, 10.0f);
    s->loop = true;
    return s;
}

}  // namespace

// --- AudioController -------------------------------------------------------------

TEST(AudioControllerTest, SettingsAndTimeScaleMuteTheScene) {
    TestWorld w(0.02f);
    AudioSource* music = Source(w, "Music");
    AudioSource* horn = Source(w, "Horn");
    SceneObject* hidden = w.Create("Hidden");
    AudioSource* asleep = Source(w, "Asleep", hidden);
    hidden->SetActive(false);
    auto* audio = w.Add<AudioController>("Audio");
    audio->BackGroundMusic = music;

    // In order, as a player goes: settings, pause, resume, the quit question.
    struct Case {
        int music, sound;
        float scale;
        bool musicMuted, soundMuted;
    } cases[] = {
        {1, 1, 1.0f, false, false},    {1, 1, 0.000001f, true, true}, {1, 1, 1.0f, false, false},
        {1, 1, 0.0f, true, true},      {0, 1, 1.0f, true, false},     {0, 1, 0.000001f, true, true},
        {1, 0, 1.0f, false, true},     {0, 0, 1.0f, true, true},      {2, 2, 1.0f, true, true},
        {1, 1, 0.999999f, true, true},
    };
    for (const Case& c : cases) {
        w.store().SetInt(StoreKeys::IsMusicAuio, c.music);
        w.store().SetInt(StoreKeys::IsSoundAuio, c.sound);
        w.time().SetTimeScale(c.scale);
        w.Tick();
        const std::string at = "music " + std::to_string(c.music) + ", sound " + std::to_string(c.sound) +
                               ", scale " + std::to_string(c.scale);
        EXPECT_EQ(music->mute, c.musicMuted) << at;
        EXPECT_EQ(horn->mute, c.soundMuted) << at;
    }
    EXPECT_FALSE(asleep->mute) << "sources on hidden objects are left alone";
    ASSERT_EQ(audio->Audios.size(), 2u);
    EXPECT_EQ(audio->Audios[0].Get(), music);
    EXPECT_EQ(audio->Audios[1].Get(), horn);

    // A source that appears during play is covered from the next frame on.
    w.store().SetInt(StoreKeys::IsMusicAuio, 1);
    w.store().SetInt(StoreKeys::IsSoundAuio, 0);
    w.time().SetTimeScale(1.0f);
    AudioSource* wiper = Source(w, "Wiper");
    hidden->SetActive(true);
    w.Tick();
    EXPECT_TRUE(wiper->mute);
    EXPECT_TRUE(asleep->mute);
    EXPECT_FALSE(music->mute);
    EXPECT_EQ(audio->Audios.size(), 4u);
}

TEST(AudioControllerTest, NoSettingsStoredMutesAllAndNoMusicIsTolerated) {
    TestWorld w(0.02f);
    AudioSource* horn = Source(w, "Horn");
    LogCapture log;
    w.Add<AudioController>("Audio");
    w.Ticks(3);
    EXPECT_TRUE(horn->mute);
    EXPECT_EQ(log.Count("no BackGroundMusic"), 1) << "said once, not every frame";
}

TEST(TargetFrameRateTest, SixtyWithoutVerticalSync) {
    TestWorld w;
    w.Add<TargetFrameRate>("FrameRate");
    EXPECT_EQ(w.time().vSyncCount, 1);
    w.Tick();
    EXPECT_EQ(w.time().vSyncCount, 0);
    EXPECT_EQ(w.time().targetFrameRate, 60);
}

// --- UserName --------------------------------------------------------------------

namespace {

struct NameScreen {
    TestWorld w;
    UserName* name = nullptr;
    SceneObject* panel = nullptr;
    SceneObject* notice = nullptr;
    RichText* label = nullptr;
    InputField* field = nullptr;

    explicit NameScreen(bool showPanel = true) {
        SceneObject* o = w.Create("Profile");
        o->SetActive(false);
        name = o->AddComponent<UserName>();
        name->showUsernamePanel = showPanel;
        panel = w.Create("UserInfoPanel");
        panel->SetActive(false);
        notice = w.Create("LimitExceedPanel");
        notice->SetActive(false);
        label = w.Add<RichText>("UserNameText");
        field = w.Add<InputField>("NameField");
        field->richText = true;
        name->UserInfoPanel = panel;
        name->LimitExceedPanel = notice;
        name->UserNameText = label;
        name->user_InputField = field;
        o->SetActive(true);
    }
};

}  // namespace

TEST(UserNameTest, FirstOpeningAsksOnceThenShowsTheStoredName) {
    {
        NameScreen s;
        LogCapture log;
        s.w.Tick();
        EXPECT_TRUE(log.Contains("First Time Opening"));
        EXPECT_EQ(s.w.store().GetInt(StoreKeys::FirstTimeUsernameOpening, 1), 0);
        EXPECT_TRUE(s.panel->ActiveSelf());
        EXPECT_EQ(s.label->text, "");
    }
    {
        NameScreen s(false);  // asked elsewhere: the panel stays as the scene has it
        s.w.Tick();
        EXPECT_FALSE(s.panel->ActiveSelf());
        EXPECT_EQ(s.w.store().GetInt(StoreKeys::FirstTimeUsernameOpening, 1), 0);
    }
    {
        NameScreen s;
        s.w.store().SetInt(StoreKeys::FirstTimeUsernameOpening, 0);
        s.w.store().SetString(StoreKeys::UserName, "Amélie");
        s.panel->SetActive(true);
        LogCapture log;
        s.w.Tick();
        EXPECT_FALSE(log.Contains("First Time Opening"));
        EXPECT_FALSE(s.panel->ActiveSelf()) << "the second start of the game";
        EXPECT_EQ(s.label->text, "Amélie");
    }
}

TEST(UserNameTest, LimitCountsUtf16Units) {
    const std::string emoji = "\xF0\x9F\x9A\x8C";  // a bus: two UTF-16 units, four bytes
    std::string sevenBuses, eightBuses;
    for (int i = 0; i < 7; ++i) sevenBuses += emoji;
    eightBuses = sevenBuses + emoji;
    std::string fourteenAccents;
    for (int i = 0; i < 14; ++i) fourteenAccents += "\xC3\xA9";  // é: one unit, two bytes
    struct Case {
        std::string typed;
        bool accepted;
    } cases[] = {
        {"Fourteen chars", true}, {"Fifteen chars!!", false}, {"", true},
        {fourteenAccents, true},  {sevenBuses, true},         {eightBuses, false},
    };
    for (const Case& c : cases) {
        NameScreen s;
        s.w.Tick();
        s.w.store().SetString(StoreKeys::UserName, "Old");
        s.field->SetText(c.typed);
        s.name->setUserName();
        if (c.accepted) {
            EXPECT_EQ(s.w.store().GetString(StoreKeys::UserName, "missing"), c.typed);
            EXPECT_EQ(s.label->text, c.typed);
            EXPECT_FALSE(s.panel->ActiveSelf());
            EXPECT_FALSE(s.notice->ActiveSelf());
        } else {
            EXPECT_EQ(s.w.store().GetString(StoreKeys::UserName), "Old") << c.typed;
            EXPECT_TRUE(s.notice->ActiveSelf()) << c.typed;
            EXPECT_EQ(s.field->GetText(), "") << c.typed;
            EXPECT_TRUE(s.panel->ActiveSelf()) << "the name panel stays";
        }
    }
}

// --- TextMarqueeAnimation ----------------------------------------------------------

namespace {

struct Marquee {
    TestWorld w{0.02f};
    TextMarqueeAnimation* m = nullptr;
    static constexpr float kHomeX = 30.0f;
    Marquee() {
        m = w.Add<TextMarqueeAnimation>("Headline");
        m->Object().SetLocalPosition({kHomeX, 5.0f, 0.0f});
        w.Tick();
    }
    float X() const { return m->Object().LocalPosition().x; }
    // Runs `seconds` of frames.
    void Run(float seconds) { w.Ticks(static_cast<int>(std::lround(seconds / 0.02f))); }
};

}  // namespace

TEST(TextMarqueeTest, WaitsSlidesAndSnapsBack) {
    Marquee s;
    s.m->TextAnimation();
    s.Run(0.4f);
    EXPECT_FLOAT_EQ(s.X(), Marquee::kHomeX) << "the delay";
    s.Run(0.6f);  // 0.5 s into the slide
    EXPECT_NEAR(s.X(), Marquee::kHomeX - 5.0f, 0.3f);
    EXPECT_FLOAT_EQ(s.m->Object().LocalPosition().y, 5.0f);
    s.Run(0.6f);
    EXPECT_NEAR(s.X(), Marquee::kHomeX, 1e-4f) << "snapped back after the slide";
    EXPECT_EQ(Tween::ActiveCount(s.w.engine()), 0u);
}

TEST(TextMarqueeTest, CallDuringASlideRestartsFromHome) {
    Marquee s;
    s.m->TextAnimation();
    s.Run(0.8f);  // 0.3 s into the slide
    EXPECT_NEAR(s.X(), Marquee::kHomeX - 3.0f, 0.3f);
    s.m->TextAnimation();
    EXPECT_FLOAT_EQ(s.X(), Marquee::kHomeX) << "back where the slide began";
    s.Run(0.4f);
    EXPECT_FLOAT_EQ(s.X(), Marquee::kHomeX) << "the new slide waits its delay";
    s.Run(0.6f);
    EXPECT_NEAR(s.X(), Marquee::kHomeX - 5.0f, 0.3f);
    s.Run(0.6f);
    EXPECT_NEAR(s.X(), Marquee::kHomeX, 1e-4f);
    EXPECT_EQ(Tween::ActiveCount(s.w.engine()), 0u) << "no rewound tween is left behind";
}

TEST(TextMarqueeTest, CallsAtAnyMomentNeverDrift) {
    // Called in the delay, mid-slide, on the very frame the slide ends (before
    // the snap back has moved) and after it.
    for (int every : {3, 20, 30, 51, 75, 76, 77}) {
        Marquee s;
        for (int frame = 0; frame < 400; ++frame) {
            if (frame % every == 0) s.m->TextAnimation();
            s.w.Tick();
        }
        bool sawSlideEnd = false;
        s.m->TextAnimation();
        for (int frame = 0; frame < 100 && !sawSlideEnd; ++frame) {
            s.w.Tick();
            sawSlideEnd = std::fabs(s.X() - (Marquee::kHomeX - 10.0f)) < 1e-4f;
        }
        ASSERT_TRUE(sawSlideEnd);
        s.m->TextAnimation();  // the snap back has not moved yet
        EXPECT_FLOAT_EQ(s.X(), Marquee::kHomeX) << every;
        s.Run(2.0f);
        EXPECT_NEAR(s.X(), Marquee::kHomeX, 1e-3f) << "calls every " << every << " frames";
    }
}

// --- LevelSelectionDemo ----------------------------------------------------------

TEST(LevelSelectionDemoTest, ParsesOnlyCityNumbers) {
    struct Case {
        const char* text;
        std::optional<int32_t> city;
    } cases[] = {
        {"3", 3},         {"1", 1},   {"4", 4},    {" 2 ", 2},  {"+2", 2},   {"03", 3},
        {"0", {}},        {"5", {}},  {"-1", {}},  {"abc", {}}, {"", {}},    {"  ", {}},
        {"3.0", {}},      {"3a", {}}, {"1e1", {}}, {"++2", {}}, {"+-2", {}}, {"99999999999", {}},
        {"\xD9\xA3", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelSelectionDemo::ParseCity(c.text), c.city) << '"' << c.text << '"';
}

TEST(LevelSelectionDemoTest, TypedCityIntoPlay) {
    RegisterScreensForTests();
    TestWorld w(0.02f);
    w.engine().RegisterScene("GamePlay", [](Scene& scene, std::string&) {
        scene.CreateObject("Level");
        return true;
    });
    w.store().SetInt(StoreKeys::CurrentLevel, 2);
    SceneObject* menu = w.Create("Menu");
    menu->SetActive(false);
    auto* entry = menu->AddComponent<LevelSelectionDemo>();
    entry->LeveNo = w.Add<InputField>("LeveNo");
    menu->SetActive(true);
    EXPECT_FALSE(w.store().HasKey(StoreKeys::UnlockLevel));
    EXPECT_EQ(w.store().GetInt(StoreKeys::UnlockLevel1), 1);
    w.Tick();
    EXPECT_EQ(w.store().GetInt(StoreKeys::CurrentLevel), 1) << "every start begins at city 1";
    EXPECT_EQ(entry->LeveNo->GetText(), "1");

    LogCapture log;
    entry->OnClickNext();
    EXPECT_TRUE(log.Contains("no MenuManager"));

    // The menu manager on the same object, as in the menu scene.
    auto* manager = menu->AddComponent<MenuManager>();
    SceneObject* mainPanel = w.Create("MenuPanel");
    SceneObject* loading = w.Create("LoadingPanel");
    manager->MenuPanel = mainPanel;
    manager->LoadingPanel = loading;
    w.Tick();

    for (const char* refused : {"abc", "0", "7", ""}) {
        w.store().SetInt(StoreKeys::CurrentLevel, 1);
        entry->LeveNo->SetText(refused);
        entry->OnClickNext();
        EXPECT_EQ(w.store().GetInt(StoreKeys::CurrentLevel), 1) << refused;
    }
    EXPECT_FALSE(loading->ActiveSelf());
    w.RunSeconds(4.5f);
    EXPECT_EQ(w.scene().Name(), "Test") << "nothing loads for a refused number";

    mainPanel->SetActive(false);
    entry->onClickBack();
    EXPECT_TRUE(mainPanel->ActiveSelf()) << "back to the main menu";

    entry->LeveNo->SetText("3");
    entry->OnClickNext();
    EXPECT_EQ(w.store().GetInt(StoreKeys::CurrentLevel), 3);
    EXPECT_TRUE(loading->ActiveSelf());
    Ref<MenuManager> alive = manager;
    w.RunSeconds(3.9f);
    ASSERT_TRUE(alive);
    EXPECT_EQ(alive->PendingSceneName(), "");
    w.RunSeconds(0.6f);
    EXPECT_EQ(w.scene().Name(), "GamePlay") << "the load starts 4 seconds after Next";
}

TEST(LevelSelectionDemoTest, UnlockKeyWrittenOnlyWithoutUnlockLevel) {
    TestWorld w;
    w.store().SetInt(StoreKeys::UnlockLevel, 3);
    w.Add<LevelSelectionDemo>("Menu");
    EXPECT_FALSE(w.store().HasKey(StoreKeys::UnlockLevel1));
    EXPECT_EQ(w.store().GetInt(StoreKeys::CurrentLevel), 1);
}

// --- um_EnvirementManager --------------------------------------------------------

namespace {

struct Landscape {
    TestWorld w;
    um_EnvirementManager* env = nullptr;
    SceneObject* snowFall = nullptr;
    SceneObject* snowScenery = nullptr;
    SceneObject* forestScenery = nullptr;

    explicit Landscape(um_EName theme) {
        SceneObject* o = w.Create("Environment");
        o->SetActive(false);
        env = o->AddComponent<um_EnvirementManager>();
        env->EnvirementName = theme;
        env->SnowSkyBox = Material::Make("SnowSky");
        env->ForestSkyBox = Material::Make("ForestSky");
        env->Road = Material::Make("Road");
        env->RoadSides = Material::Make("RoadSides");
        env->SnowTexture = Texture::Make("SnowSide", 4, 4);
        env->SnowRoadTexture = Texture::Make("SnowRoad", 4, 4);
        env->ForestRoadTexture = Texture::Make("ForestRoad", 4, 4);
        env->ForestSideTexture = Texture::Make("ForestSide", 4, 4);
        snowFall = w.Create("SnowFall");
        snowScenery = w.Create("SnowElements");
        forestScenery = w.Create("ForestElements");
        env->SnowFall = snowFall;
        env->SnowEnvirementEelemets = snowScenery;
        env->ForestEnvirementElements = forestScenery;
        o->SetActive(true);
    }
    const std::shared_ptr<Material>& Sky() { return w.engine().GetSystem<RenderSettings>().skybox; }
    std::string Shown() const {
        std::string out;
        for (SceneObject* o : {snowFall, snowScenery, forestScenery}) out += o->ActiveSelf() ? '1' : '0';
        return out;
    }
};

}  // namespace

TEST(EnvirementManagerTest, ThemesDressTheSharedMaterialsAndSwitchWhileRunning) {
    Landscape s(um_EName::Forest);
    s.w.Tick();
    EXPECT_EQ(s.Shown(), "001") << "snowfall, snow scenery, forest scenery";
    EXPECT_EQ(s.env->Road->mainTexture, s.env->ForestRoadTexture);
    EXPECT_EQ(s.env->Road->color, (Color{0.4f, 0.4f, 0.4f, 1.0f}));
    EXPECT_EQ(s.env->RoadSides->mainTexture, s.env->ForestSideTexture);
    EXPECT_EQ(s.Sky(), s.env->ForestSkyBox);

    s.env->EnvirementName = um_EName::Snow;
    s.w.Tick();
    EXPECT_EQ(s.Shown(), "110");
    EXPECT_EQ(s.env->Road->mainTexture, s.env->SnowRoadTexture);
    EXPECT_EQ(s.env->Road->color, (Color{0.55f, 0.55f, 0.55f, 1.0f}));
    EXPECT_EQ(s.env->RoadSides->mainTexture, s.env->SnowTexture);
    EXPECT_EQ(s.Sky(), s.env->SnowSkyBox);

    s.env->EnvirementName = um_EName::Forest;
    s.w.Tick();
    EXPECT_EQ(s.Shown(), "001");
    EXPECT_EQ(s.Sky(), s.env->ForestSkyBox);

    LogCapture log;
    s.env->SetEnabled(false);
    EXPECT_TRUE(log.Contains("script was removed"));
}

TEST(EnvirementManagerTest, StartShowsTheSnowSkyAndToleratesMissingPieces) {
    Landscape s(um_EName::Forest);
    s.env->ForestSkyBox = nullptr;  // no forest sky: the snow sky of the start stays
    s.env->Road = nullptr;
    s.env->SnowFall = nullptr;
    LogCapture log;
    s.w.Ticks(2);
    EXPECT_EQ(s.Sky(), s.env->SnowSkyBox);
    EXPECT_EQ(s.env->RoadSides->mainTexture, s.env->ForestSideTexture);
    EXPECT_TRUE(log.Contains("Road or RoadSides material is not set"));
}

// --- Registration ----------------------------------------------------------------

TEST(ScreenUtilitiesRegistryTest, NamesAndDefaultsForSceneFiles) {
    RegisterScreensForTests();
    const TypeRegistry& reg = TypeRegistry::Global();
    struct Case {
        const char* type;
        std::vector<const char*> fields;
        std::vector<const char*> methods;
    } cases[] = {
        {"SplashScreen",
         {"splashText", "splashText1", "loadLevel", "fadingTime", "_androidGameId", "_iOSGameId", "GAME_ID",
          "testMode"},
         {"OnInitializationComplete", "DebugLog", "FadeIn", "FadeOut"}},
        {"AudioController", {"BackGroundMusic", "Audios"}, {"checkAudio", "SetVolumeMute"}},
        {"TargetFrameRate", {}, {}},
        {"UserName",
         {"showUsernamePanel", "UserInfoPanel", "LimitExceedPanel", "UserNameText", "user_InputField",
          "UserNameCharacterLimit"},
         {"setUserName"}},
        {"TextMarqueeAnimation", {"ValueX", "Duration", "Delay"}, {"TextAnimation", "killAnimation"}},
        {"LevelSelectionDemo", {"LeveNo"}, {"OnClickNext", "onClickBack"}},
        {"um_EnvirementManager",
         {"EnvirementName", "SnowSkyBox", "ForestSkyBox", "RoadSides", "Road", "SnowTexture",
          "SnowRoadTexture", "ForestRoadTexture", "ForestSideTexture", "SnowEnvirementEelemets", "SnowFall",
          "ForestEnvirementElements"},
         {"SnowEnvirement", "ForestEnvirement", "hideSnowEniverment"}},
    };
    for (const Case& c : cases) {
        const TypeInfo* type = reg.Find(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        for (const char* f : c.fields) EXPECT_NE(type->FindField(f), nullptr) << c.type << "." << f;
        for (const char* m : c.methods) EXPECT_NE(type->FindMethod(m), nullptr) << c.type << "." << m;
    }
    const TypeInfo* name = reg.Find("UserName");
    EXPECT_EQ(name->DefaultValue("showUsernamePanel"), JsonValue(true));
    EXPECT_EQ(name->DefaultValue("UserNameCharacterLimit"), JsonValue(14));
    const TypeInfo* marquee = reg.Find("TextMarqueeAnimation");
    EXPECT_EQ(marquee->DefaultValue("ValueX"), JsonValue(-10.0f));
    EXPECT_EQ(marquee->DefaultValue("Duration"), JsonValue(1.0f));
    EXPECT_EQ(marquee->DefaultValue("Delay"), JsonValue(0.5f));

    // The theme by its name, as a scene file gives it.
    TestWorld w;
    auto* env = w.Add<um_EnvirementManager>("Environment");
    std::string error;
    EXPECT_TRUE(reg.SetField(*env, "EnvirementName", JsonValue("Forest"), nullptr, &error)) << error;
    EXPECT_EQ(env->EnvirementName, um_EName::Forest);
}
