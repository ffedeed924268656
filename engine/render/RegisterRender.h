// Registers the 3D look components (MeshShape) with the type registry.
#pragma once

class TypeRegistry;

void RegisterRenderTypes(TypeRegistry& registry);
