#include "gameplay/Timer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "gameplay/ResultScreens.h"
#include "gameplay/WinLoseAds.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace {

// floor(v) as a 32-bit integer, held inside the integer range.
int32_t FloorToInt(float v) {
    const double f = std::floor(static_cast<double>(v));
    if (!(f > static_cast<double>(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (f >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(f);
}

}  // namespace

std::string Timer::TwoDigits(int32_t value) {
    return fmt::format("{:02}", value);
}

void Timer::Split(float remaining, int32_t& minutes, int32_t& seconds) {
    minutes = FloorToInt(remaining / 60.0f);
    seconds = FloorToInt(remaining - static_cast<float>(minutes) * 60.0f);
}

void Timer::Start() {
    t = static_cast<float>(GetTime().GameTime());
}

void Timer::Display(int32_t minutes, int32_t seconds) {
    if (Text* m = mins.Get()) m->SetText(TwoDigits(minutes));
    if (Text* s = secs.Get()) s->SetText(TwoDigits(seconds));
}

void Timer::LateUpdate() {
    const double now = GetTime().GameTime();
    // 1. Off: show zero and keep measuring from the last frame before the start.
    if (!isTimeStart) {
        Display(0, 0);
        t = static_cast<float>(now);
        return;
    }
    // 2. The time left, never below 0.
    elapsed = static_cast<float>(now - static_cast<double>(t));
    RemainingTime = gameTime - elapsed;
    if (!(RemainingTime > 0.0f)) RemainingTime = 0.0f;
    // 3. Minutes and seconds, both rounded down.
    int32_t m = 0, s = 0;
    Split(RemainingTime, m, s);
    Display(m, s);
    // 4. Time out: the level fails (which stops the countdown, so this runs once).
    if (RemainingTime <= 0.0f) {
        if (ResultScreens* screens = FindResultScreens(gameManager.Get())) {
            screens->showLevelFailed();
        } else {
            Log::Error("Timer: gameManager has no result screens; the countdown is stopped here");
            isTimeStart = false;
        }
        WinLoseAds::Request();
        Log::Infof("GameTime :{}", gameTime);
        Log::Info("LevelFailed");
    }
}
