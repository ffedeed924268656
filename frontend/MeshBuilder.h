// MeshBuilder: the triangle meshes of the 3D view - primitive shapes and the
// small generated models (bus, car, person, building, road, wheel, gate,
// tree), each filling the unit box from -0.5 to 0.5 on every axis, so that
// a MeshShape's size scales it to its place.
//
// Vertices carry a colour and a tint weight: the drawn colour is the vertex
// colour times mix(1, the object's colour, weight), so a bus's body takes
// the scene's colour while its windows stay glass. Faces turn outwards
// (counter-clockwise seen from outside); lighting is flat, worked out per
// pixel from the surface, so vertices need no normals. No GL here: the
// meshes are plain data (tests check them without a display).
#pragma once

#include "engine/core/Math.h"
#include "engine/render/MeshShape.h"

#include <vector>

struct MeshVertex {
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0;
    float r = 1, g = 1, b = 1;
    float tint = 1;  // 0: the vertex colour alone; 1: times the object's colour
};

struct MeshData {
    std::vector<MeshVertex> vertices;  // a triangle list
    size_t TriangleCount() const { return vertices.size() / 3; }
    Vec3 Min() const;
    Vec3 Max() const;
};

// A colour of a model part and how much the object's colour tints it.
struct MeshPaint {
    Vec3 rgb{1, 1, 1};
    float tint = 1.0f;
};

class MeshBuilder {
  public:
    // The mesh of a shape or model in the unit box. The capsule's ends are
    // only round at a height twice its width (the front end draws capsules
    // from a cylinder and two spheres instead).
    static MeshData Build(MeshShapeKind kind);

    // Pieces (the min and max corners in the unit box's space).
    static void AddBox(MeshData& mesh, Vec3 min, Vec3 max, MeshPaint paint);
    // A cylinder along one axis (0 x, 1 y, 2 z) with caps.
    static void AddCylinder(MeshData& mesh, int axis, Vec3 center, float radius, float halfLength,
                            int segments, MeshPaint side, MeshPaint caps);
    static void AddSphere(MeshData& mesh, Vec3 center, Vec3 radii, int rings, int segments, MeshPaint paint);
    static void AddCone(MeshData& mesh, Vec3 baseCenter, float radius, float height, int segments,
                        MeshPaint paint);
    // A triangle and a quad (corners in order round the face), turned so that
    // they face `outward`.
    static void AddTriangle(MeshData& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 outward, MeshPaint paint,
                            Vec2 ua = {0, 0}, Vec2 ub = {1, 0}, Vec2 uc = {1, 1});
    static void AddQuad(MeshData& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, MeshPaint paint);
    // A flat rectangle on a face of the unit box (a window, a lane mark): on
    // the plane `axis` = `at`, facing `outward` along that axis, from (u0, v0)
    // to (u1, v1) in the other two axes (in x, y, z order).
    static void AddPanel(MeshData& mesh, int axis, float at, float outward, float u0, float u1, float v0,
                         float v1, MeshPaint paint);
};
