// MenuManager: the screen manager of the menu scene. It switches the menu's
// seven panels (main menu, settings, city selection, quit confirmation,
// loading, bus store, top bar) in one call, shows the player's cash in the
// top bar, keeps the music and sound settings with their button pictures,
// answers the device's Back key, and runs the way into play: Play shows the
// loading panel briefly and opens the bus store; choosing an owned bus there
// opens the city selection; Next there shows the loading panel and, 4 seconds
// later, starts loading the gameplay scene.
//
// The bus store (StoreManager) and the city picker (LevelSelection) sit on
// the same object and call into this manager; the menu reaches the store's
// message box to close it on the Back key and when the store opens.
//
// The menu music is paused exactly while the loading panel is up. The quit
// confirmation freezes time completely (scale 0) until NO.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TimedSequence.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <array>
#include <memory>
#include <string>

class StoreManager;

class MenuManager : public Component {
  public:
    Ref<SceneObject> MenuPanel;
    Ref<SceneObject> LevelSelectionPanel;
    Ref<SceneObject> QuitPanel;
    Ref<SceneObject> LoadingPanel;
    Ref<SceneObject> StorePanel;
    Ref<SceneObject> SettingPanel;
    Ref<SceneObject> TopBar;
    Ref<Text> TotalCash;  // the cash display
    Ref<Image> Musicbtn;
    Ref<Image> Soundbtn;
    // [0] music on, [1] music off, [2] sound on, [3] sound off.
    std::array<std::shared_ptr<Sprite>, 4> MusicSoundOnOff;
    Ref<SceneObject> StoreElements;  // the store's showroom with the bus models
    Ref<SceneObject> MenuElements;   // the main menu's scenery
    Ref<AudioSource> backgroundMusic;
    std::shared_ptr<AsyncLoad> asyncLoader;  // the pending load of "GamePlay"; nothing polls it
    float _TotalCash = 0.0f;                 // the cash as last shown

    static constexpr const char* kGamePlayScene = "GamePlay";
    static constexpr float kGamePlayDelay = 4.0f;  // seconds of loading panel before the load starts

    // --- Panels -------------------------------------------------------------
    void PanelActivity(bool isMenu, bool isSetting, bool isLevelSelection, bool isQuit, bool isLoading,
                       bool isStore, bool isTopBar);
    void ShowMenu();
    void OnclickPlay();
    // Starts the loading sequence on this manager: "Store" opens the store,
    // "Back" returns to the main menu.
    void Loading(std::string text);
    void Store();
    void ShowLevelSelection();
    void LoadGamePlay();
    void loadlevelMain();  // a delayed call: starts loading "GamePlay"
    void ShowStore(bool isTrue);
    void OnClickSetting();
    void ShowQuit();
    void OnClickYES();
    void OnClickNO();

    // --- Music and sound ------------------------------------------------------
    void OnClickMusic();
    void OnClickSound();
    void SetMusicAudioButton(bool isMusic);
    void SetSoundAudioButton(bool isSound);
    void CheckAudioBackup();

    // --- Other buttons --------------------------------------------------------
    void WatchVideo();
    void OnClickShare() {}
    void OnClickMoreGames() {}

    // The loading sequence, for whichever component runs it (the menu itself,
    // or the store for its Back): loading panel, then the store ("Store", after
    // 1.5 s) or the main menu ("Back", after 2 s). Ends quietly when the menu
    // is gone by then.
    static TimedSequence LoadingSequence(Ref<MenuManager> menu, std::string text);

    // The scene being loaded by Next ("" until loadlevelMain ran).
    std::string PendingSceneName() const;

    void Start() override;
    void Update() override;

  private:
    void RefreshCash();
    // The scene's bus store, or nullptr (logged once).
    StoreManager* FindStore();
    // The store's message box is up: hides it; false when it is not.
    bool HideStoreDialogue();
    void SetButtonSprite(const Ref<Image>& button, size_t sprite);

    Ref<StoreManager> store_;
    // What the cash label shows, so that its text is rebuilt only on a change.
    Ref<Text> cashLabel_;
    float shownCash_ = 0.0f;
    bool warnedNoStore_ = false;
};
