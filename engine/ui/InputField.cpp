/*
 * Edits the text of an input field as UTF-8 while counting its limit in UTF-16 units. Setting,
 * typing, erasing and changing the limit all end in Assign, which cuts the text, stores it,
 * updates the label and placeholder, and then raises the change event. CharAt does the stepping
 * for all of them, so they agree on where a character begins. Focus is requested from the UI
 * system, not set here.
 */
#include "engine/ui/InputField.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace {
// Length in bytes and in UTF-16 units of the character that starts at s[i].
struct CharSpan {
    size_t bytes;
    size_t units;
};

// The lead byte tells how many continuation bytes must follow. A malformed sequence yields a
// single byte, so a caller's loop moves on by at least one byte and ends.
CharSpan CharAt(std::string_view s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t need = 0;
    if (c < 0x80) return {1, 1};
    if ((c & 0xE0) == 0xC0)
        need = 1;
    else if ((c & 0xF0) == 0xE0)
        need = 2;
    else if ((c & 0xF8) == 0xF0)
        need = 3;
    else
        return {1, 1};                        // not a lead byte
    if (i + need >= s.size()) return {1, 1};  // cut short
    for (size_t k = 1; k <= need; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return {1, 1};
    // A four-byte character lies above U+FFFF and needs a surrogate pair in UTF-16, hence two
    // units.
    return {need + 1, need == 3 ? size_t{2} : size_t{1}};
}

bool Printable(std::string_view s, size_t i, size_t bytes) {
    if (bytes > 1) return true;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    return c >= 0x20 && c != 0x7F;
}
}  // namespace

size_t InputField::Utf16Length(std::string_view utf8) {
    size_t units = 0;
    for (size_t i = 0; i < utf8.size();) {
        const CharSpan c = CharAt(utf8, i);
        units += c.units;
        i += c.bytes;
    }
    return units;
}

std::string InputField::TruncateUtf16(std::string_view utf8, size_t units) {
    size_t used = 0, i = 0;
    while (i < utf8.size()) {
        const CharSpan c = CharAt(utf8, i);
        // With a limit of 2, a one-unit letter followed by a two-unit emoji stops after the
        // letter, since 1 + 2 exceeds 2.
        if (used + c.units > units) break;
        used += c.units;
        i += c.bytes;
    }
    return std::string(utf8.substr(0, i));
}

std::string InputField::Limited(std::string_view text) const {
    if (characterLimit_ <= 0) return std::string(text);
    return TruncateUtf16(text, static_cast<size_t>(characterLimit_));
}

void InputField::Assign(std::string text, bool notify) {
    std::string limited = Limited(text);
    // The comparison is made after cutting, so a longer text that is cut back to the current one
    // causes no refresh and no event.
    if (limited == text_) return;
    text_ = std::move(limited);
    Refresh();
    // Handlers run last, when the text and label are already updated; none run while the scene is
    // being built.
    if (notify && !Object().GetScene().Building()) onValueChanged.Invoke();
}

void InputField::SetCharacterLimit(int limit) {
    if (limit < 0) {
        Log::Errorf("InputField '{}': a character limit of {} is refused; the field has no limit",
                    Object().Name(), limit);
        limit = 0;
    }
    characterLimit_ = limit;
    // Assigning the current text again applies the new limit to it and notifies if that shortens
    // it.
    if (!Object().GetScene().Building()) Assign(text_, true);
}

void InputField::Refresh() {
    if (Text* label = textComponent.Get()) label->text = text_;
    if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

void InputField::Type(std::string_view utf8) {
    std::string next = text_;
    size_t units = Utf16Length(next);
    for (size_t i = 0; i < utf8.size();) {
        const CharSpan c = CharAt(utf8, i);
        if (Printable(utf8, i, c.bytes)) {
            // Typing stops at the first character that does not fit, so a narrower one after it
            // cannot slip in. What fitted before it is still assigned.
            if (characterLimit_ > 0 && units + c.units > static_cast<size_t>(characterLimit_)) break;
            next.append(utf8.substr(i, c.bytes));
            units += c.units;
        }
        i += c.bytes;
    }
    Assign(std::move(next), true);
}

void InputField::Backspace() {
    if (text_.empty()) return;
    // Step back over continuation bytes to the start of the last character.
    size_t start = 0;
    // Walks forward from the front, leaving `start` at the last character; a malformed byte at the
    // end is removed by itself.
    for (size_t i = 0; i < text_.size();) {
        start = i;
        i += CharAt(text_, i).bytes;
    }
    Assign(text_.substr(0, start), true);
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    GetEngine().GetSystem<UISystem>().Focus(this);
}

void InputField::DeactivateInputField() {
    // Without this test, disabling an unfocused field would take the focus from whichever field
    // has it.
    if (!focused_) return;
    if (UISystem* ui = GetEngine().FindSystem<UISystem>()) ui->Focus(nullptr);
}

void InputField::OnEnable() {
    Refresh();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

void InputField::OnPointerClick(const PointerEventData&) {
    ActivateInputField();
}
