// The cabin classes are found by the exact names scene files and delayed calls use.
#include "cabin/AnnouncementSystem.h"
#include "cabin/MobileControl.h"
#include "cabin/PassengerAndLagguageDoorAnimation.h"
#include "cabin/Register.h"
#include "engine/anim/RegisterMedia.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/SceneEvent.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RegisterUi.h"
#include "gameplay/RegisterTraffic.h"
#include "gameplay/StoreKeys.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

// Checks the cabin classes as callers see them who know only names: the lists of fields and
// methods, the default values, and calls that travel by name to a live component. Fields and
// Methods reduce a registered type to its names in the registry's order, so a plain vector
// comparison covers spelling, order, and missing or extra members. The fixture fills the global
// registry before each test. The later tests then go through that registry to reach components in
// a world, first with InvokeByName and then with the calls of a SceneEvent.
Names Fields(const TypeInfo& t) {
    Names out;
    for (const FieldInfo* f : t.AllFields()) out.push_back(f->name);
    return out;
}
Names Methods(const TypeInfo& t) {
    Names out;
    for (const MethodInfo* m : t.AllMethods()) out.push_back(m->name);
    return out;
}

// The test framework builds this fixture anew for each test while the registry stays the same one,
// so the register functions run repeatedly on it and have to accept types that are already there.
struct CabinTypes : ::testing::Test {
    TypeRegistry& reg = TypeRegistry::Global();
    CabinTypes() {
        RegisterUiTypes(reg);
        RegisterMediaTypes(reg);
        RegisterCabinTypes(reg);
        RegisterTrafficAndDriverTypes(reg);  // the spinning wheel parts the cabin shares with traffic
    }
};

}  // namespace

TEST_F(CabinTypes, NamesAndDefaults) {
    // The names are compared letter by letter, unusual spellings such as "LauggageDoor1" and
    // "PassengerDoorOnen" included. A member renamed in the code alone would no longer be found by
    // a caller that uses the old name.
    struct Case {
        const char* type;
        Names fields;
        Names methods;
    } cases[] = {
        {"PassengerAndLagguageDoorAnimation",
         {"ValueX", "ValueY", "ValueZ", "Duration", "Delay", "temp", "isOpened", "isHinged"},
         {"DoorAnimation", "OpenDoorAnimation", "CloseDoorAnimation", "OpenSlideDoor", "CloseSlideDoor",
          "WaitforAnim"}},
        {"VehicleDoorOpener",
         {"LauggageDoor1", "LauggageDoor2", "PassengerDoor1", "AnimSpeedLauggageDoor",
          "AnimSpeedPassengerDoor", "PassengerDoorAudio", "PdoorOpen", "LdoorOpen", "isAudioOn", "temp",
          "DoorLight", "OnColor", "OffColor", "Pdoors", "Ldoors"},
         {"openPassengerDoor", "openLauggageDoor", "PassengerDoorButton", "LauggageDoorButton",
          "PassengerDoorOnen", "PassengereDoorClose", "LauggageDoorOnen", "LauggageDoorClose"}},
        {"VehicleHorn",
         {"hornSound", "minHornDuration", "hornStopPending", "hornAnimationScale", "animationSpeed", "horn",
          "initialHornScale"},
         {}},
        {"WheelRotation", {"speed"}, {}},
        {"WiperSystem",
         {"wiperRight", "wiperLeft", "AnimSpeed", "WiperAudio", "wiperLight", "OnColor", "OffColor",
          "wiperOn", "isAudioOn", "temp"},
         {"WipersButton", "WiperOn", "WiperOff"}},
        {"SeatBeltSystem",
         {"SeatBeltAlarm", "SeatBeltClick", "SeatbeltBuckled", "SeatbeltUnBuckled", "seatbeltWarning",
          "SeatBeltLight", "SeatBeltBtn", "OnColor", "OffColor", "isSeatBelt", "temp"},
         {"SeatBeltButton"}},
        {"VehicleSoundSystem", {"Reverse", "ReverseBeep", "temp"}, {}},
        {"AnnouncementSystem",
         {"AnnouncementSource", "AnnouncementClip", "AnnouncementPanel", "temp", "ValueX", "Duration"},
         {"PlayAnnouncement", "AnnouncementSliderBtn"}},
        {"GearSelector",
         {"GearUpwards", "GearDownwards", "GearBar", "vehicleController"},
         {"SwitchGear", "ChangeSliderValue"}},
        {"HandBrakeController",
         {"Handbrake_UIController", "isBrake", "HandbrakeSource", "handbrakeOn", "handbrakeOff"},
         {"handbrake"}},
        {"pushStartButton", {"pushStartLight", "OffColor", "OnColor"}, {}},
        {"MobileControl", {}, {"ChangeController"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const TypeInfo* t = reg.Find(c.type);
        // Ends the test if the type is missing, because the next lines dereference the pointer.
        ASSERT_TRUE(t);
        EXPECT_EQ(Fields(*t), c.fields);
        EXPECT_EQ(Methods(*t), c.methods);
    }
    const TypeInfo& leaf = *reg.Find("PassengerAndLagguageDoorAnimation");
    EXPECT_EQ(leaf.DefaultValue("Duration"), 1.0);
    EXPECT_EQ(leaf.DefaultValue("Delay"), 0.5);
    // The leaf must start out ready: while temp is false it ignores requests to move.
    EXPECT_EQ(leaf.DefaultValue("temp"), true);
    EXPECT_EQ(leaf.DefaultValue("isOpened"), false);
    const TypeInfo& opener = *reg.Find("VehicleDoorOpener");
    EXPECT_EQ(opener.DefaultValue("AnimSpeedPassengerDoor"), 1.0);
    EXPECT_EQ(opener.DefaultValue("temp"), true);
    // A list without entries is an empty array here, not null.
    EXPECT_EQ(opener.DefaultValue("Pdoors"), JsonValue::array());
    const TypeInfo& horn = *reg.Find("VehicleHorn");
    // Read back as a float, because 0.05f widened to a double differs from the double 0.05.
    EXPECT_FLOAT_EQ(horn.DefaultValue("minHornDuration").get<float>(), 0.05f);
    EXPECT_EQ(horn.DefaultValue("animationSpeed"), 10.0);
    EXPECT_EQ(horn.DefaultValue("hornStopPending"), false);
    // These four also begin with temp set. For the announcements a false value would mean that the
    // first request is dropped.
    for (const char* type : {"WiperSystem", "SeatBeltSystem", "VehicleSoundSystem", "AnnouncementSystem"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(reg.Find(type)->DefaultValue("temp"), true);
    }
    const TypeInfo& wipers = *reg.Find("WiperSystem");
    EXPECT_EQ(wipers.DefaultValue("AnimSpeed"), 1.0);
    EXPECT_EQ(wipers.DefaultValue("wiperOn"), false);
    EXPECT_EQ(reg.Find("SeatBeltSystem")->DefaultValue("isSeatBelt"), false);
    const TypeInfo& announcements = *reg.Find("AnnouncementSystem");
    // The first press flips this to 10, which sends the panel out.
    EXPECT_EQ(announcements.DefaultValue("ValueX"), -10.0);
    EXPECT_EQ(announcements.DefaultValue("Duration"), 1.0);
    EXPECT_EQ(reg.Find("HandBrakeController")->DefaultValue("isBrake"), false);
}

TEST_F(CabinTypes, ABusControllerCallReachesTheLeafByName) {
    TestWorld w;
    auto* leaf = w.Add<PassengerAndLagguageDoorAnimation>("Door");
    leaf->isHinged = true;
    Component* found = reg.FindComponentOn(leaf->Object(), "PassengerAndLagguageDoorAnimation");
    // The lookup by type name must return the very component that was added.
    ASSERT_EQ(found, leaf);
    std::string error;
    ASSERT_TRUE(reg.InvokeByName(*found, "DoorAnimation", &error)) << error;
    // No frame has run: the state changes within the call, before the leaf moves.
    EXPECT_TRUE(leaf->isOpened);
}

TEST_F(CabinTypes, AnnouncementAndLayoutControlsReachTheirComponentsThroughSceneEvents) {
    TestWorld w;
    auto chime = AudioClip::Make("Chime", 0.5f);
    auto nextStop = AudioClip::Make("NextStop", 2.0f);
    // Only this clip is passed as a name, so only this one has to be among the assets.
    w.engine().Assets().Add(nextStop);
    auto* source = w.Add<AudioSource>("Speaker");
    source->playOnAwake = false;
    auto* announcements = w.Add<AnnouncementSystem>("Cabin");
    announcements->AnnouncementSource = source;
    announcements->AnnouncementClip = chime;
    auto* layouts = w.Add<MobileControl>("Layouts");
    w.Tick();

    SceneEvent press;  // an announcement control passes its clip by name
    // A call names an object, a component type and a method, and carries its arguments as a JSON
    // array with one element per parameter. PlayAnnouncement also accepts a clip directly; the
    // string leads to the form that looks the clip up.
    press.AddCall(&announcements->Object(), "AnnouncementSystem", "PlayAnnouncement",
                  JsonValue::array({"NextStop"}));
    // The layout index 2 is the highest that MobileControl stores.
    press.AddCall(&layouts->Object(), "MobileControl", "ChangeController", JsonValue::array({2}));
    LogCapture log;
    press.Invoke();
    // The capture began before Invoke, so an error logged by either call would show up here.
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
    EXPECT_EQ(w.store().GetInt(StoreKeys::Controller), 2);
    EXPECT_EQ(source->clip, chime);
    // Just past the lead-in of 0.5 s, so the named announcement has taken over.
    w.RunSeconds(0.6f);
    EXPECT_EQ(source->clip, nextStop);
    EXPECT_TRUE(source->IsPlaying());
}
