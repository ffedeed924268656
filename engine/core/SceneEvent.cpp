/*
 * Runs the authored actions of an event in order, then its run-time listeners, and offers
 * chainable helpers that append actions. An action with a missing target or component, or a
 * failing call, is logged and the run goes on with the next one.
 */
#include "engine/core/SceneEvent.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

void SceneEvent::Invoke() {
    // Copy first: an action may change this event (or destroy its owner).
    const std::vector<EventAction> steps = actions;
    // Copied before the actions run, so a listener that an action adds is first called by the next
    // Invoke.
    const std::vector<std::function<void()>> listeners = listeners_;
    for (const EventAction& a : steps) {
        // Looked up when the step's turn comes, not before the loop, so the null check takes
        // account of what earlier steps did.
        SceneObject* target = a.target.Get();
        if (!target) {
            Log::Warning("Event action skipped: its target object is missing");
            continue;
        }
        if (a.kind == EventAction::Kind::SetActive) {
            target->SetActive(a.active);
            continue;
        }
        Component* c = TypeRegistry::Global().FindComponentOn(*target, a.component);
        if (!c) {
            Log::Errorf("Event action skipped: '{}' has no {}", target->Name(), a.component);
            continue;
        }
        std::string error;
        if (!TypeRegistry::Global().Invoke(*c, a.method, a.args, nullptr, nullptr, &error))
            Log::Errorf("Event action {}.{} failed: {}", a.component, a.method, error);
    }
    for (const auto& l : listeners) l();
}

SceneEvent& SceneEvent::AddCall(SceneObject* target, std::string component, std::string method,
                                JsonValue args) {
    EventAction a;
    a.kind = EventAction::Kind::Call;
    a.target = target;
    a.component = std::move(component);
    a.method = std::move(method);
    a.args = std::move(args);
    actions.push_back(std::move(a));
    return *this;
}

SceneEvent& SceneEvent::AddSetActive(SceneObject* target, bool active) {
    EventAction a;
    a.kind = EventAction::Kind::SetActive;
    a.target = target;
    a.active = active;
    actions.push_back(std::move(a));
    return *this;
}
