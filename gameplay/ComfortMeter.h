// ComfortMeter: the passengers' comfort on the HUD, at the top of the driving
// screen under the countdown. A face that smiles or frowns with the comfort,
// a bar that fills with it (green, amber, red) with the number, and under it
// a short notice whenever something costs comfort ("Hard braking −4"), shown
// for a moment after the last cost.
//
// It reads the bus being driven (the active object tagged "Player") with its
// PlayerController and PassengerComfort. Labels are only rewritten when what
// they show changes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cstdint>

class PlayerController;
class PassengerComfort;

class ComfortMeter : public Component {
  public:
    Ref<Text> face;              // the face: a smile or a frown
    Ref<Text> value;             // the comfort as a whole number
    Ref<RectTransform> fill;     // the bar's fill: its right anchor follows the comfort
    Ref<Image> fillImage;        // the fill's colour
    Ref<Text> notice;            // the last cost, shown for a moment
    Ref<SceneObject> noticeBox;  // shown with the notice

    // The mood of a comfort value: 2 good (70 and more), 1 fair (from 35), 0 poor.
    static int Mood(float comfort);

    void Update() override;

  private:
    void FindBus();
    void Show(float comfort, const PassengerComfort* rule);

    Ref<PlayerController> bus_;
    Ref<PassengerComfort> rule_;
    int shownValue_ = -1;
    int shownMood_ = -1;
    uint32_t shownSerial_ = 0;
    int shownPoints_ = -1;
    int noticeShown_ = -1;  // -1 unknown, 0 hidden, 1 shown
};
