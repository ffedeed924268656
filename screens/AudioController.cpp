#include "screens/AudioController.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/store/SettingsStore.h"
#include "gameplay/StoreKeys.h"

#include <string>

namespace {

// Read on every frame: made once.
const std::string& MusicKey() {
    static const std::string key = StoreKeys::IsMusicAuio;
    return key;
}

const std::string& SoundKey() {
    static const std::string key = StoreKeys::IsSoundAuio;
    return key;
}

}  // namespace

void AudioController::Start() {
    checkAudio();
}

void AudioController::Update() {
    checkAudio();
}

void AudioController::checkAudio() {
    const SettingsStore& store = GetEngine().Store();
    // Exactly 1: the frozen screens run at 0.000001, the quit question at 0.
    const bool normalSpeed = GetTime().TimeScale() == 1.0f;

    const bool musicOn = store.GetInt(MusicKey()) == 1 && normalSpeed;
    if (AudioSource* music = BackGroundMusic.Get()) {
        music->mute = !musicOn;
    } else if (!warnedNoMusic_) {
        warnedNoMusic_ = true;
        Log::Warningf(
            "AudioController on '{}': no BackGroundMusic set; only the other sounds follow the settings",
            Object().Name());
    }

    const bool soundOn = store.GetInt(SoundKey()) == 1 && normalSpeed;
    SetVolumeMute(!soundOn);
}

void AudioController::SetVolumeMute(bool isMute) {
    // Looked up anew every frame; the engine walks the scene only when the
    // sources or their objects' states changed.
    const std::vector<AudioSource*>& found = GetEngine().GetSystem<AudioSystem>().OnActiveObjects(GetScene());
    Audios.resize(found.size());
    const AudioSource* music = BackGroundMusic.Get();
    for (size_t i = 0; i < found.size(); ++i) {
        AudioSource* source = found[i];
        if (Audios[i] != source) Audios[i] = source;
        if (source != music) source->mute = isMute;
    }
}
