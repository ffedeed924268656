// TestWorld: a small deterministic world for tests. It owns an engine with an
// in-memory store and a fixed seed, an empty scene to build in code, and steps
// frames with a chosen frame time.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/store/SettingsStore.h"

#include <string>
#include <vector>

class TestWorld {
  public:
    explicit TestWorld(float frameTime = 1.0f / 60.0f, uint64_t seed = 1234);
    ~TestWorld();

    Engine& engine() { return engine_; }
    Scene& scene() { return *engine_.ActiveScene(); }
    Time& time() { return engine_.GetTime(); }
    SettingsStore& store() { return engine_.Store(); }

    SceneObject* Create(const std::string& name, SceneObject* parent = nullptr) {
        return scene().CreateObject(name, parent);
    }
    template <class T>
    T* Add(const std::string& name, SceneObject* parent = nullptr) {
        return Create(name, parent)->AddComponent<T>();
    }

    // One frame of `frameTime` (the default given at construction when negative).
    void Tick(float frameTime = -1.0f);
    void Ticks(int frames, float frameTime = -1.0f);
    // Frames of the default frame time until `seconds` of unscaled time have passed.
    void RunSeconds(float seconds);

    float frameTime = 1.0f / 60.0f;

  private:
    Engine engine_;
};

// Appends "<name>:<callback>" for every lifecycle call, so that the order of
// calls is one assertion.
class Recorder : public Component {
  public:
    static std::vector<std::string>& Calls();
    std::string label = "rec";
    void Awake() override { Calls().push_back(label + ":Awake"); }
    void OnEnable() override { Calls().push_back(label + ":OnEnable"); }
    void Start() override { Calls().push_back(label + ":Start"); }
    void Update() override { Calls().push_back(label + ":Update"); }
    void LateUpdate() override { Calls().push_back(label + ":LateUpdate"); }
    void FixedUpdate() override { Calls().push_back(label + ":FixedUpdate"); }
    void OnDisable() override { Calls().push_back(label + ":OnDisable"); }
    void OnDestroy() override { Calls().push_back(label + ":OnDestroy"); }
};
