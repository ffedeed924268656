/*
 * The switch acts on the animators, the light and two flags at once, while the sound follows from
 * Update, which each frame either stops the source or, when armed, starts a new play. `temp` ties
 * Update to the sequence: it is cleared for a play and set again when the clip's time is over, so
 * plays follow one another.
 */
#include "cabin/WiperSystem.h"

namespace {

constexpr const char* kWiperOn = "IsWiperOn";

void SetWiper(const Ref<Animator>& wiper, bool on) {
    if (Animator* a = wiper.Get()) a->SetBool(kWiperOn, on);
}

void SetSpeed(const Ref<Animator>& wiper, float speed) {
    if (Animator* a = wiper.Get()) a->speed = speed;
}

}  // namespace

void WiperSystem::WipersButton() {
    if (wiperOn) {
        WiperOff();
        wiperOn = false;
        if (Image* light = wiperLight.Get()) light->color = OffColor;
    } else {
        WiperOn();
        wiperOn = true;
        if (Image* light = wiperLight.Get()) light->color = OnColor;
    }
}

void WiperSystem::WiperOn() {
    SetSpeed(wiperRight, AnimSpeed);
    SetSpeed(wiperLeft, AnimSpeed);
    isAudioOn = true;
    SetWiper(wiperRight, true);
    SetWiper(wiperLeft, true);
}

void WiperSystem::WiperOff() {
    isAudioOn = false;
    SetWiper(wiperRight, false);
    SetWiper(wiperLeft, false);
}

void WiperSystem::Update() {
    if (!isAudioOn) {
        if (AudioSource* source = WiperAudio.Get()) source->Stop();
    } else if (temp) {
        StartSequence(playWiperAudio());
    }
}

void WiperSystem::OnDisable() {
    // Hiding the cabin stops the wait that would re-arm the sound.
    temp = true;
}

TimedSequence WiperSystem::playWiperAudio() {
    // Stays 0 without a source or a clip, so the wait then asks for no time.
    float length = 0.0f;
    if (AudioSource* source = WiperAudio.Get()) {
        source->Play();
        if (source->clip) length = source->clip->length;
    }
    temp = false;
    co_await Wait(length);
    temp = true;
}
