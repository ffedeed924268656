/*
 * Shows one comfort number as a face, a bar and a label, with a timed notice beneath. Each Update
 * makes sure of the bus, then hands its comfort to Show, which rounds once and derives everything
 * from that whole number. The shown... members remember what the widgets last received; most start
 * at -1, which no real value equals, so the first pass writes them all.
 */
#include "gameplay/ComfortMeter.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "gameplay/PassengerComfort.h"
#include "gameplay/PlayerController.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Color kGood{0.25f, 0.8f, 0.3f, 1.0f};
constexpr Color kFair{1.0f, 0.7f, 0.1f, 1.0f};
constexpr Color kPoor{0.9f, 0.2f, 0.15f, 1.0f};
// A smiling and a frowning face (DejaVu Sans has both).
constexpr const char* kSmile = "\xE2\x98\xBA";  // U+263A
constexpr const char* kFrown = "\xE2\x98\xB9";  // U+2639

}  // namespace

int ComfortMeter::Mood(float comfort) {
    if (comfort >= 70.0f) return 2;
    if (comfort >= 35.0f) return 1;
    return 0;
}

// A bus is kept while it is active in the scene. Both references are emptied before the search, so
// a failed one leaves no old bus behind.
void ComfortMeter::FindBus() {
    const PlayerController* current = bus_.Get();
    if (current && current->Object().ActiveInHierarchy()) return;
    bus_ = nullptr;
    rule_ = nullptr;
    if (SceneObject* bus = GetScene().FindWithTag("Player")) {
        bus_ = bus->GetComponent<PlayerController>();
        rule_ = bus->GetComponent<PassengerComfort>();
    }
}

void ComfortMeter::Update() {
    FindBus();
    const PlayerController* pc = bus_.Get();
    // Without a bus the meter reads full, and the missing rule hides the notice.
    Show(pc ? pc->pessengerComfort : 100.0f, rule_.Get());
}

void ComfortMeter::Show(float comfort, const PassengerComfort* rule) {
    // NaN is caught first because clamp would let it through, and converting it to int is
    // undefined.
    const float c = std::isnan(comfort) ? 0.0f : std::clamp(comfort, 0.0f, 100.0f);
    // Rounds up, with a little slack for float error: 0.4 shows 1, 69.2 shows 70 and so counts as
    // good, while 70.0005 stays 70 instead of becoming 71.
    const int whole = static_cast<int>(std::ceil(c - 1e-3f));  // 0 only when used up
    // The face, the bar and the number all show the whole number.
    const int mood = Mood(static_cast<float>(whole));
    if (whole != shownValue_) {
        shownValue_ = whole;
        if (Text* t = value.Get()) t->SetText(std::to_string(whole));
        if (RectTransform* r = fill.Get()) r->SetAnchorMax({static_cast<float>(whole) / 100.0f, 1.0f});
    }
    if (mood != shownMood_) {
        shownMood_ = mood;
        const Color colour = mood == 2 ? kGood : mood == 1 ? kFair : kPoor;
        if (Image* i = fillImage.Get()) i->color = colour;
        if (Text* t = face.Get()) {
            // Fair and poor share the frown; the colour alone tells them apart.
            t->SetText(mood == 2 ? kSmile : kFrown);
            t->color = colour;
        }
    }
    // The notice of the last cost, for a moment after it.
    const bool recent = rule && rule->LastNotice().serial != 0 &&
                        GetTime().GameTime() - rule->LastNotice().at <= ComfortRules::kNoticeSeconds;
    if (recent) {
        const PassengerComfort::Notice& n = rule->LastNotice();
        const int points = static_cast<int>(std::lround(n.points));
        // The points can change under one serial, so both are compared, after rounding: going from
        // 3.6 to 4.2 leaves the label alone, as both round to 4.
        if (n.serial != shownSerial_ || points != shownPoints_) {
            shownSerial_ = n.serial;
            shownPoints_ = points;
            if (Text* t = notice.Get()) t->SetText(PassengerComfort::NoticeText(n));
        }
    }
    // An int rather than a bool, so that the unknown state -1 makes the first pass set the box
    // either way.
    const int showNotice = recent ? 1 : 0;
    if (showNotice != noticeShown_) {
        noticeShown_ = showNotice;
        if (SceneObject* box = noticeBox.Get()) box->SetActive(recent);
        if (!recent)
            if (Text* t = notice.Get()) t->SetText("");
    }
}
