// AnnouncementSystem: passenger announcements from the cabin. Every
// announcement plays a fixed lead-in clip and then its own clip on one audio
// source. A request during the lead-in is dropped; once the announcement
// itself plays, a new request cuts it off and starts with the lead-in again.
//
// The announcement controls sit on a panel that slides out and back, by
// ValueX along its local X and then by -ValueX, from wherever it stands when
// its handle is pressed.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"

#include <memory>
#include <string>

class AnnouncementSystem : public Component {
  public:
    Ref<AudioSource> AnnouncementSource;          // plays the lead-in and the announcement
    std::shared_ptr<AudioClip> AnnouncementClip;  // the lead-in before every announcement
    Ref<SceneObject> AnnouncementPanel;           // the sliding panel with the controls
    bool temp = true;                             // ready for a new announcement
    float ValueX = -10.0f;                        // offset of the next slide; flips after each
    float Duration = 1.0f;                        // seconds a slide takes

    // Plays the lead-in and then `clip`, unless a lead-in plays now.
    void PlayAnnouncement(std::shared_ptr<AudioClip> clip);
    // The same for a control that names its clip (the scene's form).
    void PlayAnnouncement(const std::string& clipName);
    // Slides the panel out or back.
    void AnnouncementSliderBtn();

    void OnDisable() override;

  private:
    TimedSequence playAnnouncement(std::shared_ptr<AudioClip> clip);

    Tween slide_;  // the slide that runs now, if any
};
