// InputField: a line of text the player types.
//
// A click on the field focuses it; while focused it takes the typed text of
// each frame (printable characters only), Backspace removes the last
// character and Return ends the edit; a press anywhere else, or hiding the
// field, ends it too. `characterLimit` (0: none) is counted in UTF-16 code
// units, like the game's own length checks; a longer text, typed or set, is
// cut at the limit without splitting a character. `onValueChanged` runs when
// the text changes, `onEndEdit` when an edit ends. The field shows its text
// on `textComponent` and shows `placeholder` only while the text is empty.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/SceneEvent.h"
#include "engine/ui/Selectable.h"

#include <cstddef>
#include <string>
#include <string_view>

class Text;
class Graphic;

class InputField : public Selectable {
  public:
    bool richText = false;
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    SceneEvent onValueChanged;
    SceneEvent onEndEdit;

    InputField() = default;
    // A copy is not focused.
    InputField(const InputField& other)
        : Selectable(other),
          richText(other.richText),
          textComponent(other.textComponent),
          placeholder(other.placeholder),
          onValueChanged(other.onValueChanged),
          onEndEdit(other.onEndEdit),
          text_(other.text_),
          characterLimit_(other.characterLimit_) {}

    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { Assign(std::move(text), true); }
    void SetTextWithoutNotify(std::string text) { Assign(std::move(text), false); }
    int CharacterLimit() const { return characterLimit_; }
    // Negative limits are refused (the limit becomes 0, no limit); a shorter
    // limit cuts the current text.
    void SetCharacterLimit(int limit);

    bool IsFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    // What typing does while the field is focused.
    void Type(std::string_view utf8);
    void Backspace();

    // Length of UTF-8 text in UTF-16 code units (an invalid byte counts as one).
    static size_t Utf16Length(std::string_view utf8);
    // The longest start of the text that fits in `units` UTF-16 code units.
    static std::string TruncateUtf16(std::string_view utf8, size_t units);

    void OnEnable() override;
    void OnDisable() override;
    void OnPointerClick(const PointerEventData& event) override;

  private:
    friend class UISystem;
    void Assign(std::string text, bool notify);
    void Refresh();
    std::string Limited(std::string_view text) const;

    std::string text_;
    int characterLimit_ = 0;
    bool focused_ = false;
};
