// XPManagerCharacter: the player level shown with its number, a text of the
// experience against the level's threshold and a slider running from the
// previous threshold to the current one. The level rises by one each frame
// while the stored experience has reached the current threshold, and is kept
// under "CurrentLevel" (the same value that names the current city, so a rise
// also moves play on to the next city).
//
// At the end of the "XP" table the level holds: the last level of the table
// is the highest, and its slider shows full once its threshold is reached.
// Without an "XP" graph nothing rises and the display stays as it is.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "rewards/XpManager.h"

#include <cstdint>
#include <string>

class XPManagerCharacter : public Component {
  public:
    int32_t Level = 1;
    int32_t CurrentXP = 0;  // total experience, as read from the store
    Ref<Slider> myslider;
    Ref<Text> levelText;
    Ref<Text> ExperienceText;
    int32_t sliderMinValue = 0;
    int32_t sliderMaxValue = 0;
    Ref<XpManager> XPComponent;

    static constexpr const char* kGraph = "XP";
    static constexpr int32_t kXpPerButton = 10;

    void Start() override;
    void Update() override;

    // Adds 10 to the stored experience and reads the total back.
    void addXP();
    // One display step: the slider's range, the texts and the slider's value.
    void UpdateValues();
    // One level check: a reached threshold raises the level by one.
    void CheckLevel();

  private:
    void RefreshXP();
    // The "XP" graph with at least one entry, or null (said once in the log).
    const XPGroup* Graph();
    // The threshold of `level` in `graph`; levels past its end read its last entry.
    static float Threshold(const XPGroup& graph, int32_t level);
    void Show(float threshold);

    // What the texts show now, so that they are rebuilt only when it changes.
    int32_t shownLevel_ = 0;
    int32_t shownXP_ = 0;
    float shownThreshold_ = 0.0f;
    bool shown_ = false;
    bool warnedNoGraph_ = false;
};
