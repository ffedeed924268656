// Demo: a small panel for checking an experience table: type a graph name,
// pick a level on the slider and press the button to see its value.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "rewards/XpManager.h"

class Demo : public Component {
  public:
    Ref<InputField> FieldInputGraphName;
    Ref<Slider> FieldLevelSlider;
    Ref<Text> FieldLevel;
    Ref<Text> FieldXpValueResult;
    Ref<XpManager> XpScript;

    void OnButton();
    void OnSliderChange(float value);
};
