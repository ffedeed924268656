#include "engine/core/Engine.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/store/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace {
Engine* g_current = nullptr;
}

// ---- sequences --------------------------------------------------------------

double sequence_detail::CurrentGameTime(SequenceScheduler* s) {
    return s ? s->Now() : 0.0;
}
int64_t sequence_detail::CurrentFrame(SequenceScheduler* s) {
    return s ? s->Frame() : 0;
}

SequenceScheduler::~SequenceScheduler() {
    for (auto& e : entries_)
        if (e.handle) e.handle.destroy();
}

double SequenceScheduler::Now() const {
    return engine_->GetTime().GameTime();
}
int64_t SequenceScheduler::Frame() const {
    return engine_->GetTime().FrameCount();
}

SequenceHandle SequenceScheduler::Start(Component& owner, TimedSequence sequence) {
    if (!sequence.Valid()) return {};
    if (!owner.IsActiveAndEnabled()) {
        Log::Errorf("A sequence cannot start on {} of '{}': it is not active and enabled", owner.TypeName(),
                    owner.Object().Name());
        return {};  // the sequence is dropped unrun
    }
    TimedSequence::Handle h = sequence.Release();
    h.promise().scheduler = this;
    const uint64_t id = nextId_++;
    entries_.push_back(Entry{h, &owner, owner.weak_from_this(), id});
    Resume(entries_.size() - 1);
    return SequenceHandle{id};
}

void SequenceScheduler::Resume(size_t index) {
    TimedSequence::Handle h = entries_[index].handle;
    const uint64_t previous = running_;
    running_ = entries_[index].id;
    h.resume();
    running_ = previous;
    // entries_ may have grown while the sequence ran: look it up again by index.
    Entry& e = entries_[index];
    if (h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& ex) {
            Log::Errorf("A sequence stopped with an error: {}", ex.what());
        } catch (...) {
            Log::Error("A sequence stopped with an unknown error");
        }
        e.stopped = true;
    }
    if (h.done()) e.stopped = true;
    if (e.stopped) dirty_ = true;
}

void SequenceScheduler::Stop(SequenceHandle handle) {
    for (auto& e : entries_)
        if (e.id == handle.id && !e.stopped) {
            e.stopped = true;
            dirty_ = true;
        }
}

void SequenceScheduler::StopAll(const Component& owner) {
    for (auto& e : entries_)
        if (e.owner == &owner && !e.stopped) {
            e.stopped = true;
            dirty_ = true;
        }
}

bool SequenceScheduler::IsRunning(SequenceHandle handle) const {
    for (auto& e : entries_)
        if (e.id == handle.id) return !e.stopped;
    return false;
}

void SequenceScheduler::ResumeDue() {
    const double now = Now();
    const int64_t frame = Frame();
    const size_t count = entries_.size();  // sequences started during this pass wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        if (e.stopped) continue;
        if (e.ownerLife.expired()) {
            e.stopped = true;
            dirty_ = true;
            continue;
        }
        auto& p = e.handle.promise();
        if (p.suspendedFrame >= frame) continue;
        bool ready = false;
        switch (p.wait) {
            case TimedSequence::WaitKind::Seconds:
                ready = now >= p.waitUntilTime;
                break;
            case TimedSequence::WaitKind::Frame:
                ready = true;
                break;
            case TimedSequence::WaitKind::Until:
                ready = p.condition && p.condition(p.conditionContext);
                break;
            case TimedSequence::WaitKind::None:
                ready = true;
                break;
        }
        if (ready && !entries_[i].stopped) Resume(i);
    }
    Compact();
}

void SequenceScheduler::Compact() {
    if (!dirty_ || running_ != 0) return;
    dirty_ = false;
    std::erase_if(entries_, [](Entry& e) {
        if (!e.stopped) return false;
        e.handle.destroy();
        return true;
    });
}

// ---- delayed calls ----------------------------------------------------------

void DelayedCalls::Schedule(Component& owner, std::string_view method, double due) {
    entries_.push_back(Entry{&owner, owner.weak_from_this(), std::string(method), due, nextOrder_++});
}

void DelayedCalls::Cancel(const Component& owner, std::string_view method) {
    for (auto* list : {&entries_, &due_})
        for (auto& e : *list)
            if (e.owner == &owner && e.method == method) e.cancelled = true;
}

void DelayedCalls::CancelAll(const Component& owner) {
    for (auto* list : {&entries_, &due_})
        for (auto& e : *list)
            if (e.owner == &owner) e.cancelled = true;
}

bool DelayedCalls::IsPending(const Component& owner, std::string_view method) const {
    for (auto& e : entries_)
        if (e.owner == &owner && !e.cancelled && e.method == method) return true;
    return false;
}

void DelayedCalls::Compact() {
    std::erase_if(entries_,
                  [](const Entry& e) { return e.cancelled || e.ownerLife.expired() || e.owner->destroyed_; });
}

void DelayedCalls::RunDue(double now) {
    if (entries_.empty()) return;
    due_.clear();
    std::erase_if(entries_, [&](Entry& e) {
        if (e.cancelled || e.ownerLife.expired()) return true;
        if (e.due > now) return false;
        due_.push_back(std::move(e));
        return true;
    });
    if (due_.empty()) return;
    std::sort(due_.begin(), due_.end(), [](const Entry& a, const Entry& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& e : due_) {
        // A call cancelled by an earlier call of this same pass is skipped.
        if (e.cancelled || e.ownerLife.expired() || e.owner->IsDestroying()) continue;
        std::string error;
        if (!TypeRegistry::Global().InvokeByName(*e.owner, e.method, &error))
            Log::Errorf("DelayedCall: {}", error);
    }
    due_.clear();
}

// ---- engine -----------------------------------------------------------------

template <class F>
void Engine::ForEachSystem(F&& call) {
    const std::vector<EngineSystem*>& order = SortedSystems();
    const bool outer = !inSystemPass_;
    inSystemPass_ = true;
    for (size_t i = 0; i < order.size(); ++i) call(order[i]);
    if (outer) inSystemPass_ = false;
}

Engine::Engine(EngineOptions options) : random_(options.seed) {
    previous_ = g_current;
    g_current = this;
}

Engine::~Engine() {
    UnloadScene();
    systems_.clear();
    if (g_current == this) g_current = previous_;
}

Engine* Engine::Current() {
    return g_current;
}

SettingsStore& Engine::Store() {
    if (!store_) store_ = SettingsStore::OpenMemory();
    return *store_;
}

void Engine::SetStore(std::unique_ptr<SettingsStore> store) {
    store_ = std::move(store);
}

void Engine::RegisterScene(const std::string& name, SceneSource source) {
    sources_[name] = std::move(source);
}

bool Engine::HasScene(const std::string& name) const {
    return sources_.count(name) != 0;
}

std::vector<std::string> Engine::SceneNames() const {
    std::vector<std::string> names;
    for (auto& [n, _] : sources_) names.push_back(n);
    std::sort(names.begin(), names.end());
    return names;
}

bool Engine::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        Log::Errorf("LoadScene: there is no scene named '{}'", name);
        return false;
    }
    pendingLoad_ = std::make_shared<AsyncLoad>();
    pendingLoad_->sceneName = name;
    pendingLoad_->framesLeft = 0;
    return true;
}

std::shared_ptr<AsyncLoad> Engine::LoadSceneAsync(const std::string& name) {
    auto handle = std::make_shared<AsyncLoad>();
    handle->sceneName = name;
    if (!HasScene(name)) {
        Log::Errorf("LoadSceneAsync: there is no scene named '{}'", name);
        handle->isDone = true;
        handle->failed = true;
        return handle;
    }
    handle->framesLeft = 2;
    pendingLoad_ = handle;
    return handle;
}

bool Engine::LoadSceneNow(const std::string& name, std::string* error) {
    if (inTick_) return LoadScene(name);
    std::string message;
    SwapScene(name, &message);
    if (!message.empty()) {
        if (error) *error = message;
        return false;
    }
    return true;
}

Scene& Engine::NewScene(const std::string& name) {
    UnloadScene();
    scene_ = std::make_unique<Scene>(*this, name);
    ForEachSystem([&](EngineSystem* s) { s->OnSceneLoaded(*scene_); });
    return *scene_;
}

void Engine::SwapScene(const std::string& name, std::string* error) {
    auto it = sources_.find(name);
    if (it == sources_.end()) {
        const std::string message = "there is no scene named '" + name + "'";
        Log::Errorf("LoadScene: {}", message);
        if (error) *error = message;
        return;
    }
    // Build the new scene without callbacks first, so that a scene that fails
    // to load leaves the current one as it was.
    auto next = std::make_unique<Scene>(*this, name);
    next->BeginBuild();
    std::string message;
    bool ok = false;
    try {
        ok = it->second(*next, message);
    } catch (const std::exception& ex) {
        message = ex.what();
    }
    if (!ok) {
        if (message.empty()) message = "the scene could not be built";
        Log::Errorf("LoadScene '{}' failed: {}", name, message);
        if (error) *error = message;
        next->builtComponents_.clear();
        next.reset();
        CompactLists();
        return;
    }
    UnloadScene();
    scene_ = std::move(next);
    scene_->EndBuild();
    ForEachSystem([&](EngineSystem* s) { s->OnSceneLoaded(*scene_); });
}

void Engine::UnloadScene() {
    if (!scene_) return;
    ForEachSystem([&](EngineSystem* s) { s->OnSceneUnloading(*scene_); });
    scene_.reset();  // runs every OnDisable / OnDestroy
    DestroyPending();
    CompactLists();
}

const std::vector<EngineSystem*>& Engine::SortedSystems() {
    // Only re-sorted between passes: a system made during a pass joins on the next one.
    if (systemsDirty_ && !inSystemPass_) {
        systemOrder_.clear();
        for (auto& [_, s] : systems_) systemOrder_.push_back(s.get());
        std::stable_sort(systemOrder_.begin(), systemOrder_.end(), [](EngineSystem* a, EngineSystem* b) {
            if (a->Order() != b->Order()) return a->Order() < b->Order();
            return typeid(*a).name() < typeid(*b).name();
        });
        systemsDirty_ = false;
    }
    return systemOrder_;
}

void Engine::RefreshComponent(Component& c) {
    // A component made during a scene build starts only when the build ends,
    // after every field is set, whatever is switched on or off meanwhile.
    if (c.destroyed_ || c.awaitingBuild_) return;
    SceneObject& o = *c.object_;
    if (!c.awoken_ && o.activeInHierarchy_ && !c.destroying_) {
        c.awoken_ = true;
        EnterFrameLists(c);
        c.startPending_ = true;
        pendingStart_.emplace_back(&c);
        c.Awake();
        if (c.destroyed_) return;
    }
    const bool want = c.awoken_ && c.enabled_ && o.activeInHierarchy_ && !c.destroying_;
    if (want && !c.live_) {
        c.live_ = true;
        c.runnable_ = c.started_;
        // Awoken while switched off: its Start waits for this first enabling.
        if (!c.started_ && !c.startPending_) {
            c.startPending_ = true;
            pendingStart_.emplace_back(&c);
        }
        c.OnEnable();
    } else if (!want && c.live_) {
        c.live_ = false;
        c.runnable_ = false;
        sequences_.StopAll(c);
        c.OnDisable();
    }
}

void Engine::FinishComponent(Component& c) {
    if (c.destroyed_) return;
    c.destroying_ = true;
    c.live_ = false;
    c.runnable_ = false;
    sequences_.StopAll(c);
    delayed_.CancelAll(c);
    const bool awoken = c.awoken_;
    c.destroyed_ = true;
    if (c.inFrameLists_) listsDirty_ = true;
    if (awoken) c.OnDestroy();
}

void Engine::Bury(std::shared_ptr<EngineObject> object) {
    graveyard_.push_back(std::move(object));
}

void Engine::EnterFrameLists(Component& c) {
    const uint32_t m = c.callbackMask_;
    if (m & Component::kUpdate) updateList_.push_back(&c);
    if (m & Component::kLateUpdate) lateUpdateList_.push_back(&c);
    if (m & Component::kFixedUpdate) fixedUpdateList_.push_back(&c);
    if (m & Component::kOnGUI) guiList_.push_back(&c);
    c.inFrameLists_ = (m & Component::kFrameCallbacks) != 0;
}

void Engine::RequestDestroy(EngineObject& object) {
    pendingDestroy_.push_back(PendingDestroy{object.weak_from_this(), &object});
}

void Engine::DestroyPending() {
    for (int round = 0; round < 64 && !pendingDestroy_.empty(); ++round) {
        destroySnapshot_.clear();
        destroySnapshot_.swap(pendingDestroy_);
        for (auto& p : destroySnapshot_) {
            if (p.life.expired()) continue;
            if (auto* o = dynamic_cast<SceneObject*>(p.object))
                o->GetScene().DestroyNow(*o);
            else if (auto* c = dynamic_cast<Component*>(p.object))
                if (!c->destroyed_) c->GetScene().DestroyNow(*c);
        }
    }
    destroySnapshot_.clear();
}

void Engine::CompactLists() {
    if (listsDirty_) {
        auto dead = [](Component* c) { return c->destroyed_; };
        std::erase_if(updateList_, dead);
        std::erase_if(lateUpdateList_, dead);
        std::erase_if(fixedUpdateList_, dead);
        std::erase_if(guiList_, dead);
        listsDirty_ = false;
    }
    if (!graveyard_.empty()) {
        // Sequences and calls of what was destroyed end before its memory goes.
        sequences_.Compact();
        delayed_.Compact();
        graveyard_.clear();
    }
}

void Engine::RunStarts() {
    if (pendingStart_.empty()) return;
    startSnapshot_.clear();
    startSnapshot_.swap(pendingStart_);
    for (auto& r : startSnapshot_) {
        Component* c = r.Get();
        if (!c) continue;
        c->startPending_ = false;
        if (c->destroyed_ || c->started_) continue;
        // Not enabled yet: queued again when it is (kept here, it would be
        // looked at on every frame until then).
        if (!c->live_) continue;
        c->started_ = true;
        c->runnable_ = c->live_;
        c->Start();
    }
    startSnapshot_.clear();
}

template <class F>
void Engine::RunList(const std::vector<Component*>& list, F&& call) {
    // Callbacks may add components (appended: they wait for the next pass) or
    // destroy them (they leave at the end of the frame), so walking the list by
    // index over the length it had when the pass began is a stable snapshot.
    const size_t count = list.size();
    for (size_t i = 0; i < count && i < list.size(); ++i) {
        Component* c = list[i];
        if (c->runnable_) call(c);
    }
}

namespace {
// The frame's log lines go out together when the frame ends (also by an exception).
struct LogFrame {
    LogFrame() { Log::BeginFrame(); }
    ~LogFrame() { Log::EndFrame(); }
    LogFrame(const LogFrame&) = delete;
    LogFrame& operator=(const LogFrame&) = delete;
};
}  // namespace

void Engine::Tick(float frameTime) {
    const LogFrame logFrame;
    inTick_ = true;
    if (!(frameTime >= 0.0f)) frameTime = 0.0f;  // also catches NaN
    const float dt = std::min(frameTime, time_.maximumDeltaTime_);
    time_.unscaledDeltaTime_ = dt;
    time_.deltaTime_ = dt * time_.timeScale_;
    time_.gameTime_ += time_.deltaTime_;
    time_.unscaledTime_ += dt;
    ++time_.frameCount_;

    // 1. Components that have not started yet start (each once, before its first frame update).
    RunStarts();

    // 2. Fixed steps of 0.02 s of scaled time: fixed updates, then the physics
    //    step and its trigger and collision callbacks (a system's OnFixedStep).
    time_.fixedAccumulator_ += time_.deltaTime_;
    const double fixedDt = time_.fixedDeltaTime_;
    int steps = 0;
    while (time_.fixedAccumulator_ + 1e-9 >= fixedDt && steps < time_.maxFixedStepsPerFrame_) {
        time_.fixedAccumulator_ -= fixedDt;
        time_.fixedTime_ += fixedDt;
        time_.inFixedStep_ = true;
        RunList(fixedUpdateList_, [](Component* c) { c->FixedUpdate(); });
        ForEachSystem([&](EngineSystem* s) { s->OnFixedStep(time_.fixedDeltaTime_); });
        time_.inFixedStep_ = false;
        ++steps;
    }
    if (time_.fixedAccumulator_ >= fixedDt)
        time_.fixedAccumulator_ = std::fmod(time_.fixedAccumulator_, fixedDt);

    // 3. Input: pointer events and clicks routed to the UI, key state for this frame.
    ForEachSystem([&](EngineSystem* s) { s->OnInput(); });

    // 4. Frame updates of every enabled component on an active object.
    RunList(updateList_, [](Component* c) { c->Update(); });

    // 5. Sequences resume (waits over, next frame, conditions true); due delayed calls run.
    sequences_.ResumeDue();
    delayed_.RunDue(time_.gameTime_);

    // 6. Animations and tweens advance (scaled time); audio plays on (unscaled time).
    ForEachSystem([&](EngineSystem* s) { s->OnAnimate(time_.deltaTime_, time_.unscaledDeltaTime_); });

    // 7. After-frame updates.
    RunList(lateUpdateList_, [](Component* c) { c->LateUpdate(); });

    // 8. The GUI pass; the front end renders (headless, the draw list is recorded).
    ForEachSystem([&](EngineSystem* s) { s->OnGuiBegin(); });
    RunList(guiList_, [](Component* c) { c->OnGUI(); });
    ForEachSystem([&](EngineSystem* s) { s->OnRender(); });

    // 9. Deferred destruction: destroyed objects leave with their OnDisable and
    //    OnDestroy; a requested scene change happens here.
    DestroyPending();
    CompactLists();
    inTick_ = false;
    if (pendingLoad_) {
        if (pendingLoad_->framesLeft > 0) {
            --pendingLoad_->framesLeft;
            pendingLoad_->progress = 0.5f;
        } else {
            std::shared_ptr<AsyncLoad> load = std::move(pendingLoad_);
            std::string error;
            SwapScene(load->sceneName, &error);
            load->failed = !error.empty();
            load->progress = 1.0f;
            load->isDone = true;
        }
    }
    ForEachSystem([&](EngineSystem* s) { s->OnEndFrame(); });
}

void Time::SetTimeScale(float scale) {
    if (!(scale >= 0.0f) || std::isinf(scale)) {
        Log::Errorf("SetTimeScale: {} is not a valid time scale", scale);
        return;
    }
    timeScale_ = scale;
}
