// A stand-in for the gameplay scene's screen manager: records which screens
// route play asked for and, like the real one, stops the countdown when a
// result screen comes up.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "gameplay/ResultScreens.h"
#include "gameplay/Timer.h"

#include <algorithm>
#include <string>
#include <vector>

class FakeResultScreens : public Component, public ResultScreens {
  public:
    std::vector<std::string> calls;
    std::vector<double> callTimes;  // game time of each call
    Ref<Timer> timer;               // stopped by the result screens, as the real manager does

    void ShowRouteSelection() override { Record("ShowRouteSelection"); }
    void showLevelFailed() override {
        Record("showLevelFailed");
        if (Timer* t = timer.Get()) t->isTimeStart = false;
    }
    void showlevelComplete() override {
        Record("showlevelComplete");
        if (Timer* t = timer.Get()) t->isTimeStart = false;
    }

    int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

  private:
    void Record(const std::string& call);
};
