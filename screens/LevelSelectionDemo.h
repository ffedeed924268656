// LevelSelectionDemo: a typed city-number entry in the menu - a number field
// with Back and Next. Next stores the typed city as the departure city and
// asks the menu manager on the same object to load the gameplay scene; Back
// returns to the main menu. A text that is not a whole number, or a number
// that is no city of the game, is refused with a log line: nothing is stored
// and nothing loads.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/InputField.h"

#include <cstdint>
#include <optional>
#include <string_view>

class MenuManager;

class LevelSelectionDemo : public Component {
  public:
    Ref<InputField> LeveNo;  // the typed city number

    // The city number of a typed text: a decimal whole number (spaces around
    // it and a leading '+' allowed) from 1 to the number of cities; empty otherwise.
    static std::optional<int32_t> ParseCity(std::string_view text);

    void OnClickNext();
    void onClickBack();

    void Awake() override;
    void Start() override;

  private:
    // The menu manager on the same object; logs and answers null when there is none.
    MenuManager* Menu(const char* operation);
};
