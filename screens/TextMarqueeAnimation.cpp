#include "screens/TextMarqueeAnimation.h"

#include "engine/core/SceneObject.h"

void TextMarqueeAnimation::TextAnimation() {
    if (twnIsSnap_) {
        // A snap back made by the last slide's completion moves on the next
        // animation step; it is finished now, so the new slide starts from home.
        twn.Complete();
    } else {
        // Back where the running slide began (no-op once it has completed).
        twn.Rewind(true);
        twn.Kill();
    }
    twn = Tween::LocalMove(&Object(), Vec3{ValueX, 0.0f, 0.0f}, Duration)
              .SetDelay(Delay)
              .SetRelative()
              .SetLoops(1, LoopType::Restart)
              .SetEase(Ease::Linear)
              .OnComplete(this, [this] { killAnimation(); });
    twnIsSnap_ = false;
}

void TextMarqueeAnimation::killAnimation() {
    twn = Tween::LocalMove(&Object(), Vec3{-ValueX, 0.0f, 0.0f}, 0.0f).SetRelative();
    twnIsSnap_ = true;
}
