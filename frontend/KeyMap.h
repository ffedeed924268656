// KeyMap: the keys of the keyboard (by their place, so WASD drives on any
// layout) as the game's keys. A phone's Back button arrives as the Back key
// (Escape).
#pragma once

#include "engine/input/Key.h"

#include <SDL_scancode.h>

class KeyMap {
  public:
    // Key::None for keys the game does not read.
    static Key FromScancode(SDL_Scancode code);
};
