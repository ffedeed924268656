// Told how an initialisation of the ads service ended. Called on the game
// thread, from the ads service's frame step, never inside Initialize itself.
#pragma once

#include "engine/packages/ads/AdsTypes.h"

#include <string>

class AdsInitializationListener {
  public:
    virtual ~AdsInitializationListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(AdsInitializationError error, const std::string& message) = 0;
};
