/*
 * Turns the game's rate settings into a swap interval and a minimum frame length, and holds the
 * loop to that length. FrameTime marks the frame's start in last_ and Wait measures from that
 * mark, so FrameTime has to run first in each frame.
 */
#include "frontend/FramePacer.h"

#include <algorithm>
#include <thread>

PacingPlan FramePacer::Plan(int targetFrameRate, int vSyncCount, int displayHz) {
    const int hz = displayHz > 0 ? std::clamp(displayHz, 20, 1000) : 60;
    PacingPlan plan;
    if (vSyncCount > 0) {
        const int every = std::min(vSyncCount, 4);
        plan.swapInterval = 1;
        // At 60 Hz with vSyncCount 2 this is 2 / 63 = 31.7 ms, just short of two refreshes (33.3
        // ms), so the swap still catches the second one.
        plan.minFrameSeconds = every / (hz * 1.05);
        return plan;
    }
    plan.swapInterval = 0;
    plan.minFrameSeconds = targetFrameRate > 0 ? 1.0 / std::min(targetFrameRate, 1000) : 1.0 / hz;
    return plan;
}

double FramePacer::FrameTime() {
    const Clock::time_point now = Clock::now();
    if (!started_) {
        started_ = true;
        last_ = now;
        return 0.0;
    }
    const double dt = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return dt;
}

void FramePacer::Wait(const PacingPlan& plan) {
    if (!started_ || plan.minFrameSeconds <= 0.0) return;
    const Clock::time_point until = last_ + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(plan.minFrameSeconds));
    // Sleep most of the way, then yield for the last part (sleeps overshoot).
    while (true) {
        const auto left = until - Clock::now();
        if (left <= Clock::duration::zero()) break;
        if (left > std::chrono::milliseconds(2))
            std::this_thread::sleep_for(left - std::chrono::milliseconds(1));
        else
            std::this_thread::yield();
    }
}
