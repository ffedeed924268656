// The packages' classes under their registered names, as scenes and the
// automation protocol reach them.
#include "engine/packages/RegisterPackages.h"

#include "engine/packages/ads/AdsTypes.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/packages/vehicle/VehicleInputButton.h"
#include "engine/reflect/TypeRegistry.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

TEST(RegisterPackagesTest, NamesFieldsAndOperationsAreReachable) {
    TypeRegistry& reg = TypeRegistry::Global();
    // Fills the process-wide registry, so the lookups below go by the registered names and not by
    // C++ types.
    RegisterPackageTypes(reg);
    for (const char* name : {"VehicleController", "VehicleCamera", "VehicleInputButton", "VehicleEnterExit",
                             "MinimapView", "VehicleWheel"})
        EXPECT_NE(reg.Find(name), nullptr) << name;

    // The vehicle flags are shared by the whole process; resetting them here and at the end keeps
    // this test and others apart.
    VehicleController::ResetSharedState();
    TestWorld world;
    auto* bus = world.Add<VehicleController>("Bus");
    world.Tick();
    std::string error;
    // The arguments are throttle, brake, steer and handbrake in that order, so -1.0 in third place
    // arrives as steer.
    ASSERT_TRUE(reg.Invoke(*bus, "SetExternalInput", JsonValue::array({0.5, 0.0, -1.0, true}), nullptr,
                           nullptr, &error))
        << error;
    EXPECT_FLOAT_EQ(bus->ExternalInput().throttle, 0.5f);
    EXPECT_FLOAT_EQ(bus->ExternalInput().steer, -1.0f);
    EXPECT_TRUE(bus->ExternalInput().handbrake);

    JsonValue value;
    ASSERT_TRUE(reg.GetField(*bus, "drivingDirection", nullptr, value, &error)) << error;
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(reg.Invoke(*bus, "ToggleEngine", JsonValue::array(), nullptr, nullptr, &error)) << error;
    ASSERT_TRUE(reg.GetField(*bus, "engineRunning", nullptr, value, &error)) << error;
    // The engine was running by default, and a running engine stops at once, so no frame is needed
    // before reading the field.
    EXPECT_EQ(value, false);
    EXPECT_FALSE(reg.SetField(*bus, "engineRunning", true, nullptr, &error));  // read-only

    auto* button = world.Add<VehicleInputButton>("Handbrake");
    // An enum field is written by the name of its value, and the read below shows it converted.
    ASSERT_TRUE(reg.SetField(*button, "input", "Handbrake", nullptr, &error)) << error;
    ASSERT_TRUE(reg.Invoke(*button, "SetHeld", JsonValue::array({true}), nullptr, nullptr, &error)) << error;
    EXPECT_EQ(button->input, VehicleButtonInput::Handbrake);
    EXPECT_TRUE(button->IsHeld());
    // A name outside the enum is refused with false.
    EXPECT_FALSE(reg.SetField(*button, "input", "Horn", nullptr, &error));
    VehicleController::ResetSharedState();
}

}  // namespace
