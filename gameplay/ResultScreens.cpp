/*
 * Reaches the screen manager through its interface, so callers need not know its concrete class.
 */
#include "gameplay/ResultScreens.h"

#include "engine/core/SceneObject.h"

ResultScreens* FindResultScreens(const SceneObject* object) {
    if (!object) return nullptr;
    for (const auto& component : object->Components()) {
        // A component being destroyed can still be listed; skipping it lets a live one later
        // answer.
        if (component->IsDestroying()) continue;
        if (auto* screens = dynamic_cast<ResultScreens*>(component.get())) return screens;
    }
    return nullptr;
}
