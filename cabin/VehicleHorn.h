// VehicleHorn: the horn button of the cabin. Holding it sounds the horn and
// shrinks the button; letting go stops the sound after a short tail and the
// button springs back. A clip that does not loop and ends while the button is
// held springs it back as well. The scale animation and the tail run in scaled
// game time, so they all but stop while the game is paused. Hidden while
// held (a cut scene hides the cabin), the horn falls silent and the button
// is back at its own size when it is shown again.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TimedSequence.h"

class VehicleHorn : public Component {
  public:
    Ref<AudioSource> hornSound;               // its clip and loop setting come from the scene
    float minHornDuration = 0.05f;            // seconds the horn keeps sounding after release
    bool hornStopPending = false;             // a delayed stop is pending
    Vec2 hornAnimationScale{0.9f, 0.9f};      // X and Y scale while held
    float animationSpeed = 10.0f;             // progress per second of a scale animation
    Ref<SceneObject> horn;                    // the button's own transform, set on start
    Vec3 initialHornScale{1.0f, 1.0f, 1.0f};  // the button's local scale on start
    SequenceHandle animateHornSequence;       // the scale animation that runs now, if any

    void Start() override;
    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnDisable() override;

    void StartHorn();
    void StopHorn();
    void PlayHornAnimation();
    void StopHornAnimation();

    // Two scales count as equal less than 0.00001 apart.
    static bool SameScale(const Vec3& a, const Vec3& b);

  private:
    bool Sounding() const;
    void RunAnimation(Vec3 target);
    TimedSequence AnimateHorn(Vec3 newScale);
    TimedSequence StopHornDelayed();
    TimedSequence CheckIfSoundFinished();
};
