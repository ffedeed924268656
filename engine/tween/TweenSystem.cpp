/*
 * Passes the scaled frame time to the tween list; the unscaled time is ignored.
 */
#include "engine/tween/TweenSystem.h"

void TweenSystem::OnAnimate(float dt, float /*unscaledDt*/) {
    list_->Advance(dt);
}
