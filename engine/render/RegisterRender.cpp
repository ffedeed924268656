/*
 * Describes MeshShape and its kinds to the type registry, taking the names of the kinds from
 * MeshShape::KindName.
 */
#include "engine/render/RegisterRender.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/MeshShape.h"

void RegisterRenderTypes(TypeRegistry& reg) {
    std::vector<std::pair<std::string, MeshShapeKind>> kinds;
    // Relies on the enumerators running from 0 without gaps and on Crossing being the last; a kind
    // placed after it would not be registered.
    for (int k = 0; k <= static_cast<int>(MeshShapeKind::Crossing); ++k) {
        const auto kind = static_cast<MeshShapeKind>(k);
        kinds.emplace_back(std::string(MeshShape::KindName(kind)), kind);
    }
    reg.Enum<MeshShapeKind>("MeshShapeKind", std::move(kinds));

    reg.Component<MeshShape>("MeshShape")
        .Field("shape", &MeshShape::shape)
        .Field("size", &MeshShape::size)
        .Field("center", &MeshShape::center)
        .Field("rotation", &MeshShape::rotation)
        .Field("color", &MeshShape::color)
        .Field("material", &MeshShape::material)
        .Field("unlit", &MeshShape::unlit);
}
