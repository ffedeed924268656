// SeatBeltSystem: the driver's seat belt. Its switch fastens and unfastens the
// belt with a buckle sound, a dashboard light and a red or green tint of the
// switch. While the engine runs with the belt unfastened, an alarm sounds clip
// after clip and a warning sign shows; the sign and the red tint stay until
// the belt is fastened, also after the engine has stopped. Stopping the engine
// lets the alarm clip that plays finish; fastening the belt cuts it at once.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"

#include <memory>

class SeatBeltSystem : public Component {
  public:
    Ref<AudioSource> SeatBeltAlarm;  // the alarm
    Ref<AudioSource> SeatBeltClick;  // plays the buckle sounds
    std::shared_ptr<AudioClip> SeatbeltBuckled;
    std::shared_ptr<AudioClip> SeatbeltUnBuckled;
    Ref<SceneObject> seatbeltWarning;  // shown while the alarm is due
    Ref<Image> SeatBeltLight;          // belt indicator light
    Ref<Image> SeatBeltBtn;            // the belt switch's own image, tinted red or green
    Color OnColor = Color::White();
    Color OffColor = Color::White();
    bool isSeatBelt = false;  // the belt is fastened
    bool temp = true;         // the alarm is armed

    static constexpr Color kRed{1, 0, 0, 1};
    static constexpr Color kGreen{0, 1, 0, 1};

    // Fastens an unfastened belt, unfastens a fastened one.
    void SeatBeltButton();

    void Update() override;
    void OnDisable() override;

  private:
    // Sounds the alarm, shows the warning and disarms it for the clip's length.
    TimedSequence playSeatBeltAlarm();
};
