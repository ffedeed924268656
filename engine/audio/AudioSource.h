// AudioSource: a component that plays one clip at a time. Playback advances
// in unscaled time, as a real sound device does: a paused game (time scale
// near 0) does not hold sounds; the global audio pause does (AudioSystem).
//
// The engine keeps the exact state: IsPlaying() turns false once a clip that
// does not loop has played for its length. The public fields may be set at
// any time; volume, mute and loop reach the device in the same frame, and a
// new clip set while another plays stops the playback (call Play to start it).
// A disabled source (or one on a hidden object) stops; with playOnAwake it
// plays from the start whenever it is enabled.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Component.h"

#include <memory>
#include <vector>

class Scene;

class AudioSource : public Component {
  public:
    AudioSource();
    AudioSource(const AudioSource& other);  // fields only; the copy is stopped and has its own voice

    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool mute = false;
    float volume = 1.0f;  // 0 to 1
    bool playOnAwake = true;

    // From the start of `clip` (also when paused or already playing).
    void Play();
    // Stops and goes back to the start.
    void Stop();
    // Holds the place; IsPlaying() is false until UnPause().
    void Pause();
    void UnPause();

    // Playing: started and not stopped, paused or run out - also while the
    // global audio pause holds it.
    bool IsPlaying() const;
    // Paused with Pause(), or playing but held by the global audio pause.
    bool IsPaused() const;
    // Paused with Pause() only.
    bool IsSourcePaused() const { return playback_.state == State::Paused; }
    // Seconds into the clip.
    float PlaybackTime() const { return static_cast<float>(playback_.time); }
    // Moves playback to `seconds` (clamped to the clip).
    void SetPlaybackTime(float seconds);
    VoiceId Voice() const { return voice_; }
    // The clip's name, or the empty string.
    std::string ClipName() const { return clip ? clip->name : std::string(); }

    // Every audio source on an object active in the hierarchy of `scene`, in scene order.
    static std::vector<AudioSource*> FindAll(const Scene& scene);
    // The same into `out` (cleared first), without allocating once `out` has room.
    static void FindAll(const Scene& scene, std::vector<AudioSource*>& out);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class AudioSystem;
    enum class State { Stopped, Playing, Paused };

    struct Playback {
        State state = State::Stopped;
        double time = 0.0;
        int64_t startFrame = -1;  // frame of the last Play: that frame's time is not played
        std::shared_ptr<AudioClip> playingClip;
        VoiceSettings sent;  // what the device was last told
        bool registered = false;
        bool tracked = false;
        bool warnedNoClip = false;
        Playback() = default;
        Playback(const Playback&) {}  // a copy starts stopped
        Playback& operator=(const Playback&) = delete;
    };

    VoiceSettings Settings() const;
    // Moves on by `seconds` of unscaled time (AudioSystem).
    void Advance(double seconds, int64_t frame);
    // Tells the device about changed volume, mute and loop; stops on a new clip.
    void Sync();
    void StopPlayback(bool tellDevice);

    VoiceId voice_;
    Playback playback_;
};
