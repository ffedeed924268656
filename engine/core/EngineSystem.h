// EngineSystem: a service of the engine (physics, UI, audio, animation, ...)
// that takes part in the frame at fixed points. Systems are made on first use
// (Engine::GetSystem<T>()) and live as long as the engine.
#pragma once

class Engine;
class Scene;

class EngineSystem {
  public:
    explicit EngineSystem(Engine& engine) : engine_(&engine) {}
    virtual ~EngineSystem() = default;
    EngineSystem(const EngineSystem&) = delete;
    EngineSystem& operator=(const EngineSystem&) = delete;

    Engine& GetEngine() const { return *engine_; }

    // Lower runs first within a frame step.
    virtual int Order() const { return 0; }

    // Step 2: after the fixed updates of each physics step (the physics step and its callbacks).
    virtual void OnFixedStep(float /*dt*/) {}
    // Step 3: pointer and key input for this frame.
    virtual void OnInput() {}
    // Step 6: animations and tweens (scaled time); audio (unscaled time).
    virtual void OnAnimate(float /*dt*/, float /*unscaledDt*/) {}
    // Step 8: before the components' GUI pass, and after it (drawing).
    virtual void OnGuiBegin() {}
    virtual void OnRender() {}
    // Step 9: after deferred destruction.
    virtual void OnEndFrame() {}
    // A scene is about to be torn down / has just been built (its Awake and OnEnable done).
    virtual void OnSceneUnloading(Scene& /*scene*/) {}
    virtual void OnSceneLoaded(Scene& /*scene*/) {}

  private:
    Engine* engine_;
};
