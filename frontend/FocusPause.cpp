/*
 * Freezes game time and sound when the window loses focus and gives them back on return; paused_
 * makes repeated calls do nothing.
 */
#include "frontend/FocusPause.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

void FocusPause::FocusLost() {
    if (paused_) return;
    paused_ = true;
    Time& time = engine_->GetTime();
    // Reached only on the first loss, so the frozen 0 is never kept as the scale to restore.
    keptScale_ = time.TimeScale();
    time.SetTimeScale(0.0f);
    AudioSystem& audio = engine_->GetSystem<AudioSystem>();
    audioWasPaused_ = audio.Paused();
    audio.SetPaused(true);
    Log::Info("Window in the background: the game is paused");
}

void FocusPause::FocusGained() {
    if (!paused_) return;
    paused_ = false;
    Time& time = engine_->GetTime();
    if (time.TimeScale() == 0.0f) time.SetTimeScale(keptScale_);
    AudioSystem& audio = engine_->GetSystem<AudioSystem>();
    if (audio.Paused() && !audioWasPaused_) audio.SetPaused(false);
    Log::Info("Window in front again: the game goes on");
}
