#include "engine/reflect/TypeRegistry.h"

#include "engine/core/Log.h"

// ---- TypeInfo ---------------------------------------------------------------

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const MethodInfo& m : t->methods)
            if (m.name == methodName) return &m;
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const FieldInfo*> out;
    if (base) out = base->AllFields();
    for (const FieldInfo& f : fields) {
        bool shadowed = false;
        for (auto*& existing : out)
            if (existing->name == f.name) {
                existing = &f;
                shadowed = true;
            }
        if (!shadowed) out.push_back(&f);
    }
    return out;
}

std::vector<const MethodInfo*> TypeInfo::AllMethods() const {
    std::vector<const MethodInfo*> out;
    if (base) out = base->AllMethods();
    for (const MethodInfo& m : methods) out.push_back(&m);
    return out;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

// ---- registry ---------------------------------------------------------------

TypeRegistry& TypeRegistry::Global() {
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::Slot(const std::string& name, std::type_index type) {
    auto it = byName_.find(name);
    TypeInfo* info;
    if (it != byName_.end()) {
        info = it->second.get();
        if (info->type != type) byType_.erase(info->type);
    } else {
        // A type registered under another name before keeps its old entry
        // alive (pointers to it stay valid) but is now found by the new one.
        auto owned = std::make_unique<TypeInfo>();
        info = owned.get();
        byName_.emplace(name, std::move(owned));
    }
    info->name = name;
    info->type = type;
    info->fields.clear();
    info->methods.clear();
    info->base = nullptr;
    byType_[type] = info;
    return *info;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::FindByType(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
    auto it = enums_.find(type);
    return it == enums_.end() ? nullptr : &it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (auto& [_, t] : byName_) out.push_back(t.get());
    return out;
}

::Component* TypeRegistry::FindComponentOn(const SceneObject& object, std::string_view typeName) const {
    const TypeInfo* wanted = Find(typeName);
    if (!wanted) return nullptr;
    for (auto& c : object.Components()) {
        if (c->IsDestroying()) continue;
        const TypeInfo* t = c->Type();
        if (t && t->IsA(*wanted)) return c.get();
    }
    return nullptr;
}

namespace {
void SetError(std::string* out, std::string text) {
    if (out) *out = std::move(text);
}
}  // namespace

bool TypeRegistry::Invoke(::Component& c, std::string_view method, const JsonValue& args, RefResolver* r,
                          JsonValue* result, std::string* error) const {
    const TypeInfo* t = c.Type();
    if (!t) {
        SetError(error, "the class " + c.TypeName() + " is not registered");
        return false;
    }
    const MethodInfo* m = t->FindMethod(method);
    if (!m) {
        SetError(error, "'" + std::string(method) + "' is not a method of " + t->name);
        return false;
    }
    void* self = m->owner->cast ? m->owner->cast(&c) : nullptr;
    if (!self) {
        SetError(error, "the component is not a " + m->owner->name);
        return false;
    }
    std::string e;
    if (!m->invoke(self, args, r, result, e)) {
        SetError(error, e);
        return false;
    }
    return true;
}

bool TypeRegistry::InvokeByName(::Component& c, std::string_view method, std::string* error) const {
    return Invoke(c, method, JsonValue::array(), nullptr, nullptr, error);
}

bool TypeRegistry::GetField(const ::Component& c, std::string_view field, RefResolver* r, JsonValue& out,
                            std::string* error) const {
    const TypeInfo* t = c.Type();
    if (!t) {
        SetError(error, "the class " + c.TypeName() + " is not registered");
        return false;
    }
    const FieldInfo* f = t->FindField(field);
    if (!f) {
        SetError(error, "'" + std::string(field) + "' is not a field of " + t->name);
        return false;
    }
    void* self = f->owner->cast(const_cast<::Component*>(&c));
    out = f->write(self, r);
    return true;
}

bool TypeRegistry::SetField(::Component& c, std::string_view field, const JsonValue& value, RefResolver* r,
                            std::string* error) const {
    const TypeInfo* t = c.Type();
    if (!t) {
        SetError(error, "the class " + c.TypeName() + " is not registered");
        return false;
    }
    const FieldInfo* f = t->FindField(field);
    if (!f) {
        SetError(error, "'" + std::string(field) + "' is not a field of " + t->name);
        return false;
    }
    std::string e;
    if (!f->read(f->owner->cast(&c), value, r, e)) {
        SetError(error, "field '" + f->name + "': " + e);
        return false;
    }
    return true;
}

void TypeRegistry::RemapReferences(::Component& c, const RemapTable& table) const {
    const TypeInfo* t = c.Type();
    if (!t) return;
    for (const FieldInfo* f : t->AllFields())
        if (f->remap) f->remap(f->owner->cast(&c), table);
}

// ---- codec helpers ----------------------------------------------------------

namespace reflect_detail {

const TypeInfo* RecordType(std::type_index t) { return TypeRegistry::Global().FindByType(t); }

std::string TypeNameOf(const TypeInfo* t) { return t ? t->name : "record"; }

std::string JsonKind(const JsonValue& j) {
    switch (j.type()) {
        case JsonValue::value_t::null: return "null";
        case JsonValue::value_t::boolean: return "a boolean";
        case JsonValue::value_t::number_integer:
        case JsonValue::value_t::number_unsigned:
        case JsonValue::value_t::number_float: return "a number";
        case JsonValue::value_t::string: return "a string";
        case JsonValue::value_t::array: return "an array";
        case JsonValue::value_t::object: return "an object";
        default: return "an unsupported value";
    }
}

JsonValue WriteRecord(const TypeInfo& t, const void* record, RefResolver* r) {
    JsonValue out = JsonValue::object();
    for (const FieldInfo* f : t.AllFields()) out[f->name] = f->write(record, r);
    return out;
}

bool ReadRecord(const TypeInfo& t, void* record, const JsonValue& j, RefResolver* r, std::string& error) {
    if (!j.is_object()) {
        error = "expected an object (a " + t.name + "), got " + JsonKind(j);
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = t.FindField(it.key());
        if (!f) {
            error = "/" + it.key() + ": '" + it.key() + "' is not a field of " + t.name;
            return false;
        }
        std::string inner;
        if (!f->read(record, it.value(), r, inner)) {
            error = "/" + it.key() + ": " + inner;
            return false;
        }
    }
    return true;
}

void RemapRecord(const TypeInfo& t, void* record, const RemapTable& table) {
    for (const FieldInfo* f : t.AllFields())
        if (f->remap) f->remap(record, table);
}

bool EnumToJson(std::type_index t, int64_t value, JsonValue& out) {
    const EnumInfo* e = TypeRegistry::Global().FindEnum(t);
    if (!e) return false;
    for (auto& [name, v] : e->values)
        if (v == value) {
            out = name;
            return true;
        }
    return false;
}

bool EnumFromJson(std::type_index t, const JsonValue& j, int64_t& out, std::string& error) {
    const EnumInfo* e = TypeRegistry::Global().FindEnum(t);
    if (j.is_string()) {
        if (e)
            for (auto& [name, v] : e->values)
                if (name == j.get<std::string>()) {
                    out = v;
                    return true;
                }
        error = "'" + j.get<std::string>() + "' is not a value of " + (e ? e->name : std::string("this enumeration"));
        return false;
    }
    if (j.is_number_integer()) {
        const int64_t v = j.get<int64_t>();
        if (e) {
            for (auto& [name, value] : e->values)
                if (value == v) {
                    out = v;
                    return true;
                }
            error = std::to_string(v) + " is not a value of " + e->name;
            return false;
        }
        out = v;
        return true;
    }
    error = "expected an enumeration name, got " + JsonKind(j);
    return false;
}

std::string EnumName(std::type_index t) {
    const EnumInfo* e = TypeRegistry::Global().FindEnum(t);
    return e ? e->name : "enum";
}

// An event is an array of actions:
//   {"target": <object>, "component": "GameManager", "method": "Next", "args": [...]}
//   {"target": <object>, "setActive": true}
bool ReadEvent(SceneEvent& event, const JsonValue& j, RefResolver* r, std::string& error) {
    if (!j.is_array()) {
        error = "expected an array of event actions, got " + JsonKind(j);
        return false;
    }
    std::vector<EventAction> actions;
    for (size_t i = 0; i < j.size(); ++i) {
        const JsonValue& a = j[i];
        const std::string at = "/" + std::to_string(i);
        if (!a.is_object()) {
            error = at + ": expected an event action object, got " + JsonKind(a);
            return false;
        }
        for (auto it = a.begin(); it != a.end(); ++it) {
            const std::string& k = it.key();
            if (k != "target" && k != "component" && k != "method" && k != "args" && k != "setActive") {
                error = at + "/" + k + ": '" + k + "' is not a member of an event action";
                return false;
            }
        }
        EventAction action;
        if (!a.contains("target")) {
            error = at + ": an event action needs a target";
            return false;
        }
        std::string inner;
        if (!Codec<Ref<SceneObject>>::Read(action.target, a["target"], r, inner)) {
            error = at + "/target: " + inner;
            return false;
        }
        if (a.contains("setActive")) {
            if (!a["setActive"].is_boolean()) {
                error = at + "/setActive: expected a boolean, got " + JsonKind(a["setActive"]);
                return false;
            }
            action.kind = EventAction::Kind::SetActive;
            action.active = a["setActive"].get<bool>();
            actions.push_back(std::move(action));
            continue;
        }
        if (!a.contains("component") || !a["component"].is_string()) {
            error = at + "/component: an event call needs a class name";
            return false;
        }
        if (!a.contains("method") || !a["method"].is_string()) {
            error = at + "/method: an event call needs a method name";
            return false;
        }
        action.component = a["component"].get<std::string>();
        action.method = a["method"].get<std::string>();
        const TypeInfo* t = TypeRegistry::Global().Find(action.component);
        if (!t || t->kind != TypeInfo::Kind::Component) {
            error = at + "/component: unknown component class '" + action.component + "'";
            return false;
        }
        const MethodInfo* m = t->FindMethod(action.method);
        if (!m) {
            error = at + "/method: '" + action.method + "' is not a method of " + action.component;
            return false;
        }
        action.args = a.contains("args") ? a["args"] : JsonValue::array();
        if (!m->check(action.args, nullptr, inner)) {
            error = at + "/args: " + inner;
            return false;
        }
        actions.push_back(std::move(action));
    }
    event.actions = std::move(actions);
    return true;
}

JsonValue WriteEvent(const SceneEvent& event, RefResolver* r) {
    JsonValue out = JsonValue::array();
    for (const EventAction& a : event.actions) {
        JsonValue j = JsonValue::object();
        j["target"] = Codec<Ref<SceneObject>>::Write(a.target, r);
        if (a.kind == EventAction::Kind::SetActive) {
            j["setActive"] = a.active;
        } else {
            j["component"] = a.component;
            j["method"] = a.method;
            j["args"] = a.args;
        }
        out.push_back(std::move(j));
    }
    return out;
}

}  // namespace reflect_detail
