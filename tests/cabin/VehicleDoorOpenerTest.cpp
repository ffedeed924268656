// The cabin's door controls: the animated passenger door with its light and
// its sound, the luggage doors, and the toggles of all tweened leaves of a kind.
#include "cabin/PassengerAndLagguageDoorAnimation.h"
#include "cabin/VehicleDoorOpener.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

// A controller with two states that follow one bool in both directions. The parameter name has to
// match the one the door system sets, since the tests read it back from the animators under that
// name.
std::shared_ptr<AnimatorController> DoorController() {
    std::string error;
    auto c = AnimatorController::FromJson(JsonValue::parse(R"({
      "name": "Door",
      "parameters": [{"name": "IsDoorOn", "type": "bool"}],
      "states": [{"name": "Closed"}, {"name": "Open"}],
      "transitions": [
        {"from": "Closed", "to": "Open", "conditions": [{"parameter": "IsDoorOn", "equals": true}]},
        {"from": "Open", "to": "Closed", "conditions": [{"parameter": "IsDoorOn", "equals": false}]}
      ]
    })"),
                                          error);
    // ASSERT_TRUE would not compile in a function that returns a value, so a parse error is
    // reported with its text and the function still goes on to return the null controller.
    EXPECT_TRUE(c) << error;
    return c;
}

constexpr Color kOn{0, 1, 0, 1};
constexpr Color kOff{1, 0, 0, 1};

// A cabin with one animated passenger door, two luggage doors, a sound and a light, all wired to
// the opener. It has no tweened leaves until a test adds some with Leaf(), so the first tests see
// the buttons' effect on the animators alone.
struct Cabin {
    TestWorld w{0.02f};
    VehicleDoorOpener* doors = nullptr;
    Animator* passenger = nullptr;
    Animator* luggage1 = nullptr;
    Animator* luggage2 = nullptr;
    AudioSource* sound = nullptr;
    Image* light = nullptr;

    Cabin() {
        // All three animators share this controller, but each keeps its own parameter values, so
        // one door can open while the others stay shut.
        auto controller = DoorController();
        auto door = [&](const char* name) {
            auto* a = w.Add<Animator>(name);
            a->controller = controller;
            return a;
        };
        passenger = door("PassengerDoor");
        luggage1 = door("LuggageDoor1");
        luggage2 = door("LuggageDoor2");
        sound = w.Add<AudioSource>("DoorSound");
        sound->playOnAwake = false;
        sound->clip = AudioClip::Make("PassengerDoor", 1.0f);
        light = w.Add<Image>("DoorLight");
        light->color = kOff;

        doors = w.Add<VehicleDoorOpener>("Cabin");
        doors->PassengerDoor1 = passenger;
        doors->LauggageDoor1 = luggage1;
        doors->LauggageDoor2 = luggage2;
        // The two speeds differ from each other, so a button that used the wrong one would be
        // noticed.
        doors->AnimSpeedPassengerDoor = 1.5f;
        doors->AnimSpeedLauggageDoor = 0.75f;
        doors->PassengerDoorAudio = sound;
        doors->DoorLight = light;
        doors->OnColor = kOn;
        doors->OffColor = kOff;
        // One frame passes before any test presses a button, so the tests start from a cabin that
        // is already running.
        w.Tick();
    }

    // A tweened leaf with that tag (a hinged one).
    PassengerAndLagguageDoorAnimation* Leaf(const std::string& name, const std::string& tag) {
        // The tag decides which toggle finds the leaf: "Door" for openPassengerDoor and
        // "Door_Lagguage" for openLauggageDoor.
        SceneObject* o = w.Create(name);
        o->SetTag(tag);
        auto* leaf = o->AddComponent<PassengerAndLagguageDoorAnimation>();
        leaf->isHinged = true;
        leaf->ValueY = 90.0f;
        return leaf;
    }
};

// Unwraps the references into plain pointers so that a whole list, order included, can be compared
// in one check.
std::vector<SceneObject*> Objects(const std::vector<Ref<SceneObject>>& refs) {
    std::vector<SceneObject*> out;
    for (const auto& r : refs) out.push_back(r.Get());
    return out;
}

}  // namespace

TEST(VehicleDoorOpenerTest, ThePassengerDoorButtonOpensAndClosesWithLightAndSpeed) {
    Cabin c;
    c.doors->PassengerDoorButton();
    EXPECT_TRUE(c.doors->PdoorOpen);
    EXPECT_TRUE(c.passenger->GetBool("IsDoorOn"));
    EXPECT_EQ(c.passenger->speed, 1.5f);
    EXPECT_EQ(c.light->color, kOn);
    EXPECT_TRUE(c.doors->isAudioOn);
    // The button sets the parameter at once, but the animator changes state only when a frame
    // runs.
    c.w.Tick();
    EXPECT_TRUE(c.passenger->IsInState("Open"));

    c.doors->PassengerDoorButton();
    EXPECT_FALSE(c.doors->PdoorOpen);
    EXPECT_FALSE(c.passenger->GetBool("IsDoorOn"));
    EXPECT_EQ(c.light->color, kOff);
    EXPECT_FALSE(c.doors->isAudioOn);
    EXPECT_FALSE(c.luggage1->GetBool("IsDoorOn")) << "the luggage doors are not touched";
}

TEST(VehicleDoorOpenerTest, TheDoorSoundPlaysOncePerOpening) {
    Cabin c;
    c.w.Ticks(3);
    EXPECT_FALSE(c.sound->IsPlaying()) << "closed: no sound";
    c.doors->PassengerDoorButton();
    c.w.Tick();
    EXPECT_TRUE(c.sound->IsPlaying());
    // temp works as a one-shot: true means the sound may start, false that it has been used for
    // this opening.
    EXPECT_FALSE(c.doors->temp) << "spent from the first frame after the opening";
    c.w.RunSeconds(1.5f);  // the clip has played out
    EXPECT_FALSE(c.sound->IsPlaying());
    EXPECT_FALSE(c.doors->temp) << "the end of the clip does not re-arm it";
    // Longer than the one-second clip, so a repeat would have had time to show. Unlike the belt
    // alarm, this sound must not start over while the door stays open.
    c.w.RunSeconds(2.0f);
    EXPECT_FALSE(c.sound->IsPlaying()) << "played once";
}

TEST(VehicleDoorOpenerTest, ClosingCutsTheSoundAndTheNextOpeningPlaysItFromTheStart) {
    Cabin c;
    c.doors->PassengerDoorButton();
    c.w.Tick();
    c.w.RunSeconds(0.4f);
    ASSERT_TRUE(c.sound->IsPlaying());
    ASSERT_GT(c.sound->PlaybackTime(), 0.3f);

    c.doors->PassengerDoorButton();  // close in the middle of the clip
    EXPECT_TRUE(c.doors->temp) << "re-armed by the close";
    // The close arms temp immediately, but the sound itself is stopped by the frame that follows.
    c.w.Tick();
    EXPECT_FALSE(c.sound->IsPlaying()) << "cut off at once";
    c.w.Ticks(5);
    EXPECT_FALSE(c.sound->IsPlaying());

    c.doors->PassengerDoorButton();  // open again
    c.w.Tick();
    EXPECT_TRUE(c.sound->IsPlaying());
    // A source that had merely been paused would carry on from about 0.4 s.
    EXPECT_LT(c.sound->PlaybackTime(), 0.05f) << "from the beginning";
    EXPECT_FALSE(c.doors->temp);
}

TEST(VehicleDoorOpenerTest, TheLuggageButtonWorksBothLuggageDoorsWithoutLightOrSound) {
    Cabin c;
    c.doors->LauggageDoorButton();
    EXPECT_TRUE(c.doors->LdoorOpen);
    EXPECT_TRUE(c.luggage1->GetBool("IsDoorOn"));
    EXPECT_TRUE(c.luggage2->GetBool("IsDoorOn"));
    EXPECT_EQ(c.luggage1->speed, 0.75f);
    EXPECT_EQ(c.luggage2->speed, 0.75f);
    c.w.Tick();
    EXPECT_FALSE(c.sound->IsPlaying());
    // The light was set to the off colour by the fixture, so this shows that the luggage button
    // left it alone.
    EXPECT_EQ(c.light->color, kOff);
    EXPECT_FALSE(c.passenger->GetBool("IsDoorOn"));

    c.doors->LauggageDoorButton();
    EXPECT_FALSE(c.doors->LdoorOpen);
    EXPECT_FALSE(c.luggage1->GetBool("IsDoorOn"));
    EXPECT_FALSE(c.luggage2->GetBool("IsDoorOn"));
}

TEST(VehicleDoorOpenerTest, TheLeafTogglesFlipEachLeafOnItsOwnAndSkipLeavesWithoutTheDoorComponent) {
    Cabin c;
    auto* open = c.Leaf("OpenLeaf", "Door");
    auto* closed = c.Leaf("ClosedLeaf", "Door");
    SceneObject* bare = c.w.Create("BareDoor");
    bare->SetTag("Door");
    auto* luggage = c.Leaf("LuggageLeaf", "Door_Lagguage");
    // One leaf is opened beforehand so that the toggle meets both states. The 0.6 s let its swing
    // finish and temp come back to true, because a leaf that is still moving ignores a toggle.
    open->DoorAnimation();
    c.w.RunSeconds(0.6f);
    ASSERT_TRUE(open->isOpened);
    ASSERT_TRUE(open->temp);

    // The capture has to exist before the call whose message it is meant to catch.
    LogCapture log;
    c.doors->openPassengerDoor();
    // The bare object stays in the list although it cannot move: the search goes by tag alone, and
    // the missing component matters only when the leaves are toggled. "Door_Lagguage" does not
    // count as "Door".
    EXPECT_EQ(Objects(c.doors->Pdoors), (std::vector<SceneObject*>{&open->Object(), &closed->Object(), bare}))
        << "every \"Door\" object, in the order of the search";
    // isOpened flips as the swing begins, so no frame is needed before these checks.
    EXPECT_FALSE(open->isOpened) << "the open one closes";
    EXPECT_TRUE(closed->isOpened) << "the closed one opens";
    EXPECT_FALSE(luggage->isOpened);
    EXPECT_TRUE(log.Contains("'BareDoor' has no PassengerAndLagguageDoorAnimation"));
    // The animated passenger door, its light and its sound follow only its button.
    EXPECT_FALSE(c.doors->PdoorOpen);
    EXPECT_FALSE(c.doors->isAudioOn);
    EXPECT_EQ(c.light->color, kOff);
    EXPECT_FALSE(c.passenger->GetBool("IsDoorOn"));

    c.doors->openLauggageDoor();
    EXPECT_EQ(Objects(c.doors->Ldoors), std::vector<SceneObject*>{&luggage->Object()});
    EXPECT_TRUE(luggage->isOpened);
}

TEST(VehicleDoorOpenerTest, WithoutLuggageLeavesTheListIsEmptyAndNothingMoves) {
    Cabin c;
    auto* leaf = c.Leaf("PassengerLeaf", "Door");
    // The list is seeded with a passenger leaf. If an empty search kept the old entries, this leaf
    // would be toggled by the luggage button.
    c.doors->Ldoors = {Ref<SceneObject>(&leaf->Object())};  // left from an earlier search
    c.doors->openLauggageDoor();
    EXPECT_TRUE(c.doors->Ldoors.empty());
    EXPECT_FALSE(leaf->isOpened);
}

// The scene's Door button runs PassengerDoorButton and then openPassengerDoor.
// Light, sound and leaf agree however fast it is pressed, and after the bus's
// own cut scenes have moved the leaf.
TEST(VehicleDoorOpenerTest, UnderTheDoorButtonsWiringLightSoundAndLeafAgree) {
    Cabin c;
    auto* leaf = c.Leaf("FrontDoor", "Door");
    // Keeps the order of the scene's wiring: the button with light and sound runs first, while the
    // leaf still has the state from before the press.
    auto press = [&] {
        c.doors->PassengerDoorButton();
        c.doors->openPassengerDoor();
    };
    // The leaf is the reference here, and the open flag, the light and the sound flag are all
    // compared with it.
    auto agree = [&] {
        EXPECT_EQ(c.doors->PdoorOpen, leaf->isOpened);
        EXPECT_EQ(c.light->color, leaf->isOpened ? kOn : kOff);
        EXPECT_EQ(c.doors->isAudioOn, leaf->isOpened);
    };
    press();
    // Five frames are well inside the swing. Were only one of the two calls dropped, the light and
    // the leaf would end up opposite to each other.
    c.w.Ticks(5);
    press();  // while the leaf still swings open: dropped by both
    agree();
    EXPECT_TRUE(leaf->isOpened);
    c.w.RunSeconds(0.6f);
    press();
    agree();
    EXPECT_FALSE(leaf->isOpened);
    c.w.RunSeconds(0.6f);

    // Now the leaf is open while PdoorOpen is still false. A button that merely flipped its own
    // flag would switch the light on as the leaf closes, so it has to go by the leaf's state.
    leaf->DoorAnimation();  // a cut scene opens the door without the button
    c.w.RunSeconds(0.6f);
    press();  // the button closes it
    agree();
    EXPECT_FALSE(leaf->isOpened);
}
