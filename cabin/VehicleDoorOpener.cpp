/*
 * Works two kinds of door: Animators, driven by a bool and a playback speed, and tweened leaves,
 * found by tag and told to toggle themselves. The button methods flip PdoorOpen or LdoorOpen and
 * call the single steps, which act on the Animators. The passenger steps also set isAudioOn, which
 * Update polls each frame to start the sound once or keep it stopped.
 */
#include "cabin/VehicleDoorOpener.h"

#include "cabin/PassengerAndLagguageDoorAnimation.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace {

constexpr const char* kDoorOn = "IsDoorOn";

void SetDoor(const Ref<Animator>& door, bool open) {
    if (Animator* a = door.Get()) a->SetBool(kDoorOn, open);
}

void SetSpeed(const Ref<Animator>& door, float speed) {
    if (Animator* a = door.Get()) a->speed = speed;
}

}  // namespace

// --- Tweened leaves -------------------------------------------------------------

void VehicleDoorOpener::ToggleLeaves(std::string_view tag, std::vector<Ref<SceneObject>>& found) {
    found.clear();
    // All leaves are gathered as references before the first one toggles, so one that disappears
    // midway is noticed and skipped.
    for (SceneObject* leaf : GetScene().FindAllWithTag(tag)) found.emplace_back(leaf);
    for (const Ref<SceneObject>& leaf : found) {
        SceneObject* object = leaf.Get();
        if (!object) continue;  // gone while an earlier leaf toggled
        auto* animation = object->GetComponent<PassengerAndLagguageDoorAnimation>();
        if (!animation) {
            Log::Warningf("VehicleDoorOpener: the door '{}' has no PassengerAndLagguageDoorAnimation",
                          object->Name());
            continue;
        }
        animation->DoorAnimation();
    }
}

void VehicleDoorOpener::openPassengerDoor() {
    ToggleLeaves("Door", Pdoors);
}

void VehicleDoorOpener::openLauggageDoor() {
    ToggleLeaves("Door_Lagguage", Ldoors);
}

// --- Animated doors ---------------------------------------------------------------

const PassengerAndLagguageDoorAnimation* VehicleDoorOpener::PassengerLeaf() const {
    // Tagged objects without the animation are passed over; the first leaf that has it speaks for
    // all of them.
    for (SceneObject* leaf : GetScene().FindAllWithTag("Door"))
        if (const auto* animation = leaf->GetComponent<PassengerAndLagguageDoorAnimation>()) return animation;
    return nullptr;
}

void VehicleDoorOpener::PassengerDoorButton() {
    // The Door button also toggles the leaves (openPassengerDoor, right after
    // this). A leaf in motion drops a toggle, and the bus's cut scenes move it
    // too, so the light and the sound follow the leaf rather than counting presses.
    if (const PassengerAndLagguageDoorAnimation* leaf = PassengerLeaf()) {
        if (!leaf->temp) return;  // still moving: the leaf drops this press too
        // If a cut scene opened the leaf while PdoorOpen was still false, this press closes the
        // door instead of opening it again.
        PdoorOpen = leaf->isOpened;
    }
    if (PdoorOpen) {
        PassengereDoorClose();
        PdoorOpen = false;
        temp = true;  // the next opening plays the sound again
        if (Image* light = DoorLight.Get()) light->color = OffColor;
    } else {
        PassengerDoorOnen();
        PdoorOpen = true;
        if (Image* light = DoorLight.Get()) light->color = OnColor;
    }
}

void VehicleDoorOpener::PassengerDoorOnen() {
    // Speed is set only on opening; closing runs at whatever speed the Animator has by then.
    SetSpeed(PassengerDoor1, AnimSpeedPassengerDoor);
    isAudioOn = true;
    SetDoor(PassengerDoor1, true);
}

void VehicleDoorOpener::PassengereDoorClose() {
    // The next Update stops the sound. Re-arming it is left to PassengerDoorButton, so calling
    // this step alone keeps the following opening silent if the sound has already played.
    isAudioOn = false;
    SetDoor(PassengerDoor1, false);
}

void VehicleDoorOpener::LauggageDoorButton() {
    // Goes by its own flag alone: unlike the passenger button, it consults no leaf and changes no
    // light or sound.
    if (LdoorOpen) {
        LauggageDoorClose();
        LdoorOpen = false;
    } else {
        LauggageDoorOnen();
        LdoorOpen = true;
    }
}

void VehicleDoorOpener::LauggageDoorOnen() {
    SetSpeed(LauggageDoor1, AnimSpeedLauggageDoor);
    SetSpeed(LauggageDoor2, AnimSpeedLauggageDoor);
    SetDoor(LauggageDoor1, true);
    SetDoor(LauggageDoor2, true);
}

void VehicleDoorOpener::LauggageDoorClose() {
    SetDoor(LauggageDoor1, false);
    SetDoor(LauggageDoor2, false);
}

// --- Door sound -------------------------------------------------------------------

void VehicleDoorOpener::Update() {
    if (!isAudioOn) {
        if (AudioSource* source = PassengerDoorAudio.Get()) source->Stop();
    } else if (temp) {
        StartSequence(playDoorAudio());
    }
}

TimedSequence VehicleDoorOpener::playDoorAudio() {
    float length = 0.0f;
    if (AudioSource* source = PassengerDoorAudio.Get()) {
        source->Play();
        if (source->clip) length = source->clip->length;
    }
    // Without this, Update would restart the sound every frame while the door stays open.
    temp = false;
    co_await Wait(length);
}
