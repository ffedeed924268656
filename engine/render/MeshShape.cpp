/*
 * Works out where a shape sits, what tint it shows and what its kind is called. WorldMatrix builds
 * on LocalMatrix, so a change to the local order of steps moves shapes in the world too.
 */
#include "engine/render/MeshShape.h"

#include "engine/core/SceneObject.h"

#include <glm/gtc/matrix_transform.hpp>

// The factors apply to a point from right to left: scale, turn, then move. With size (2, 1, 1),
// center (0, 1, 0) and no rotation, the point (0.5, 0, 0) ends at (1, 1, 0).
Mat4 MeshShape::LocalMatrix() const {
    Mat4 m = glm::translate(Mat4(1.0f), center);
    m = m * glm::mat4_cast(Math::Euler(rotation));
    // The magnitude keeps a negative size from mirroring the shape; a zero still flattens it.
    return glm::scale(m, glm::abs(size));
}

Mat4 MeshShape::WorldMatrix() const {
    return Object().LocalToWorldMatrix() * LocalMatrix();
}

Color MeshShape::EffectiveColor() const {
    if (!material) return color;
    const Color& m = material->color;
    // Alpha multiplies too: 0.5 on the shape and 0.5 on the material give 0.25.
    return {color.r * m.r, color.g * m.g, color.b * m.b, color.a * m.a};
}

std::string_view MeshShape::KindName(MeshShapeKind kind) {
    switch (kind) {
        case MeshShapeKind::Box:
            return "Box";
        case MeshShapeKind::Cylinder:
            return "Cylinder";
        case MeshShapeKind::Sphere:
            return "Sphere";
        case MeshShapeKind::Capsule:
            return "Capsule";
        case MeshShapeKind::Cone:
            return "Cone";
        case MeshShapeKind::Plane:
            return "Plane";
        case MeshShapeKind::Wedge:
            return "Wedge";
        case MeshShapeKind::Bus:
            return "Bus";
        case MeshShapeKind::Car:
            return "Car";
        case MeshShapeKind::Person:
            return "Person";
        case MeshShapeKind::Building:
            return "Building";
        case MeshShapeKind::Road:
            return "Road";
        case MeshShapeKind::Wheel:
            return "Wheel";
        case MeshShapeKind::Gate:
            return "Gate";
        case MeshShapeKind::Tree:
            return "Tree";
        case MeshShapeKind::Crossing:
            return "Crossing";
    }
    // Reached only by a value outside the enumerators.
    return "";
}
