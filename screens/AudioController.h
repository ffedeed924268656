// AudioController: applies the player's music and sound settings to the
// scene's audio on start and on every frame. The music plays unmuted only
// while music is on and time runs at normal speed; every other source of the
// scene likewise with the sound setting. So the frozen screens (pause, route
// choice, level failed, the menu's quit question) silence everything, and
// sources that appear during play are covered from the next frame on.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

class AudioController : public Component {
  public:
    Ref<AudioSource> BackGroundMusic;      // the scene's music
    std::vector<Ref<AudioSource>> Audios;  // the sources found by the last mute pass

    void checkAudio();
    // Mutes or unmutes every audio source on an active object of the scene but the music.
    void SetVolumeMute(bool isMute);

    void Start() override;
    void Update() override;

  private:
    bool warnedNoMusic_ = false;
};
