// MenuScene: the menu scene's screens built in code. One object "Menu"
// carries the menu manager, the bus store and the city picker, as in the
// game; every panel, label, picture and bus model they use is a plain object
// of its own, so a test reads the screen state from what is shown.
//
//   buses (store order): 0 "Starter" $0, 1 "City" $1000, 2 "Coach" $2500,
//   3 "Double" $5000, 4 "Electric" $10000; each has a showroom model under
//   "Showroom" and its own speed, acceleration, braking, handling and power.
//
// Nothing has started when the constructor returns: a test may set stored
// values first and then call Start().
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "screens/LevelSelection.h"
#include "screens/MenuManager.h"
#include "screens/StoreManager.h"
#include "support/TestWorld.h"

#include <memory>
#include <string>
#include <vector>

struct MenuSceneOptions {
    int buses = 5;
    float frameTime = 0.02f;
};

class MenuScene {
  public:
    explicit MenuScene(MenuSceneOptions options = {});
    ~MenuScene();

    TestWorld w;
    MenuManager* menu = nullptr;
    StoreManager* store = nullptr;
    LevelSelection* picker = nullptr;

    // The menu's panels, in the order of Panels().
    SceneObject* menuPanel = nullptr;
    SceneObject* settingPanel = nullptr;
    SceneObject* levelPanel = nullptr;
    SceneObject* quitPanel = nullptr;
    SceneObject* loadingPanel = nullptr;
    SceneObject* storePanel = nullptr;
    SceneObject* topBar = nullptr;
    SceneObject* showroom = nullptr;  // the store's bus models
    SceneObject* scenery = nullptr;   // the main menu's scenery
    Text* menuCash = nullptr;
    Image* musicButton = nullptr;
    Image* soundButton = nullptr;
    std::shared_ptr<Sprite> audioSprites[4];  // music on, music off, sound on, sound off
    AudioSource* music = nullptr;

    // The store's widgets.
    std::vector<SceneObject*> models;
    Slider* bars[4] = {};       // speed, acceleration, braking, handling
    RichText* numbers[5] = {};  // speed, acceleration, braking, handling, horse power
    Text* storeCash = nullptr;
    Text* price = nullptr;
    Image* buyButton = nullptr;
    SceneObject* padlock = nullptr;
    std::shared_ptr<Sprite> buySprite, nextSprite;
    SceneObject* dialogue = nullptr;
    Text* dialogueText = nullptr;

    // The start frame: every component starts.
    void Start() { w.Tick(); }
    // Which panels are shown, as "menu setting city quit loading store topbar" flags ("1000001").
    std::string Panels() const;
    // Which bus models are shown, one flag per bus ("10000").
    std::string Models() const;
    // The sprite of a button picture: "music on", "sound off", "buy", "next", or "" for none.
    std::string SpriteOf(const Image* image) const;
    // Frames until `done` holds; false after `maxSeconds` of unscaled frame time.
    template <class F>
    bool RunUntil(F done, float maxSeconds) {
        const double end = w.time().UnscaledTime() + maxSeconds;
        while (!done()) {
            if (w.time().UnscaledTime() >= end) return false;
            w.Tick();
        }
        return true;
    }
    // Runs frames for `seconds` of game time.
    void RunGameSeconds(double seconds);
    // The device's Back key, pressed and released: the frame that sees it go down and the one of its release.
    void PressBack();
};
