/*
 * Start and setUserName work on one stored name: the first reads it into the label, the second
 * replaces it and refreshes the label. Start also uses up the first-opening flag in the store, so
 * later runs take the branch that closes the panel. Both helpers pass over a reference that points
 * to nothing.
 */
#include "screens/UserName.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "gameplay/StoreKeys.h"

#include <string>

namespace {

void SetShown(const Ref<SceneObject>& o, bool shown) {
    if (SceneObject* object = o.Get()) object->SetActive(shown);
}

void SetLabel(const Ref<RichText>& label, std::string text) {
    if (RichText* t = label.Get()) t->SetText(std::move(text));
}

}  // namespace

void UserName::Start() {
    SettingsStore& store = GetEngine().Store();
    // A missing flag reads as 1, so a fresh store counts as a first opening.
    if (store.GetInt(StoreKeys::FirstTimeUsernameOpening, 1) == 1) {
        Log::Info("First Time Opening");
        store.SetInt(StoreKeys::FirstTimeUsernameOpening, 0);
        // Without the panel on the first opening, it stays as the scene has it.
        if (showUsernamePanel) SetShown(UserInfoPanel, true);
    } else {
        SetShown(UserInfoPanel, false);
    }
    SetLabel(UserNameText, store.GetString(StoreKeys::UserName));
}

void UserName::setUserName() {
    InputField* field = user_InputField.Get();
    if (!field) {
        Log::Error("UserName: no user_InputField set; the name is not taken");
        return;
    }
    std::string name = field->GetText();
    const size_t units = InputField::Utf16Length(name);
    // The sign test comes first because a negative limit cast to size_t would turn huge and let
    // every name through. At a limit of 14, 14 units pass and 15 are refused.
    if (UserNameCharacterLimit < 0 || units > static_cast<size_t>(UserNameCharacterLimit)) {
        SetShown(LimitExceedPanel, true);
        field->SetText(std::string());
        return;
    }
    // Stored before the label is set, because the move below gives up the string.
    GetEngine().Store().SetString(StoreKeys::UserName, name);
    SetLabel(UserNameText, std::move(name));
    SetShown(UserInfoPanel, false);
}
