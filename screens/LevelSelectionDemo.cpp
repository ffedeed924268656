/*
 * Lets a departure city be typed as a number. Start puts 1 into both the store and the field, and
 * OnClickNext passes the field's text through ParseCity before it stores the city and asks the
 * MenuManager for the gameplay scene.
 */
#include "screens/LevelSelectionDemo.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/store/SettingsStore.h"
#include "gameplay/GameController.h"
#include "gameplay/StoreKeys.h"
#include "screens/MenuManager.h"

#include <charconv>
#include <string>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::optional<int32_t> LevelSelectionDemo::ParseCity(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // std::from_chars takes no leading '+', so one is dropped by hand above and any sign still in
    // front is refused: "+7" gives 7, "++7" and "+-7" give nothing.
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The error code catches a number too large for int32_t, and the end pointer catches a tail:
    // "12a" stops at the 'a' and is refused.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    if (value < 1 || value > GameController::kCityCount) return std::nullopt;
    return value;
}

void LevelSelectionDemo::Awake() {
    SettingsStore& store = GetEngine().Store();
    if (!store.HasKey(StoreKeys::CurrentLevel)) store.SetInt(StoreKeys::CurrentLevel, 1);
    if (!store.HasKey(StoreKeys::UnlockLevel)) store.SetInt(StoreKeys::UnlockLevel1, 1);
}

void LevelSelectionDemo::Start() {
    // Replaces whatever city was stored, so that the store agrees with the "1" shown in the field.
    GetEngine().Store().SetInt(StoreKeys::CurrentLevel, 1);
    if (InputField* field = LeveNo.Get())
        field->SetText("1");
    else
        Log::Error("LevelSelectionDemo: no LeveNo field set; the city number is not shown");
}

MenuManager* LevelSelectionDemo::Menu(const char* operation) {
    MenuManager* menu = Object().GetComponent<MenuManager>();
    if (!menu)
        Log::Errorf("LevelSelectionDemo: no MenuManager on '{}'; {} is not run", Object().Name(), operation);
    return menu;
}

void LevelSelectionDemo::OnClickNext() {
    InputField* field = LeveNo.Get();
    if (!field) {
        Log::Error("LevelSelectionDemo: no LeveNo field set; nothing loads");
        return;
    }
    const std::optional<int32_t> city = ParseCity(field->GetText());
    if (!city) {
        Log::Warningf(
            "LevelSelectionDemo: \"{}\" is not a city number from 1 to {}; nothing stored, nothing loads",
            field->GetText(), GameController::kCityCount);
        return;
    }
    // Stored before the load is requested, so the gameplay scene finds the typed city.
    GetEngine().Store().SetInt(StoreKeys::CurrentLevel, *city);
    if (MenuManager* menu = Menu("LoadGamePlay")) menu->LoadGamePlay();
}

void LevelSelectionDemo::onClickBack() {
    if (MenuManager* menu = Menu("ShowMenu")) menu->ShowMenu();
}
