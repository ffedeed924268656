// FadeCamera: a black layer over the whole screen whose opacity moves at a
// fixed rate (0.2 per second of game time) towards black while `IsFadeOn`
// holds and towards clear otherwise, so a full fade takes 5 seconds and a
// paused game holds it. The layer is a 1 x 1 texture drawn stretched over the
// screen on every GUI pass.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Texture.h"

#include <memory>

class FadeCamera : public Component {
  public:
    float _alpha = 0.0f;                // opacity of the black layer, 0 to 1
    std::shared_ptr<Texture> _texture;  // the 1 x 1 black layer, made on start
    bool IsFadeOn = false;              // true: towards black; false: towards clear

    // Opacity change per second of game time.
    static constexpr float kFadeRate = 0.2f;

    // The layer as drawn (read-only for tools).
    std::shared_ptr<Texture> FadeTexture() const { return _texture; }

    void Start() override;
    void Update() override;
    void OnGUI() override;

  private:
    void Paint();
};
