/*
 * Writes both pacing settings to the engine's Time at start.
 */
#include "screens/TargetFrameRate.h"

#include "engine/core/Time.h"

void TargetFrameRate::Start() {
    Time& time = GetTime();
    time.vSyncCount = 0;
    time.targetFrameRate = kFramesPerSecond;
}
