// The cabin classes are found by the exact names scene files and delayed calls use.
#include "cabin/PassengerAndLagguageDoorAnimation.h"
#include "cabin/Register.h"
#include "engine/anim/RegisterMedia.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RegisterUi.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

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

struct CabinTypes : ::testing::Test {
    TypeRegistry& reg = TypeRegistry::Global();
    CabinTypes() {
        RegisterUiTypes(reg);
        RegisterMediaTypes(reg);
        RegisterCabinTypes(reg);
    }
};

}  // namespace

TEST_F(CabinTypes, NamesAndDefaults) {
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const TypeInfo* t = reg.Find(c.type);
        ASSERT_TRUE(t);
        EXPECT_EQ(Fields(*t), c.fields);
        EXPECT_EQ(Methods(*t), c.methods);
    }
    const TypeInfo& leaf = *reg.Find("PassengerAndLagguageDoorAnimation");
    EXPECT_EQ(leaf.DefaultValue("Duration"), 1.0);
    EXPECT_EQ(leaf.DefaultValue("Delay"), 0.5);
    EXPECT_EQ(leaf.DefaultValue("temp"), true);
    EXPECT_EQ(leaf.DefaultValue("isOpened"), false);
    const TypeInfo& opener = *reg.Find("VehicleDoorOpener");
    EXPECT_EQ(opener.DefaultValue("AnimSpeedPassengerDoor"), 1.0);
    EXPECT_EQ(opener.DefaultValue("temp"), true);
    EXPECT_EQ(opener.DefaultValue("Pdoors"), JsonValue::array());
    const TypeInfo& horn = *reg.Find("VehicleHorn");
    EXPECT_FLOAT_EQ(horn.DefaultValue("minHornDuration").get<float>(), 0.05f);
    EXPECT_EQ(horn.DefaultValue("animationSpeed"), 10.0);
    EXPECT_EQ(horn.DefaultValue("hornStopPending"), false);
}

TEST_F(CabinTypes, ABusControllerCallReachesTheLeafByName) {
    TestWorld w;
    auto* leaf = w.Add<PassengerAndLagguageDoorAnimation>("Door");
    leaf->isHinged = true;
    Component* found = reg.FindComponentOn(leaf->Object(), "PassengerAndLagguageDoorAnimation");
    ASSERT_EQ(found, leaf);
    std::string error;
    ASSERT_TRUE(reg.InvokeByName(*found, "DoorAnimation", &error)) << error;
    EXPECT_TRUE(leaf->isOpened);
}
