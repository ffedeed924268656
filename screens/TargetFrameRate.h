// TargetFrameRate: fixes the frame rate when its scene starts - 60 frames per
// second without waiting for the display's refresh. The engine keeps the
// setting; the front end paces its frames by it.
#pragma once

#include "engine/core/Component.h"

class TargetFrameRate : public Component {
  public:
    static constexpr int kFramesPerSecond = 60;

    void Start() override;
};
