// AdsOverlay: the ads service's placeholders, over everything the game
// draws: the banner strip at its position, and a full-screen ad with its
// placement, the time it has run and its close control (which lights up
// once the ad may complete). Clearly marked as stand-ins, never as real ads.
#pragma once

#include "engine/core/Math.h"

class Engine;
class UiBatch;
class TextCache;
class TextureCache;

class AdsOverlay {
  public:
    static void Draw(Engine& engine, Vec2 screen, UiBatch& batch, TextCache& text, TextureCache& textures);

    // The whole seconds the counter shows of an ad that has run `elapsed` of
    // `duration`: it stops at the ad's length while the close control waits.
    static double ShownSeconds(double elapsed, double duration);
};
