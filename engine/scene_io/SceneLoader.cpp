/*
 * Builds live scene objects from scene or prefab text in two phases. BuildNode and BuildInstance
 * first walk the JSON tree, making objects and components, declaring ids and queueing fields;
 * Finish then sets the queued fields, so a field may refer to an object that comes later in the
 * file. One SceneBuild serves one load and owns the parsed documents, scopes and overrides that
 * the queued work points into. SceneLoader wraps it between BeginBuild and EndBuild and, on
 * failure, rolls back before the build is ended.
 */
#include "engine/scene_io/SceneLoader.h"

#include "engine/render/RenderSettings.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene_io/SceneJson.h"

#include <charconv>
#include <deque>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <vector>

using reflect_detail::EscapePointerToken;
using reflect_detail::JsonKind;

namespace {

// Where a run of nodes comes from: the scene file or one placed prefab.
struct Scope {
    std::string prefix;  // ids written here are looked up as prefix + id
    std::string file;    // the file the nodes are in
    std::string chain;   // "prefab 'Stop' placed at GamePlay.json: /objects/3, ..." (empty in the scene)
    int prefabDepth = 0;
};

// One change an instance asks of an object of its prefab (or of the prefab's
// root: the instance node itself). Keys: name, tag, active, transform, fields.
struct Override {
    const JsonValue* spec = nullptr;
    const Scope* scope = nullptr;  // where the change was written
    std::string path;              // JSON pointer of `spec` in scope->file
    std::string key;               // the target's id path inside the prefab
    // Set when an object takes the change; BuildInstance refuses an "overrides" entry that none
    // took.
    bool used = false;
};

// A component's fields waiting for Finish. `fields` points into a parsed document and `scope` into
// scopes_, both of which must stay in place until then.
struct PendingFields {
    Component* component;
    const TypeInfo* type;
    const JsonValue* fields;
    const Scope* scope;
    std::string path;  // JSON pointer of `fields`
};

// `object` is null while a prefab instance with this id is still being built; BuildInstance fills
// it in afterwards.
struct IdEntry {
    SceneObject* object;
    std::string where;  // "file: path" of the node that declared it
};

// What a node and the changes laid over it agree on. ReadPose overwrites just the members it
// finds, so these defaults survive wherever nobody wrote a value.
struct Pose {
    std::string name, tag;
    bool active = true;
    Vec3 position{0, 0, 0}, rotation{0, 0, 0}, scale{1, 1, 1};
};

// '/' is kept for joining ids into paths and a leading '#' for the prefixes InnerPrefix makes up,
// so an id written in a file cannot clash with either.
bool IsId(const std::string& id) {
    return !id.empty() && id.size() <= 128 && id.find('/') == std::string::npos && id[0] != '#';
}

// A member that holds JSON null gives a pointer to that null, not nullptr. So "enabled": null is a
// type error, while a missing "enabled" takes the default.
const JsonValue* Member(const JsonValue& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string Join(std::initializer_list<const char*> names) {
    std::string out;
    for (const char* n : names) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

}  // namespace

// One load: the objects made, the ids declared and the fields still to set.
class SceneBuild {
  public:
    // limits_ refers to the loader's own limits, so the loader must outlive the build.
    SceneBuild(SceneLoader& loader, Scene& scene) : loader_(loader), limits_(loader.limits_), scene_(scene) {}

    // The document goes into a member, not a local, because queued fields and overrides keep
    // pointers into it until Finish has run. Parse's message already names the file and is used as
    // it is.
    bool LoadScene(std::string_view text, const std::string& file) {
        if (!SceneJson::Parse(text, file, limits_.maxFileBytes, limits_, sceneDoc_, error_)) return false;
        const Scope& scope = NewScope(Scope{"", file, "", 0});
        if (!sceneDoc_.is_object())
            return Fail(scope, "", "a scene file holds an object, got " + JsonKind(sceneDoc_));
        if (!CheckKeys(sceneDoc_, scope, "", {"version", "objects", "renderSettings"}, "a scene file"))
            return false;
        if (!CheckVersion(sceneDoc_, scope, "")) return false;
        const JsonValue* objects = Member(sceneDoc_, "objects");
        if (!objects) return Fail(scope, "", "a scene file needs an \"objects\" array");
        if (!objects->is_array())
            return Fail(scope, "/objects", "expected an array, got " + JsonKind(*objects));
        for (size_t i = 0; i < objects->size(); ++i) {
            SceneObject* made = nullptr;
            if (!BuildNode((*objects)[i], scope, "/objects/" + std::to_string(i), nullptr, 1, {}, &made))
                return false;
        }
        // Render settings come last, so a scene whose objects or fields fail never touches them.
        return Finish() && ApplyRenderSettings(scope);
    }

    // The scene's look: the render settings start from their defaults and take the scene's
    // "renderSettings" record; a bad record fails the load and keeps the settings as they were.
    bool ApplyRenderSettings(const Scope& scope) {
        RenderSettings& settings = scene_.GetEngine().GetSystem<RenderSettings>();
        // The snapshot is taken before the reset, as it is the sole copy of the old settings. A
        // scene without a "renderSettings" record leaves the defaults in place.
        const JsonValue before = settings.WriteJson();
        settings.Reset();
        const JsonValue* record = Member(sceneDoc_, "renderSettings");
        std::string e;
        if (!record || settings.ReadJson(*record, scene_.GetEngine().Assets(), e)) return true;
        std::string ignored;
        // Resets again so that nothing a failed read may have set mixes with the restored values.
        // An error from the restore goes to `ignored`, so the message stays about the scene's
        // record.
        settings.Reset();
        settings.ReadJson(before, scene_.GetEngine().Assets(), ignored);
        return Fail(scope, "/renderSettings", e);
    }

    // Placing by code reuses the path of files: it makes the node {"prefab": name} and builds it
    // as an instance. The node lives in codeNode_ because the instance's override points to it.
    // The empty file name in the scope keeps a file from being named in messages.
    bool PlacePrefab(const std::string& prefab, SceneObject* parent, SceneObject** made) {
        codeNode_ = JsonValue::object();
        codeNode_["prefab"] = prefab;
        const Scope& scope = NewScope(Scope{"", "", "", 0});
        // Counts the ancestors so the depth cap covers the whole hierarchy: under a parent that is
        // itself a child of a root, the new object gets depth 3.
        int depth = 1;
        for (SceneObject* p = parent; p; p = p->Parent()) ++depth;
        if (!BuildNode(codeNode_, scope, "", parent, depth, {}, made)) return false;
        return Finish();
    }

    // Undoes a failed load: nothing made here may awake.
    void Rollback() {
        // The refs give null for anything already gone. roots_ holds just the objects made without
        // a parent; a prefab placed under an existing object is destroyed by InstantiatePrefab
        // instead.
        for (auto& c : components_)
            if (Component* live = c.Get()) scene_.Destroy(live);
        for (auto& o : roots_)
            if (SceneObject* live = o.Get()) scene_.Destroy(live);
    }

    const std::string& Error() const { return error_; }
    const SceneLoader::Stats& Stats() const { return stats_; }

  private:
    // Answers object references while Finish sets fields. `scope` must be set before each read,
    // since it decides which file's ids are meant.
    class Resolver : public RefResolver {
      public:
        explicit Resolver(SceneBuild& build) : build_(build) {}
        const Scope* scope = nullptr;
        bool ReadObject(const JsonValue& j, SceneObject*& out, std::string& error) override {
            if (!j.is_string()) {
                error = "expected an object id (a string), got " + JsonKind(j);
                return false;
            }
            const std::string& id = j.get_ref<const std::string&>();
            // An id is looked up relative to the place it was written. "side" inside a prefab
            // placed as "stop1" becomes "stop1/side", while the scene reaches the same object by
            // writing "stop1/side" in full.
            auto it = build_.ids_.find(scope->prefix + id);
            if (it == build_.ids_.end()) {
                error = "no object has the id '" + id + "'";
                return false;
            }
            out = it->second.object;
            return true;
        }
        // Loading only reads references, so there is nothing to write.
        JsonValue WriteObject(const SceneObject&) override { return nullptr; }
        AssetDatabase* Assets() override { return &build_.scene_.GetEngine().Assets(); }

      private:
        SceneBuild& build_;
    };

    // ---- messages -----------------------------------------------------------

    bool Fail(const Scope& scope, const std::string& path, const std::string& message) {
        // The first error wins: a later failure on the way out cannot replace the message nearest
        // the cause. It returns false so that callers can return the call itself.
        if (!error_.empty()) return false;
        std::string where = scope.file.empty() ? std::string() : scope.file + ": ";
        if (!path.empty()) where += path;
        std::string text;
        // A message that starts with '/' continues the pointer. At ".../fields/stops", the message
        // "/2: expected a number" gives ".../fields/stops/2: expected a number"; other messages
        // are set off with ": ".
        if (path.empty())
            text = where + message;
        else
            text = where + (!message.empty() && message[0] == '/' ? message : ": " + message);
        if (!scope.chain.empty()) text += " (" + scope.chain + ")";
        error_ = std::move(text);
        return false;
    }

    // Unknown members are refused, so a misspelt "chidren" stops the load with the allowed names
    // listed and is not silently dropped.
    bool CheckKeys(const JsonValue& object, const Scope& scope, const std::string& path,
                   std::initializer_list<const char*> allowed, const char* what = nullptr) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool known = false;
            for (const char* a : allowed)
                if (it.key() == a) known = true;
            if (!known)
                return Fail(scope, path + "/" + EscapePointerToken(it.key()),
                            "'" + it.key() + "' is not a member of " + (what ? what : "this value") + " (" +
                                Join(allowed) + ")");
        }
        return true;
    }

    bool CheckVersion(const JsonValue& doc, const Scope& scope, const std::string& path) {
        // A file without a version is read as version 1. The number must be an integer, so 1.0 is
        // refused.
        const JsonValue* v = Member(doc, "version");
        if (v && !(v->is_number_integer() && v->get<int64_t>() == 1))
            return Fail(scope, path + "/version", "this game reads version 1 files, got " + v->dump());
        return true;
    }

    // scopes_ is a deque because adding at its end leaves references to earlier elements valid;
    // overrides and queued fields hold pointers to scopes for the whole load.
    const Scope& NewScope(Scope s) {
        scopes_.push_back(std::move(s));
        return scopes_.back();
    }

    // ---- objects ------------------------------------------------------------

    // Reads name, tag, active and transform from `spec` into `pose`.
    bool ReadPose(const JsonValue& spec, const Scope& scope, const std::string& path, Pose& pose) {
        // Called once for the node and once more for each change over it, on the same pose, so the
        // last caller to write a member wins.
        if (const JsonValue* n = Member(spec, "name")) {
            if (!n->is_string()) return Fail(scope, path + "/name", "expected a string, got " + JsonKind(*n));
            pose.name = n->get<std::string>();
        }
        if (const JsonValue* t = Member(spec, "tag")) {
            if (!t->is_string()) return Fail(scope, path + "/tag", "expected a string, got " + JsonKind(*t));
            pose.tag = t->get<std::string>();
        }
        if (const JsonValue* a = Member(spec, "active")) {
            if (!a->is_boolean())
                return Fail(scope, path + "/active", "expected a boolean, got " + JsonKind(*a));
            pose.active = a->get<bool>();
        }
        // Position, rotation and scale are replaced one by one: a change with just "position"
        // keeps the rotation and scale read before it.
        if (const JsonValue* t = Member(spec, "transform")) {
            const std::string at = path + "/transform";
            if (!t->is_object()) return Fail(scope, at, "expected an object, got " + JsonKind(*t));
            if (!CheckKeys(*t, scope, at, {"position", "rotation", "scale"}, "a transform")) return false;
            std::string e;
            if (const JsonValue* p = Member(*t, "position"))
                if (!Codec<Vec3>::Read(pose.position, *p, nullptr, e))
                    return Fail(scope, at + "/position", e);
            if (const JsonValue* r = Member(*t, "rotation"))
                if (!Codec<Vec3>::Read(pose.rotation, *r, nullptr, e))
                    return Fail(scope, at + "/rotation", e);
            if (const JsonValue* s = Member(*t, "scale"))
                if (!Codec<Vec3>::Read(pose.scale, *s, nullptr, e)) return Fail(scope, at + "/scale", e);
        }
        return true;
    }

    bool DeclareId(const std::string& fullId, SceneObject* object, const Scope& scope,
                   const std::string& path) {
        // try_emplace leaves an existing entry alone, so on a repeat `it` still tells where the id
        // was first declared. The message drops the scope's prefix to show the id as written:
        // "stop1/side" without "stop1/" is "side".
        auto [it, fresh] = ids_.try_emplace(fullId, IdEntry{object, ""});
        if (!fresh)
            return Fail(scope, path + "/id",
                        "the id '" + fullId.substr(scope.prefix.size()) + "' is used twice (first at " +
                            it->second.where + ")");
        it->second.where = (scope.file.empty() ? std::string() : scope.file + ": ") + path;
        return true;
    }

    bool ReadId(const JsonValue& node, const Scope& scope, const std::string& path, std::string& id) {
        const JsonValue* j = Member(node, "id");
        // A missing id is fine and leaves `id` empty. IsId refuses an empty id in a file, so from
        // here on empty can mean "no id".
        if (!j) return true;
        if (!j->is_string())
            return Fail(scope, path + "/id", "expected an id (a string), got " + JsonKind(*j));
        id = j->get<std::string>();
        if (!IsId(id))
            return Fail(scope, path + "/id",
                        "'" + id + "' is not an id: 1 to 128 characters, no '/', not starting with '#'");
        return true;
    }

    // Builds one object node (or prefab instance) under `parent`. `rootOverrides`
    // are the placing instances' own changes, innermost first.
    bool BuildNode(const JsonValue& node, const Scope& scope, const std::string& path, SceneObject* parent,
                   int depth, const std::vector<Override*>& rootOverrides, SceneObject** made) {
        if (!node.is_object()) return Fail(scope, path, "expected an object, got " + JsonKind(node));
        // An instance and the root of its prefab are one object and share one depth; children add
        // one. With a cap of 48, an object at depth 49 is refused.
        if (depth > limits_.maxHierarchyDepth)
            return Fail(
                scope, path,
                "objects are nested more than " + std::to_string(limits_.maxHierarchyDepth) + " deep");
        // Split off before the key check, because an instance allows other members than a plain
        // object and needs no name of its own.
        if (node.contains("prefab"))
            return BuildInstance(node, scope, path, parent, depth, rootOverrides, made);
        if (!CheckKeys(node, scope, path,
                       {"id", "name", "tag", "active", "transform", "components", "children"}, "an object"))
            return false;
        std::string id;
        if (!ReadId(node, scope, path, id)) return false;
        if (!node.contains("name")) return Fail(scope, path, "an object needs a name");

        Pose pose;
        pose.tag = "Untagged";
        if (!ReadPose(node, scope, path, pose)) return false;
        // The placing instances' changes, innermost first, so the outermost wins.
        std::vector<Override*> changes;
        if (!id.empty()) {
            // Outer instances register their changes before inner ones, so the list is walked
            // backwards. If the scene changes "b/x" in its instance "a", and that prefab changes
            // "x" in its own instance "b", both sit under "a/b/x": the scene's first, the prefab's
            // second. Read in reverse, the prefab's applies first and the scene's wins.
            auto it = overrides_.find(scope.prefix + id);
            if (it != overrides_.end())
                for (auto o = it->second.rbegin(); o != it->second.rend(); ++o) changes.push_back(*o);
        }
        // Added after the changes found by id, so what an instance says about its root beats an
        // entry that names the root by its id.
        for (Override* o : rootOverrides) changes.push_back(o);
        for (Override* o : changes) {
            o->used = true;
            if (!ReadPose(*o->spec, *o->scope, o->path, pose)) return false;
        }

        // Counted before the object is made, so the one over the cap never exists.
        if (++stats_.objects > limits_.maxObjects)
            return Fail(scope, path,
                        "the scene makes more than " + std::to_string(limits_.maxObjects) + " objects");
        // The flags are settled before anything is attached, so no callback runs here.
        SceneObject* object = scene_.CreateObject(pose.name, parent);
        if (!parent) roots_.emplace_back(object);
        object->SetTag(pose.tag);
        object->SetLocalPosition(pose.position);
        object->SetLocalEulerAngles(pose.rotation);
        object->SetLocalScale(pose.scale);
        if (!pose.active) object->SetActive(false);
        // Handed out before the later steps can fail, so a caller can still find and destroy a
        // half-built object.
        if (made) *made = object;
        if (!id.empty() && !DeclareId(scope.prefix + id, object, scope, path)) return false;

        // Components must exist before the overrides' fields are queued, because those are matched
        // against the object's components. The node's own fields thus come first in pending_, then
        // the changes from innermost to outermost, and the last one set stays.
        if (!BuildComponents(*object, node, scope, path)) return false;
        for (Override* o : changes)
            if (!QueueOverrideFields(*object, *o)) return false;

        return BuildChildren(object, node, scope, path, depth);
    }

    // The node's "components" (when it has them) onto `object`.
    bool BuildComponents(SceneObject& object, const JsonValue& node, const Scope& scope,
                         const std::string& path) {
        const JsonValue* components = Member(node, "components");
        if (!components) return true;
        if (!components->is_array())
            return Fail(scope, path + "/components", "expected an array, got " + JsonKind(*components));
        for (size_t i = 0; i < components->size(); ++i)
            if (!BuildComponent(object, (*components)[i], scope, path + "/components/" + std::to_string(i)))
                return false;
        return true;
    }

    // The node's "children" (when it has them) under `object`.
    bool BuildChildren(SceneObject* object, const JsonValue& node, const Scope& scope,
                       const std::string& path, int depth) {
        const JsonValue* children = Member(node, "children");
        if (!children) return true;
        if (!children->is_array())
            return Fail(scope, path + "/children", "expected an array, got " + JsonKind(*children));
        // Children get no root overrides; an outer instance reaches them by id.
        for (size_t i = 0; i < children->size(); ++i)
            if (!BuildNode((*children)[i], scope, path + "/children/" + std::to_string(i), object, depth + 1,
                           {}, nullptr))
                return false;
        return true;
    }

    bool BuildComponent(SceneObject& object, const JsonValue& node, const Scope& scope,
                        const std::string& path) {
        // The whole node is checked before addTo runs, so a malformed one leaves no component
        // behind. Its field names and values are checked later, in Finish.
        if (!node.is_object()) return Fail(scope, path, "expected a component object, got " + JsonKind(node));
        if (!CheckKeys(node, scope, path, {"class", "enabled", "fields"}, "a component")) return false;
        const JsonValue* cls = Member(node, "class");
        if (!cls) return Fail(scope, path, "a component needs a class");
        if (!cls->is_string())
            return Fail(scope, path + "/class", "expected a class name, got " + JsonKind(*cls));
        const std::string& name = cls->get_ref<const std::string&>();
        const TypeInfo* type = TypeRegistry::Global().Find(name);
        if (!type) return Fail(scope, path + "/class", "unknown component class '" + name + "'");
        if (type->kind != TypeInfo::Kind::Component)
            return Fail(scope, path + "/class", "'" + name + "' is a record, not a component class");
        // A registered component class may lack addTo, in which case files cannot create it.
        if (!type->addTo)
            return Fail(scope, path + "/class", "the class " + name + " cannot be made from a scene file");
        const JsonValue* enabled = Member(node, "enabled");
        if (enabled && !enabled->is_boolean())
            return Fail(scope, path + "/enabled", "expected a boolean, got " + JsonKind(*enabled));
        const JsonValue* fields = Member(node, "fields");
        if (fields && !fields->is_object())
            return Fail(scope, path + "/fields", "expected an object of fields, got " + JsonKind(*fields));
        if (++stats_.components > limits_.maxComponents)
            return Fail(scope, path,
                        "the scene makes more than " + std::to_string(limits_.maxComponents) + " components");
        Component* c = type->addTo(object);
        if (!c) return Fail(scope, path + "/class", "the class " + name + " could not be made");
        // Remembered at once, so that Rollback finds it if anything later fails.
        components_.emplace_back(c);
        // Disabling waits for the end of Finish, when every field has been set.
        if (enabled && !enabled->get<bool>()) disabled_.emplace_back(c);
        if (fields) pending_.push_back(PendingFields{c, type, fields, &scope, path + "/fields"});
        return true;
    }

    // "fields": {"BusStop": {...}, "BoxCollider[1]": {...}} of an override.
    bool QueueOverrideFields(SceneObject& object, const Override& o) {
        const JsonValue* fields = Member(*o.spec, "fields");
        if (!fields) return true;
        const std::string at = o.path + "/fields";
        if (!fields->is_object())
            return Fail(*o.scope, at, "expected an object of components, got " + JsonKind(*fields));
        for (auto it = fields->begin(); it != fields->end(); ++it) {
            const std::string here = at + "/" + EscapePointerToken(it.key());
            std::string cls = it.key();
            int index = 0;
            // For "BoxCollider[1]" the '[' is at 11 and the ']' at 13, so the digits lie between
            // 12 and 13: index becomes 1 and cls "BoxCollider". The number must fill the brackets,
            // which refuses "[]", "[1x]" and, by the sign test, "[-1]". Without brackets the index
            // is 0, the first match.
            if (!cls.empty() && cls.back() == ']') {
                const size_t open = cls.rfind('[');
                const char* first = cls.data() + (open == std::string::npos ? 0 : open + 1);
                const char* last = cls.data() + cls.size() - 1;
                auto [end, ec] = std::from_chars(first, last, index);
                if (open == std::string::npos || ec != std::errc() || end != last || index < 0)
                    return Fail(*o.scope, here, "'" + cls + "' is not a class name or Class[index]");
                cls = cls.substr(0, open);
            }
            const TypeInfo* type = TypeRegistry::Global().Find(cls);
            if (!type || type->kind != TypeInfo::Kind::Component)
                return Fail(*o.scope, here, "unknown component class '" + cls + "'");
            if (!it.value().is_object())
                return Fail(*o.scope, here, "expected an object of fields, got " + JsonKind(it.value()));
            Component* found = nullptr;
            int seen = 0;
            for (auto& c : object.Components()) {
                const TypeInfo* t = c->Type();
                // IsA also matches derived classes, so a base class name counts them too, in the
                // object's component order. `seen` grows for matches alone: for index 1 the first
                // match compares 0 and is passed over, the second compares 1 and is taken. If none
                // is found, `seen` is the total for the message.
                if (t && t->IsA(*type) && seen++ == index) {
                    found = c.get();
                    break;
                }
            }
            if (!found)
                return Fail(*o.scope, here,
                            seen == 0
                                ? "the object '" + object.Name() + "' has no " + cls + " component"
                                : "the object '" + object.Name() + "' has only " + std::to_string(seen) +
                                      " " + cls + " component" + (seen == 1 ? "" : "s"));
            // Uses the component's actual type, not the named one, so a key with a base class name
            // can still set fields of the derived class.
            pending_.push_back(PendingFields{found, found->Type(), &it.value(), o.scope, here});
        }
        return true;
    }

    // ---- prefabs ------------------------------------------------------------

    bool BuildInstance(const JsonValue& node, const Scope& scope, const std::string& path,
                       SceneObject* parent, int depth, const std::vector<Override*>& rootOverrides,
                       SceneObject** made) {
        if (!CheckKeys(node, scope, path,
                       {"prefab", "id", "name", "tag", "active", "transform", "fields", "overrides",
                        "components", "children"},
                       "a prefab instance"))
            return false;
        // BuildNode has already seen that the member exists, so the pointer is not null here.
        const JsonValue& p = *Member(node, "prefab");
        if (!p.is_string())
            return Fail(scope, path + "/prefab", "expected a prefab name, got " + JsonKind(p));
        const std::string& prefab = p.get_ref<const std::string&>();
        std::string id;
        if (!ReadId(node, scope, path, id)) return false;

        // stack_ holds the prefabs being built, outermost first. If A places B and B places A
        // again, the message reads "prefab cycle: A -> B -> A".
        for (const std::string& open : stack_)
            if (open == prefab) {
                std::string cycle;
                for (const std::string& s : stack_) cycle += s + " -> ";
                return Fail(scope, path + "/prefab", "prefab cycle: " + cycle + prefab);
            }
        // The scene has prefabDepth 0 and each prefab's content one more than its placer. With a
        // cap of 16, content at depth 16 can be built but may place no further prefab.
        if (scope.prefabDepth >= limits_.maxPrefabNesting)
            return Fail(scope, path + "/prefab",
                        "prefabs are placed inside prefabs more than " +
                            std::to_string(limits_.maxPrefabNesting) + " deep");
        std::string chain = scope.file.empty()
                                ? "prefab '" + prefab + "' placed by code"
                                : "prefab '" + prefab + "' placed at " + scope.file + ": " + path;
        // The newest placement comes first and the ones around it follow, so a message leads from
        // the fault outwards to the scene.
        if (!scope.chain.empty()) chain += ", " + scope.chain;
        const JsonValue* root = nullptr;
        std::string prefabFile;
        if (!LoadPrefab(prefab, scope, path, chain, root, prefabFile)) return false;
        ++stats_.prefabInstances;

        const Scope& inner =
            NewScope(Scope{InnerPrefix(scope, path, id), prefabFile, chain, scope.prefabDepth + 1});

        // Changes of objects inside the prefab, by their ids there ("side", "body/door").
        std::vector<Override*> mine;
        if (const JsonValue* overrides = Member(node, "overrides")) {
            if (!overrides->is_object())
                return Fail(scope, path + "/overrides",
                            "expected an object of changes by object id, got " + JsonKind(*overrides));
            for (auto it = overrides->begin(); it != overrides->end(); ++it) {
                const std::string here = path + "/overrides/" + EscapePointerToken(it.key());
                if (!CheckIdPath(it.key()))
                    return Fail(scope, here, "'" + it.key() + "' is not an id or a path of ids");
                if (!it.value().is_object())
                    return Fail(scope, here, "expected an object of changes, got " + JsonKind(it.value()));
                if (!CheckKeys(it.value(), scope, here, {"name", "tag", "active", "transform", "fields"},
                               "an override"))
                    return false;
                overrideStore_.push_back(Override{&it.value(), &scope, here, it.key(), false});
                Override* o = &overrideStore_.back();
                // Registered under the full id before the prefab is built, so BuildNode finds the
                // change when it reaches the object: for the instance "stop1", the key "side" is
                // stored as "stop1/side".
                overrides_[inner.prefix + it.key()].push_back(o);
                mine.push_back(o);
            }
        }
        // The instance node's own name, tag, active flag, transform and fields
        // change the prefab's root; then what outer instances ask of this one
        // by its id; then what the instances that place this one as their root ask.
        overrideStore_.push_back(Override{&node, &scope, path, "", false});
        std::vector<Override*> roots;
        // The instance node itself acts as an override, since it uses the same member names for
        // its pose and fields. It is not put in `mine`, as it addresses the root by position and
        // has no id to miss.
        roots.push_back(&overrideStore_.back());
        if (!id.empty()) {
            // An outer override aimed at this instance's id lands on its prefab's root, which is
            // the object the id stands for.
            auto it = overrides_.find(scope.prefix + id);
            if (it != overrides_.end())
                for (auto o = it->second.rbegin(); o != it->second.rend(); ++o) roots.push_back(*o);
        }
        roots.insert(roots.end(), rootOverrides.begin(), rootOverrides.end());

        // The id is taken before the prefab is built: ids inside it are named after it.
        if (!id.empty() && !DeclareId(scope.prefix + id, nullptr, scope, path)) return false;
        // Covers the prefab's own content and nothing else. The instance's extra children are
        // built after the pop, since they belong to the placing file; a 'Stop' listed under
        // "children" of another 'Stop' is therefore no cycle.
        stack_.push_back(prefab);
        SceneObject* object = nullptr;
        // The path "/root" matters beyond messages: InnerPrefix uses it to recognise a prefab
        // whose root is itself an instance.
        const bool built = BuildNode(*root, inner, "/root", parent, depth, roots, &object);
        stack_.pop_back();
        if (made) *made = object;
        if (!built) return false;
        // The id was declared with a null object to reserve it. The real one has to be filled in
        // before Finish resolves references.
        if (!id.empty()) ids_[scope.prefix + id].object = object;
        // Checked once the whole prefab is built, since only then is it known that no object,
        // however deep, took the change. A mistyped id is thus an error.
        for (Override* o : mine)
            if (!o->used)
                return Fail(*o->scope, o->path,
                            "the prefab '" + prefab + "' has no object with the id '" + o->key + "'");

        // Extra components and children of this instance, written in the placing file.
        if (!BuildComponents(*object, node, scope, path)) return false;
        return BuildChildren(object, node, scope, path, depth);
    }

    // Ids inside an instance are named after it ("stop1/side"). A prefab whose
    // root is an instance without an id (a variant of another prefab) shares
    // its ids with that prefab, so "conductor/seat" reaches the base's seat.
    std::string InnerPrefix(const Scope& scope, const std::string& path, const std::string& id) {
        // With an id, "door" placed inside "stop1/" gives "stop1/door/". Without one, each
        // instance gets a fresh number, so two unnamed instances that both hold "side" declare
        // "#1/side" and "#2/side" and do not clash.
        if (!id.empty()) return scope.prefix + id + "/";
        if (path == "/root" && scope.prefabDepth > 0) return scope.prefix;
        return scope.prefix + "#" + std::to_string(++anonymous_) + "/";
    }

    // Every part between slashes must be an id by itself: "body/door" passes, while "body//door"
    // and "body/" have an empty part and fail.
    static bool CheckIdPath(const std::string& key) {
        size_t start = 0;
        while (true) {
            const size_t slash = key.find('/', start);
            if (!IsId(key.substr(start, slash == std::string::npos ? std::string::npos : slash - start)))
                return false;
            if (slash == std::string::npos) return true;
            start = slash + 1;
        }
    }

    // The parsed prefab file (parsed once per load), and its root node.
    // `chain` says where this instance is placed, for messages.
    bool LoadPrefab(const std::string& name, const Scope& scope, const std::string& path,
                    const std::string& chain, const JsonValue*& root, std::string& fileName) {
        // The document is cached by name and stays until the build ends, because nodes, overrides
        // and queued fields point into its JSON. The shape checks below run again for each
        // placement, so their messages name the right chain.
        auto it = prefabs_.find(name);
        if (it == prefabs_.end()) {
            auto doc = std::make_unique<PrefabDoc>();
            std::string text, message;
            // An empty message means that nobody knows the name; a filled one is the source's own
            // reason.
            if (!loader_.FetchPrefab(name, text, doc->file, message))
                return Fail(scope, scope.file.empty() ? "" : path + "/prefab",
                            message.empty() ? "unknown prefab '" + name + "'" : message);
            if (doc->file.empty()) doc->file = name + ".json";
            // The parser's message already begins with the file name, so the scope passed here has
            // no file and adds just the chain.
            if (!SceneJson::Parse(text, doc->file, limits_.maxFileBytes, limits_, doc->json, message))
                return Fail(Scope{"", "", chain, 0}, "", message);
            it = prefabs_.emplace(name, std::move(doc)).first;
        }
        PrefabDoc& doc = *it->second;
        // A local scope for the messages of the checks below; nothing keeps a pointer to it.
        const Scope file{"", doc.file, chain, 0};
        if (!doc.json.is_object())
            return Fail(file, "", "a prefab file holds an object, got " + JsonKind(doc.json));
        if (!CheckKeys(doc.json, file, "", {"version", "root"}, "a prefab file")) return false;
        if (!CheckVersion(doc.json, file, "")) return false;
        const JsonValue* r = Member(doc.json, "root");
        if (!r) return Fail(file, "", "a prefab file needs a \"root\" object");
        root = r;
        fileName = doc.file;
        return true;
    }

    // ---- fields -------------------------------------------------------------

    bool Finish() {
        // The second phase: by now all objects exist and each declared id has its object, so
        // references work in both directions. Entries run in the order they were queued, which
        // lets an outer override replace a value set by an inner one.
        Resolver resolver(*this);
        for (const PendingFields& p : pending_) {
            resolver.scope = p.scope;
            for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
                const std::string here = p.path + "/" + EscapePointerToken(it.key());
                const FieldInfo* f = p.type->FindField(it.key());
                if (!f) return Fail(*p.scope, here, "'" + it.key() + "' is not a field of " + p.type->name);
                if (f->readOnly) return Fail(*p.scope, here, "the field '" + it.key() + "' is read-only");
                // A field may belong to a base class, so the component is cast to the class that
                // declared it before the field is read into it.
                void* self = f->owner->cast ? f->owner->cast(p.component) : nullptr;
                if (!self) return Fail(*p.scope, here, "the component is not a " + f->owner->name);
                std::string e;
                if (!f->read(self, it.value(), &resolver, e)) return Fail(*p.scope, here, e);
            }
        }
        // Disabled last, once every field is set (disabling reaches the engine at once).
        for (auto& c : disabled_)
            if (Component* live = c.Get()) live->SetEnabled(false);
        return true;
    }

    struct PrefabDoc {
        std::string file;
        JsonValue json;
    };

    SceneLoader& loader_;
    const SceneLimits& limits_;
    Scene& scene_;
    std::string error_;
    JsonValue sceneDoc_;
    JsonValue codeNode_;
    std::deque<Scope> scopes_;
    // A deque for the same reason as scopes_: overrides_ and the lists in BuildInstance hold
    // pointers to its elements.
    std::deque<Override> overrideStore_;
    // Changes by the full id of their target, outermost instance first.
    std::unordered_map<std::string, std::vector<Override*>> overrides_;
    std::unordered_map<std::string, IdEntry> ids_;
    std::unordered_map<std::string, std::unique_ptr<PrefabDoc>> prefabs_;
    std::vector<std::string> stack_;
    std::vector<PendingFields> pending_;
    std::vector<Ref<Component>> components_;
    std::vector<Ref<Component>> disabled_;
    std::vector<Ref<SceneObject>> roots_;
    SceneLoader::Stats stats_;
    // Counts across the whole load, so no two unnamed instances get the same prefix.
    int anonymous_ = 0;
};

// ---- SceneLoader ------------------------------------------------------------

SceneLoader::SceneLoader(SceneLimits limits) : limits_(limits) {}

// A second text under the same name replaces the first. Without a file name, messages call the
// prefab "Stop" "Stop.json".
void SceneLoader::AddPrefabText(const std::string& name, std::string text, std::string fileName) {
    texts_[name] = PrefabText{std::move(text), fileName.empty() ? name + ".json" : std::move(fileName)};
}

bool SceneLoader::FetchPrefab(const std::string& name, std::string& text, std::string& fileName,
                              std::string& error) const {
    auto it = texts_.find(name);
    // Texts added by hand come before the source, so they can stand in for a prefab of the same
    // name there.
    if (it != texts_.end()) {
        text = it->second.text;
        fileName = it->second.fileName;
        return true;
    }
    if (source_) return source_(name, text, fileName, error);
    // The error is cleared on purpose: LoadPrefab turns an empty one into "unknown prefab".
    error.clear();
    return false;
}

// Exceptions are caught so that a throwing component or field reader ends as an ordinary error and
// EndBuild still runs. Rollback must come before EndBuild, so that nothing of a failed scene is
// left when the build closes. The statistics are stored on failure too, and then tell how far the
// load got.
bool SceneLoader::LoadFromText(Scene& scene, std::string_view text, std::string_view fileName,
                               std::string& error) {
    SceneBuild build(*this, scene);
    scene.BeginBuild();
    bool ok = false;
    std::string message;
    try {
        ok = build.LoadScene(text, std::string(fileName));
        message = build.Error();
    } catch (const std::exception& ex) {
        message = std::string(fileName) + ": " + ex.what();
    }
    if (!ok) {
        build.Rollback();
        error = message.empty() ? std::string(fileName) + ": the scene could not be built" : message;
    }
    stats_ = build.Stats();
    scene.EndBuild();
    return ok;
}

// Works like LoadFromText for one prefab and returns its root, or null with `error` filled in.
SceneObject* SceneLoader::InstantiatePrefab(Scene& scene, const std::string& prefab, SceneObject* parent,
                                            std::string& error) {
    SceneBuild build(*this, scene);
    scene.BeginBuild();
    SceneObject* made = nullptr;
    bool ok = false;
    std::string message;
    try {
        ok = build.PlacePrefab(prefab, parent, &made);
        message = build.Error();
    } catch (const std::exception& ex) {
        message = "prefab '" + prefab + "': " + ex.what();
    }
    if (!ok) {
        build.Rollback();
        // An object placed under `parent` is not among the build's roots, so it has to be
        // destroyed through `made`.
        if (made) scene.Destroy(made);
        error = message.empty() ? "prefab '" + prefab + "' could not be placed" : message;
        made = nullptr;
    }
    stats_ = build.Stats();
    scene.EndBuild();
    return made;
}
