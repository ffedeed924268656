/*
 * Steps the engine frame by frame for tests and keeps the call list that Recorder components
 * share.
 */
#include "support/TestWorld.h"

TestWorld::TestWorld(float ft, uint64_t seed) : frameTime(ft), engine_(EngineOptions{seed}) {
    engine_.NewScene("Test");
}

TestWorld::~TestWorld() = default;

void TestWorld::Tick(float ft) {
    engine_.Tick(ft < 0 ? frameTime : ft);
}

void TestWorld::Ticks(int frames, float ft) {
    for (int i = 0; i < frames; ++i) Tick(ft);
}

void TestWorld::RunSeconds(float seconds) {
    // The 1e-9 absorbs rounding in the summed clock, which could otherwise cost an extra frame.
    const double end = engine_.GetTime().UnscaledTime() + seconds - 1e-9;
    while (engine_.GetTime().UnscaledTime() < end) Tick();
}

// One list for the whole process, so calls from earlier tests stay until cleared.
std::vector<std::string>& Recorder::Calls() {
    static std::vector<std::string> calls;
    return calls;
}
