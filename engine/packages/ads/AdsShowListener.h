// Told what happens to a full-screen ad that it asked for: it failed, or it
// started, was clicked and ended (skipped, completed or indeterminate). Called
// on the game thread, from the ads service's frame step, never inside Show.
#pragma once

#include "engine/packages/ads/AdsTypes.h"

#include <string>

class AdsShowListener {
  public:
    virtual ~AdsShowListener() = default;
    virtual void OnShowFailed(const std::string& placementId, AdsShowError error,
                              const std::string& message) = 0;
    virtual void OnShowStarted(const std::string& placementId) = 0;
    virtual void OnShowClicked(const std::string& placementId) = 0;
    virtual void OnShowCompleted(const std::string& placementId, AdsShowCompletionState state) = 0;
};
