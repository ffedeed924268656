// How the local ads service behaves: its delays, how long a full-screen ad
// runs, whether a viewer closes it, and failures injected for tests.
//
// The same settings can be given as text, "key=value" pairs separated by ';'
// (AdsService::Configure, and the CITYBUS_ADS environment variable read when
// the service is made):
//   fail=init,load,show     failures to inject (any of them, or "none")
//   init_delay=0.5          seconds until an initialisation completes
//   load_delay=0.25         seconds until a load completes
//   show_seconds=3          how long a full-screen ad runs
//   completion=skipped      force how headless shows end (skipped, completed, indeterminate)
//   interactive=1           a full-screen ad waits for its close control
#pragma once

#include "engine/packages/ads/AdsTypes.h"

#include <optional>

struct AdsServiceOptions {
    // Real (unscaled) seconds: an ad is not paused by the game's time scale.
    float initializationDelay = 0.5f;
    float loadDelay = 0.25f;
    float showDuration = 3.0f;
    // False (headless): a full-screen ad completes by itself after showDuration.
    // True (front end): it stays until its close control is used.
    bool interactive = false;
    // Headless completions end in this state instead of "completed".
    std::optional<AdsShowCompletionState> forcedCompletion;

    // Injected failures.
    bool failInitialization = false;
    bool failLoad = false;
    bool failShow = false;
};
