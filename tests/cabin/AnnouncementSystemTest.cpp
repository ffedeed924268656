// Stop announcements: the lead-in before every announcement, requests dropped
// during the lead-in and taking over once the announcement plays, clips named
// by the controls, and the panel that slides out and back from wherever it is.
#include "cabin/AnnouncementSystem.h"
#include "engine/audio/AudioClip.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

// Builds a cabin with a speaker, a lead-in of 1 s and two announcements of 3 s, and steps time in
// frames of 0.02 s to see which clip the speaker holds. The flag temp carries the state: it is
// false during the lead-in, when a request is dropped, and true again once the announcement
// starts, which is why a request can then cut in. The panel is separate from the sound: each press
// flips the sign of ValueX and starts a slide from the current position.
struct Announcements {
    TestWorld w{0.02f};
    AnnouncementSystem* system = nullptr;
    AudioSource* source = nullptr;
    SceneObject* panel = nullptr;
    std::shared_ptr<AudioClip> leadIn = AudioClip::Make("Chime", 1.0f);
    std::shared_ptr<AudioClip> nextStop = AudioClip::Make("NextStop", 3.0f);
    std::shared_ptr<AudioClip> holdOn = AudioClip::Make("HoldOn", 3.0f);

    Announcements() {
        // The two announcements go into the assets so that a control can find them by name; the
        // lead-in is only handed over directly.
        w.engine().Assets().Add(nextStop);
        w.engine().Assets().Add(holdOn);
        source = w.Add<AudioSource>("AnnouncementSpeaker");
        source->playOnAwake = false;
        panel = w.Create("AnnouncementPanel");
        panel->SetLocalPosition({100, 20, 0});
        system = w.Add<AnnouncementSystem>("Cabin");
        system->AnnouncementSource = source;
        system->AnnouncementClip = leadIn;
        system->AnnouncementPanel = panel;
        // One frame, so that the components have started before a test calls them.
        w.Tick();
    }
    float PanelX() const { return panel->LocalPosition().x; }
};

}  // namespace

TEST(AnnouncementSystemTest, TheLeadInPlaysFirstAndARequestDuringItIsDropped) {
    Announcements a;
    a.system->PlayAnnouncement(a.nextStop);
    EXPECT_EQ(a.source->clip, a.leadIn);
    EXPECT_TRUE(a.source->IsPlaying());
    EXPECT_FALSE(a.system->temp);

    a.w.RunSeconds(0.5f);
    a.system->PlayAnnouncement(a.holdOn);
    EXPECT_EQ(a.source->clip, a.leadIn);
    EXPECT_GT(a.source->PlaybackTime(), 0.4f) << "the lead-in is not restarted";

    // 0.5 s and 0.6 s make 1.1 s, just past the lead-in of 1 s.
    a.w.RunSeconds(0.6f);
    EXPECT_TRUE(a.system->temp);
    EXPECT_EQ(a.source->clip, a.nextStop) << "the first request, not the dropped one";
    EXPECT_TRUE(a.source->IsPlaying());
    // Longer than the 3 s clip, so a queued request would have had time to start.
    a.w.RunSeconds(4.0f);
    EXPECT_EQ(a.source->clip, a.nextStop) << "nothing was queued";
    EXPECT_FALSE(a.source->IsPlaying());
}

TEST(AnnouncementSystemTest, ARequestDuringAnAnnouncementCutsItAndStartsTheLeadInAgain) {
    Announcements a;
    a.system->PlayAnnouncement(a.nextStop);
    // One second of lead-in and half a second of the announcement.
    a.w.RunSeconds(1.5f);
    ASSERT_EQ(a.source->clip, a.nextStop);
    a.system->PlayAnnouncement(a.holdOn);
    EXPECT_EQ(a.source->clip, a.leadIn);
    EXPECT_TRUE(a.source->IsPlaying());
    EXPECT_LT(a.source->PlaybackTime(), 0.05f);
    a.w.RunSeconds(1.1f);
    EXPECT_EQ(a.source->clip, a.holdOn);
    EXPECT_TRUE(a.source->IsPlaying());
}

TEST(AnnouncementSystemTest, AControlNamesItsClipAndAnUnknownNamePlaysNothing) {
    Announcements a;
    a.system->PlayAnnouncement(std::string("HoldOn"));
    a.w.RunSeconds(1.1f);
    EXPECT_EQ(a.source->clip, a.holdOn);

    // Lets the first announcement end, so that silence afterwards shows that the unknown name did
    // not start even the lead-in.
    a.w.RunSeconds(4.0f);
    LogCapture log;
    a.system->PlayAnnouncement(std::string("NoSuchClip"));
    EXPECT_TRUE(log.Contains("no announcement clip named 'NoSuchClip'"));
    EXPECT_TRUE(a.system->temp);
    EXPECT_FALSE(a.source->IsPlaying());
}

TEST(AnnouncementSystemTest, HidingTheCabinInTheLeadInLeavesTheSystemReady) {
    Announcements a;
    a.system->PlayAnnouncement(a.nextStop);
    // The cabin goes inactive while temp is false. If temp stayed false, later requests would be
    // dropped for good.
    a.system->Object().SetActive(false);
    a.system->Object().SetActive(true);
    EXPECT_TRUE(a.system->temp);
    a.system->PlayAnnouncement(a.holdOn);
    a.w.RunSeconds(1.1f);
    EXPECT_EQ(a.source->clip, a.holdOn);
}

TEST(AnnouncementSystemTest, ThePanelSlidesOutAndBackAlternately) {
    Announcements a;
    a.system->AnnouncementSliderBtn();
    // After a press ValueX holds the opposite of the shift under way: it reads 10 while x goes
    // from 100 to 90.
    EXPECT_EQ(a.system->ValueX, 10.0f);
    a.w.RunSeconds(0.5f);
    EXPECT_NEAR(a.PanelX(), 95.0f, 0.3f) << "linear";
    a.w.RunSeconds(0.6f);
    EXPECT_FLOAT_EQ(a.PanelX(), 90.0f);
    EXPECT_EQ(a.panel->LocalPosition().y, 20.0f);

    a.system->AnnouncementSliderBtn();
    EXPECT_EQ(a.system->ValueX, -10.0f);
    a.w.RunSeconds(1.1f);
    EXPECT_FLOAT_EQ(a.PanelX(), 100.0f);
}

TEST(AnnouncementSystemTest, APressDuringASlideStartsTheNextOneFromWhereThePanelIs) {
    Announcements a;
    a.system->Duration = 2.0f;
    a.system->AnnouncementSliderBtn();
    a.w.RunSeconds(1.0f);
    const float midway = a.PanelX();
    ASSERT_NEAR(midway, 95.0f, 0.3f);
    a.system->AnnouncementSliderBtn();
    a.w.RunSeconds(3.0f);
    // The second slide covers its full 10 from the place of the press, about 95 to 105, so the
    // panel ends beyond its first position of 100.
    EXPECT_NEAR(a.PanelX(), midway + 10.0f, 0.3f);
    EXPECT_EQ(a.system->ValueX, -10.0f);
}
