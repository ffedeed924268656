/*
 * Translates between Key values and their text names in both directions, through one table whose
 * index is the enumerator's number.
 */
#include "engine/input/Key.h"

#include <array>

namespace {
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "",          "escape", "left_shift", "right_shift", "up", "down", "left", "right", "space", "return",
    "backspace", "tab",    "a",          "b",           "c",  "d",    "e",    "f",     "g",     "h",
    "i",         "j",      "k",          "l",           "m",  "n",    "o",    "p",     "q",     "r",
    "s",         "t",      "u",          "v",           "w",  "x",    "y",    "z",     "0",     "1",
    "2",         "3",      "4",          "5",           "6",  "7",    "8",    "9",
};
// With a name missing, the fixed-size array would end in an empty view and this check would stop
// the build.
static_assert(kNames.back() == "9", "one name per key, in the order of the enumeration");
}  // namespace

Key KeyFromName(std::string_view name) {
    if (name.empty()) return Key::None;
    // Starts at 1 because index 0 is Key::None's empty name.
    for (size_t i = 1; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Key>(i);
    return Key::None;
}

std::string_view KeyName(Key key) {
    if (!IsValidKey(key)) return {};
    return kNames[static_cast<size_t>(key)];
}
