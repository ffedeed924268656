// FocusPause: what the game does when its window goes to the background, as
// a phone game does when the player switches away: time stops (the time
// scale is kept aside and set to 0), the global audio pause holds every
// sound and the output is muted. Coming back gives the time scale back -
// unless the game set one of its own meanwhile, which then stands - and
// lifts the audio pause only if it was not on before.
#pragma once

class Engine;

class FocusPause {
  public:
    explicit FocusPause(Engine& engine) : engine_(&engine) {}

    void FocusLost();
    void FocusGained();
    bool Paused() const { return paused_; }
    // The sound output should be silent.
    bool Muted() const { return paused_; }
    float KeptTimeScale() const { return keptScale_; }

  private:
    Engine* engine_;
    bool paused_ = false;
    float keptScale_ = 1.0f;
    bool audioWasPaused_ = false;
};
