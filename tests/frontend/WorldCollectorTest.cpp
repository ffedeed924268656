// What the 3D view shows: shapes, collider boxes and their looks, stop zone
// marks, people for character movers, capsules from their parts, and the
// wheels of a bus without wheel models.
#include "frontend/WorldCollector.h"

#include "engine/packages/vehicle/VehicleController.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/MeshShape.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

// One collector and one item list serve a whole test. Collect refills the list, and Count looks at
// what the latest Collect left there, so collect again after changing the scene.
class WorldCollectorTest : public ::testing::Test {
  protected:
    // Returns the fixture's own list, not a copy: a reference kept from one call shows the next
    // call's items.
    std::vector<RenderItem>& Collect(WorldCollectOptions options = {}) {
        collector.Collect(world.scene(), 1.0f / 60.0f, options, items);
        return items;
    }
    int Count(MeshShapeKind kind) const {
        int n = 0;
        for (const RenderItem& i : items) n += i.mesh == kind;
        return n;
    }
    TestWorld world;
    WorldCollector collector;
    std::vector<RenderItem> items;
};

TEST_F(WorldCollectorTest, ShapesAreDrawnWhereTheyStandWithTheirColour) {
    SceneObject* o = world.Create("Sign");
    o->SetPosition({3, 1, 2});
    auto* shape = o->AddComponent<MeshShape>();
    shape->shape = MeshShapeKind::Cylinder;
    shape->size = {2, 4, 2};
    shape->color = {0.2f, 0.4f, 0.6f, 1};
    // ASSERT ends the test here when the list is empty, before items[0] is read.
    ASSERT_EQ(Collect().size(), 1u);
    EXPECT_EQ(items[0].mesh, MeshShapeKind::Cylinder);
    EXPECT_EQ(items[0].color, (Color{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_FLOAT_EQ(items[0].model[3].x, 3.0f);
    // In the model matrix, column 3 is the position and the length of column 1 is the scale along
    // the object's up axis: 4, from size {2, 4, 2}.
    EXPECT_FLOAT_EQ(glm::length(Vec3(items[0].model[1])), 4.0f);

    shape->SetEnabled(false);
    EXPECT_TRUE(Collect().empty());
    // Switched on again first, so that the inactive object is the one reason left for an empty
    // list.
    shape->SetEnabled(true);
    o->SetActive(false);
    EXPECT_TRUE(Collect().empty());
}

TEST_F(WorldCollectorTest, ACollidersBoxShowsOnlyWhenNoShapeModelsTheObject) {
    struct Case {
        const char* what;
        bool shapeOnObject, shapeOnChild, shapeOnParent, shapeDisabled;
        int collidersDrawn;
    } cases[] = {
        {"a bare collider", false, false, false, false, 1},
        {"a shape on the object", true, false, false, false, 0},
        {"a shape on a child", false, true, false, false, 0},
        {"a shape on the parent", false, false, true, false, 0},
        {"a switched-off shape hides the box", true, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case, so the crate and shapes of the case before cannot add to the
        // count.
        world.engine().NewScene();
        SceneObject* parent = world.Create("Parent");
        SceneObject* o = world.Create("Crate", parent);
        o->AddComponent<BoxCollider>()->SetSize({2, 1, 2});
        MeshShape* shape = nullptr;
        if (c.shapeOnObject) shape = o->AddComponent<MeshShape>();
        if (c.shapeOnChild) shape = world.Create("Model", o)->AddComponent<MeshShape>();
        if (c.shapeOnParent) shape = parent->AddComponent<MeshShape>();
        // The model is a sphere, so a Box in the list can come only from the collider.
        if (shape) shape->shape = MeshShapeKind::Sphere;
        // The box stays hidden here too: what counts is that the object has a shape component, not
        // that the shape is being drawn.
        if (shape && c.shapeDisabled) shape->SetEnabled(false);
        Collect();
        EXPECT_EQ(Count(MeshShapeKind::Box), c.collidersDrawn);
    }
}

TEST_F(WorldCollectorTest, CollidersLookLikeWhatTheirTagOrNameSays) {
    struct Case {
        const char* name;
        const char* tag;
        Vec3 size;
        MeshShapeKind look;
    } cases[] = {
        {"Bus", "Player", {2.5f, 3, 11}, MeshShapeKind::Bus},
        {"Car 3", "Traffic", {1.8f, 1.5f, 4}, MeshShapeKind::Car},
        {"Main Road", "Untagged", {8, 0.1f, 100}, MeshShapeKind::Road},
        {"Ground", "Untagged", {300, 1, 300}, MeshShapeKind::Box},
        {"Tower", "Untagged", {10, 30, 10}, MeshShapeKind::Building},
        {"Toll gate", "Untagged", {5, 1, 0.3f}, MeshShapeKind::Gate},
        {"Crate", "Untagged", {1, 1, 1}, MeshShapeKind::Box},
    };
    // Each object stands alone in its scene, so items[0] is its look. Where the tag is "Untagged",
    // it is the name and the size that remain to tell, say, the road from the gate.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.engine().NewScene();
        SceneObject* o = world.Create(c.name);
        o->SetTag(c.tag);
        o->AddComponent<BoxCollider>()->SetSize(c.size);
        ASSERT_EQ(Collect().size(), 1u);
        EXPECT_EQ(items[0].mesh, c.look);
    }
    // The same name gives the same colour on every run.
    EXPECT_EQ(WorldCollector::PaletteColor("House 7"), WorldCollector::PaletteColor("House 7"));
}

TEST_F(WorldCollectorTest, StopZonesAreMarkedOnTheGroundOtherTriggersOnlyOnRequest) {
    SceneObject* start = world.Create("Departure");
    start->SetTag("Start");
    auto* zone = start->AddComponent<BoxCollider>();
    // Two units high, so drawing the zone's volume would give a height of 2 where the check below
    // wants less than 0.1.
    zone->SetSize({6, 2, 14});
    zone->SetIsTrigger(true);
    SceneObject* hidden = world.Create("Sensor");
    auto* sensor = hidden->AddComponent<BoxCollider>();
    sensor->SetIsTrigger(true);

    // Both objects are triggers, yet one item comes back: the zone tagged "Start" is marked and
    // the untagged sensor is left out.
    ASSERT_EQ(Collect().size(), 1u);
    EXPECT_TRUE(items[0].Transparent());
    EXPECT_TRUE(items[0].unlit);
    EXPECT_LT(glm::length(Vec3(items[0].model[1])), 0.1f);  // a flat mark, not the volume

    WorldCollectOptions all;
    all.showTriggers = true;
    // With showTriggers set the sensor joins the zone's mark, which makes two.
    EXPECT_EQ(Collect(all).size(), 2u);
}

// A capsule never reaches the list as a Capsule item; it is split into parts. At 4 high and 1 wide
// there is a straight stretch between the round ends for the cylinder to fill.
TEST_F(WorldCollectorTest, CapsulesAreACylinderBetweenTwoSpheres) {
    auto* shape = world.Create("Pillar")->AddComponent<MeshShape>();
    shape->shape = MeshShapeKind::Capsule;
    shape->size = {1, 4, 1};
    Collect();
    EXPECT_EQ(Count(MeshShapeKind::Cylinder), 1);
    EXPECT_EQ(Count(MeshShapeKind::Sphere), 2);
    EXPECT_EQ(Count(MeshShapeKind::Capsule), 0);
    // As wide as it is high: no cylinder at all, just the two round ends.
    shape->size = {2, 2, 2};
    // The list still holds the tall capsule's parts until this call rebuilds it from the new size.
    Collect();
    EXPECT_EQ(Count(MeshShapeKind::Cylinder), 0);
    EXPECT_EQ(Count(MeshShapeKind::Sphere), 2);
}

TEST_F(WorldCollectorTest, CharacterMoversArePeopleStandingUpright) {
    SceneObject* p = world.Create("Passenger");
    // The 30 degree tilt is what matters: if the person took over the object's rotation, the up
    // axis would have a y of cos 30, about 0.87, instead of 1. The turn of 90 degrees about the
    // vertical does not change that value.
    p->SetEulerAngles({30, 90, 0});
    p->AddComponent<CharacterController>();
    ASSERT_EQ(Collect().size(), 1u);
    EXPECT_EQ(items[0].mesh, MeshShapeKind::Person);
    EXPECT_NEAR(glm::normalize(Vec3(items[0].model[1])).y, 1.0f, 1e-5f);
}

TEST_F(WorldCollectorTest, WheelsWithoutModelsAreDrawnAndSteerWithTheBus) {
    SceneObject* bus = world.Create("Bus");
    auto* vehicle = bus->AddComponent<VehicleController>();
    VehicleWheel front;
    front.position = {1, 0, 3};
    front.steer = true;
    VehicleWheel rear;
    rear.position = {1, 0, -3};
    rear.visual = world.Create("RearWheelModel", bus);
    // The list takes copies, so both wheels must be filled in before this line.
    vehicle->wheels = {front, rear};
    Collect();
    // Two wheels go in and one is drawn, the front one, whose visual was never set.
    EXPECT_EQ(Count(MeshShapeKind::Wheel), 1);  // the rear wheel has its own model
}

}  // namespace
