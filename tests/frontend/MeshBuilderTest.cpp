// The generated meshes: every shape fills its unit box, and the closed
// primitives turn every face outwards (so back-face culling keeps them).
#include "frontend/MeshBuilder.h"

#include <gtest/gtest.h>

namespace {

Vec3 At(const MeshVertex& v) {
    return {v.x, v.y, v.z};
}

// Kinds are walked by number up to Crossing, so a kind with a higher value would not be tested
// here. Meshes are plain triangle lists without indices, hence the vertex count divisible by 3.
TEST(MeshBuilder, EveryShapeFillsItsUnitBox) {
    for (int k = 0; k <= static_cast<int>(MeshShapeKind::Crossing); ++k) {
        const auto kind = static_cast<MeshShapeKind>(k);
        SCOPED_TRACE(std::string(MeshShape::KindName(kind)));
        const MeshData mesh = MeshBuilder::Build(kind);
        ASSERT_GT(mesh.TriangleCount(), 0u);
        EXPECT_EQ(mesh.vertices.size() % 3, 0u);
        // Details (bumpers, window panes, spokes) may stand a little proud of the box.
        const Vec3 lo = mesh.Min(), hi = mesh.Max();
        // The box runs from -0.5 to 0.5 and details may add 0.06 on each side. That makes the
        // largest span 1.12, which the 0.12 tolerance below matches.
        for (int a = 0; a < 3; ++a) {
            EXPECT_GE(lo[a], -0.56f);
            EXPECT_LE(hi[a], 0.56f);
        }
        // Each shape spans its box (the plane is flat, along y).
        EXPECT_NEAR(hi.x - lo.x, 1.0f, 0.12f);
        // The gate is thin from front to back, so its z span is checked against 0.16 instead of a
        // full unit.
        EXPECT_NEAR(hi.z - lo.z, kind == MeshShapeKind::Gate ? 0.16f : 1.0f, 0.12f);
        if (kind != MeshShapeKind::Plane) {
            EXPECT_NEAR(hi.y - lo.y, 1.0f, 0.12f);
        }
    }
}

// For a convex shape an inner point lies behind every face, so a normal that points away from that
// point points outwards. This would not hold for hollow or bent shapes, which is why only these
// kinds are listed.
TEST(MeshBuilder, ClosedPrimitivesFaceOutwards) {
    for (MeshShapeKind kind : {MeshShapeKind::Box, MeshShapeKind::Cylinder, MeshShapeKind::Sphere,
                               MeshShapeKind::Cone, MeshShapeKind::Wedge}) {
        SCOPED_TRACE(std::string(MeshShape::KindName(kind)));
        const MeshData mesh = MeshBuilder::Build(kind);
        // A point inside (the shapes are convex): the mean of the corners.
        Vec3 centre{0, 0, 0};
        // Corners shared by several triangles count more than once, which may shift the mean but
        // cannot take it out of a convex shape. It need not be the exact middle.
        for (const MeshVertex& v : mesh.vertices) centre += At(v) / static_cast<float>(mesh.vertices.size());
        int inward = 0;
        for (size_t i = 0; i < mesh.vertices.size(); i += 3) {
            const Vec3 a = At(mesh.vertices[i]), b = At(mesh.vertices[i + 1]), c = At(mesh.vertices[i + 2]);
            // The order of the corners sets the direction: counter-clockwise seen from outside
            // gives an outward normal, and swapping two corners flips it.
            const Vec3 n = glm::cross(b - a, c - a);
            // Zero counts as inward too, so a triangle without area, whose cross product is zero,
            // fails the test as well.
            if (glm::dot(n, (a + b + c) / 3.0f - centre) <= 0.0f) ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
}

TEST(MeshBuilder, ModelsKeepTheirDetailsOutOfTheObjectsColour) {
    // The bus's windows stay glass whatever colour the bus is painted.
    const MeshData bus = MeshBuilder::Build(MeshShapeKind::Bus);
    int tinted = 0, fixed = 0;
    // A tint above 0.5 marks a vertex that takes the object's colour. The conditional picks the
    // counter itself, and that one is raised.
    for (const MeshVertex& v : bus.vertices) (v.tint > 0.5f ? tinted : fixed)++;
    EXPECT_GT(tinted, 0);
    EXPECT_GT(fixed, 0);
}

// The corners given run counter-clockwise seen from +Z, so their own normal is (1, 0, 0) x (1, 1,
// 0) = (0, 0, 1). The outward side asked for is -Z, so AddQuad has to reverse the order, and both
// triangles are checked because each has its own winding.
TEST(MeshBuilder, QuadsTurnToTheOutwardSideTheyAreGiven) {
    MeshData m;
    MeshBuilder::AddQuad(m, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, -1}, MeshPaint{});
    ASSERT_EQ(m.vertices.size(), 6u);
    for (size_t i = 0; i < 6; i += 3) {
        const Vec3 n =
            glm::cross(At(m.vertices[i + 1]) - At(m.vertices[i]), At(m.vertices[i + 2]) - At(m.vertices[i]));
        EXPECT_LT(n.z, 0.0f);
    }
}

}  // namespace

#include "frontend/WorldRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

namespace {

// At 20 units ahead the view reaches 20 * tan(30°) * 16 / 9, about 20.5, to each side. The big box
// has its centre outside at x = 40 but starts at x = 20, so testing centres alone would make it
// vanish at the screen's edge. The box around the eye has corners behind the camera and must still
// count as visible.
TEST(WorldRenderer, LeavesOutWhatCannotBeInTheView) {
    // Looking down -Z from the origin, 60 degrees high, 16:9.
    const Mat4 vp = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 500.0f);
    // The scale is applied to the unit box first and the move after it, so the position is not
    // multiplied by the size.
    auto box = [](Vec3 at, float size) { return glm::scale(glm::translate(Mat4(1.0f), at), Vec3(size)); };
    struct Case {
        const char* what;
        Vec3 at;
        float size;
        bool visible;
    } cases[] = {
        {"straight ahead", {0, 0, -20}, 1, true},
        {"behind", {0, 0, 20}, 1, false},
        {"far to the side", {200, 0, -20}, 1, false},
        {"a big box just off the side reaches in", {40, 0, -20}, 40, true},
        {"beyond the far plane", {0, 0, -600}, 1, false},
        {"around the eye", {0, 0, 0}, 2, true},
    };
    for (const Case& c : cases) EXPECT_EQ(WorldRenderer::InView(vp, box(c.at, c.size)), c.visible) << c.what;
}

}  // namespace

// What is drawn depends on kind, size and distance together: the full mesh near by, for some kinds
// a plain box further off, and then nothing.
TEST(WorldRenderer, FarAwaySmallThingsAreLeftOutAndBigOnesDrawnAsBlocks) {
    auto item = [](MeshShapeKind kind, Vec3 size) {
        RenderItem it;
        it.mesh = kind;
        // The size comes from the scale in the model matrix. The item stays at the origin, since
        // the distance is passed to DetailAt separately.
        it.model = glm::scale(Mat4(1.0f), size);
        return it;
    };
    // A mark in the place of a mesh kind that tells the caller to draw nothing.
    const MeshShapeKind out = WorldRenderer::kLeftOut;
    struct Case {
        const char* what;
        RenderItem item;
        float distance;
        MeshShapeKind drawn;
    };
    // The pavement is only 0.15 high yet stays at 600, while the lamp post, 6 high, is gone at
    // 300, so a long side is enough to keep a thing. The bus is an exception: 12 / 900 is about
    // 0.013, less than the 4.4 / 300, about 0.015, at which a car is dropped, and it still keeps
    // its full mesh.
    const std::vector<Case> cases = {
        {"a person near by", item(MeshShapeKind::Person, {0.5f, 1.8f, 0.4f}), 30, MeshShapeKind::Person},
        {"a person far away", item(MeshShapeKind::Person, {0.5f, 1.8f, 0.4f}), 150, out},
        {"a building near by", item(MeshShapeKind::Building, {16, 30, 16}), 80, MeshShapeKind::Building},
        {"a building far away: a block", item(MeshShapeKind::Building, {16, 30, 16}), 400,
         MeshShapeKind::Box},
        {"a car at middle distance: a block", item(MeshShapeKind::Car, {1.9f, 1.5f, 4.4f}), 150,
         MeshShapeKind::Box},
        {"a car far away", item(MeshShapeKind::Car, {1.9f, 1.5f, 4.4f}), 300, out},
        {"a lamp post far away", item(MeshShapeKind::Box, {0.18f, 6, 0.18f}), 300, out},
        {"a long pavement far away stays", item(MeshShapeKind::Box, {3, 0.15f, 110}), 600,
         MeshShapeKind::Box},
        {"a street far away: a block", item(MeshShapeKind::Road, {14, 0.3f, 110}), 500, MeshShapeKind::Box},
        {"the bus, however far", item(MeshShapeKind::Bus, {2.5f, 3, 12}), 900, MeshShapeKind::Bus},
    };
    for (const Case& c : cases) EXPECT_EQ(WorldRenderer::DetailAt(c.item, c.distance), c.drawn) << c.what;
}
