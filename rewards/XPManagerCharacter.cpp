/*
 * Turns stored experience into a player level, two texts and a slider. Start seeds the store on
 * the first run, loads both numbers and refreshes once; Update repeats the refresh. A refresh
 * draws with the present level and only then checks it, so a rise shows on the next frame.
 * CurrentXP is a copy of the stored total, taken in Start and again in addXP.
 */
#include "rewards/XPManagerCharacter.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "gameplay/StoreKeys.h"
#include "rewards/StoredTotals.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A threshold as a whole number, cut toward zero and held within the 32-bit range.
int32_t Truncate(float v) {
    // NaN would fail both limit tests below and reach the integer cast, whose result is then
    // undefined.
    if (std::isnan(v)) return 0;
    const double t = std::trunc(static_cast<double>(v));
    // The limits are compared as doubles, which hold them exactly; a float would round 2147483647
    // up to 2147483648.
    if (t <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (t >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(t);
}

}  // namespace

void XPManagerCharacter::Start() {
    SettingsStore& store = GetEngine().Store();
    // A missing flag reads as 1, so an empty store begins at experience 0 and level 1; clearing
    // the flag lets later starts keep the progress.
    if (store.GetInt(StoreKeys::FirstTimeXpOpening, 1) == 1) {
        store.SetInt(StoreKeys::FirstTimeXpOpening, 0);
        store.SetInt(StoreKeys::CurrentXP, 0);
        store.SetInt(StoreKeys::CurrentLevel, 1);
    }
    CurrentXP = store.GetInt(StoreKeys::CurrentXP);
    Level = store.GetInt(StoreKeys::CurrentLevel);
    RefreshXP();
}

void XPManagerCharacter::Update() {
    RefreshXP();
}

void XPManagerCharacter::RefreshXP() {
    UpdateValues();
    CheckLevel();
}

void XPManagerCharacter::addXP() {
    SettingsStore& store = GetEngine().Store();
    StoredTotals::Add(store, StoreKeys::CurrentXP, kXpPerButton);
    CurrentXP = store.GetInt(StoreKeys::CurrentXP);
}

const XPGroup* XPManagerCharacter::Graph() {
    XpManager* table = XPComponent.Get();
    const XPGroup* graph = table ? table->FindGraph(kGraph) : nullptr;
    if (graph && !graph->XPValueList.empty()) return graph;
    // Each refresh comes here twice, from UpdateValues and CheckLevel, so the warning is held back
    // after the first time.
    if (!warnedNoGraph_) {
        warnedNoGraph_ = true;
        if (table) table->GetXPValue(kGraph, 1);  // says "GraphName is invalid!" when the graph is missing
        Log::Warningf("XPManagerCharacter: no \"{}\" experience table; the player level stays at {}", kGraph,
                      Level);
    }
    return nullptr;
}

float XPManagerCharacter::Threshold(const XPGroup& graph, int32_t level) {
    // Levels past the end of the table read the last entry: the last level holds.
    const int32_t last = static_cast<int32_t>(graph.XPValueList.size());
    // The clamp needs last to be at least 1; Graph ensures that by refusing an empty list.
    return XpManager::ValueAt(graph, std::clamp(level, 1, last));
}

void XPManagerCharacter::UpdateValues() {
    const XPGroup* graph = Graph();
    if (!graph) return;
    const int32_t last = static_cast<int32_t>(graph->XPValueList.size());
    const float current = Threshold(*graph, Level);
    SettingsStore& store = GetEngine().Store();
    if (CurrentXP < Truncate(Threshold(*graph, 1))) {
        sliderMinValue = 0;
        sliderMaxValue = Truncate(current);
        store.SetInt(StoreKeys::TempMinValue, sliderMinValue);
        store.SetInt(StoreKeys::TempMaxValue, sliderMaxValue);
    } else if (CurrentXP < Truncate(current)) {
        // The range was stored when the previous threshold was reached. With thresholds 100, 250
        // and 450, experience 100 at level 1 stores 100 to 250 and the level becomes 2; later
        // passes read that range back here until the experience reaches 250.
        sliderMinValue = store.GetInt(StoreKeys::TempMinValue);
        sliderMaxValue = store.GetInt(StoreKeys::TempMaxValue);
    } else {
        // The current threshold is reached: the level check that follows
        // raises the level, and the slider runs on to the next threshold. At
        // the end of the table it stays on the last level's range, full.
        if (Level < last) {
            sliderMinValue = Truncate(current);
            sliderMaxValue = Truncate(Threshold(*graph, Level + 1));
        } else {
            // A table with a single entry has no previous threshold, so its slider starts at 0.
            sliderMinValue = last > 1 ? Truncate(Threshold(*graph, last - 1)) : 0;
            sliderMaxValue = Truncate(current);
        }
        store.SetInt(StoreKeys::TempMinValue, sliderMinValue);
        store.SetInt(StoreKeys::TempMaxValue, sliderMaxValue);
    }
    Show(current);
}

void XPManagerCharacter::Show(float threshold) {
    if (Slider* s = myslider.Get()) {
        s->SetMinValue(static_cast<float>(sliderMinValue));
        s->SetMaxValue(static_cast<float>(sliderMaxValue));
    }
    // The shown_ flag forces the first write, even when the values happen to equal the fields'
    // initial zeros.
    if (!shown_ || shownLevel_ != Level || shownXP_ != CurrentXP || shownThreshold_ != threshold) {
        shown_ = true;
        shownLevel_ = Level;
        shownXP_ = CurrentXP;
        shownThreshold_ = threshold;
        if (Text* t = levelText.Get()) t->SetText(fmt::format("{}", Level));
        if (Text* t = ExperienceText.Get()) t->SetText(fmt::format("{} / {}", CurrentXP, threshold));
    }
    if (Slider* s = myslider.Get()) s->SetValue(static_cast<float>(CurrentXP));
}

void XPManagerCharacter::CheckLevel() {
    const XPGroup* graph = Graph();
    if (!graph) return;
    if (Level >= static_cast<int32_t>(graph->XPValueList.size())) return;  // the last level is the highest
    // Several reached thresholds take as many refreshes: with 100, 250 and 450, experience 300
    // lifts level 1 to 2, then to 3, and stops there because 450 is not reached.
    if (Threshold(*graph, Level) <= static_cast<float>(CurrentXP)) {
        ++Level;
        GetEngine().Store().SetInt(StoreKeys::CurrentLevel, Level);
    }
}
