/*
 * Moves the menu from screen to screen by handing one set of seven flags to PanelActivity, which
 * shows or hides every panel at once. The screen methods add what belongs to their screen around
 * that call, such as swapping the scenery or setting the time scale. Timed steps run in two ways:
 * LoadingSequence is a coroutine that waits and then opens a screen, while LoadGamePlay asks for a
 * delayed call of loadlevelMain. Cash, music and sound live in the SettingsStore, and the fields
 * here only mirror the cash for display.
 */
#include "screens/MenuManager.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/store/SettingsStore.h"
#include "gameplay/StoreKeys.h"
#include "screens/StoreManager.h"

#include <fmt/format.h>

#include <utility>

namespace {

void SetShown(const Ref<SceneObject>& o, bool shown) {
    if (SceneObject* object = o.Get()) object->SetActive(shown);
}

// A panel that is not set counts as hidden, so the Back key's tests pass on to the next case.
bool Shown(const Ref<SceneObject>& o) {
    const SceneObject* object = o.Get();
    return object && object->ActiveSelf();
}

// These values index MusicSoundOnOff, so they must keep the order of that array.
enum Sprites : size_t { kMusicOn = 0, kMusicOff = 1, kSoundOn = 2, kSoundOff = 3 };

}  // namespace

// --- Lifecycle ------------------------------------------------------------------

void MenuManager::Start() {
    Time& time = GetTime();
    time.sleepTimeout = Time::kNeverSleep;
    // A menu entered from a frozen screen of the gameplay scene runs normally again.
    if (time.TimeScale() < 0.1f) time.SetTimeScale(1.0f);

    // Music and sound start on, once per installation.
    SettingsStore& store = GetEngine().Store();
    // The flag goes from absent to 1 to 0. The first run passes both tests and switches music and
    // sound on; later runs find 0 and keep the player's choice.
    if (!store.HasKey(StoreKeys::isMusicSet)) store.SetInt(StoreKeys::isMusicSet, 1);
    if (store.GetInt(StoreKeys::isMusicSet) == 1) {
        store.SetInt(StoreKeys::IsMusicAuio, 1);
        store.SetInt(StoreKeys::IsSoundAuio, 1);
        store.SetInt(StoreKeys::isMusicSet, 0);
    }

    // The result screens of the gameplay scene may have left the sound held.
    GetEngine().GetSystem<AudioSystem>().SetPaused(false);
    if (AudioSource* music = backgroundMusic.Get()) {
        SceneObject& holder = music->Object();
        holder.SetActive(false);
        holder.SetActive(true);
        music->Play();
    } else {
        Log::Warning("MenuManager: no backgroundMusic; the menu plays no music");
    }

    PanelActivity(true, false, false, false, false, false, true);
    // Comes after the first-run defaults above, so the button pictures show them.
    CheckAudioBackup();
}

void MenuManager::Update() {
    if (GetEngine().GetSystem<InputSystem>().GetKeyDown(kBackKey)) {
        // The tests are exclusive, so one key press takes one step: from the main menu to the quit
        // question, and with the next press back again.
        if (Shown(MenuPanel))
            ShowQuit();
        else if (Shown(QuitPanel) || Shown(SettingPanel))
            ShowMenu();
        else
            HideStoreDialogue();  // on the other panels only the store's message box closes
    }
    RefreshCash();
}

// --- Panels ---------------------------------------------------------------------

void MenuManager::PanelActivity(bool isMenu, bool isSetting, bool isLevelSelection, bool isQuit,
                                bool isLoading, bool isStore, bool isTopBar) {
    if (AudioSource* music = backgroundMusic.Get()) {
        if (isLoading)
            music->Pause();
        else
            music->UnPause();
    }
    // Every panel is written on each call, so nothing from the previous screen stays up. ShowQuit
    // passes only isQuit, which hides the top bar too.
    SetShown(MenuPanel, isMenu);
    SetShown(LevelSelectionPanel, isLevelSelection);
    SetShown(SettingPanel, isSetting);
    SetShown(QuitPanel, isQuit);
    SetShown(LoadingPanel, isLoading);
    SetShown(StorePanel, isStore);
    SetShown(TopBar, isTopBar);
}

void MenuManager::RefreshCash() {
    // Read every frame, written to the label only when it changes.
    _TotalCash = static_cast<float>(GetEngine().Store().GetInt(StoreKeys::TotalCash));
    Text* label = TotalCash.Get();
    if (!label) return;
    // Both must match: a label that was exchanged is written even at an unchanged amount, and the
    // first pass writes even an amount of 0, because cashLabel_ is still empty.
    if (cashLabel_ == label && _TotalCash == shownCash_) return;
    label->SetText(fmt::format("{}", _TotalCash));
    cashLabel_ = label;
    shownCash_ = _TotalCash;
}

void MenuManager::ShowMenu() {
    RefreshCash();
    SetShown(MenuElements, true);
    ShowStore(false);
    PanelActivity(true, false, false, false, false, false, true);
    // Undoes the scale 0 set by ShowQuit; without it the menu would stay frozen after NO.
    GetTime().SetTimeScale(1.0f);
}

void MenuManager::ShowStore(bool isTrue) {
    SetShown(StoreElements, isTrue);
    // A message box left open on an earlier visit must not greet the player when the store opens
    // again.
    if (isTrue) HideStoreDialogue();
}

void MenuManager::Store() {
    SetShown(MenuElements, false);
    ShowStore(true);
    PanelActivity(false, false, false, false, false, true, true);
}

void MenuManager::ShowLevelSelection() {
    RefreshCash();
    ShowStore(false);
    PanelActivity(false, false, true, false, false, false, true);
}

void MenuManager::OnClickSetting() {
    PanelActivity(false, true, false, false, false, false, true);
}

// --- Loading --------------------------------------------------------------------

void MenuManager::OnclickPlay() {
    Loading("Store");
}

void MenuManager::Loading(std::string text) {
    StartSequence(LoadingSequence(this, std::move(text)));
}

// The reference and the text are taken by value, because a coroutine's frame outlives the call
// that started it. The menu is looked up again after the waits, since it may be destroyed
// meanwhile; a pointer kept from before a wait could dangle.
TimedSequence MenuManager::LoadingSequence(Ref<MenuManager> menu, std::string text) {
    if (MenuManager* m = menu.Get()) m->PanelActivity(false, false, false, false, true, false, true);
    co_await Wait(0.001f);
    if (text == "Store") {
        co_await Wait(1.5f);
        if (MenuManager* m = menu.Get()) m->Store();
    } else if (text == "Back") {
        co_await Wait(2.0f);
        Log::Info("Back");
        if (MenuManager* m = menu.Get()) m->ShowMenu();
    } else {
        Log::Warningf("MenuManager: no screen follows the loading of \"{}\"; the loading panel stays", text);
    }
}

void MenuManager::LoadGamePlay() {
    PanelActivity(false, false, false, false, true, false, true);
    // The call is named by a string, so renaming loadlevelMain means changing this text and its
    // entry in RegisterScreensTypes as well.
    DelayedCall("loadlevelMain", kGamePlayDelay);
}

void MenuManager::loadlevelMain() {
    // Keeps the load's handle, from which PendingSceneName reads the scene name.
    asyncLoader = GetEngine().LoadSceneAsync(kGamePlayScene);
}

std::string MenuManager::PendingSceneName() const {
    return asyncLoader ? asyncLoader->sceneName : std::string();
}

// --- Quit -----------------------------------------------------------------------

void MenuManager::ShowQuit() {
    if (Shown(QuitPanel)) return;
    PanelActivity(false, false, false, true, false, false, false);
    GetTime().SetTimeScale(0.0f);
}

void MenuManager::OnClickYES() {
    GetEngine().Quit();
}

void MenuManager::OnClickNO() {
    ShowMenu();
}

// --- Music and sound ------------------------------------------------------------

void MenuManager::OnClickMusic() {
    // Only a stored 0 switches music on; any other value switches it off.
    SetMusicAudioButton(GetEngine().Store().GetInt(StoreKeys::IsMusicAuio) == 0);
}

void MenuManager::OnClickSound() {
    SetSoundAudioButton(GetEngine().Store().GetInt(StoreKeys::IsSoundAuio) == 0);
}

void MenuManager::SetButtonSprite(const Ref<Image>& button, size_t sprite) {
    // The index is not checked here; both callers pass Sprites values, 0 to 3.
    if (Image* image = button.Get()) image->sprite = MusicSoundOnOff[sprite];
}

void MenuManager::SetMusicAudioButton(bool isMusic) {
    GetEngine().Store().SetInt(StoreKeys::IsMusicAuio, isMusic ? 1 : 0);
    SetButtonSprite(Musicbtn, isMusic ? kMusicOn : kMusicOff);
}

void MenuManager::SetSoundAudioButton(bool isSound) {
    GetEngine().Store().SetInt(StoreKeys::IsSoundAuio, isSound ? 1 : 0);
    SetButtonSprite(Soundbtn, isSound ? kSoundOn : kSoundOff);
}

void MenuManager::CheckAudioBackup() {
    const SettingsStore& store = GetEngine().Store();
    // Reads the setting and writes it back through the setter, which also picks the picture. A
    // value other than 1 is thereby stored as 0.
    SetMusicAudioButton(store.GetInt(StoreKeys::IsMusicAuio) == 1);
    SetSoundAudioButton(store.GetInt(StoreKeys::IsSoundAuio) == 1);
}

// --- Other buttons --------------------------------------------------------------

void MenuManager::WatchVideo() {
    Log::Info("Video");
}

// --- The store ------------------------------------------------------------------

StoreManager* MenuManager::FindStore() {
    // The found store is kept, so the scene search runs again only while there is none. The object
    // itself is tried first, then the whole scene.
    if (StoreManager* store = store_.Get()) return store;
    store_ = GetComponent<StoreManager>();
    if (!store_) store_ = GetScene().FindObjectOfType<StoreManager>(true);
    if (!store_ && !warnedNoStore_) {
        warnedNoStore_ = true;
        Log::Warning("MenuManager: no StoreManager in the scene; its message box cannot be closed");
    }
    return store_.Get();
}

bool MenuManager::HideStoreDialogue() {
    StoreManager* store = FindStore();
    SceneObject* dialogue = store ? store->_DialoguePanel.Get() : nullptr;
    if (!dialogue || !dialogue->ActiveSelf()) return false;
    dialogue->SetActive(false);
    return true;
}
