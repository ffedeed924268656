// Protocol: the automation protocol's request handler (docs/automation.md).
//
// It takes one request line at a time and gives the one answer line for it:
// {"ok": true, ...} or {"ok": false, "error": "<one sentence>"}, echoing the
// request's "id". Frames run only when a request asks for them, each of the
// chosen frame time. A bad request - not JSON, an unknown command, a missing
// or wrongly typed argument, no such object, component, field or method - is
// answered with an error and changes nothing, so the game goes on as if the
// line had not been sent.
//
//     Protocol protocol(engine, {.frameTime = 1.0f / 60.0f});
//     std::string answer = protocol.HandleLine(R"({"id":1,"cmd":"step","frames":10})");
//
// The handler never writes to standard output itself; AutomationSession moves
// the lines between the streams.
#pragma once

#include "app/ObjectPathResolver.h"
#include "engine/core/SceneEvent.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Engine;
class RequestArgs;
class SceneObject;
class Component;
class SettingsStore;

struct ProtocolOptions {
    float frameTime = 1.0f / 60.0f;
    // Writes a PNG of the current frame to `file`. Empty in a headless run:
    // there is no renderer, and "screenshot" answers an error.
    std::function<bool(const std::string& file, std::string& error)> screenshot;
};

class Protocol {
  public:
    // Called after every request that was answered ok (errors change nothing,
    // so they are not part of the run): the frame count before it ran, the
    // request and its answer. The replay recorder listens here.
    using Observer = std::function<void(int64_t frame, const JsonValue& request, const JsonValue& answer)>;

    static constexpr size_t kMaxLineBytes = 1u << 20;  // longer lines are refused unread
    static constexpr int kMaxDepth = 64;               // deepest nesting of a request
    static constexpr int64_t kMaxFrames = 1000000;     // frames one step or run may ask for

    explicit Protocol(Engine& engine, ProtocolOptions options = {});

    // One request line (without its line break) in, one answer line out.
    std::string HandleLine(std::string_view line);
    // One parsed request in, its answer out.
    JsonValue Handle(const JsonValue& request);

    // A "quit" was answered, or the game itself asked to quit.
    bool QuitRequested() const;
    void SetObserver(Observer observer) { observer_ = std::move(observer); }

    float FrameTime() const { return options_.frameTime; }
    // The command names, in the order docs/automation.md lists them.
    static std::vector<std::string> Commands();

    // The answer's state members: scene, frame, time, unscaledTime, timeScale, audioPaused (added to an
    // answer that has none of them yet).
    static void AddState(Engine& engine, JsonValue& answer);
    // Every stored key as {key: {"type": "int"|"float"|"string", "value": V}}, in key order.
    static JsonValue StoreValues(const SettingsStore& store);
    // The answer to a line longer than kMaxLineBytes.
    static std::string LineTooLongAnswer();
    // An error answer (with the request's id when it has one).
    static JsonValue ErrorAnswer(const JsonValue* id, std::string message);

  private:
    using Handler = void (Protocol::*)(const RequestArgs& args, JsonValue& answer);
    struct Command {
        const char* name;
        Handler handler;
    };
    static const std::vector<Command>& Table();
    static const Command* FindCommand(std::string_view name);

    void RunFrames(int64_t frames);
    SceneObject& RequireObject(const RequestArgs& args, std::string_view member = "path");
    Component& RequireComponent(SceneObject& object, const std::string& className);
    std::string PathOf(const SceneObject& object) const;
    // Appends the object's members (path, name, ... components) to `answer`.
    void Describe(SceneObject& object, JsonValue& answer) const;

    void State(const RequestArgs& args, JsonValue& answer);
    void Step(const RequestArgs& args, JsonValue& answer);
    void Run(const RequestArgs& args, JsonValue& answer);
    void Load(const RequestArgs& args, JsonValue& answer);
    void Find(const RequestArgs& args, JsonValue& answer);
    void FindAll(const RequestArgs& args, JsonValue& answer);
    void Get(const RequestArgs& args, JsonValue& answer);
    void Set(const RequestArgs& args, JsonValue& answer);
    void Call(const RequestArgs& args, JsonValue& answer);
    void Text(const RequestArgs& args, JsonValue& answer);
    void Anim(const RequestArgs& args, JsonValue& answer);
    void Audio(const RequestArgs& args, JsonValue& answer);
    void Click(const RequestArgs& args, JsonValue& answer);
    void Pointer(const RequestArgs& args, JsonValue& answer);
    void KeyCommand(const RequestArgs& args, JsonValue& answer);
    void Drive(const RequestArgs& args, JsonValue& answer);
    void Teleport(const RequestArgs& args, JsonValue& answer);
    void Velocity(const RequestArgs& args, JsonValue& answer);
    void Sensor(const RequestArgs& args, JsonValue& answer);
    void StoreGet(const RequestArgs& args, JsonValue& answer);
    void StoreSet(const RequestArgs& args, JsonValue& answer);
    void StoreDump(const RequestArgs& args, JsonValue& answer);
    void LogCommand(const RequestArgs& args, JsonValue& answer);
    void Clock(const RequestArgs& args, JsonValue& answer);
    void Screenshot(const RequestArgs& args, JsonValue& answer);
    void Quit(const RequestArgs& args, JsonValue& answer);

    Engine* engine_;
    ProtocolOptions options_;
    mutable ObjectPathResolver resolver_;
    Observer observer_;
    bool quit_ = false;
};
