/*
 * Logs each requested screen with its game time, index for index.
 */
#include "FakeResultScreens.h"

#include "engine/core/Time.h"

void FakeResultScreens::Record(const std::string& call) {
    calls.push_back(call);
    callTimes.push_back(GetTime().GameTime());
}
