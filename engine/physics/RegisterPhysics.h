// Registers the physics components ("Rigidbody", "Collider", "BoxCollider",
// "CharacterController") and the ForceMode enumeration with the type registry.
#pragma once

class TypeRegistry;

void RegisterPhysicsTypes(TypeRegistry& reg);
