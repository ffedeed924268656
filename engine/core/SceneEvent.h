// A scene-configured event: an ordered list of actions that the scene author
// attaches to a component or a control. Invoking it runs the actions in order:
// calls of registered public operations with fixed arguments, and showing or
// hiding objects. Code may add listeners at run time; they run after the
// authored actions, in the order they were added.
#pragma once

#include "engine/core/Ref.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

class SceneObject;

using JsonValue = nlohmann::ordered_json;

struct EventAction {
    enum class Kind { Call, SetActive };
    Kind kind = Kind::Call;
    Ref<SceneObject> target;
    std::string component;  // registered class name (Call)
    std::string method;     // registered operation name (Call)
    JsonValue args = JsonValue::array();
    bool active = true;  // SetActive
};

class SceneEvent {
  public:
    SceneEvent() = default;
    // Copies carry the authored actions, not the listeners added at run time.
    SceneEvent(const SceneEvent& other) : actions(other.actions) {}
    SceneEvent& operator=(const SceneEvent& other) {
        actions = other.actions;
        return *this;
    }
    SceneEvent(SceneEvent&&) = default;
    SceneEvent& operator=(SceneEvent&&) = default;

    std::vector<EventAction> actions;

    void Invoke();
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t ListenerCount() const { return listeners_.size(); }

    // Helpers to author events in code.
    SceneEvent& AddCall(SceneObject* target, std::string component, std::string method,
                        JsonValue args = JsonValue::array());
    SceneEvent& AddSetActive(SceneObject* target, bool active);

  private:
    std::vector<std::function<void()>> listeners_;
};
