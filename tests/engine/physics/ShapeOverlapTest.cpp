// Exact shape tests behind the trigger volumes: near misses that bounding
// boxes would count as overlaps.
#include "engine/physics/ShapeOverlap.h"

#include <gtest/gtest.h>

using namespace ShapeOverlap;

TEST(ShapeOverlap, BoxesAgainstBoxes) {
    struct Case {
        const char* name;
        Box a, b;
        bool overlap;
    };
    const Box unit = MakeBox({0, 0, 0}, Quat{1, 0, 0, 0}, {0.5f, 0.5f, 0.5f});
    const Quat yaw45 = Math::Euler(0, 45, 0);
    const Case cases[] = {
        {"apart on x", unit, MakeBox({1.01f, 0, 0}, Quat{1, 0, 0, 0}, {0.5f, 0.5f, 0.5f}), false},
        {"faces touching", unit, MakeBox({1.0f, 0, 0}, Quat{1, 0, 0, 0}, {0.5f, 0.5f, 0.5f}), true},
        {"inside", MakeBox({0, 0, 0}, Quat{1, 0, 0, 0}, {5, 5, 5}), unit, true},
        // A turned box whose bounds reach the corner region but whose body does not.
        {"turned, corner gap", unit, MakeBox({1.2f, 0, 1.2f}, yaw45, {0.5f, 0.5f, 0.5f}), false},
        {"turned, edge into face", unit, MakeBox({1.15f, 0, 0}, yaw45, {0.5f, 0.5f, 0.5f}), true},
        // Edge against edge: only the cross-product axes separate these.
        {"crossed edges apart", MakeBox({0, 0, 0}, Math::Euler(45, 0, 0), {0.5f, 0.5f, 0.5f}),
         MakeBox({0, 1.45f, 0}, Math::Euler(0, 0, 45), {0.5f, 0.5f, 0.5f}), false},
        {"crossed edges meeting", MakeBox({0, 0, 0}, Math::Euler(45, 0, 0), {0.5f, 0.5f, 0.5f}),
         MakeBox({0, 1.38f, 0}, Math::Euler(0, 0, 45), {0.5f, 0.5f, 0.5f}), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Overlap(c.a, c.b), c.overlap) << c.name;
        EXPECT_EQ(Overlap(c.b, c.a), c.overlap) << c.name << " (swapped)";
    }
}

TEST(ShapeOverlap, CapsulesAgainstBoxesAndCapsules) {
    const Box unit = MakeBox({0, 0, 0}, Quat{1, 0, 0, 0}, {0.5f, 0.5f, 0.5f});
    const Capsule upright{{1.3f, -1, 0}, {1.3f, 1, 0}, 0.5f};
    EXPECT_FALSE(Overlap(unit, upright));
    EXPECT_TRUE(Overlap(unit, Capsule{{1.0f, -1, 0}, {1.0f, 1, 0}, 0.5f}));
    // Beside a corner: within the bounds' reach, but the rounded side misses.
    EXPECT_FALSE(Overlap(unit, Capsule{{0.9f, -1, 0.9f}, {0.9f, 1, 0.9f}, 0.5f}));
    EXPECT_TRUE(Overlap(unit, Capsule{{0.8f, -1, 0.8f}, {0.8f, 1, 0.8f}, 0.5f}));
    // The segment passing through the box.
    EXPECT_TRUE(Overlap(unit, Capsule{{-3, 0, 0}, {3, 0, 0}, 0.01f}));
    EXPECT_TRUE(Overlap(Capsule{{0, 0, 0}, {0, 2, 0}, 0.5f}, Capsule{{0.99f, 1, 0}, {3, 1, 0}, 0.5f}));
    EXPECT_FALSE(Overlap(Capsule{{0, 0, 0}, {0, 2, 0}, 0.5f}, Capsule{{1.01f, 1, 0}, {3, 1, 0}, 0.5f}));
    EXPECT_NEAR(SegmentSegmentDistanceSq({0, 0, 0}, {1, 0, 0}, {0.5f, 1, -1}, {0.5f, 1, 1}), 1.0f, 1e-6f);
    EXPECT_NEAR(SegmentBoxDistanceSq({2, 2, 0}, {2, 3, 0}, unit), 1.5f * 1.5f * 2, 1e-4f);
}
