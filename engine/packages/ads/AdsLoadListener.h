// Told how a load of a placement ended. Called on the game thread, from the
// ads service's frame step, never inside Load itself.
#pragma once

#include "engine/packages/ads/AdsTypes.h"

#include <string>

class AdsLoadListener {
  public:
    virtual ~AdsLoadListener() = default;
    virtual void OnPlacementLoaded(const std::string& placementId) = 0;
    virtual void OnPlacementLoadFailed(const std::string& placementId, AdsLoadError error,
                                       const std::string& message) = 0;
};
