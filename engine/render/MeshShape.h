// MeshShape: what an object looks like in the 3D view - a primitive shape or a
// small generated model, its size, colour and (optionally) a material.
//
// The shape is centred on `center` in the object's own space and scaled by
// `size` (the box the shape fills) and by the object's scale; `rotation` turns
// it within the object (Euler degrees), so a wheel can be a cylinder on its
// side. Models are made for the size they are given:
//   - Box, Cylinder (axis along local Y), Sphere, Capsule (along Y), Cone
//     (tip up), Plane (a flat square facing up), Wedge (a ramp, high at -Z);
//   - Bus (body, window band, doors marked, bumpers and lights; wheels are
//     objects of their own so that they turn), Car, Person (legs, body, arms
//     and head), Building (walls with rows of windows and a roof edge),
//     Road (asphalt with lane marks along Z), Wheel (tyre and hub, axle along
//     local X), Gate (posts and a striped arm along X), Tree, Crossing (asphalt
//     with zebra stripes along Z, across a street that runs along Z).
// Models keep their own details (windows, tyres) and take `color` for their
// main surfaces. A material's colour multiplies `color`; its main texture
// covers primitive shapes.
//
// Headless nothing is drawn; the front end draws every enabled MeshShape on
// an active object. Objects with a box collider or a character mover and no
// MeshShape are drawn from their collider.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

#include <memory>
#include <string_view>

enum class MeshShapeKind {
    Box,
    Cylinder,
    Sphere,
    Capsule,
    Cone,
    Plane,
    Wedge,
    Bus,
    Car,
    Person,
    Building,
    Road,
    Wheel,
    Gate,
    Tree,
    Crossing,
};

class MeshShape : public Component {
  public:
    MeshShapeKind shape = MeshShapeKind::Box;
    Vec3 size{1, 1, 1};      // the box the shape fills, in the object's own units
    Vec3 center{0, 0, 0};    // in the object's own space
    Vec3 rotation{0, 0, 0};  // Euler degrees within the object
    Color color = Color::White();
    std::shared_ptr<Material> material;  // optional
    bool unlit = false;                  // drawn in its flat colour, without the sun (signs, lamps)

    // The shape's placement within the object: translate to center, turn by
    // rotation, scale by size (negative sizes count by their magnitude).
    Mat4 LocalMatrix() const;
    // The object's local-to-world matrix times LocalMatrix().
    Mat4 WorldMatrix() const;
    // Colour times the material's colour (when there is a material).
    Color EffectiveColor() const;

    static std::string_view KindName(MeshShapeKind kind);
};
