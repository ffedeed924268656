// FramePacer: keeps the window's frame loop to the rate the game asks for
// with Time.targetFrameRate and Time.vSyncCount.
//   - vSyncCount 1 or more: the buffer swap waits for the display's refresh
//     (swap interval 1); with 2 or more, only every vSyncCount-th refresh
//     shows a frame. targetFrameRate is then not used, as on phones.
//   - vSyncCount 0: no waiting for the display; targetFrameRate frames per
//     second when positive, else the display's own rate.
// A swap that does not wait (some drivers ignore the interval) is held to
// the display's rate by a timer a little shorter than one refresh, which
// never delays a swap that did wait.
#pragma once

#include <chrono>

struct PacingPlan {
    int swapInterval = 1;          // for SDL_GL_SetSwapInterval
    double minFrameSeconds = 0.0;  // the timer's floor on a frame's length
    friend bool operator==(const PacingPlan&, const PacingPlan&) = default;
};

class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;

    static PacingPlan Plan(int targetFrameRate, int vSyncCount, int displayHz);

    // The real time since the previous call (0 on the first), in seconds.
    double FrameTime();
    // Sleeps until `plan.minFrameSeconds` have passed since the frame began.
    void Wait(const PacingPlan& plan);

  private:
    Clock::time_point last_{};
    bool started_ = false;
};
