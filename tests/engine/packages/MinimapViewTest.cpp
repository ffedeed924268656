// The platform minimap: the process-wide target slot reaches every minimap on
// the next frame, and world points map onto the map around the target.
#include "engine/packages/minimap/MinimapView.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

class MinimapViewTest : public ::testing::Test {
  protected:
    ~MinimapViewTest() override { MinimapView::SetGlobalTarget(nullptr); }
    TestWorld world;
};

TEST_F(MinimapViewTest, TheGlobalSlotIsCopiedIntoTheTargetOnEveryFrame) {
    auto* map = world.Add<MinimapView>("Map");
    SceneObject* own = world.Create("OwnTarget");
    map->target = own;
    world.Tick();
    EXPECT_EQ(map->target.Get(), own);  // an empty slot leaves the scene's target

    SceneObject* bus = world.Create("Bus");
    MinimapView::SetGlobalTarget(bus);
    EXPECT_EQ(map->target.Get(), own);
    world.Tick();
    EXPECT_EQ(map->target.Get(), bus);

    map->target = own;  // overwritten again on the next frame
    world.Tick();
    EXPECT_EQ(map->target.Get(), bus);

    // A minimap made later follows the slot too.
    auto* second = world.Add<MinimapView>("Map2");
    world.Tick();
    EXPECT_EQ(second->target.Get(), bus);

    // A destroyed target reads as gone, never dangles.
    world.scene().Destroy(bus);
    world.Tick();
    world.Tick();
    EXPECT_EQ(MinimapView::GlobalTarget(), nullptr);
    EXPECT_EQ(map->target.Get(), nullptr);
}

TEST_F(MinimapViewTest, WorldPointsMapAroundTheTargetWithItsHeadingUp) {
    auto* map = world.Add<MinimapView>("Map");
    map->viewSize = 100.0f;
    SceneObject* bus = world.Create("Bus");
    bus->SetPosition({10, 0, 20});
    bus->SetEulerAngles({0, 90, 0});  // facing +X
    map->target = bus;

    struct Case {
        const char* name;
        Vec3 world;
        Vec2 expected;
    } cases[] = {
        {"the target", {10, 5, 20}, {0.5f, 0.5f}},    {"ahead", {30, 0, 20}, {0.5f, 0.7f}},
        {"behind", {-10, 0, 20}, {0.5f, 0.3f}},       {"to the right", {10, 0, 0}, {0.7f, 0.5f}},
        {"off the map", {10, 0, 120}, {-0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec2 p = map->WorldToMap(c.world);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
    }
    EXPECT_NEAR(map->MapRotation(), 90.0f, 1e-3f);
    EXPECT_TRUE(map->OnMap({30, 0, 20}));
    EXPECT_FALSE(map->OnMap({10, 0, 120}));

    // A map that does not turn keeps north (+Z) up.
    map->rotateWithTarget = false;
    const Vec2 p = map->WorldToMap({10, 0, 40});
    EXPECT_NEAR(p.x, 0.5f, 1e-4f);
    EXPECT_NEAR(p.y, 0.7f, 1e-4f);
}

}  // namespace
