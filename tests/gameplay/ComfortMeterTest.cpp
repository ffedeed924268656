// The comfort meter of the HUD: the number, the bar and the face follow the
// comfort of the bus being driven; a notice shows for a moment after a cost.
#include "GameplayTestSupport.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameplay/ComfortMeter.h"
#include "gameplay/PassengerComfort.h"
#include "gameplay/PlayerController.h"

#include <gtest/gtest.h>

TEST(ComfortMeterTest, FollowsTheBusAndShowsANoticeForAMoment) {
    RegisterGameplayForTests();
    TestWorld w(0.02f);
    SceneObject* bus = w.Create("Bus");
    // The meter is given its own widgets but no bus, so it has to find the bus for itself.
    bus->SetTag("Player");
    auto* pc = bus->AddComponent<PlayerController>();
    auto* comfort = bus->AddComponent<PassengerComfort>();

    ComfortMeter* meter = w.Add<ComfortMeter>("ComfortMeter");
    meter->face = w.Create("Face")->AddComponent<Text>();
    meter->value = w.Create("Value")->AddComponent<Text>();
    SceneObject* fill = w.Create("Fill");
    meter->fill = fill->AddComponent<RectTransform>();
    meter->fillImage = fill->AddComponent<Image>();
    SceneObject* notice = w.Create("Notice");
    meter->notice = notice->AddComponent<Text>();
    meter->noticeBox = notice;
    w.Tick();
    // The limits belong to the higher mood: 70 is still 2 and 35 is still 1.
    EXPECT_EQ(ComfortMeter::Mood(70.0f), 2);
    EXPECT_EQ(ComfortMeter::Mood(69.9f), 1);
    EXPECT_EQ(ComfortMeter::Mood(35.0f), 1);
    EXPECT_EQ(ComfortMeter::Mood(34.9f), 0);
    EXPECT_EQ(meter->value->text, "100");
    EXPECT_FLOAT_EQ(meter->fill->AnchorMax().x, 1.0f);
    EXPECT_EQ(meter->face->text, "\u263a") << "a smile";
    EXPECT_FALSE(notice->ActiveSelf());

    // Comfort is rounded up to whole points first, and number, face and bar all follow the rounded
    // value. So 69.5 reads as 70 with a smile and a bar of 0.7, though Mood(69.5) alone would be
    // 1. Likewise 12.2 becomes 13 and 0.3 becomes 1. The two lower moods share one face.
    struct Case {
        float comfort;
        const char* value;  // whole points, 0 only when used up
        const char* face;
        float bar;
    } cases[] = {{70.0f, "70", "\u263a", 0.7f},  {69.5f, "70", "\u263a", 0.7f},
                 {69.0f, "69", "\u2639", 0.69f}, {35.0f, "35", "\u2639", 0.35f},
                 {12.2f, "13", "\u2639", 0.13f}, {0.3f, "1", "\u2639", 0.01f},
                 {0.0f, "0", "\u2639", 0.0f}};
    for (const Case& c : cases) {
        pc->pessengerComfort = c.comfort;
        w.Tick();
        EXPECT_EQ(meter->value->text, c.value) << c.comfort;
        EXPECT_EQ(meter->face->text, c.face) << c.comfort;
        EXPECT_NEAR(meter->fill->AnchorMax().x, c.bar, 1e-6f) << c.comfort;
    }

    pc->pessengerComfort = 90.0f;
    // The notice rounds the cost by itself, 3.6 to 4, while the meter rounds up what is left: 90 -
    // 3.6 = 86.4, shown as 87 and not 86.
    comfort->Charge(PassengerComfort::Cause::HardBraking, 3.6f);
    w.Tick();
    EXPECT_TRUE(notice->ActiveSelf());
    EXPECT_EQ(meter->notice->text, "Hard braking \u22124");
    EXPECT_EQ(meter->value->text, "87");
    // The two runs end 0.2 s before and 0.2 s after the notice time, so frame steps cannot blur
    // the result.
    w.RunSeconds(ComfortRules::kNoticeSeconds - 0.2f);
    EXPECT_TRUE(notice->ActiveSelf()) << "still up a moment after the cost";
    w.RunSeconds(0.4f);
    EXPECT_FALSE(notice->ActiveSelf());
}
