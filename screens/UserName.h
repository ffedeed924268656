// UserName: asks for the player's name on the first opening of the game and
// shows the stored name. A typed name longer than the limit (counted in
// UTF-16 code units) is refused with a notice and the field is emptied;
// nothing is stored and the name panel stays open.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RichText.h"

#include <cstdint>

class UserName : public Component {
  public:
    bool showUsernamePanel = true;      // the name panel opens on the first opening
    Ref<SceneObject> UserInfoPanel;     // the name-entry panel
    Ref<SceneObject> LimitExceedPanel;  // the notice for a name that is too long
    Ref<RichText> UserNameText;         // shows the stored name
    Ref<InputField> user_InputField;    // where the name is typed
    int32_t UserNameCharacterLimit = 14;

    // The name panel's confirm button: accepts or refuses the typed name.
    void setUserName();

    void Start() override;
};
