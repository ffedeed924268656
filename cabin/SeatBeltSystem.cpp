/*
 * Keeps the belt in two flags: the button flips isSeatBelt, and temp tells Update whether it may
 * act. Update polls belt and engine each frame and starts a sequence that plays one alarm clip and
 * holds temp false for its length. The alarm thus repeats clip by clip, and the belt and engine
 * are looked at again only between clips.
 */
#include "cabin/SeatBeltSystem.h"

#include "gameplay/VehicleLink.h"

namespace {

void Tint(const Ref<Image>& image, const Color& color) {
    if (Image* i = image.Get()) i->color = color;
}

void PlayClip(const Ref<AudioSource>& source, const std::shared_ptr<AudioClip>& clip) {
    if (AudioSource* s = source.Get()) {
        s->clip = clip;
        s->Play();
    }
}

}  // namespace

void SeatBeltSystem::SeatBeltButton() {
    if (isSeatBelt) {  // unfasten
        isSeatBelt = false;
        PlayClip(SeatBeltClick, SeatbeltUnBuckled);
        Tint(SeatBeltLight, OffColor);
        Tint(SeatBeltBtn, kRed);
    } else {  // fasten
        isSeatBelt = true;
        // Update does nothing while a clip's time runs, so the alarm must be cut here to fall
        // silent at once.
        if (AudioSource* alarm = SeatBeltAlarm.Get()) alarm->Stop();
        PlayClip(SeatBeltClick, SeatbeltBuckled);
        Tint(SeatBeltLight, OnColor);
        Tint(SeatBeltBtn, kGreen);
        if (SceneObject* warning = seatbeltWarning.Get()) warning->SetActive(false);
    }
}

void SeatBeltSystem::Update() {
    if (!temp) return;  // a clip's time is running
    if (!isSeatBelt && VehicleLink::EngineRunning()) {
        StartSequence(playSeatBeltAlarm());
    } else if (AudioSource* alarm = SeatBeltAlarm.Get()) {
        alarm->Stop();
    }
}

void SeatBeltSystem::OnDisable() {
    // Hiding the cabin stops the wait that would re-arm the alarm.
    temp = true;
}

TimedSequence SeatBeltSystem::playSeatBeltAlarm() {
    float length = 0.0f;
    if (AudioSource* alarm = SeatBeltAlarm.Get()) {
        alarm->Play();
        if (alarm->clip) length = alarm->clip->length;
    }
    if (SceneObject* warning = seatbeltWarning.Get()) warning->SetActive(true);
    Tint(SeatBeltBtn, kRed);
    // Disarmed before the wait, so that later frames do not start a second alarm over this one.
    temp = false;
    co_await Wait(length);
    temp = true;
}
