/*
 * Builds the main menu and its store in code, wires their objects into the component fields, and
 * gives tests short ways to drive and read them. The constructor creates the panels, the audio
 * source, the store widgets and one model per bus, so a test can still change settings before it
 * starts the menu. Panels(), Models() and SpriteOf() turn the visible state into strings that are
 * easy to compare, while RunGameSeconds() and PressBack() advance the world frame by frame.
 */
#include "MenuScene.h"

#include "ScreensScene.h"
#include "engine/audio/AudioClip.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"

#include <string>

namespace {

// A sprite with just a name, which is what SpriteOf() reports.
std::shared_ptr<Sprite> MakeSprite(const std::string& name) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    return sprite;
}

struct BusRecord {
    const char* name;
    float price;
    int32_t horsePower;
    int32_t speed;
    float acceleration, braking, handling;
};

// Prices run from free to 10000, but the other figures do not all rise with them: Double costs
// more than Coach and is slower, 95 against 110.
constexpr BusRecord kBuses[] = {
    {"Starter", 0.0f, 220, 90, 5.5f, 6.0f, 4.5f},       {"City", 1000.0f, 260, 100, 6.0f, 6.5f, 5.0f},
    {"Coach", 2500.0f, 310, 110, 6.5f, 7.0f, 5.5f},     {"Double", 5000.0f, 350, 95, 5.0f, 7.5f, 4.0f},
    {"Electric", 10000.0f, 400, 120, 8.0f, 8.0f, 7.0f},
};

}  // namespace

MenuScene::MenuScene(MenuSceneOptions options) : w(options.frameTime) {
    RegisterScreensForTests();
    SceneObject* canvas = w.Create("Canvas");
    // The three components share one object because the picker's Back and Next look for the
    // MenuManager on their own object.
    SceneObject* holder = w.Create("Menu");
    menu = holder->AddComponent<MenuManager>();
    store = holder->AddComponent<StoreManager>();
    picker = holder->AddComponent<LevelSelection>();

    auto panel = [&](const char* name) { return w.Create(name, canvas); };
    menuPanel = panel("MenuPanel");
    settingPanel = panel("SettingPanel");
    levelPanel = panel("LevelSelectionPanel");
    quitPanel = panel("QuitPanel");
    loadingPanel = panel("LoadingPanel");
    storePanel = panel("StorePanel");
    topBar = panel("TopBar");
    menu->MenuPanel = menuPanel;
    menu->SettingPanel = settingPanel;
    menu->LevelSelectionPanel = levelPanel;
    menu->QuitPanel = quitPanel;
    menu->LoadingPanel = loadingPanel;
    menu->StorePanel = storePanel;
    menu->TopBar = topBar;

    menuCash = w.Add<Text>("Cash", topBar);
    menu->TotalCash = menuCash;
    musicButton = w.Add<Image>("MusicButton", settingPanel);
    soundButton = w.Add<Image>("SoundButton", settingPanel);
    menu->Musicbtn = musicButton;
    menu->Soundbtn = soundButton;
    const char* spriteNames[4] = {"music on", "music off", "sound on", "sound off"};
    // The order matters: entries 0 and 1 are music on and off, 2 and 3 sound on and off. The scene
    // and the menu share the same sprites.
    for (int i = 0; i < 4; ++i) menu->MusicSoundOnOff[i] = audioSprites[i] = MakeSprite(spriteNames[i]);

    showroom = w.Create("Showroom");
    scenery = w.Create("MenuScenery");
    menu->StoreElements = showroom;
    menu->MenuElements = scenery;
    music = w.Add<AudioSource>("MenuMusic");
    music->clip = AudioClip::Make("MenuTheme", 120.0f);
    // Looping keeps the music playing however long a test runs.
    music->loop = true;
    menu->backgroundMusic = music;

    // The store.
    const char* barNames[4] = {"SpeedBar", "AccelerationBar", "BrakingBar", "HandlingBar"};
    // Pointers to the component's fields let one loop create and wire the bars, so names and
    // fields must stay in the same order.
    Ref<Slider>* barFields[4] = {&store->Speed, &store->Acceleration, &store->Breaking, &store->Handling};
    for (int i = 0; i < 4; ++i) {
        bars[i] = w.Add<Slider>(barNames[i], storePanel);
        // Above the largest bar value in kBuses, a speed of 120, so no bus fills a bar.
        bars[i]->SetMaxValue(200.0f);
        *barFields[i] = bars[i];
    }
    // One more than the bars: horsepower is shown as a number only.
    const char* numberNames[5] = {"SpeedText", "AccelerationText", "BrakingText", "HandlingText",
                                  "HorsePower"};
    Ref<RichText>* numberFields[5] = {&store->speedText, &store->AccelerationText, &store->BreakingText,
                                      &store->HandlingText, &store->HorsePower};
    for (int i = 0; i < 5; ++i) {
        numbers[i] = w.Add<RichText>(numberNames[i], storePanel);
        *numberFields[i] = numbers[i];
    }
    storeCash = w.Add<Text>("StoreCash", storePanel);
    price = w.Add<Text>("Price", storePanel);
    store->TotalCash = storeCash;
    store->_PriceText = price;
    SceneObject* buy = w.Create("BuyButton", storePanel);
    buyButton = buy->AddComponent<Image>();
    store->btnBuy = buy->AddComponent<Button>();
    padlock = w.Create("Padlock", storePanel);
    store->LockImage = padlock->AddComponent<Image>();
    store->BuyImage = buySprite = MakeSprite("buy");
    store->NextImage = nextSprite = MakeSprite("next");
    dialogue = w.Create("DialoguePanel", storePanel);
    dialogue->AddComponent<Image>();
    dialogueText = w.Add<Text>("Message", dialogue);
    // Hidden from the outset, so a test that finds it active knows something opened it.
    dialogue->SetActive(false);
    store->_DialoguePanel = dialogue;

    for (int i = 0; i < options.buses; ++i) {
        // More than five buses reuse the records from the top: index 5 is Starter again, with a
        // second model of the same name.
        const BusRecord& r = kBuses[i % 5];
        SceneObject* model = w.Create(std::string(r.name) + "Model", showroom);
        // Hidden until the store picks one, so a 1 in Models() is the store's doing.
        model->SetActive(false);
        models.push_back(model);
        _StoreElementProperties bus;
        bus._Name = r.name;
        bus._Price = r.price;
        bus._horsePower = r.horsePower;
        bus._Element = model;
        bus.speed = r.speed;
        bus.acceleration = r.acceleration;
        bus.breaking = r.braking;
        bus.handling = r.handling;
        store->StoreElements.push_back(bus);
    }
}

MenuScene::~MenuScene() {
    // A test may end with time frozen, for instance by the quit confirmation. This body runs
    // before the members are destroyed, so the world is still there to be reset.
    w.time().SetTimeScale(1.0f);
}

std::string MenuScene::Panels() const {
    std::string out;
    // This order defines the digits that the tests compare with; changing it means changing their
    // constants too.
    for (SceneObject* p : {menuPanel, settingPanel, levelPanel, quitPanel, loadingPanel, storePanel, topBar})
        out += p->ActiveSelf() ? '1' : '0';
    return out;
}

std::string MenuScene::Models() const {
    std::string out;
    for (SceneObject* m : models) out += m->ActiveSelf() ? '1' : '0';
    return out;
}

std::string MenuScene::SpriteOf(const Image* image) const {
    // A missing image or sprite gives an empty name, so a test fails on the comparison instead of
    // crashing.
    return image && image->sprite ? image->sprite->name : std::string();
}

void MenuScene::RunGameSeconds(double seconds) {
    // The small allowance absorbs rounding in the summed frame times, which could otherwise cost
    // an extra frame. The loop counts game time, so time must be running: at scale 0 the end would
    // not be reached.
    const double end = w.time().GameTime() + seconds - 1e-9;
    while (w.time().GameTime() < end) w.Tick();
}

void MenuScene::PressBack() {
    // Frames are counted here instead of game seconds, so the press also works while time is
    // frozen.
    w.engine().GetSystem<InputSystem>().PressKey(kBackKey);
    w.Ticks(2);  // down in the first frame, up in the second
}
