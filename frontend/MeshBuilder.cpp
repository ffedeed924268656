/*
 * Builds shapes as plain triangle lists out of boxes, cylinders, spheres, cones and flat panels.
 * Build picks the shape and, for the models, passes an empty mesh to one of the helpers above it,
 * which appends its parts in turn. Every part ends in AddTriangle, the one place that adds
 * vertices, and it settles the winding from an outward direction, so callers need not care which
 * way round they list the corners. The mesh handed along is the only state. Surface details sit
 * slightly outside the face beneath them, because two faces in one plane would flicker.
 */
#include "frontend/MeshBuilder.h"

#include <cmath>

namespace {

// White with full tint, so the drawn colour is exactly the object's colour. The paints below have
// tint 0 and keep their own colour whatever the object's is.
constexpr MeshPaint kBody{{1, 1, 1}, 1};
constexpr MeshPaint kGlass{{0.13f, 0.18f, 0.25f}, 0};
constexpr MeshPaint kDark{{0.09f, 0.09f, 0.10f}, 0};
constexpr MeshPaint kRubber{{0.07f, 0.07f, 0.07f}, 0};
constexpr MeshPaint kMetal{{0.72f, 0.73f, 0.75f}, 0};
constexpr MeshPaint kHeadlight{{1.0f, 0.96f, 0.82f}, 0};
constexpr MeshPaint kTailLight{{0.85f, 0.08f, 0.06f}, 0};
constexpr MeshPaint kWhite{{0.93f, 0.93f, 0.93f}, 0};
constexpr MeshPaint kSkin{{0.93f, 0.77f, 0.63f}, 0};

MeshVertex Vertex(Vec3 p, Vec2 uv, const MeshPaint& paint) {
    MeshVertex v;
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.u = uv.x;
    v.v = uv.y;
    v.r = paint.rgb.x;
    v.g = paint.rgb.y;
    v.b = paint.rgb.z;
    v.tint = paint.tint;
    return v;
}

// The other two axes follow in cyclic order (x, y, z, x), so going from c0 to c1 turns the same
// way about each axis. For example, Axis(1, 5, 2, 3) is {3, 5, 2}.
Vec3 Axis(int axis, float along, float c0, float c1) {
    // A point whose `axis` coordinate is `along` and whose other two are c0, c1.
    switch (axis) {
        case 0:
            return {along, c0, c1};
        case 1:
            return {c1, along, c0};
        default:
            return {c0, c1, along};
    }
}

// The front is +Z and the doors are on +X. Only the parts in kBody take the object's colour;
// glass, lights and trim keep theirs.
void BuildBus(MeshData& m) {
    MeshBuilder::AddBox(m, {-0.5f, -0.36f, -0.5f}, {0.5f, 0.5f, 0.5f}, kBody);
    MeshBuilder::AddBox(m, {-0.47f, -0.5f, -0.42f}, {0.47f, -0.36f, 0.42f}, kDark);
    // Side windows, in panes, on both sides.
    const int panes = 6;
    for (int side = -1; side <= 1; side += 2) {
        // The panes stand 0.004 outside the body's side at 0.5, so that the two do not share a
        // plane.
        const float x1 = side * 0.504f;
        for (int i = 0; i < panes; ++i) {
            // Each pane gets 0.80 / 6 = 0.133 of the length less 0.008 at either end, which leaves
            // body-coloured posts 0.016 wide. The first pane runs from -0.442 to about -0.325.
            const float z0 = -0.45f + i * (0.80f / panes) + 0.008f;
            const float z1 = -0.45f + (i + 1) * (0.80f / panes) - 0.008f;
            MeshBuilder::AddPanel(m, 0, x1, side, 0.08f, 0.41f, z0, z1, kGlass);
        }
    }
    // Windscreen with its destination sign, rear window.
    MeshBuilder::AddBox(m, {-0.45f, -0.02f, 0.5f}, {0.45f, 0.41f, 0.508f}, kGlass);
    MeshBuilder::AddBox(m, {-0.30f, 0.425f, 0.5f}, {0.30f, 0.48f, 0.51f}, {{1.0f, 0.62f, 0.12f}, 0});
    MeshBuilder::AddBox(m, {-0.38f, 0.14f, -0.508f}, {0.38f, 0.41f, -0.5f}, kGlass);
    // Door frames on the kerb side (+X): front and middle doors.
    for (float zc : {0.36f, 0.0f}) {
        // The layers step outwards: side panes at 0.504, door frame to 0.506, door glass to 0.511.
        // The frame therefore covers any pane behind it, and the glass shows on the frame. Moving
        // one layer means checking the other two.
        MeshBuilder::AddBox(m, {0.5f, -0.34f, zc - 0.065f}, {0.506f, 0.43f, zc + 0.065f},
                            {{0.22f, 0.22f, 0.24f}, 0});
        MeshBuilder::AddBox(m, {0.506f, -0.10f, zc - 0.05f}, {0.511f, 0.40f, zc + 0.05f}, kGlass);
    }
    // Bumpers, lights, the roof unit.
    MeshBuilder::AddBox(m, {-0.5f, -0.40f, 0.5f}, {0.5f, -0.28f, 0.525f}, kDark);
    MeshBuilder::AddBox(m, {-0.5f, -0.40f, -0.525f}, {0.5f, -0.28f, -0.5f}, kDark);
    for (int side = -1; side <= 1; side += 2) {
        // On the side -1 the order flips: xa is -0.33 and xb is -0.46. AddBox needs its low corner
        // first, or the faces would be wound to look inwards, hence the min and max below.
        const float xa = side * 0.33f, xb = side * 0.46f;
        MeshBuilder::AddBox(m, {std::min(xa, xb), -0.25f, 0.5f}, {std::max(xa, xb), -0.16f, 0.51f},
                            kHeadlight);
        MeshBuilder::AddBox(m, {std::min(xa, xb), -0.25f, -0.51f}, {std::max(xa, xb), -0.14f, -0.5f},
                            kTailLight);
    }
    MeshBuilder::AddBox(m, {-0.35f, 0.5f, -0.30f}, {0.35f, 0.53f, 0.20f}, {{0.82f, 0.83f, 0.85f}, 0});
}

void BuildCar(MeshData& m) {
    MeshBuilder::AddBox(m, {-0.5f, -0.28f, -0.5f}, {0.5f, 0.05f, 0.5f}, kBody);
    MeshBuilder::AddBox(m, {-0.42f, 0.05f, -0.30f}, {0.42f, 0.45f, 0.18f}, kBody);
    // This one box makes both side windows. It is 0.008 wider than the cabin on each side but
    // shorter and lower, so only its two X faces come through.
    MeshBuilder::AddBox(m, {-0.428f, 0.10f, -0.27f}, {0.428f, 0.40f, 0.15f}, kGlass);
    MeshBuilder::AddBox(m, {-0.38f, 0.09f, 0.18f}, {0.38f, 0.40f, 0.186f}, kGlass);
    MeshBuilder::AddBox(m, {-0.38f, 0.10f, -0.306f}, {0.38f, 0.40f, -0.30f}, kGlass);
    for (int side = -1; side <= 1; side += 2) {
        // The wheel's centre height and radius belong together: -0.33 - 0.17 = -0.5 puts the tyres
        // on the floor of the unit box. Change one and the car floats or sinks.
        for (float z : {0.32f, -0.32f})
            MeshBuilder::AddCylinder(m, 0, {side * 0.44f, -0.33f, z}, 0.17f, 0.06f, 14, kRubber, kMetal);
        const float xa = side * 0.30f, xb = side * 0.45f;
        MeshBuilder::AddBox(m, {std::min(xa, xb), -0.12f, 0.5f}, {std::max(xa, xb), -0.02f, 0.51f},
                            kHeadlight);
        MeshBuilder::AddBox(m, {std::min(xa, xb), -0.12f, -0.51f}, {std::max(xa, xb), -0.02f, -0.5f},
                            kTailLight);
    }
}

void BuildPerson(MeshData& m) {
    // Facing +Z: legs, body, arms, head and hair.
    const MeshPaint trousers{{0.20f, 0.24f, 0.38f}, 0};
    MeshBuilder::AddBox(m, {-0.30f, -0.5f, -0.35f}, {-0.04f, -0.05f, 0.35f}, trousers);
    MeshBuilder::AddBox(m, {0.04f, -0.5f, -0.35f}, {0.30f, -0.05f, 0.35f}, trousers);
    // The body starts at -0.06, just below the top of the legs at -0.05, so no gap shows at the
    // waist. Body and arms take the object's colour; trousers, skin and hair are fixed.
    MeshBuilder::AddBox(m, {-0.34f, -0.06f, -0.5f}, {0.34f, 0.30f, 0.5f}, kBody);
    MeshBuilder::AddBox(m, {-0.5f, -0.04f, -0.3f}, {-0.35f, 0.28f, 0.3f}, kBody);
    MeshBuilder::AddBox(m, {0.35f, -0.04f, -0.3f}, {0.5f, 0.28f, 0.3f}, kBody);
    MeshBuilder::AddBox(m, {-0.19f, 0.31f, -0.45f}, {0.19f, 0.47f, 0.45f}, kSkin);
    // The hair overlaps the top of the head by 0.01 and is a little wider and deeper, so it closes
    // over the crown instead of sharing faces with it.
    MeshBuilder::AddBox(m, {-0.20f, 0.46f, -0.48f}, {0.20f, 0.5f, 0.48f}, {{0.25f, 0.16f, 0.10f}, 0});
}

void BuildBuilding(MeshData& m) {
    MeshBuilder::AddBox(m, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, kBody);
    const int rows = 6, cols = 4;
    const MeshPaint lit{{0.95f, 0.86f, 0.55f}, 0};
    for (int face = 0; face < 4; ++face) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                // Each row is 0.86 / 6 = 0.143 high and its window fills 55 percent of that. The
                // top row runs from about 0.317 to 0.395, which leaves a plain band under the
                // roof.
                const float y0 = -0.40f + r * (0.86f / rows), y1 = y0 + 0.86f / rows * 0.55f;
                // A window takes the middle half of its column: column 0 spans -0.4375 to -0.3125,
                // and column 3 mirrors it at 0.3125 to 0.4375.
                const float a0 = -0.5f + (c + 0.25f) / cols, a1 = -0.5f + (c + 0.75f) / cols;
                // A fixed formula rather than a random number picks the lit windows, so the mesh
                // is the same on each build. On face 0, row 1, column 1 gives 7 + 3 + 0 = 10 and
                // is lit; row 0, column 1 gives 3 and is dark. Adding the face number shifts the
                // pattern from wall to wall.
                const MeshPaint& p = ((r * 7 + c * 3 + face) % 5 == 0) ? lit : kGlass;
                // AddPanel takes the two free axes in x, y, z order. On the Z walls that is across
                // and then up, on the X walls up and then across, so the argument pairs change
                // places between the cases.
                switch (face) {
                    case 0:
                        MeshBuilder::AddPanel(m, 2, 0.503f, 1, a0, a1, y0, y1, p);
                        break;
                    case 1:
                        MeshBuilder::AddPanel(m, 2, -0.503f, -1, a0, a1, y0, y1, p);
                        break;
                    case 2:
                        MeshBuilder::AddPanel(m, 0, 0.503f, 1, y0, y1, a0, a1, p);
                        break;
                    default:
                        MeshBuilder::AddPanel(m, 0, -0.503f, -1, y0, y1, a0, a1, p);
                        break;
                }
            }
    }
    // Half tint: where the object's colour channel is 0.2, the rim's 0.55 is multiplied by 0.6,
    // halfway between 1 and 0.2.
    const MeshPaint rim{{0.55f, 0.55f, 0.56f}, 0.5f};
    MeshBuilder::AddBox(m, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.53f, -0.46f}, rim);
    MeshBuilder::AddBox(m, {-0.5f, 0.5f, 0.46f}, {0.5f, 0.53f, 0.5f}, rim);
    // The two side strips stop at 0.46, where the full-width front and back strips begin, so the
    // corners are not drawn twice.
    MeshBuilder::AddBox(m, {-0.5f, 0.5f, -0.46f}, {-0.46f, 0.53f, 0.46f}, rim);
    MeshBuilder::AddBox(m, {0.46f, 0.5f, -0.46f}, {0.5f, 0.53f, 0.46f}, rim);
    // The door is on the +Z wall only and ends at -0.40, exactly where the lowest row of windows
    // starts.
    MeshBuilder::AddPanel(m, 2, 0.504f, 1, -0.08f, 0.08f, -0.5f, -0.40f, {{0.30f, 0.20f, 0.12f}, 0});
}

void BuildRoad(MeshData& m) {
    // Full tint on a grey base: the object's colour darkens or shades the asphalt, while the white
    // marks stay white.
    MeshBuilder::AddBox(m, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {{0.26f, 0.26f, 0.28f}, 1});
    const int dashes = 8;
    for (int i = 0; i < dashes; ++i) {
        // A dash covers 0.2 to 0.7 of its eighth, so dash and gap are equally long. The gap left
        // at both ends adds up to one full gap (0.3 + 0.2 of an eighth), which keeps the rhythm
        // when pieces of equal length are laid end to end.
        const float z0 = -0.5f + (i + 0.2f) / dashes, z1 = -0.5f + (i + 0.7f) / dashes;
        // The marks lie 0.02 above the top at 0.5. That gap scales with the road's height: at a
        // height of 0.1 it is 0.002.
        MeshBuilder::AddPanel(m, 1, 0.52f, 1, -0.012f, 0.012f, z0, z1, kWhite);
    }
    MeshBuilder::AddPanel(m, 1, 0.52f, 1, -0.47f, -0.45f, -0.5f, 0.5f, kWhite);
    MeshBuilder::AddPanel(m, 1, 0.52f, 1, 0.45f, 0.47f, -0.5f, 0.5f, kWhite);
}

// A zebra crossing on a piece of street that runs along Z: stripes along Z, side by side across X, kept
// clear of the kerbs.
void BuildCrossing(MeshData& m) {
    MeshBuilder::AddBox(m, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {{0.26f, 0.26f, 0.28f}, 1});
    const int stripes = 6;
    for (int i = 0; i < stripes; ++i) {
        // Each stripe is half of its 0.147 share, with a quarter left free on either side. The row
        // is therefore symmetric, from about -0.403 to 0.403.
        const float x0 = -0.44f + (i + 0.25f) * (0.88f / stripes), x1 = x0 + 0.5f * (0.88f / stripes);
        MeshBuilder::AddPanel(m, 1, 0.52f, 1, x0, x1, -0.4f, 0.4f, kWhite);
    }
}

// The axle runs along X. The hubs span 0.48 to 0.52 and the spokes 0.51 to 0.53, so the spokes
// stand 0.01 out of the hub and stay visible. Only the hubs take the object's colour.
void BuildWheel(MeshData& m) {
    MeshBuilder::AddCylinder(m, 0, {0, 0, 0}, 0.5f, 0.5f, 20, kRubber, kRubber);
    for (int side = -1; side <= 1; side += 2) {
        MeshBuilder::AddCylinder(m, 0, {side * 0.5f, 0, 0}, 0.30f, 0.02f, 16, kBody, kBody);
        // Spokes, so that a turning wheel shows it.
        MeshBuilder::AddBox(m, {side * 0.52f - 0.01f, -0.26f, -0.04f}, {side * 0.52f + 0.01f, 0.26f, 0.04f},
                            kDark);
        MeshBuilder::AddBox(m, {side * 0.52f - 0.01f, -0.04f, -0.26f}, {side * 0.52f + 0.01f, 0.04f, 0.26f},
                            kDark);
    }
}

void BuildGate(MeshData& m) {
    MeshBuilder::AddBox(m, {-0.5f, -0.5f, -0.08f}, {-0.44f, 0.42f, 0.08f}, {{0.45f, 0.45f, 0.47f}, 1});
    MeshBuilder::AddBox(m, {0.44f, -0.5f, -0.08f}, {0.5f, 0.42f, 0.08f}, {{0.45f, 0.45f, 0.47f}, 1});
    const int stripes = 8;
    for (int i = 0; i < stripes; ++i) {
        // Eight stripes of 0.11 fill the space between the posts exactly, from -0.44 to 0.44, each
        // starting where the last one ended. Even ones are red, so the bar starts red and ends
        // white.
        const float x0 = -0.44f + i * (0.88f / stripes), x1 = x0 + 0.88f / stripes;
        const MeshPaint p = (i % 2 == 0) ? MeshPaint{{0.85f, 0.10f, 0.08f}, 0} : kWhite;
        MeshBuilder::AddBox(m, {x0, 0.30f, -0.05f}, {x1, 0.5f, 0.05f}, p);
    }
}

void BuildTree(MeshData& m) {
    // The trunk spans -0.5 to -0.14 and the crown starts at -0.25, so the trunk runs up into the
    // cone and no gap can show. Only the crown is tinted.
    MeshBuilder::AddCylinder(m, 1, {0, -0.32f, 0}, 0.07f, 0.18f, 8, {{0.40f, 0.26f, 0.13f}, 0},
                             {{0.40f, 0.26f, 0.13f}, 0});
    MeshBuilder::AddCone(m, {0, -0.25f, 0}, 0.5f, 0.75f, 12, {{0.22f, 0.55f, 0.22f}, 1});
}

}  // namespace

// The first vertex replaces the starting zero instead of being compared with it; otherwise a mesh
// with x values 2 and 3 would report 0. An empty mesh gives {0, 0, 0}.
Vec3 MeshData::Min() const {
    Vec3 out{0, 0, 0};
    bool first = true;
    for (const MeshVertex& v : vertices) {
        out = first ? Vec3{v.x, v.y, v.z} : glm::min(out, Vec3{v.x, v.y, v.z});
        first = false;
    }
    return out;
}

// Seeded from the first vertex as in Min, here so that a mesh lying wholly below zero does not
// report 0. An empty mesh gives {0, 0, 0}.
Vec3 MeshData::Max() const {
    Vec3 out{0, 0, 0};
    bool first = true;
    for (const MeshVertex& v : vertices) {
        out = first ? Vec3{v.x, v.y, v.z} : glm::max(out, Vec3{v.x, v.y, v.z});
        first = false;
    }
    return out;
}

// The cross product gives the side from which a, b, c run counter-clockwise. If that side points
// away from `outward`, b and c are exchanged: corners (0,0,0), (1,0,0), (0,1,0) face +Z, so with
// outward -Z they are stored as a, c, b. Only the sign of the dot product counts, so `outward` may
// have any length and may be approximate; at exactly zero the given order stays.
void MeshBuilder::AddTriangle(MeshData& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 outward, MeshPaint paint, Vec2 ua,
                              Vec2 ub, Vec2 uc) {
    const Vec3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, outward) < 0.0f) {
        std::swap(b, c);
        // The texture coordinates must move with their corners, or the texture would be mirrored
        // on turned triangles only.
        std::swap(ub, uc);
    }
    // Vertices are not shared between triangles. They are pushed in threes, which TriangleCount
    // and the triangle list rely on.
    mesh.vertices.push_back(Vertex(a, ua, paint));
    mesh.vertices.push_back(Vertex(b, ub, paint));
    mesh.vertices.push_back(Vertex(c, uc, paint));
}

// Splits the face along the diagonal from a to c. The corners must go round the edge in either
// direction; listed crosswise, the two triangles would overlap and leave part of the face open.
void MeshBuilder::AddQuad(MeshData& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, MeshPaint paint) {
    AddTriangle(mesh, a, b, c, outward, paint, {0, 0}, {1, 0}, {1, 1});
    AddTriangle(mesh, a, c, d, outward, paint, {0, 0}, {1, 1}, {0, 1});
}

void MeshBuilder::AddPanel(MeshData& mesh, int axis, float at, float outward, float u0, float u1, float v0,
                           float v1, MeshPaint paint) {
    auto point = [&](float u, float v) {
        switch (axis) {
            case 0:
                return Vec3{at, u, v};
            case 1:
                return Vec3{u, at, v};
            default:
                return Vec3{u, v, at};
        }
    };
    Vec3 out{0, 0, 0};
    // Only the sign of `outward` is used, and zero counts as positive. The ranges may be given in
    // either order, since AddTriangle sets the winding.
    out[axis] = outward < 0 ? -1.0f : 1.0f;
    AddQuad(mesh, point(u0, v0), point(u1, v0), point(u1, v1), point(u0, v1), out, paint);
}

void MeshBuilder::AddBox(MeshData& mesh, Vec3 lo, Vec3 hi, MeshPaint paint) {
    // Corners 0 to 3 go round the low Z face, and 4 to 7 are the same corners at high Z. The faces
    // below pick from these by index, so a new order here would break all six.
    const Vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                       {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    AddQuad(mesh, p[4], p[5], p[6], p[7], {0, 0, 1}, paint);   // +Z
    AddQuad(mesh, p[1], p[0], p[3], p[2], {0, 0, -1}, paint);  // -Z
    AddQuad(mesh, p[5], p[1], p[2], p[6], {1, 0, 0}, paint);   // +X
    AddQuad(mesh, p[0], p[4], p[7], p[3], {-1, 0, 0}, paint);  // -X
    AddQuad(mesh, p[7], p[6], p[2], p[3], {0, 1, 0}, paint);   // +Y
    AddQuad(mesh, p[0], p[1], p[5], p[4], {0, -1, 0}, paint);  // -Y
}

// Each segment adds four triangles: two for its strip of the side and one for each cap. 24
// segments make 96 triangles.
void MeshBuilder::AddCylinder(MeshData& mesh, int axis, Vec3 center, float radius, float halfLength,
                              int segments, MeshPaint side, MeshPaint caps) {
    // Fewer than three segments would enclose no volume, and zero would divide by zero below.
    segments = std::max(segments, 3);
    const Vec3 axisDir = Axis(axis, 1, 0, 0);
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * Math::Pi * i / segments, a1 = 2.0f * Math::Pi * (i + 1) / segments;
        const float c0 = std::cos(a0) * radius, s0 = std::sin(a0) * radius;
        const float c1 = std::cos(a1) * radius, s1 = std::sin(a1) * radius;
        const Vec3 b0 = center + Axis(axis, -halfLength, c0, s0),
                   b1 = center + Axis(axis, -halfLength, c1, s1);
        const Vec3 t0 = center + Axis(axis, halfLength, c0, s0), t1 = center + Axis(axis, halfLength, c1, s1);
        // The direction through the middle of the segment is square to its flat strip, so the
        // winding test is clear for both triangles.
        const Vec3 out = Axis(axis, 0, std::cos((a0 + a1) * 0.5f), std::sin((a0 + a1) * 0.5f));
        MeshBuilder::AddTriangle(mesh, b0, b1, t1, out, side, {float(i) / segments, 0},
                                 {float(i + 1) / segments, 0}, {float(i + 1) / segments, 1});
        MeshBuilder::AddTriangle(mesh, b0, t1, t0, out, side, {float(i) / segments, 0},
                                 {float(i + 1) / segments, 1}, {float(i) / segments, 1});
        // The caps are fans round the centre points. Their texture coordinates are 0.5 plus the
        // offset, so a radius of 0.5 uses the whole texture and a larger one runs past its edges.
        const Vec3 top = center + axisDir * halfLength, bottom = center - axisDir * halfLength;
        MeshBuilder::AddTriangle(mesh, top, t0, t1, axisDir, caps, {0.5f, 0.5f}, {0.5f + c0, 0.5f + s0},
                                 {0.5f + c1, 0.5f + s1});
        MeshBuilder::AddTriangle(mesh, bottom, b1, b0, -axisDir, caps, {0.5f, 0.5f}, {0.5f + c1, 0.5f + s1},
                                 {0.5f + c0, 0.5f + s0});
    }
}

void MeshBuilder::AddSphere(MeshData& mesh, Vec3 center, Vec3 radii, int rings, int segments,
                            MeshPaint paint) {
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    // Gives points on a sphere of radius 1; `at` below stretches and moves them. Ring 0 is the top
    // pole, ring `rings` the bottom one, and with 12 rings ring 6 is the equator.
    auto point = [&](int ring, int seg) {
        const float theta = Math::Pi * ring / rings;  // 0 at the top
        const float phi = 2.0f * Math::Pi * seg / segments;
        return Vec3{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const Vec3 a = point(r, s), b = point(r, s + 1), c = point(r + 1, s + 1), d = point(r + 1, s);
            // Taken on the unit sphere before stretching. With positive radii it still lies on the
            // outer side of the stretched face, which is all AddTriangle needs.
            const Vec3 out = Math::Normalize(a + b + c + d);
            auto at = [&](Vec3 unit) { return center + unit * radii; };
            const Vec2 ua{float(s) / segments, 1.0f - float(r) / rings};
            const Vec2 ub{float(s + 1) / segments, 1.0f - float(r) / rings};
            const Vec2 uc{float(s + 1) / segments, 1.0f - float(r + 1) / rings};
            const Vec2 ud{float(s) / segments, 1.0f - float(r + 1) / rings};
            // At the poles a ring shrinks to a point: a and b meet in the first ring, c and d in
            // the last. The triangle that would have no area is left out there, so 12 rings and 18
            // segments give 18 * 22 = 396 triangles.
            if (r != 0) MeshBuilder::AddTriangle(mesh, at(a), at(b), at(c), out, paint, ua, ub, uc);
            if (r != rings - 1) MeshBuilder::AddTriangle(mesh, at(a), at(c), at(d), out, paint, ua, uc, ud);
        }
}

void MeshBuilder::AddCone(MeshData& mesh, Vec3 baseCenter, float radius, float height, int segments,
                          MeshPaint paint) {
    segments = std::max(segments, 3);
    const Vec3 apex = baseCenter + Vec3{0, height, 0};
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * Math::Pi * i / segments, a1 = 2.0f * Math::Pi * (i + 1) / segments;
        const Vec3 p0 = baseCenter + Vec3{std::cos(a0) * radius, 0, std::sin(a0) * radius};
        const Vec3 p1 = baseCenter + Vec3{std::cos(a1) * radius, 0, std::sin(a1) * radius};
        // The slope's normal rises by radius / height for each unit outwards, 0.5 for a radius of
        // 0.5 and a height of 1. The lower limit on the height avoids a division by zero for a
        // flat cone.
        const Vec3 mid = Math::Normalize(
            Vec3{std::cos((a0 + a1) * 0.5f), radius / std::max(height, 1e-4f), std::sin((a0 + a1) * 0.5f)});
        MeshBuilder::AddTriangle(mesh, p0, p1, apex, mid, paint);
        MeshBuilder::AddTriangle(mesh, baseCenter, p1, p0, {0, -1, 0}, paint);
    }
}

MeshData MeshBuilder::Build(MeshShapeKind kind) {
    MeshData m;
    const Vec3 lo{-0.5f, -0.5f, -0.5f}, hi{0.5f, 0.5f, 0.5f};
    switch (kind) {
        case MeshShapeKind::Box:
            AddBox(m, lo, hi, kBody);
            break;
        case MeshShapeKind::Cylinder:
            AddCylinder(m, 1, {0, 0, 0}, 0.5f, 0.5f, 24, kBody, kBody);
            break;
        case MeshShapeKind::Sphere:
            AddSphere(m, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, 12, 18, kBody);
            break;
        case MeshShapeKind::Capsule:
            // The cylinder covers the middle half of the height, and the flattened spheres,
            // centred on its ends, reach exactly 0.5 and -0.5. They are whole spheres, so their
            // inner halves lie hidden inside.
            AddCylinder(m, 1, {0, 0, 0}, 0.5f, 0.25f, 18, kBody, kBody);
            AddSphere(m, {0, 0.25f, 0}, {0.5f, 0.25f, 0.5f}, 8, 18, kBody);
            AddSphere(m, {0, -0.25f, 0}, {0.5f, 0.25f, 0.5f}, 8, 18, kBody);
            break;
        case MeshShapeKind::Cone:
            AddCone(m, {0, -0.5f, 0}, 0.5f, 1.0f, 24, kBody);
            break;
        case MeshShapeKind::Plane:
            // A single face without thickness, at height 0 and looking up; there is no face for
            // the underside.
            AddQuad(m, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0},
                    kBody);
            break;
        case MeshShapeKind::Wedge: {
            // A ramp: full height along the -Z edge, falling to the floor at +Z. The slope's
            // outward direction {0, 1, 1} points up and forwards, and two triangles close the
            // sides.
            const Vec3 b0{-0.5f, -0.5f, -0.5f}, b1{0.5f, -0.5f, -0.5f}, b2{0.5f, -0.5f, 0.5f},
                b3{-0.5f, -0.5f, 0.5f}, t0{-0.5f, 0.5f, -0.5f}, t1{0.5f, 0.5f, -0.5f};
            AddQuad(m, b0, b1, b2, b3, {0, -1, 0}, kBody);
            AddQuad(m, b0, b1, t1, t0, {0, 0, -1}, kBody);
            AddQuad(m, t0, t1, b2, b3, {0, 1, 1}, kBody);
            AddTriangle(m, b0, b3, t0, {-1, 0, 0}, kBody);
            AddTriangle(m, b1, b2, t1, {1, 0, 0}, kBody);
            break;
        }
        case MeshShapeKind::Bus:
            BuildBus(m);
            break;
        case MeshShapeKind::Car:
            BuildCar(m);
            break;
        case MeshShapeKind::Person:
            BuildPerson(m);
            break;
        case MeshShapeKind::Building:
            BuildBuilding(m);
            break;
        case MeshShapeKind::Road:
            BuildRoad(m);
            break;
        case MeshShapeKind::Wheel:
            BuildWheel(m);
            break;
        case MeshShapeKind::Gate:
            BuildGate(m);
            break;
        case MeshShapeKind::Tree:
            BuildTree(m);
            break;
        case MeshShapeKind::Crossing:
            BuildCrossing(m);
            break;
    }
    // A kind that has no case above would come back as an empty mesh, so a new kind needs its case
    // here.
    return m;
}
