// Timer: the route countdown, next to GameController. It shows the minutes
// and seconds left and fails the level when the time runs out. It measures
// scaled game time, so it stands still while a frozen screen is up.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <string>

class Timer : public Component {
  public:
    Ref<Text> mins;                // minutes shown
    Ref<Text> secs;                // seconds shown
    Ref<SceneObject> gameManager;  // the object carrying the screen manager
    float gameTime = 0.0f;         // length of the running countdown, seconds
    float RemainingTime = 0.0f;    // time left, never below 0
    bool isTimeStart = false;      // the countdown runs while true
    float elapsed = 0.0f;          // game time since the countdown began
    float t = 0.0f;                // game time at which the countdown began

    void Start() override;
    void LateUpdate() override;

    // A whole number with at least two digits ("07", "59", "125").
    static std::string TwoDigits(int32_t value);
    // Whole minutes and the whole seconds after them, both rounded down.
    static void Split(float remaining, int32_t& minutes, int32_t& seconds);

  private:
    void Display(int32_t minutes, int32_t seconds);
};
