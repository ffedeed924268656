/*
 * Translates SDL scancodes into the game's keys, by arithmetic for the letters and the digits 1 to
 * 9, and by a table for the rest.
 */
#include "frontend/KeyMap.h"

Key KeyMap::FromScancode(SDL_Scancode code) {
    // This needs Key::A and its followers to be as consecutive as SDL's letters: SDL_SCANCODE_D is
    // 3 past A, so it gives Key::A + 3.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
    // SDL counts the digits 1..9, then 0.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Alpha1) + (code - SDL_SCANCODE_1));
    // Zero needs its own case, since it comes after 9 in SDL and lies outside the range above.
    switch (code) {
        case SDL_SCANCODE_0:
            return Key::Alpha0;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
            return Key::Escape;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return Key::Return;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        default:
            return Key::None;
    }
}
