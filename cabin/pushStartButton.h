// pushStartButton: the light of the engine start control. It is green while
// the bus's engine runs and red otherwise, also while the engine is starting.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

class pushStartButton : public Component {
  public:
    Ref<Image> pushStartLight;
    Color OffColor{1, 0, 0, 1};  // the engine is off
    Color OnColor{0, 1, 0, 1};   // the engine runs

    void Update() override;
};
