// AdsInitialization: a scene hook that starts the ads service with the
// configured game identifier when the scene starts, unless it is running
// already. No test mode, no listener.
#pragma once

#include "engine/core/Component.h"

#include <string>

class AdsInitialization : public Component {
  public:
    std::string Initialization_ID;  // the game identifier at the ads service

    void Start() override;
};
