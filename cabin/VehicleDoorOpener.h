// VehicleDoorOpener: the door controls of a bus cabin. It works the animated
// doors (animation controllers with the bool "IsDoorOn": one passenger door
// with its sound and dashboard light, two luggage doors) and offers toggles
// for every tweened door leaf of one kind ("Door" or "Door_Lagguage").
//
// The passenger door sound plays once each time the door is opened with its
// button; closing the door cuts it off at once and arms it for the next
// opening. Where tweened "Door" leaves are shown, the passenger door button
// follows the leaf: a press while it moves is dropped, as the leaf drops it.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"

#include <string_view>

class PassengerAndLagguageDoorAnimation;
#include <vector>

class VehicleDoorOpener : public Component {
  public:
    Ref<Animator> LauggageDoor1;  // the luggage doors
    Ref<Animator> LauggageDoor2;
    Ref<Animator> PassengerDoor1;         // the passenger door
    float AnimSpeedLauggageDoor = 1.0f;   // playback speed of the luggage doors when they open
    float AnimSpeedPassengerDoor = 1.0f;  // playback speed of the passenger door when it opens
    Ref<AudioSource> PassengerDoorAudio;  // the passenger door's sound
    bool PdoorOpen = false;               // the passenger door is open
    bool LdoorOpen = false;               // the luggage doors are open
    bool isAudioOn = false;               // the door sound may play
    bool temp = true;                     // the door sound is armed
    Ref<Image> DoorLight;                 // door indicator light on the dashboard
    Color OnColor = Color::White();
    Color OffColor = Color::White();
    std::vector<Ref<SceneObject>> Pdoors;  // the "Door" leaves found last
    std::vector<Ref<SceneObject>> Ldoors;  // the "Door_Lagguage" leaves found last

    // Toggles every tweened leaf of one kind, each on its own.
    void openPassengerDoor();
    void openLauggageDoor();
    // Toggle the animated doors.
    void PassengerDoorButton();
    void LauggageDoorButton();
    // The single steps of the two buttons.
    void PassengerDoorOnen();
    void PassengereDoorClose();
    void LauggageDoorOnen();
    void LauggageDoorClose();

    void Update() override;

  private:
    // The first passenger door leaf of the scene (the shown bus's), if any.
    const PassengerAndLagguageDoorAnimation* PassengerLeaf() const;
    // Plays the door sound once and disarms it for the clip's length.
    TimedSequence playDoorAudio();
    // Finds the leaves with the tag, keeps them in `found` and toggles each.
    void ToggleLeaves(std::string_view tag, std::vector<Ref<SceneObject>>& found);
};
