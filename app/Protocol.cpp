/*
 * Answers automation requests given as lines of JSON. HandleLine refuses a line that is too long
 * or too deep, parses the rest and passes the value to Handle, which looks up the handler by "cmd"
 * and lets it add to an answer that already holds "ok" and "id". A handler reports a bad request
 * by throwing through RequestArgs::Fail; Handle then builds a new error answer, so a half-filled
 * one is dropped. Game frames advance in step, run, load and click, which call RunFrames; the
 * other commands act between frames.
 */
#include "app/Protocol.h"

#include "app/RequestArgs.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/WallClock.h"
#include "engine/input/InputSystem.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

// Numbers as an array, built in place (no initializer list of temporaries).
template <class... Numbers>
JsonValue NumberArray(Numbers... numbers) {
    JsonValue j(JsonValue::value_t::array);
    auto& array = j.get_ref<JsonValue::array_t&>();
    array.reserve(sizeof...(Numbers));
    (array.emplace_back(numbers), ...);
    return j;
}

JsonValue ToJson(const Vec3& v) {
    return NumberArray(v.x, v.y, v.z);
}

// Appends members to an object that is known not to hold them yet: no lookup
// of each key among those already there, and room for all of them at once.
class Members {
  public:
    // The value must already be a JSON object, or get_ref throws. The object type here keeps its
    // members in a sequence and Add does not look for duplicates, so a key added twice would stand
    // in the answer twice.
    Members(JsonValue& object, size_t more) : members_(&object.get_ref<JsonValue::object_t&>()) {
        members_->reserve(members_->size() + more);
    }
    void Add(const char* key, JsonValue value) { members_->emplace_back(key, std::move(value)); }

  private:
    // Borrowed from the object given to the constructor, which must outlive this helper and stay
    // an object meanwhile.
    JsonValue::object_t* members_;
};

std::string Dump(const JsonValue& value) {
    // Names and texts come from scene data: bytes that are not UTF-8 are
    // replaced rather than allowed to stop the answer.
    return value.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
}

// Nesting deeper than `limit`, counted outside strings; the parser never sees
// such a line.
bool TooDeep(std::string_view text, int limit) {
    // With a limit of 2, "[[1]]" passes and "[[[" is refused at its third bracket. A stray closing
    // bracket takes the depth below zero, but the parser stops at that same bracket with a syntax
    // error, so what follows it cannot nest deeper unnoticed.
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        // Brackets within strings do not nest anything. The escape flag lasts for one character,
        // so in "a\"[" the escaped quote does not end the string and the bracket after it is not
        // counted.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// "[json.exception.parse_error.101] parse error at ..." -> "parse error at ...".
std::string ParseReason(const char* what) {
    std::string s(what);
    const size_t close = s.find("] ");
    // rfind with position 0 tests for a prefix. A text without the prefix, or without the closing
    // bracket and space, is returned whole.
    if (s.rfind("[json.exception", 0) == 0 && close != std::string::npos) s = s.substr(close + 2);
    return s;
}

// Gives error texts one form, so callers can pass fragments: "no scene is loaded" becomes "No
// scene is loaded." A text that starts with a quote keeps its first character, and one that
// already ends in '.', '!' or '?' gets no second mark.
std::string Sentence(std::string text) {
    if (text.empty()) text = "the request failed";
    if (std::islower(static_cast<unsigned char>(text[0]))) text[0] = static_cast<char>(std::toupper(text[0]));
    const char last = text.back();
    if (last != '.' && last != '!' && last != '?') text += '.';
    return text;
}

// The cases follow the order of alternatives in SettingsStore::Value, as StoreValueJson does with
// std::get; a change of that order must be made in both. The names are the ones StoreSet accepts
// as "type".
const char* StoreTypeName(const SettingsStore::Value& v) {
    switch (v.index()) {
        case 0:
            return "int";
        case 1:
            return "float";
        default:
            return "string";
    }
}

JsonValue StoreValueJson(const SettingsStore::Value& v) {
    switch (v.index()) {
        case 0:
            return std::get<0>(v);
        case 1: {
            // JSON has no way to write infinity or NaN, so such a float is answered as null; its
            // "type" still says "float".
            const float f = std::get<1>(v);
            return std::isfinite(f) ? JsonValue(static_cast<double>(f)) : JsonValue(nullptr);
        }
        default:
            return std::get<2>(v);
    }
}

std::string Quote(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// Visits each live object of the scene that carries a component of the class named; a
// name that is no component class is a bad request.
template <class Visit>
void ForEachWithComponent(Scene* scene, const std::string& className, Visit&& visit) {
    // The class name is checked before the scene, so a misspelt class is an error even while no
    // scene is loaded. With a valid class and no scene, nothing is visited.
    const TypeRegistry& reg = TypeRegistry::Global();
    const TypeInfo* type = reg.Find(className);
    if (!type || type->kind != TypeInfo::Kind::Component)
        RequestArgs::Fail("there is no component class named " + Quote(className));
    if (!scene) return;
    scene->ForEachObject([&](SceneObject& o) {
        if (!o.IsDestroying() && reg.FindComponentOn(o, className)) visit(o);
    });
}

}  // namespace

Protocol::Protocol(Engine& engine, ProtocolOptions options)
    : engine_(&engine), options_(std::move(options)), resolver_(engine) {
    // The negated comparison also catches NaN, which compares false with everything. Run divides
    // by the frame time, so it has to be positive and finite from here on.
    if (!(options_.frameTime > 0.0f) || !std::isfinite(options_.frameTime)) options_.frameTime = 1.0f / 60.0f;
}

// The one list of commands: FindCommand and Commands both read it, so a new command needs its
// entry here and nothing else to be found by name. Being static, it also keeps the entries in
// place for the pointers FindCommand hands out.
const std::vector<Protocol::Command>& Protocol::Table() {
    static const std::vector<Command> table = {
        {"state", &Protocol::State},
        {"step", &Protocol::Step},
        {"run", &Protocol::Run},
        {"load", &Protocol::Load},
        {"find", &Protocol::Find},
        {"find_all", &Protocol::FindAll},
        {"get", &Protocol::Get},
        {"set", &Protocol::Set},
        {"call", &Protocol::Call},
        {"text", &Protocol::Text},
        {"anim", &Protocol::Anim},
        {"audio", &Protocol::Audio},
        {"click", &Protocol::Click},
        {"pointer", &Protocol::Pointer},
        {"key", &Protocol::KeyCommand},
        {"drive", &Protocol::Drive},
        {"teleport", &Protocol::Teleport},
        {"velocity", &Protocol::Velocity},
        {"sensor", &Protocol::Sensor},
        {"store_get", &Protocol::StoreGet},
        {"store_set", &Protocol::StoreSet},
        {"store_dump", &Protocol::StoreDump},
        {"log", &Protocol::LogCommand},
        {"clock", &Protocol::Clock},
        {"screenshot", &Protocol::Screenshot},
        {"quit", &Protocol::Quit},
    };
    return table;
}

const Protocol::Command* Protocol::FindCommand(std::string_view name) {
    // Built once, on the first lookup. The map holds pointers to entries of Table(), which stay
    // valid because that vector is static and constant.
    static const std::unordered_map<std::string_view, const Command*> byName = [] {
        std::unordered_map<std::string_view, const Command*> map;
        for (const Command& c : Table()) map.emplace(c.name, &c);
        return map;
    }();
    const auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

std::vector<std::string> Protocol::Commands() {
    std::vector<std::string> names;
    for (const Command& c : Table()) names.emplace_back(c.name);
    return names;
}

// There are two ways to end: the quit command sets quit_, and the game can ask the engine itself
// to quit.
bool Protocol::QuitRequested() const {
    return quit_ || engine_->QuitRequested();
}

// A null id means that the request had none or could not be read that far, and the answer then has
// no "id" member. A given id is copied as it came, whatever its JSON type, so the sender can match
// the answer to its request.
JsonValue Protocol::ErrorAnswer(const JsonValue* id, std::string message) {
    JsonValue answer = JsonValue::object();
    answer["ok"] = false;
    if (id) answer["id"] = *id;
    answer["error"] = Sentence(std::move(message));
    return answer;
}

std::string Protocol::LineTooLongAnswer() {
    return Dump(ErrorAnswer(nullptr, "the line is longer than " + std::to_string(kMaxLineBytes) + " bytes"));
}

std::string Protocol::HandleLine(std::string_view line) {
    // Lines ending in CR LF arrive with the CR still attached. It is removed before the length is
    // measured, so it does not count towards the limit.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMaxLineBytes) return LineTooLongAnswer();
    // Checked before parsing, because the nesting of a line decides how deep the handling of the
    // parsed value can go.
    if (TooDeep(line, kMaxDepth))
        return Dump(
            ErrorAnswer(nullptr, "the line is nested deeper than " + std::to_string(kMaxDepth) + " levels"));
    JsonValue request;
    try {
        request = JsonValue::parse(line);
    } catch (const JsonValue::exception& e) {
        Log::Warningf("Automation: a line that is not JSON was refused: {}", ParseReason(e.what()));
        return Dump(ErrorAnswer(nullptr, "the line is not JSON (" + ParseReason(e.what()) + ")"));
    }
    // Outside the try block, so that only errors of the parser are answered as "not JSON".
    return Dump(Handle(request));
}

JsonValue Protocol::Handle(const JsonValue& request) {
    if (!request.is_object())
        return ErrorAnswer(nullptr, "a request must be a JSON object, got " + RequestArgs::Kind(request));
    // Looked up before anything else in the object is judged, so that the errors below can carry
    // the id.
    const auto idIt = request.find("id");
    const JsonValue* id = idIt == request.end() ? nullptr : &*idIt;
    const auto cmdIt = request.find("cmd");
    if (cmdIt == request.end()) return ErrorAnswer(id, "the request has no \"cmd\"");
    if (!cmdIt->is_string())
        return ErrorAnswer(id, "\"cmd\" must be a string, got " + RequestArgs::Kind(*cmdIt));
    const std::string& name = cmdIt->get_ref<const std::string&>();
    const Command* it = FindCommand(name);
    if (!it) {
        Log::Warningf("Automation: unknown command '{}'", name);
        return ErrorAnswer(id, "unknown command " + Quote(name));
    }

    // Read before the handler runs, since the handler may advance the game: for a step of 10
    // frames requested at frame 100, the observer is told 100 although the counter then stands at
    // 110.
    const int64_t frame = engine_->GetTime().FrameCount();
    JsonValue answer = JsonValue::object();
    // Set before the handler runs, so "ok" and "id" come first and a handler only adds its own
    // members.
    answer["ok"] = true;
    if (id) answer["id"] = *id;
    try {
        (this->*(it->handler))(RequestArgs(request), answer);
    } catch (const RequestError& e) {
        // A request the sender got wrong is logged as a warning; the other exceptions, caught
        // below, are logged as errors.
        Log::Warningf("Automation: {}: {}", name, e.message);
        return ErrorAnswer(id, e.message);
    } catch (const std::exception& e) {
        Log::Errorf("Automation: {} failed: {}", name, e.what());
        return ErrorAnswer(id, "the command " + Quote(name) + " failed: " + e.what());
    }
    // Reached only when the handler returned normally: refused requests have left the function
    // above and are not shown to the observer.
    if (observer_) observer_(frame, request, answer);
    return answer;
}

// ---- helpers ----------------------------------------------------------------

void Protocol::AddState(Engine& engine, JsonValue& answer) {
    const Time& t = engine.GetTime();
    Scene* scene = engine.ActiveScene();
    // FindSystem may give null here, and an engine without an audio system is then reported as not
    // paused.
    const AudioSystem* audio = engine.FindSystem<AudioSystem>();
    // Members does not look for existing keys, so the answer must not hold any of these six yet.
    Members out(answer, 6);
    out.Add("scene", scene ? JsonValue(scene->Name()) : JsonValue(nullptr));
    out.Add("frame", t.FrameCount());
    out.Add("time", t.GameTime());
    out.Add("unscaledTime", t.UnscaledTime());
    out.Add("timeScale", static_cast<double>(t.TimeScale()));
    out.Add("audioPaused", audio ? audio->Paused() : false);
}

// Ends early when the game asks to quit, so fewer frames than requested may run. Callers that
// answer with AddState show the frame count actually reached.
void Protocol::RunFrames(int64_t frames) {
    for (int64_t i = 0; i < frames && !engine_->QuitRequested(); ++i) engine_->Tick(options_.frameTime);
}

std::string Protocol::PathOf(const SceneObject& object) const {
    return object.GetScene().PathOf(object);
}

// Checks the form of the path, then the scene, then the object, because the resolver returns
// nullptr for all three and the sender could not tell them apart. Fail throws, so a caller that
// gets a reference has a live object.
SceneObject& Protocol::RequireObject(const RequestArgs& args, std::string_view member) {
    const std::string path = args.String(member);
    if (path.empty() || path.front() != '/')
        RequestArgs::Fail("an object path starts with '/' (for example \"/Canvas/Button\"), got \"" + path +
                          "\"");
    if (!engine_->ActiveScene()) RequestArgs::Fail("no scene is loaded");
    SceneObject* o = resolver_.Find(path);
    if (!o) RequestArgs::Fail("there is no object at the path '" + path + "'");
    return *o;
}

// Tells a class name that is not a component class from an object that lacks such a component, so
// a spelling mistake is not reported as a missing component.
Component& Protocol::RequireComponent(SceneObject& object, const std::string& className) {
    const TypeRegistry& reg = TypeRegistry::Global();
    const TypeInfo* type = reg.Find(className);
    if (!type || type->kind != TypeInfo::Kind::Component)
        RequestArgs::Fail("there is no component class named " + Quote(className));
    Component* c = reg.FindComponentOn(object, className);
    if (!c) RequestArgs::Fail("the object '" + PathOf(object) + "' has no " + className + " component");
    return *c;
}

void Protocol::Describe(SceneObject& o, JsonValue& answer) const {
    // Room for 13 members; "rect" is left out when the object has no screen rectangle, so a sender
    // must expect 12 as well. The caller must not have added any of these names before.
    Members out(answer, 13);
    out.Add("path", PathOf(o));
    out.Add("name", o.Name());
    out.Add("tag", o.Tag());
    out.Add("active", o.ActiveSelf());
    out.Add("activeInHierarchy", o.ActiveInHierarchy());
    out.Add("position", ToJson(o.Position()));
    out.Add("localPosition", ToJson(o.LocalPosition()));
    // A root object's own rotation is its rotation in the world: one conversion does for both.
    const Vec3 euler = o.EulerAngles();
    out.Add("euler", ToJson(euler));
    out.Add("localEuler", ToJson(o.Parent() ? o.LocalEulerAngles() : euler));
    out.Add("localScale", ToJson(o.LocalScale()));
    // A UI element's rectangle on the screen, laid out as it stands now.
    if (const std::optional<Rect> r = UISystem::ScreenRectOf(o))
        out.Add("rect", NumberArray(r->x, r->y, r->width, r->height));
    // Children are listed by name and not by path, so siblings with the same name appear as equal
    // entries. Those being destroyed are skipped, as they are for components.
    JsonValue children(JsonValue::value_t::array);
    auto& names = children.get_ref<JsonValue::array_t&>();
    names.reserve(o.Children().size());
    for (const auto& child : o.Children())
        if (!child->IsDestroying()) names.emplace_back(child->Name());
    out.Add("children", std::move(children));
    JsonValue components(JsonValue::value_t::array);
    auto& classes = components.get_ref<JsonValue::array_t&>();
    classes.reserve(o.Components().size());
    for (const auto& c : o.Components()) {
        if (c->IsDestroying()) continue;
        // The registered name is preferred; a component whose Type() is null is listed under its
        // own TypeName() instead.
        if (const TypeInfo* type = c->Type())
            classes.emplace_back(type->name);
        else
            classes.emplace_back(c->TypeName());
    }
    out.Add("components", std::move(components));
}

// ---- commands ---------------------------------------------------------------

void Protocol::State(const RequestArgs&, JsonValue& answer) {
    AddState(*engine_, answer);
}

void Protocol::Step(const RequestArgs& args, JsonValue& answer) {
    // Zero frames is allowed and makes the command the same as state. The upper limit bounds how
    // long one request can keep the game running.
    RunFrames(args.Integer("frames", 0, kMaxFrames));
    AddState(*engine_, answer);
}

void Protocol::Run(const RequestArgs& args, JsonValue& answer) {
    // Frames as the engine runs them (it clamps a frame to its longest).
    const double dt = std::min(options_.frameTime, engine_->GetTime().MaximumDeltaTime());
    // The limit is the time that kMaxFrames frames take, so run and step allow the same number of
    // frames in one request.
    const double seconds = args.Number("seconds", 0.0, static_cast<double>(kMaxFrames) * dt);
    // Rounded up to whole frames; a hair of tolerance keeps 1 s at 1/60 s at 60 frames.
    const auto frames = static_cast<int64_t>(std::ceil(seconds / dt - 1e-6));
    RunFrames(std::max<int64_t>(frames, 0));
    AddState(*engine_, answer);
}

void Protocol::Load(const RequestArgs& args, JsonValue& answer) {
    const std::string scene = args.String("scene");
    // Asked first so that an unknown name is answered with the names that would work. A registered
    // scene can still fail to load, and then the loader's own reason goes into the answer.
    if (!engine_->HasScene(scene)) {
        std::string known;
        for (const std::string& n : engine_->SceneNames()) known += (known.empty() ? "" : ", ") + n;
        RequestArgs::Fail("there is no scene named " + Quote(scene) +
                          (known.empty() ? " (no scenes are registered)" : " (scenes: " + known + ")"));
    }
    std::string error;
    if (!engine_->LoadSceneNow(scene, &error))
        RequestArgs::Fail("the scene " + Quote(scene) + " could not be loaded: " + error);
    // The answer comes after the new scene's first frame, its start callbacks included.
    RunFrames(1);
    AddState(*engine_, answer);
}

void Protocol::Find(const RequestArgs& args, JsonValue& answer) {
    // Each Has counts as 0 or 1, so the sum tells none given (0) and several given (2 or 3) from
    // the one valid case.
    const int given = static_cast<int>(args.Has("path")) + static_cast<int>(args.Has("tag")) +
                      static_cast<int>(args.Has("component"));
    if (given != 1) RequestArgs::Fail("find takes exactly one of \"path\", \"tag\" or \"component\"");
    Scene* scene = engine_->ActiveScene();
    SceneObject* found = nullptr;
    if (args.Has("path")) {
        // The path goes straight to the resolver and not through RequireObject: a path that leads
        // nowhere, or does not start with '/', is answered with "found" false and is no error.
        const std::string path = args.String("path");
        found = resolver_.Find(path);
    } else if (args.Has("tag")) {
        const std::string tag = args.String("tag");
        found = scene ? scene->FindWithTag(tag) : nullptr;
    } else {
        ForEachWithComponent(scene, args.String("component"), [&](SceneObject& o) {
            // The visit has no way to stop early, so it runs over the whole scene and this test
            // keeps the first match.
            if (!found) found = &o;
        });
    }
    // Added before Describe, which appends its members without a lookup.
    answer["found"] = found != nullptr;
    if (found) Describe(*found, answer);
}

void Protocol::FindAll(const RequestArgs& args, JsonValue& answer) {
    const int given = static_cast<int>(args.Has("tag")) + static_cast<int>(args.Has("component"));
    if (given != 1) RequestArgs::Fail("find_all takes exactly one of \"tag\" or \"component\"");
    Scene* scene = engine_->ActiveScene();
    JsonValue paths = JsonValue::array();
    if (args.Has("tag")) {
        const std::string tag = args.String("tag");
        // Without a scene the list stays empty and the request still succeeds, as it does for a
        // component search with a valid class.
        if (scene)
            for (SceneObject* o : scene->FindAllWithTag(tag)) paths.push_back(PathOf(*o));
    } else {
        ForEachWithComponent(scene, args.String("component"),
                             [&](SceneObject& o) { paths.push_back(PathOf(o)); });
    }
    answer["paths"] = std::move(paths);
}

void Protocol::Get(const RequestArgs& args, JsonValue& answer) {
    SceneObject& o = RequireObject(args);
    const std::string className = args.String("component");
    const std::string field = args.String("field");
    // Looked up after the members have been read, so a request that lacks "field" is told so
    // before the component is searched for.
    Component& c = RequireComponent(o, className);
    JsonValue value;
    std::string error;
    // The resolver is passed along so that a field referring to a scene object can be written as
    // that object's path.
    if (!TypeRegistry::Global().GetField(c, field, &resolver_, value, &error)) RequestArgs::Fail(error);
    answer["value"] = std::move(value);
}

void Protocol::Set(const RequestArgs& args, JsonValue& /*answer*/) {
    SceneObject& o = RequireObject(args);
    const std::string className = args.String("component");
    const std::string field = args.String("field");
    const JsonValue& value = args.Required("value");
    Component& c = RequireComponent(o, className);
    std::string error;
    // The value is handed over as raw JSON and converted by the registry, with the resolver
    // turning object paths back into objects. Success adds nothing to the answer.
    if (!TypeRegistry::Global().SetField(c, field, value, &resolver_, &error)) RequestArgs::Fail(error);
}

void Protocol::Call(const RequestArgs& args, JsonValue& answer) {
    SceneObject& o = RequireObject(args);
    const std::string className = args.String("component");
    const std::string method = args.String("method");
    // Missing or null "args" means a call without arguments; the method still receives an array.
    JsonValue callArgs = JsonValue::array();
    if (const JsonValue* given = args.Find("args"); given && !given->is_null()) {
        if (!given->is_array())
            RequestArgs::Fail("\"args\" must be an array, got " + RequestArgs::Kind(*given));
        callArgs = *given;
    }
    Component& c = RequireComponent(o, className);
    const TypeInfo* type = c.Type();
    // Looked up before the call to learn whether the method returns something. One that does not
    // gets a null result pointer, and its answer has no "result" member, which tells it from a
    // method that returned null.
    const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
    if (!m) RequestArgs::Fail(Quote(method) + " is not a method of " + (type ? type->name : className));
    const bool returns = !m->returnType.empty();
    JsonValue result;
    std::string error;
    if (!TypeRegistry::Global().Invoke(c, method, callArgs, &resolver_, returns ? &result : nullptr, &error))
        RequestArgs::Fail(error);
    if (returns) answer["result"] = std::move(result);
}

void Protocol::Text(const RequestArgs& args, JsonValue& answer) {
    SceneObject& o = RequireObject(args);
    std::optional<std::string> text = UISystem::GetText(o);
    // The test is on the optional and not on the text, so an empty string from GetText is a valid
    // answer.
    if (!text)
        RequestArgs::Fail("the object '" + PathOf(o) + "' has no label, rich-text label or input field");
    answer["text"] = std::move(*text);
}

void Protocol::Anim(const RequestArgs& args, JsonValue& answer) {
    SceneObject& o = RequireObject(args);
    const std::string param = args.String("param");
    Animator* animator = o.GetComponent<Animator>();
    if (!animator) RequestArgs::Fail("the object '" + PathOf(o) + "' has no Animator");
    // The value arrives as JSON already, so its type in the answer depends on the parameter.
    std::optional<JsonValue> value = animator->GetParameterValue(param);
    if (!value) RequestArgs::Fail("the Animator on '" + PathOf(o) + "' has no parameter " + Quote(param));
    answer["value"] = std::move(*value);
}

void Protocol::Audio(const RequestArgs& args, JsonValue& answer) {
    SceneObject& o = RequireObject(args);
    AudioSource* source = o.GetComponent<AudioSource>();
    if (!source) RequestArgs::Fail("the object '" + PathOf(o) + "' has no AudioSource");
    answer["playing"] = source->IsPlaying();
    answer["paused"] = source->IsPaused();
    answer["mute"] = source->mute;
    answer["loop"] = source->loop;
    // A source without a clip is answered with null, since there is no name to read.
    answer["clip"] = source->clip ? JsonValue(source->clip->name) : JsonValue(nullptr);
}

void Protocol::Click(const RequestArgs& args, JsonValue& answer) {
    SceneObject& o = RequireObject(args);
    std::string error;
    // The object that takes the click need not be the one named in the request, which is why the
    // answer carries the target's own path.
    SceneObject* target = engine_->GetSystem<UISystem>().QueueClick(o, &error);
    if (!target)
        RequestArgs::Fail(error.empty() ? "nothing clickable is under the centre of '" + PathOf(o) + "'"
                                        : error);
    // The path as it is when the click is made: the click may move or hide things.
    const std::string targetPath = PathOf(*target);
    // The click has only been queued so far; this frame lets the game act on it before the answer
    // is sent.
    RunFrames(1);
    answer["target"] = targetPath;
}

void Protocol::Pointer(const RequestArgs& args, JsonValue& answer) {
    const std::string phaseName = args.String("phase");
    PointerPhase phase;
    if (phaseName == "down")
        phase = PointerPhase::Down;
    else if (phaseName == "drag")
        phase = PointerPhase::Drag;
    else if (phaseName == "up")
        phase = PointerPhase::Up;
    else
        RequestArgs::Fail("\"phase\" must be \"down\", \"drag\" or \"up\", got \"" + phaseName + "\"");
    // A float holds whole numbers exactly up to 16777216, and this limit stays below that.
    constexpr double kFar = 1e7;  // pixels; far off any screen, still exact as a float
    const auto x = static_cast<float>(args.Number("x", -kFar, kFar));
    const auto y = static_cast<float>(args.Number("y", -kFar, kFar));
    // The highest id allowed is one below kClickPointerId, so a request cannot name that id
    // itself.
    const auto pointer =
        static_cast<int>(args.OptionalInteger("pointer", 0, UISystem::kClickPointerId - 1).value_or(0));
    // The event is queued and no frame is run here, so the game acts on it only when a later
    // request advances it. A null target is a valid answer and no error.
    SceneObject* target = engine_->GetSystem<UISystem>().QueuePointer(phase, pointer, {x, y});
    answer["target"] = target ? JsonValue(PathOf(*target)) : JsonValue(nullptr);
}

void Protocol::KeyCommand(const RequestArgs& args, JsonValue& /*answer*/) {
    const std::string name = args.String("key");
    // The phase may be left out for a single press. With "down" and "up" as separate requests, a
    // key can be held over as many frames as are stepped in between.
    const std::string phase = args.OptionalString("phase").value_or("press");
    const Key key = KeyFromName(name);
    if (!IsValidKey(key))
        RequestArgs::Fail("unknown key " + Quote(name) +
                          " (keys: escape, left_shift, right_shift, up, down, left, right, space, return, "
                          "backspace, tab, a to z, 0 to 9)");
    if (phase != "press" && phase != "down" && phase != "up")
        RequestArgs::Fail("\"phase\" must be \"press\", \"down\" or \"up\", got \"" + phase + "\"");
    InputSystem& input = engine_->GetSystem<InputSystem>();
    if (phase == "press")
        input.PressKey(key);
    else
        input.SetKey(key, phase == "down");
}

void Protocol::Drive(const RequestArgs& args, JsonValue& /*answer*/) {
    // May be null when nothing is driven. That is reported only after the members have been read,
    // so a value out of range is refused first, bus or no bus.
    VehicleController* bus = VehicleController::Driven();
    // Members not given keep the input the bus has from earlier drive requests.
    const VehicleInput now = bus ? bus->ExternalInput() : VehicleInput{};
    // If the bus holds throttle 0.8 and the request gives only "steer": -0.5, the throttle stays
    // 0.8 and just the steering changes.
    const auto throttle =
        static_cast<float>(args.OptionalNumber("throttle", 0.0, 1.0).value_or(now.throttle));
    const auto brake = static_cast<float>(args.OptionalNumber("brake", 0.0, 1.0).value_or(now.brake));
    const auto steer = static_cast<float>(args.OptionalNumber("steer", -1.0, 1.0).value_or(now.steer));
    bool handbrake = now.handbrake;
    // Takes true or false, or a number from 0 to 1 that counts as pulled from 0.5 on, so 0.4
    // releases it.
    if (const JsonValue* h = args.Find("handbrake")) {
        if (h->is_boolean())
            handbrake = h->get<bool>();
        else
            handbrake = args.Number("handbrake", 0.0, 1.0) >= 0.5;
    }
    if (!bus) RequestArgs::Fail("no bus is being driven");
    bus->SetExternalInput(throttle, brake, steer, handbrake);
}

void Protocol::Sensor(const RequestArgs& args, JsonValue& answer) {
    InputSystem& input = engine_->GetSystem<InputSystem>();
    // Three cases: without the member the sensor is only read, null removes the reading, and a
    // vector sets it.
    if (const JsonValue* given = args.Find("accelerometer")) {
        if (given->is_null()) {
            input.ClearAccelerometer();
        } else {
            const Vec3 reading = args.Vector3("accelerometer");
            constexpr float kMost = 1000.0f;  // m/s^2; a hundred g is no reading of a phone held in hand
            // Compares each axis by its absolute value, so one axis beyond the limit in either
            // direction refuses the whole reading before it is stored.
            if (glm::any(glm::greaterThan(glm::abs(reading), Vec3{kMost})))
                RequestArgs::Fail("\"accelerometer\" must hold readings from -1000 to 1000 m/s^2");
            input.SetAccelerometer(reading);
        }
    }
    // Read back from the input system after the change, so the answer shows what the game will
    // see.
    answer["present"] = input.HasAccelerometer();
    if (input.HasAccelerometer()) {
        const Vec3 a = input.Accelerometer();
        answer["accelerometer"] = JsonValue::array({a.x, a.y, a.z});
    } else {
        answer["accelerometer"] = nullptr;
    }
}

void Protocol::Teleport(const RequestArgs& args, JsonValue& /*answer*/) {
    SceneObject& o = RequireObject(args);
    const Vec3 position = args.Vector3("position");
    const std::optional<Vec3> euler = args.OptionalVector3("euler");
    // An object with a Rigidbody is moved through the body, which takes position and rotation in
    // one call; a missing "euler" is therefore filled in with the present rotation. Without a
    // body, the rotation is left untouched unless it was given.
    if (Rigidbody* body = o.GetComponent<Rigidbody>()) {
        body->TeleportEuler(position, euler.value_or(o.EulerAngles()));
    } else {
        o.SetPosition(position);
        if (euler) o.SetEulerAngles(*euler);
    }
}

void Protocol::Velocity(const RequestArgs& args, JsonValue& /*answer*/) {
    SceneObject& o = RequireObject(args);
    const Vec3 value = args.Vector3("value");
    Rigidbody* body = o.GetComponent<Rigidbody>();
    // The velocity belongs to the body, so unlike teleport this has no fallback for objects
    // without one.
    if (!body) RequestArgs::Fail("the object '" + PathOf(o) + "' has no Rigidbody");
    body->SetVelocity(value);
}

void Protocol::StoreGet(const RequestArgs& args, JsonValue& answer) {
    const std::string key = args.String("key");
    const auto& all = engine_->Store().All();
    auto it = all.find(key);
    // An unknown key is no error: the answer says "present" false with null for the rest. A null
    // value alone does not mean a missing key, since a float that is not finite is written as null
    // too.
    answer["present"] = it != all.end();
    answer["type"] = it != all.end() ? JsonValue(StoreTypeName(it->second)) : JsonValue(nullptr);
    answer["value"] = it != all.end() ? StoreValueJson(it->second) : JsonValue(nullptr);
}

void Protocol::StoreSet(const RequestArgs& args, JsonValue& /*answer*/) {
    const std::string key = args.String("key");
    const std::string type = args.String("type");
    const JsonValue& value = args.Required("value");
    SettingsStore& store = engine_->Store();
    std::string error;
    // The "type" member decides how the value is read and stored, not the JSON type alone. The
    // codecs get no resolver because these plain values refer to no scene object, and a value that
    // cannot be read fails before the store is touched.
    if (type == "int") {
        int32_t v = 0;
        if (!Codec<int32_t>::Read(v, value, nullptr, error)) RequestArgs::Fail("\"value\": " + error);
        store.SetInt(key, v);
    } else if (type == "float") {
        float v = 0;
        if (!Codec<float>::Read(v, value, nullptr, error)) RequestArgs::Fail("\"value\": " + error);
        store.SetFloat(key, v);
    } else if (type == "string") {
        std::string v;
        if (!Codec<std::string>::Read(v, value, nullptr, error)) RequestArgs::Fail("\"value\": " + error);
        store.SetString(key, v);
    } else {
        RequestArgs::Fail("\"type\" must be \"int\", \"float\" or \"string\", got \"" + type + "\"");
    }
    // The game goes on with the value, but the driver learns that it is lost at exit.
    if (!store.Saved(key))
        RequestArgs::Fail("\"" + key + "\" was set for this run only: saving it failed (" +
                          store.LastFailure() + ")");
}

// Maps each key to its type and value; an int of 3 under "CurrentLevel" becomes "CurrentLevel":
// {"type": "int", "value": 3}.
JsonValue Protocol::StoreValues(const SettingsStore& store) {
    JsonValue values = JsonValue::object();
    for (const auto& [key, value] : store.All())
        values[key] = JsonValue{{"type", StoreTypeName(value)}, {"value", StoreValueJson(value)}};
    return values;
}

void Protocol::StoreDump(const RequestArgs&, JsonValue& answer) {
    answer["values"] = StoreValues(engine_->Store());
}

void Protocol::LogCommand(const RequestArgs& args, JsonValue& answer) {
    const int64_t since = args.OptionalInteger("since", 0, std::numeric_limits<int64_t>::max()).value_or(0);
    JsonValue lines = JsonValue::array();
    for (const LogLine& l : Log::Since(since)) lines.push_back(l.text);
    answer["lines"] = std::move(lines);
    // Meant to be sent back as "since" in the next request, which then returns only the lines
    // logged after this one.
    answer["next"] = Log::NextIndex();
}

void Protocol::Clock(const RequestArgs& args, JsonValue& answer) {
    // Copies only the two members the clock is concerned with, so "cmd" and "id" do not reach it.
    // Neither is checked here; what Apply refuses comes back as the error text.
    JsonValue command = JsonValue::object();
    if (const JsonValue* set = args.Find("set")) command["set"] = *set;
    if (const JsonValue* advance = args.Find("advance")) command["advance"] = *advance;
    std::string error;
    std::optional<LocalDateTime> now = WallClock::Game().Apply(command, &error);
    if (!now) RequestArgs::Fail(error);
    answer["now"] = now->ToIso();
}

void Protocol::Screenshot(const RequestArgs& args, JsonValue& /*answer*/) {
    const std::string file = args.String("file");
    // The callback is empty when the program runs without a renderer, and calling an empty
    // std::function would throw.
    if (!options_.screenshot)
        RequestArgs::Fail("there is no renderer in a headless run, so there is no picture to take");
    std::string error;
    if (!options_.screenshot(file, error))
        RequestArgs::Fail(error.empty() ? "the screenshot could not be written to '" + file + "'" : error);
}

void Protocol::Quit(const RequestArgs&, JsonValue&) {
    // Only sets the flag, so this request is still answered; whoever feeds in the lines has to ask
    // QuitRequested afterwards and stop.
    quit_ = true;
}
