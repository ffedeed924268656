#include "cabin/AnnouncementSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

void AnnouncementSystem::PlayAnnouncement(std::shared_ptr<AudioClip> clip) {
    if (!temp) return;  // in the lead-in: the request is dropped
    if (!clip) {
        Log::Warning("AnnouncementSystem: the announcement control gave no clip");
        return;
    }
    StartSequence(playAnnouncement(std::move(clip)));
}

void AnnouncementSystem::PlayAnnouncement(const std::string& clipName) {
    if (!temp) return;
    std::shared_ptr<AudioClip> clip = GetEngine().Assets().Find<AudioClip>(clipName);
    if (!clip) {
        Log::Warningf("AnnouncementSystem: there is no announcement clip named '{}'", clipName);
        return;
    }
    PlayAnnouncement(std::move(clip));
}

TimedSequence AnnouncementSystem::playAnnouncement(std::shared_ptr<AudioClip> clip) {
    float leadIn = 0.0f;
    if (AudioSource* source = AnnouncementSource.Get()) {
        source->clip = AnnouncementClip;
        source->Play();
    }
    if (AnnouncementClip) leadIn = AnnouncementClip->length;
    temp = false;
    co_await Wait(leadIn);
    temp = true;
    if (AudioSource* source = AnnouncementSource.Get()) {
        source->clip = std::move(clip);
        source->Play();
    }
}

void AnnouncementSystem::AnnouncementSliderBtn() {
    SceneObject* panel = AnnouncementPanel.Get();
    if (!panel) {
        Log::Warning("AnnouncementSystem: there is no announcement panel to slide");
        return;
    }
    // A press during a slide takes over from where the panel is now.
    slide_.Kill();
    slide_ = Tween::LocalMove(panel, {ValueX, 0.0f, 0.0f}, Duration).SetRelative().SetEase(Ease::Linear);
    ValueX = -ValueX;
}

void AnnouncementSystem::OnDisable() {
    // Hiding the cabin stops a lead-in that would make the system ready again.
    temp = true;
}
