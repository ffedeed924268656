// Frame time, game time and the time scale.
//
// Frame time is the real (or, headless, the chosen) time of a frame, clamped to
// MaximumDeltaTime(). Scaled frame time = frame time x time scale; sequences,
// delayed calls, tweens, fixed steps and animations run on it. Audio runs on
// unscaled time. A time scale of 0 freezes the game; 0.000001 leaves it almost
// still but not frozen.
#pragma once

#include <cstdint>

class Time {
  public:
    // Scaled time of this frame; inside a fixed step, the fixed step length.
    float DeltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    float FixedDeltaTime() const { return fixedDeltaTime_; }
    // Game time in seconds since the engine started (scaled).
    double GameTime() const { return gameTime_; }
    double UnscaledTime() const { return unscaledTime_; }
    double FixedTime() const { return fixedTime_; }
    float TimeScale() const { return timeScale_; }
    int64_t FrameCount() const { return frameCount_; }
    bool InFixedStep() const { return inFixedStep_; }

    // Negative or not-a-number scales are refused (the scale stays as it was).
    void SetTimeScale(float scale);

    float MaximumDeltaTime() const { return maximumDeltaTime_; }
    void SetMaximumDeltaTime(float seconds) { maximumDeltaTime_ = seconds > 0 ? seconds : maximumDeltaTime_; }
    int MaxFixedStepsPerFrame() const { return maxFixedStepsPerFrame_; }
    void SetMaxFixedStepsPerFrame(int n) { maxFixedStepsPerFrame_ = n > 0 ? n : 1; }

    // Settings the front end applies; the engine only keeps them.
    int targetFrameRate = -1;  // -1: the platform's default
    int vSyncCount = 1;
    int sleepTimeout = -2;  // -1: never sleep (SleepTimeout::NeverSleep); -2: system setting

    static constexpr int kNeverSleep = -1;

  private:
    friend class Engine;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float fixedDeltaTime_ = 0.02f;
    float timeScale_ = 1.0f;
    float maximumDeltaTime_ = 1.0f / 3.0f;
    int maxFixedStepsPerFrame_ = 8;
    double gameTime_ = 0.0;
    double unscaledTime_ = 0.0;
    double fixedTime_ = 0.0;
    double fixedAccumulator_ = 0.0;
    int64_t frameCount_ = 0;
    bool inFixedStep_ = false;
};
