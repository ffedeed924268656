// ScreenElements: what a player sees of the UI at this moment, element by
// element, with the layout rules every screen keeps on every phone and
// tablet: inside the safe area, clear of the ad banner, controls apart from
// each other and big enough for a thumb. The checks take whatever elements
// the scene shows, so new controls are held to the same rules.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

#include <string>
#include <vector>

class Engine;
class Graphic;
class SceneObject;

struct ScreenElement {
    const SceneObject* object = nullptr;
    const Graphic* graphic = nullptr;
    Rect rect;             // screen pixels, origin bottom-left
    bool control = false;  // takes presses itself (a button, a pedal, a slider...)
    bool text = false;     // a label with something to read
    std::string path;
};

// One screen of a scene: the objects shown (by name; the others of its panels hidden).
struct ScreenState {
    const char* name;
    std::vector<const char*> show;
};

// The main menu's panels and the screens a player meets among them.
inline const std::vector<const char*>& MenuPanels() {
    static const std::vector<const char*> panels = {"MenuPanel",    "StorePanel",    "LevelSelectionPanel",
                                                    "SettingPanel", "LoadingPanel",  "DailyRewardPanel",
                                                    "QuitPanel",    "UserNamePanel", "CollectPopup"};
    return panels;
}
inline const std::vector<ScreenState>& MenuScreens() {
    static const std::vector<ScreenState> screens = {
        {"menu", {"MenuPanel", "TopBar"}},
        {"bus store", {"StorePanel", "TopBar"}},
        {"city picker", {"LevelSelectionPanel", "TopBar"}},
        {"settings", {"MenuPanel", "TopBar", "SettingPanel"}},
        {"loading", {"LoadingPanel"}},
        {"daily reward", {"MenuPanel", "TopBar", "DailyRewardPanel"}},
        {"daily reward popup", {"MenuPanel", "TopBar", "DailyRewardPanel", "CollectPopup"}},
        {"quit", {"MenuPanel", "TopBar", "QuitPanel"}},
        {"user name", {"MenuPanel", "TopBar", "UserNamePanel"}},
    };
    return screens;
}

class ScreenElements {
  public:
    static constexpr float kSafeMargin = 0.02f;  // of each side of the screen
    static constexpr float kMinButton = 48.0f;   // pixels at a screen height of 720
    static constexpr float kTolerance = 0.5f;    // pixels

    // The shown elements that are not covered by a full-screen panel drawn
    // over them, in drawing order. Backdrops (graphics that reach across the
    // whole width or height of the screen) are left out: they bleed to the
    // edges on purpose.
    static std::vector<ScreenElement> Visible(Engine& engine);

    // Every broken rule, one sentence each (empty when the screen is sound).
    static std::vector<std::string> LayoutFaults(Engine& engine);

    // Every shown control or label that covers one of `readouts` (things the player reads while
    // driving, such as the minimap or the speed), one sentence each. A readout that is not shown is a fault
    // too.
    static std::vector<std::string> CoverFaults(Engine& engine,
                                                const std::vector<const SceneObject*>& readouts);

    static std::string PathOf(const SceneObject& object);
};
