// Engine: the runtime that every game component runs on.
//
// It owns the time, the random generator, the progress store, the assets, the
// loaded scene and the engine systems, and runs the frame loop (Tick). It is
// headless and deterministic: the same frame times and inputs give the same
// game. The front end and the app drive it; nothing here draws.
#pragma once

#include "engine/core/AssetDatabase.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/TimedSequence.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

class SettingsStore;

// Builds a scene by name into an empty Scene; false and a message on failure.
using SceneSource = std::function<bool(Scene& scene, std::string& error)>;

// The handle of an asynchronous scene load.
struct AsyncLoad {
    std::string sceneName;
    bool isDone = false;
    bool failed = false;
    float progress = 0.0f;
    int framesLeft = 0;
};

class SequenceScheduler {
  public:
    explicit SequenceScheduler(Engine& engine) : engine_(&engine) {}
    ~SequenceScheduler();
    SequenceHandle Start(Component& owner, TimedSequence sequence);
    void Stop(SequenceHandle handle);
    void StopAll(const Component& owner);
    bool IsRunning(SequenceHandle handle) const;
    void ResumeDue();  // step 5
    size_t Count() const { return entries_.size(); }
    double Now() const;
    int64_t Frame() const;
    // Frees the coroutine frames of stopped and finished sequences (never while one runs).
    void Compact();

  private:
    struct Entry {
        TimedSequence::Handle handle;
        const Component* owner;
        std::weak_ptr<const EngineObject> ownerLife;
        uint64_t id;
        bool stopped = false;
    };
    void Resume(size_t index);
    Engine* engine_;
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    uint64_t running_ = 0;  // id of the sequence being resumed right now
    bool dirty_ = false;
};

class DelayedCalls {
  public:
    void Schedule(Component& owner, std::string_view method, double due);
    void Cancel(const Component& owner, std::string_view method);
    void CancelAll(const Component& owner);
    bool IsPending(const Component& owner, std::string_view method) const;
    void RunDue(double now);  // step 5
    size_t Count() const { return entries_.size(); }
    // Forgets cancelled calls and calls of destroyed components.
    void Compact();

  private:
    struct Entry {
        Component* owner;
        std::weak_ptr<const EngineObject> ownerLife;
        std::string method;
        double due;
        uint64_t order;
        bool cancelled = false;
    };
    std::vector<Entry> entries_;
    std::vector<Entry> due_;
    uint64_t nextOrder_ = 0;
};

struct EngineOptions {
    uint64_t seed = 0x5eed;
};

class Engine {
  public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine that is running now (the most recently made one that still lives).
    static Engine* Current();

    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    Random& GetRandom() { return random_; }
    AssetDatabase& Assets() { return assets_; }

    // The progress store; an in-memory store until one is set.
    SettingsStore& Store();
    void SetStore(std::unique_ptr<SettingsStore> store);

    // --- Scenes --------------------------------------------------------------
    void RegisterScene(const std::string& name, SceneSource source);
    bool HasScene(const std::string& name) const;
    std::vector<std::string> SceneNames() const;
    // Plain load: the current scene is replaced at the end of this frame.
    // Unknown names are logged and change nothing.
    bool LoadScene(const std::string& name);
    // Asynchronous load: completes within a few frames; the handle reports it.
    std::shared_ptr<AsyncLoad> LoadSceneAsync(const std::string& name);
    // Replaces the current scene right now (start-up, tests). False on failure.
    bool LoadSceneNow(const std::string& name, std::string* error = nullptr);
    // An empty scene to build in code (tests, tools), replacing the current one now.
    Scene& NewScene(const std::string& name = "Untitled");
    Scene* ActiveScene() const { return scene_.get(); }
    bool SceneChangePending() const { return pendingLoad_ != nullptr; }

    // --- Frame ---------------------------------------------------------------
    // Runs one frame of `frameTime` seconds (clamped to the maximum frame time).
    void Tick(float frameTime);
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // --- Systems -------------------------------------------------------------
    template <class T>
    T& GetSystem();
    template <class T>
    T* FindSystem() const;

    SequenceScheduler& Sequences() { return sequences_; }
    DelayedCalls& Delayed() { return delayed_; }

    // Statistics for tools and benchmarks.
    size_t UpdateListSize() const { return updateList_.size(); }

  private:
    friend class Component;
    friend class SceneObject;
    friend class Scene;

    // Runs Awake / OnEnable / OnDisable as the component's state now asks.
    void RefreshComponent(Component& c);
    // The last word of a destroyed component: OnDestroy, its sequences and delayed calls end.
    void FinishComponent(Component& c);
    // Keeps destroyed things alive until the frame lists have let go of them.
    void Bury(std::shared_ptr<EngineObject> object);
    void EnterFrameLists(Component& c);
    void RequestDestroy(EngineObject& object);
    void RunStarts();
    template <class F>
    void RunList(const std::vector<Component*>& list, F&& call);
    void DestroyPending();
    void CompactLists();
    void SwapScene(const std::string& name, std::string* error);
    void UnloadScene();
    const std::vector<EngineSystem*>& SortedSystems();
    template <class F>
    void ForEachSystem(F&& call);

    Time time_;
    Random random_;
    AssetDatabase assets_;
    std::unique_ptr<SettingsStore> store_;
    std::unordered_map<std::string, SceneSource> sources_;
    std::unique_ptr<Scene> scene_;
    std::shared_ptr<AsyncLoad> pendingLoad_;
    bool quitRequested_ = false;

    std::unordered_map<std::type_index, std::unique_ptr<EngineSystem>> systems_;
    std::vector<EngineSystem*> systemOrder_;
    bool systemsDirty_ = false;
    bool inSystemPass_ = false;

    std::vector<Component*> updateList_, lateUpdateList_, fixedUpdateList_, guiList_;
    std::vector<Component*> snapshot_;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Component>> startSnapshot_;
    struct PendingDestroy {
        std::weak_ptr<const EngineObject> life;
        EngineObject* object;
    };
    std::vector<PendingDestroy> pendingDestroy_;
    std::vector<PendingDestroy> destroySnapshot_;
    std::vector<std::shared_ptr<EngineObject>> graveyard_;
    bool inTick_ = false;
    bool listsDirty_ = false;

    SequenceScheduler sequences_{*this};
    DelayedCalls delayed_;
    Engine* previous_ = nullptr;
};

template <class T>
T& Engine::GetSystem() {
    auto it = systems_.find(std::type_index(typeid(T)));
    if (it != systems_.end()) return static_cast<T&>(*it->second);
    auto system = std::make_unique<T>(*this);
    T& ref = *system;
    systems_.emplace(std::type_index(typeid(T)), std::move(system));
    systemsDirty_ = true;
    return ref;
}

template <class T>
T* Engine::FindSystem() const {
    auto it = systems_.find(std::type_index(typeid(T)));
    return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
}
