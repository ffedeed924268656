// Inspector: the in-game developer inspector (Dear ImGui), hidden until F1.
// It shows the scene tree; the selected object's components with their
// fields, which can be edited (through the type registry, exactly as a
// scene file or the automation protocol sets them); the stored progress
// keys (editable); the engine log; and the frame timings. While it is shown
// and the pointer or the keyboard is over it, the game does not get them.
#pragma once

#include "engine/core/Ref.h"
#include "frontend/ImGuiGlRenderer.h"
#include "frontend/InspectorRefResolver.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

class Engine;
class FrameStats;
class SceneObject;
class Component;
struct ImGuiContext;
union SDL_Event;
struct SDL_Window;

class Inspector {
  public:
    Inspector(Engine& engine, SDL_Window* window, void* glContext);
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    bool Init(std::string& error);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    void Toggle() { visible_ = !visible_; }
    void Select(SceneObject* object) { selected_ = object; }
    SceneObject* Selected() const { return selected_.Get(); }
    // Draw the trigger volumes in the world (the inspector's switch).
    bool ShowTriggers() const { return showTriggers_; }

    // True when the inspector takes the event (it is shown and wants it).
    bool HandleEvent(const SDL_Event& event);
    // Draws the inspector over the frame in the bound framebuffer.
    void Draw(const FrameStats& stats, size_t drawnItems);

  private:
    void SceneTree(SceneObject& object);
    void Components();
    void ComponentFields(Component& component);
    void Store();
    void LogPane();
    void Timings(const FrameStats& stats, size_t drawnItems);

    Engine* engine_;
    SDL_Window* window_;
    void* glContext_;
    ImGuiContext* context_ = nullptr;
    std::unique_ptr<ImGuiGlRenderer> renderer_;
    InspectorRefResolver resolver_;
    bool visible_ = false;
    bool showTriggers_ = false;
    bool backendReady_ = false;
    Ref<SceneObject> selected_;
    std::map<std::string, std::string> edits_;  // field JSON being typed, by component and field
    std::string message_;
    std::deque<std::string> log_;
    int64_t nextLog_ = 0;
    std::string newKey_, newValue_;
    int newType_ = 0;
};
