/*
 * Holds one message and counts it down in unscaled time; empty text means that nothing is shown.
 */
#include "engine/ui/PlayerNotice.h"

#include "engine/core/Log.h"

void PlayerNotice::Show(std::string text, float seconds) {
    // The negated comparison also turns away a NaN duration.
    if (text.empty() || !(seconds > 0.0f)) return;
    Log::Infof("Notice to the player: {}", text);
    text_ = std::move(text);
    secondsLeft_ = seconds;
    ++shown_;
}

void PlayerNotice::OnAnimate(float /*dt*/, float unscaledDt) {
    if (text_.empty()) return;
    secondsLeft_ -= unscaledDt;
    if (secondsLeft_ <= 0.0f) {
        text_.clear();
        secondsLeft_ = 0.0f;
    }
}
