/*
 * Handles the panel's two events: a slider move rewrites the level label, and the button looks up
 * the typed graph at the chosen level and shows the value or one of two messages.
 */
#include "rewards/Demo.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

void Demo::OnSliderChange(float value) {
    if (Text* t = FieldLevel.Get()) t->SetText(fmt::format("Level {}", value));
}

void Demo::OnButton() {
    XpManager* table = XpScript.Get();
    if (!table) return;
    const std::string name = FieldInputGraphName ? FieldInputGraphName->GetText() : std::string();
    const float level = FieldLevelSlider ? FieldLevelSlider->Value() : 0.0f;
    // Cut toward zero; a value beyond the integer range names no level of any graph.
    int32_t whole = 0;
    // Converting NaN or an out-of-range float to int32_t is undefined, hence the test first.
    // 2147483520 is the largest float below 2^31; 3.9 becomes 3.
    if (std::isfinite(level) && std::fabs(level) < 2147483520.0f)
        whole = static_cast<int32_t>(level);
    else
        whole = std::numeric_limits<int32_t>::max();
    const float value = table->GetXPValue(name, whole);
    std::string shown;
    if (value == XpManager::kNoGraph)
        shown = "GraphName is invalid!";
    else if (value == XpManager::kNoLevel)
        shown = "This Level is not available on this Graph";
    else
        shown = fmt::format("{}", value);
    if (Text* t = FieldXpValueResult.Get()) t->SetText(shown);
}
