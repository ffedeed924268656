// NoticeOverlay: the engine's notice to the player (PlayerNotice), drawn as a
// strip near the top of the screen over everything the game draws, while it
// is shown.
#pragma once

#include "engine/core/Math.h"

class Engine;
class UiBatch;
class TextCache;
class TextureCache;

class NoticeOverlay {
  public:
    static void Draw(Engine& engine, Vec2 screen, UiBatch& batch, TextCache& text, TextureCache& textures);
};
