/*
 * Gives the route-play tests their shared setup: type registration, name lists read back from the
 * global registry, and numbered scene objects. The name lists reflect whatever is registered at
 * the time of the call.
 */
#include "GameplayTestSupport.h"

#include "engine/anim/RegisterMedia.h"
#include "engine/packages/RegisterPackages.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RegisterUi.h"
#include "gameplay/Register.h"

void RegisterGameplayForTests() {
    // The initializer of a function-local static runs once per process, so each fixture may call
    // this function without registering the types a second time.
    static const bool done = [] {
        TypeRegistry& reg = TypeRegistry::Global();
        RegisterUiTypes(reg);
        RegisterMediaTypes(reg);
        RegisterPhysicsTypes(reg);
        RegisterPackageTypes(reg);
        RegisterGameplayTypes(reg);
        return true;
    }();
    (void)done;
}

std::vector<std::string> RegisteredFields(const std::string& typeName) {
    std::vector<std::string> out;
    // A class name the registry does not find gives an empty list, not an error.
    if (const TypeInfo* t = TypeRegistry::Global().Find(typeName))
        for (const FieldInfo* f : t->AllFields()) out.push_back(f->name);
    return out;
}

std::vector<std::string> RegisteredMethods(const std::string& typeName) {
    std::vector<std::string> out;
    if (const TypeInfo* t = TypeRegistry::Global().Find(typeName))
        for (const MethodInfo* m : t->AllMethods()) out.push_back(m->name);
    return out;
}

std::vector<Ref<SceneObject>> MakeObjects(TestWorld& w, const std::string& prefix, int n,
                                          SceneObject* parent) {
    std::vector<Ref<SceneObject>> out;
    for (int i = 0; i < n; ++i) out.push_back(w.Create(prefix + std::to_string(i), parent));
    return out;
}
