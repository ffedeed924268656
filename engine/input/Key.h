// Keyboard keys the game and its tools read, and their names.
//
// The device's Back key arrives as Key::Escape (the front end maps a phone's
// Back button to it). The names are the ones the automation protocol uses:
// "escape", "left_shift", "up", "down", "left", "right", "space", the letters
// "a".."z", and the additions "right_shift", "return", "backspace", "tab" and
// the digits "0".."9".
#pragma once

#include <cstddef>
#include <string_view>

enum class Key : int {
    None = 0,
    Escape,
    LeftShift,
    RightShift,
    Up,
    Down,
    Left,
    Right,
    Space,
    Return,
    Backspace,
    Tab,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Count
};

inline constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);
// The device's Back key.
inline constexpr Key kBackKey = Key::Escape;

// The key with that exact name, or Key::None.
Key KeyFromName(std::string_view name);
// The name of a key ("" for Key::None and values outside the table).
std::string_view KeyName(Key key);
// True for every real key (not None, not outside the table).
constexpr bool IsValidKey(Key key) {
    return static_cast<int>(key) > 0 && static_cast<int>(key) < static_cast<int>(Key::Count);
}
