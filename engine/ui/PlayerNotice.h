// PlayerNotice: one short message from the game to the player, shown over
// everything for a few seconds of real time, such as that progress cannot be
// saved on this device. The engine keeps it; the front end draws it as a strip
// at the top of the screen, and headless runs and tests read it here.
#pragma once

#include "engine/core/EngineSystem.h"

#include <string>

class PlayerNotice final : public EngineSystem {
  public:
    static constexpr float kDefaultSeconds = 8.0f;

    explicit PlayerNotice(Engine& engine) : EngineSystem(engine) {}

    // Shows `text` for `seconds` of real time, replacing any notice shown now.
    void Show(std::string text, float seconds = kDefaultSeconds);

    // The notice shown now; empty when there is none.
    const std::string& Text() const { return text_; }
    bool Visible() const { return !text_.empty(); }
    float SecondsLeft() const { return secondsLeft_; }
    // Notices shown since the engine started.
    int ShownCount() const { return shown_; }

    void OnAnimate(float dt, float unscaledDt) override;

  private:
    std::string text_;
    float secondsLeft_ = 0.0f;
    int shown_ = 0;
};
