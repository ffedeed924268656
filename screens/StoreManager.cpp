#include "screens/StoreManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "gameplay/StoreKeys.h"
#include "screens/MenuManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

void SetShown(const Ref<SceneObject>& o, bool shown) {
    if (SceneObject* object = o.Get()) object->SetActive(shown);
}

void SetLabel(Text* label, std::string text) {
    if (label) label->SetText(std::move(text));
}

void SetBar(const Ref<Slider>& bar, float value) {
    if (Slider* slider = bar.Get()) slider->SetValue(value);
}

// A whole amount held within the 32-bit range (0 for not-a-number).
int32_t ToCash(double whole) {
    if (std::isnan(whole)) return 0;
    if (whole >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (whole <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(whole);
}

// The nearest whole number, halves to the even neighbour (250.5 -> 250, 251.5 -> 252).
int32_t RoundHalfEven(float v) {
    const double x = static_cast<double>(v);
    double r = std::round(x);  // halves away from zero
    if (std::fabs(x - std::trunc(x)) == 0.5) r = 2.0 * std::round(x / 2.0);
    return ToCash(r);
}

// The whole part, the fraction cut off toward zero.
int32_t Truncate(float v) {
    return ToCash(std::trunc(static_cast<double>(v)));
}

}  // namespace

// --- Lifecycle ------------------------------------------------------------------

void StoreManager::Start() {
    FirstRunKeys();
    storedCash_ = GetEngine().Store().GetInt(StoreKeys::TotalCash);
    _TotalCash = static_cast<float>(storedCash_);
    ShowCash();
    ShowStoreElement();  // the store opens on the first bus, whichever is selected
}

void StoreManager::Update() {
    // Cash paid on another screen (a daily reward, a rewarded video) shows at once.
    const int32_t shown = storedCash_;
    SyncCash();
    if (storedCash_ != shown) ShowCash();
}

void StoreManager::FirstRunKeys() {
    SettingsStore& store = GetEngine().Store();
    if (!store.HasKey(StoreKeys::PlayerLock(0))) {
        // The last bus's key is left unwritten; a missing key reads as locked all the same.
        for (size_t i = 0; i + 1 < StoreElements.size(); ++i)
            store.SetInt(StoreKeys::PlayerLock(static_cast<int>(i)), 0);
        store.SetInt(StoreKeys::PlayerLock(0), 1);  // the first bus is owned from the start
    }
    if (!store.HasKey(StoreKeys::SelectedPlayer)) store.SetInt(StoreKeys::SelectedPlayer, 0);
}

// --- The shown bus --------------------------------------------------------------

const _StoreElementProperties* StoreManager::Bus(int32_t index, const char* what) const {
    if (index < 0 || static_cast<size_t>(index) >= StoreElements.size()) {
        Log::Warningf("StoreManager: bus {} is not one of the {} configured buses; nothing is {}", index,
                      StoreElements.size(), what);
        return nullptr;
    }
    return &StoreElements[static_cast<size_t>(index)];
}

void StoreManager::HideStoreElement() {
    if (const _StoreElementProperties* old = Bus(OldIndex, "hidden")) SetShown(old->_Element, false);
    SetLabel(_PriceText.Get(), std::string());
}

void StoreManager::ShowStoreElement() {
    HideStoreElement();
    const _StoreElementProperties* bus = Bus(Index, "shown");
    if (!bus) return;
    SetLabel(_PriceText.Get(), fmt::format("{}", bus->_Price));
    SetShown(bus->_Element, true);
    SetBar(Speed, static_cast<float>(bus->speed));
    SetBar(Acceleration, bus->acceleration);
    SetBar(Breaking, bus->breaking);
    SetBar(Handling, bus->handling);
    SetLabel(speedText.Get(), fmt::format("{}", bus->speed));
    SetLabel(AccelerationText.Get(), fmt::format("{}", bus->acceleration));
    SetLabel(BreakingText.Get(), fmt::format("{}", bus->breaking));
    SetLabel(HandlingText.Get(), fmt::format("{}", bus->handling));
    SetLabel(HorsePower.Get(), fmt::format("{}", bus->_horsePower));
    CheckBuyStatus();
}

void StoreManager::CheckBuyStatus() {
    const bool owned = GetEngine().Store().GetInt(StoreKeys::PlayerLock(Index)) == 1;
    if (Button* button = btnBuy.Get())
        if (Image* picture = button->GetImage()) picture->sprite = owned ? NextImage : BuyImage;
    if (Image* padlock = LockImage.Get()) padlock->Object().SetActive(!owned);
    isBuy = !owned;
}

// --- Paging ---------------------------------------------------------------------

void StoreManager::Next() {
    Page(+1);
}

void StoreManager::Previous() {
    Page(-1);
}

void StoreManager::Page(int step) {
    if (StoreElements.empty()) {
        Log::Warning("StoreManager: no buses are configured; there is nothing to page through");
        return;
    }
    const int32_t last =
        static_cast<int32_t>(std::min<size_t>(StoreElements.size() - 1, std::numeric_limits<int32_t>::max()));
    OldIndex = Index;
    // Past either end the list goes round; an index outside it starts again at an end.
    if (step > 0)
        Index = Index >= 0 && Index < last ? Index + 1 : 0;
    else
        Index = Index > 0 && Index <= last ? Index - 1 : last;
    ShowStoreElement();
}

// --- Cash -----------------------------------------------------------------------

void StoreManager::SyncCash() {
    const int32_t stored = GetEngine().Store().GetInt(StoreKeys::TotalCash);
    if (stored == storedCash_) return;
    Log::Infof("StoreManager: \"TotalCash\" is {} now (the store had {}); the store takes the stored cash",
               stored, storedCash_);
    storedCash_ = stored;
    _TotalCash = static_cast<float>(stored);
}

void StoreManager::WriteCash(int32_t cash) {
    GetEngine().Store().SetInt(StoreKeys::TotalCash, cash);
    storedCash_ = cash;
}

void StoreManager::ShowCash() {
    SetLabel(TotalCash.Get(), fmt::format("{}", _TotalCash));
}

// --- Main button ----------------------------------------------------------------

void StoreManager::Buy() {
    const _StoreElementProperties* bus = Bus(Index, "bought or selected");
    if (!bus) return;
    SettingsStore& store = GetEngine().Store();
    if (!isBuy) {
        // An owned bus: it is the one to drive, and the city comes next.
        if (MenuManager* menu = Menu("the city selection")) menu->ShowLevelSelection();
        store.SetInt(StoreKeys::SelectedPlayer, Index);
        return;
    }
    SyncCash();
    if (!(_TotalCash >= bus->_Price)) {
        Log::Info("Not Enough Coins!");
        StartMessage("Not Enough Coins!");
        return;
    }
    _TotalCash -= bus->_Price;
    ShowCash();
    WriteCash(RoundHalfEven(_TotalCash));
    store.SetInt(StoreKeys::PlayerLock(Index), 1);
    ShowStoreElement();  // now shown as owned; a second press selects it
    StartMessage("Purchased!");
}

// --- Messages and videos --------------------------------------------------------

void StoreManager::StartMessage(const char* msg) {
    StopAllSequences();
    ShowDialogue(msg, false);
}

void StoreManager::ShowDialogue(std::string msg, bool /*watchVideo*/) {
    StopSequence(message_);  // one message at a time, each with its full 3 seconds
    message_ = StartSequence(DialogueSequence(std::move(msg)));
}

TimedSequence StoreManager::DialogueSequence(std::string msg) {
    SceneObject* panel = _DialoguePanel.Get();
    if (!panel) {
        Log::Warningf("StoreManager: no _DialoguePanel; the message \"{}\" is not shown", msg);
        co_return;
    }
    panel->SetActive(true);
    if (Text* label = panel->GetComponentInChildren<Text>(true))
        label->SetText(msg);
    else
        Log::Warningf("StoreManager: the _DialoguePanel has no text label for \"{}\"", msg);
    co_await Wait(kMessageSeconds);  // scaled game time: a frozen menu holds the message
    SetShown(_DialoguePanel, false);
}

void StoreManager::AddCashWatchVideo() {
    StartMessage("Watch to Get Cash");
}

void StoreManager::RewardForWatchVideo() {
    SyncCash();
    _TotalCash += static_cast<float>(kVideoReward);
    WriteCash(Truncate(_TotalCash));
    ShowCash();
}

// --- The menu -------------------------------------------------------------------

MenuManager* StoreManager::Menu(const char* what) {
    MenuManager* menu = GetComponent<MenuManager>();
    if (!menu) Log::Errorf("StoreManager: no MenuManager on '{}'; {} is not opened", Object().Name(), what);
    return menu;
}

void StoreManager::BackToMenu() {
    if (MenuManager* menu = Menu("the main menu"))
        StartSequence(MenuManager::LoadingSequence(menu, "Back"));  // runs on the store
}
