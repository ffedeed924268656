// TextMarqueeAnimation: slides its text label sideways and snaps it back. One
// call of TextAnimation waits `Delay` seconds, moves the object's local
// position by `ValueX` over `Duration` seconds (linear) and, when the slide
// completes, snaps it back at once. A call during a slide puts the text back
// where that slide began before the new one starts, so the text never drifts.
#pragma once

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

class TextMarqueeAnimation : public Component {
  public:
    float ValueX = -10.0f;  // sideways distance of a slide, in local units
    float Duration = 1.0f;  // seconds a slide takes
    float Delay = 0.5f;     // seconds before a slide starts
    Tween twn;              // the tween started last

    void TextAnimation();
    // The slide's completion: snaps the text back.
    void killAnimation();

  private:
    bool twnIsSnap_ = false;  // twn is the snap back, not the slide
};
