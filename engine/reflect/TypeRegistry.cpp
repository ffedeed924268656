/*
 * Keeps runtime descriptions of types, enums and asset kinds, and uses them to read, write, remap
 * and call C++ objects through JSON. TypeInfo answers questions along its base chain, where the
 * most derived declaration of a name wins. TypeRegistry owns the descriptions and looks them up by
 * name or C++ type. For a component it finds the member, casts the component to the class that
 * declares that member, then runs the stored function. The reflect_detail helpers do the same for
 * plain records, enums and event actions through the global registry, so types must be registered
 * there before data naming them is read.
 */
#include "engine/reflect/TypeRegistry.h"

#include "engine/core/Log.h"

#include <cxxabi.h>

#include <cstdlib>

// ---- TypeInfo ---------------------------------------------------------------

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    // The walk starts at the most derived type, so a field redeclared there hides the one of the
    // same name in a base. The pointer leads into the type's own list and does not outlive a Slot
    // call that clears it.
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

// Same lookup order as FindField: a derived method hides a base method of the same name, and null
// means no class in the chain has it.
const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const MethodInfo& m : t->methods)
            if (m.name == methodName) return &m;
    return nullptr;
}

// Base fields come first, and a redeclared field takes the place of the base one instead of being
// added. With base fields a, b and derived fields b, c the result is a, the derived b, then c.
// Callers can therefore use each name as a JSON key without one entry overwriting another.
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

// Unlike AllFields this does not merge names: a method declared in both base and derived is listed
// twice, base first. FindMethod is the one that picks the derived entry.
std::vector<const MethodInfo*> TypeInfo::AllMethods() const {
    std::vector<const MethodInfo*> out;
    if (base) out = base->AllMethods();
    for (const MethodInfo& m : methods) out.push_back(&m);
    return out;
}

// Compares addresses, not names, so both sides must come from the same registry entries. A type
// counts as being itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

// Turns a pointer to this type into a pointer to the base class that declares a member. Each step
// applies toBase, because a base subobject may lie at another address than the whole object. The
// result is null when owner is not in the chain, when self is null, or when a step has no toBase.
void* TypeInfo::AsOwner(void* self, const TypeInfo& owner) const {
    const TypeInfo* t = this;
    while (t && self && t != &owner) {
        self = t->toBase ? t->toBase(self) : nullptr;
        t = t->base;
    }
    return t == &owner ? self : nullptr;
}

// Built on the first call and kept until Slot resets it. A type without makeDefault gets an empty
// object, so DefaultValue gives null for its fields.
const JsonValue& TypeInfo::Defaults() const {
    if (!defaults_) {
        auto values = std::make_shared<JsonValue>(JsonValue::object());
        if (makeDefault) {
            std::shared_ptr<void> instance = makeDefault();
            // The instance is on no object: only plain data members are read.
            for (const FieldInfo* f : AllFields()) {
                // An accessor may need the object its component sits on, and this instance has
                // none.
                if (f->accessor) continue;
                // No resolver is passed here, so the field's write function has to cope with a
                // null one.
                if (const void* self = AsOwner(instance.get(), *f->owner))
                    (*values)[f->name] = f->write(self, nullptr);
            }
        }
        defaults_ = std::move(values);
    }
    return *defaults_;
}

JsonValue TypeInfo::DefaultValue(std::string_view fieldName) const {
    const JsonValue& all = Defaults();
    auto it = all.find(std::string(fieldName));
    // A missing name gives a JSON null. Fields with accessors end up here too, since Defaults
    // leaves them out.
    return it == all.end() ? JsonValue() : *it;
}

JsonValue TypeInfo::DefaultValue(const FieldInfo& field) const {
    return DefaultValue(field.name);
}

// ---- registry ---------------------------------------------------------------

TypeRegistry& TypeRegistry::Global() {
    // Created on first use, so registration that runs during static initialisation in other source
    // files finds it ready.
    static TypeRegistry registry;
    return registry;
}

// Returns a blank entry for the name, to be filled by the caller. An existing entry is reused in
// place, so pointers to it, such as the base of a derived type, stay valid.
TypeInfo& TypeRegistry::Slot(const std::string& name, std::type_index type) {
    auto it = byName_.find(name);
    TypeInfo* info;
    if (it != byName_.end()) {
        info = it->second.get();
        // The name now stands for another C++ type, so the old type must stop leading to this
        // entry.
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
    // A reused entry must lose its earlier contents, or the new registration would be mixed with
    // fields and functions made for the previous one.
    info->fields.clear();
    info->methods.clear();
    info->base = nullptr;
    info->addTo = nullptr;
    info->cast = nullptr;
    info->makeRecord = nullptr;
    info->makeDefault = nullptr;
    info->toBase = nullptr;
    // The cached defaults describe the old fields, so Defaults has to build them again.
    info->defaults_.reset();
    byType_[type] = info;
    return *info;
}

// A second registration under the same name overwrites the object in place. Pointers handed out by
// FindAssetKind stay valid and see the new contents.
void TypeRegistry::AddAssetKind(AssetKindInfo info) {
    for (auto& k : assetKinds_)
        if (k->name == info.name) {
            *k = std::move(info);
            return;
        }
    assetKinds_.push_back(std::make_unique<AssetKindInfo>(std::move(info)));
}

const AssetKindInfo* TypeRegistry::FindAssetKind(std::string_view kind) const {
    for (auto& k : assetKinds_)
        if (k->name == kind) return k.get();
    return nullptr;
}

// When several kinds share a C++ type, the one added first is returned.
const AssetKindInfo* TypeRegistry::FindAssetKindByType(std::type_index type) const {
    for (auto& k : assetKinds_)
        if (k->type == type) return k.get();
    return nullptr;
}

std::vector<const AssetKindInfo*> TypeRegistry::AssetKinds() const {
    std::vector<const AssetKindInfo*> out;
    for (auto& k : assetKinds_) out.push_back(k.get());
    return out;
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
        // A component that is being destroyed must not be handed out, even though it is still in
        // the list.
        if (c->IsDestroying()) continue;
        const TypeInfo* t = c->Type();
        if (t && t->IsA(*wanted)) return c.get();
    }
    return nullptr;
}

namespace {
// Callers may pass null when they do not want the message.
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
    // The method may be inherited, so the component is cast to the class that declares it, not to
    // its own class. The stored function expects exactly that pointer.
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
    // Calls with an empty argument array, no resolver, and the return value dropped.
    return Invoke(c, method, JsonValue::array(), nullptr, nullptr, error);
}

namespace {
// The field of the component's class (or a base) by name, with the component
// seen as the class that declares it; nullptr and a message when there is none.
const FieldInfo* ResolveField(const ::Component& c, std::string_view field, void*& self, std::string* error) {
    const TypeInfo* t = c.Type();
    if (!t) {
        SetError(error, "the class " + c.TypeName() + " is not registered");
        return nullptr;
    }
    const FieldInfo* f = t->FindField(field);
    if (!f) {
        SetError(error, "'" + std::string(field) + "' is not a field of " + t->name);
        return nullptr;
    }
    // The cast function takes a mutable component, hence the const_cast. GetField only passes the
    // pointer on to write, while SetField starts from a mutable component.
    self = f->owner->cast ? f->owner->cast(const_cast<::Component*>(&c)) : nullptr;
    if (!self) {
        SetError(error, "the component is not a " + f->owner->name);
        return nullptr;
    }
    return f;
}
}  // namespace

// out is assigned only when the field was found; on failure it keeps its old value.
bool TypeRegistry::GetField(const ::Component& c, std::string_view field, RefResolver* r, JsonValue& out,
                            std::string* error) const {
    void* self = nullptr;
    const FieldInfo* f = ResolveField(c, field, self, error);
    if (!f) return false;
    out = f->write(self, r);
    return true;
}

bool TypeRegistry::SetField(::Component& c, std::string_view field, const JsonValue& value, RefResolver* r,
                            std::string* error) const {
    void* self = nullptr;
    const FieldInfo* f = ResolveField(c, field, self, error);
    if (!f) return false;
    std::string e;
    if (!f->read(self, value, r, e)) {
        // An error that starts with '/' is already a path into the value and is joined directly;
        // other text gets a colon. For a field named speed, "expected a number" becomes "field
        // 'speed': expected a number", while "/0: bad" becomes "field 'speed'/0: bad".
        SetError(error, "field '" + f->name + "'" + (!e.empty() && e[0] == '/' ? e : ": " + e));
        return false;
    }
    return true;
}

void TypeRegistry::RemapReferences(::Component& c, const RemapTable& table) const {
    const TypeInfo* t = c.Type();
    // A component of an unregistered class has no known fields, so it is skipped without an error.
    if (!t) return;
    for (const FieldInfo* f : t->AllFields())
        if (f->remap && f->owner->cast)
            if (void* self = f->owner->cast(&c)) f->remap(self, table);
}

// ---- codec helpers ----------------------------------------------------------

namespace reflect_detail {

const TypeInfo* RecordType(std::type_index t) {
    return TypeRegistry::Global().FindByType(t);
}

std::string TypeNameOf(const TypeInfo* t) {
    return t ? t->name : "record";
}

// __cxa_demangle allocates the text with malloc, so it is copied and then freed here. If
// demangling fails the raw name is returned; free accepts the null pointer of that case.
std::string Demangle(const char* mangled) {
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = (status == 0 && readable) ? readable : mangled;
    std::free(readable);
    return out;
}

std::string ComponentName(std::type_index t) {
    if (const TypeInfo* info = TypeRegistry::Global().FindByType(t)) return info->name;
    return Demangle(t.name());
}

// Returns an empty string when no asset kind is registered for the type.
std::string AssetKindName(std::type_index t) {
    const AssetKindInfo* k = TypeRegistry::Global().FindAssetKindByType(t);
    return k ? k->name : std::string();
}

// Escapes a key for use in a JSON Pointer path, where '/' separates the parts. Going character by
// character keeps the '~' of an inserted "~1" from being escaped again: "a/b~c" becomes "a~1b~0c".
std::string EscapePointerToken(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

void ReportMissingBase(const std::string& type, const std::string& base) {
    Log::Errorf("TypeRegistry: {} names {} as its base, but {} is not registered (register it first)", type,
                base, base);
}

// The article is part of the text, so the result fits straight into messages such as "expected an
// object, got a number".
std::string JsonKind(const JsonValue& j) {
    switch (j.type()) {
        case JsonValue::value_t::null:
            return "null";
        case JsonValue::value_t::boolean:
            return "a boolean";
        case JsonValue::value_t::number_integer:
        case JsonValue::value_t::number_unsigned:
        case JsonValue::value_t::number_float:
            return "a number";
        case JsonValue::value_t::string:
            return "a string";
        case JsonValue::value_t::array:
            return "an array";
        case JsonValue::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

// Unlike Defaults, this writes accessor fields too. A field whose owner cannot be reached from the
// record is left out.
JsonValue WriteRecord(const TypeInfo& t, const void* record, RefResolver* r) {
    JsonValue out = JsonValue::object();
    for (const FieldInfo* f : t.AllFields())
        if (const void* self = t.AsOwner(record, *f->owner)) out[f->name] = f->write(self, r);
    return out;
}

// Driven by the keys in the JSON: fields that are not mentioned keep their current values, and an
// unknown key is an error. Reading stops at the first failure, so fields read before it have
// already changed.
bool ReadRecord(const TypeInfo& t, void* record, const JsonValue& j, RefResolver* r, std::string& error) {
    if (!j.is_object()) {
        error = "expected an object (a " + t.name + "), got " + JsonKind(j);
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = t.FindField(it.key());
        if (!f) {
            error = Nest(it.key(), "'" + it.key() + "' is not a field of " + t.name);
            return false;
        }
        void* self = t.AsOwner(record, *f->owner);
        std::string inner;
        if (!self) {
            error = Nest(it.key(), "the field cannot be reached through " + t.name);
            return false;
        }
        if (!f->read(self, it.value(), r, inner)) {
            error = Nest(it.key(), inner);
            return false;
        }
    }
    return true;
}

// Uses AllFields, so inherited reference fields are remapped as well; fields without a remap
// function are passed over.
void RemapRecord(const TypeInfo& t, void* record, const RemapTable& table) {
    for (const FieldInfo* f : t.AllFields())
        if (f->remap)
            if (void* self = t.AsOwner(record, *f->owner)) f->remap(self, table);
}

// If two names share a value, the first one in the list is written. An unregistered enum or an
// unnamed value gives false and leaves out unchanged.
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

namespace {
std::string EnumValueList(const EnumInfo& e) {
    std::string names;
    for (auto& [name, _] : e.values) names += (names.empty() ? "" : ", ") + name;
    return names;
}
}  // namespace

// Only registered values are accepted: a number that names no value of the
// enumeration would make a value the code does not expect.
bool EnumFromJson(std::type_index t, const JsonValue& j, int64_t& out, std::string& error) {
    const EnumInfo* e = TypeRegistry::Global().FindEnum(t);
    if (!e) {
        error = "the enumeration " + Demangle(t.name()) + " is not registered";
        return false;
    }
    if (j.is_string()) {
        for (auto& [name, v] : e->values)
            if (name == j.get<std::string>()) {
                out = v;
                return true;
            }
        error =
            "'" + j.get<std::string>() + "' is not a value of " + e->name + " (" + EnumValueList(*e) + ")";
        return false;
    }
    if (j.is_number_integer()) {
        // An unsigned number above INT64_MAX would turn negative in an int64_t and might match a
        // registered negative value. 9223372036854775808, for example, is refused here before the
        // conversion.
        const bool big = j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX);
        const int64_t v = big ? 0 : j.get<int64_t>();
        if (!big)
            for (auto& [name, value] : e->values)
                if (value == v) {
                    out = v;
                    return true;
                }
        error = j.dump() + " is not a value of " + e->name + " (" + EnumValueList(*e) + ")";
        return false;
    }
    // Floating-point numbers end up here too, so 1.0 is rejected even if 1 is a registered value.
    error = "expected a name of " + e->name + ", got " + JsonKind(j);
    return false;
}

std::string EnumName(std::type_index t) {
    const EnumInfo* e = TypeRegistry::Global().FindEnum(t);
    return e ? e->name : "enum";
}

// An event is an array of actions:
//   {"target": <object>, "component": "GameManager", "method": "Next", "args": [...]}
//   {"target": <object>, "setActive": true}
// Arguments are fixed values (no references). A call's target must carry the
// named component when the event is read.
bool ReadEvent(SceneEvent& event, const JsonValue& j, RefResolver* r, std::string& error) {
    if (!j.is_array()) {
        error = "expected an array of event actions, got " + JsonKind(j);
        return false;
    }
    // Actions are collected separately and moved into the event only after all of them pass, so a
    // bad entry leaves the event as it was.
    std::vector<EventAction> actions;
    for (size_t i = 0; i < j.size(); ++i) {
        const JsonValue& a = j[i];
        // Puts the array index, and the member if there is one, in front of the message, and
        // returns false so that callers can return its result directly.
        auto fail = [&](std::string_view member, const std::string& message) {
            error = Nest(i, member.empty() ? message : Nest(member, message));
            return false;
        };
        if (!a.is_object()) return fail("", "expected an event action object, got " + JsonKind(a));
        // Unknown members are refused, so a misspelt "setactive" is reported instead of being
        // ignored.
        for (auto it = a.begin(); it != a.end(); ++it) {
            const std::string& k = it.key();
            if (k != "target" && k != "component" && k != "method" && k != "args" && k != "setActive")
                return fail(k, "'" + k +
                                   "' is not a member of an event action (target, component, method, args, "
                                   "setActive)");
        }
        EventAction action;
        if (!a.contains("target")) return fail("", "an event action needs a target");
        std::string inner;
        if (a["target"].is_null()) return fail("target", "an event action needs a target, got null");
        if (!Codec<Ref<SceneObject>>::Read(action.target, a["target"], r, inner))
            return fail("target", inner);
        // The two kinds of action exclude each other: {"setActive": true, "method": "Next"} is an
        // error, as is a number in place of the boolean.
        if (a.contains("setActive")) {
            if (a.contains("component") || a.contains("method") || a.contains("args"))
                return fail("setActive",
                            "an event action either sets the active flag or calls a method, not both");
            if (!a["setActive"].is_boolean())
                return fail("setActive", "expected a boolean, got " + JsonKind(a["setActive"]));
            action.kind = EventAction::Kind::SetActive;
            action.active = a["setActive"].get<bool>();
            actions.push_back(std::move(action));
            continue;
        }
        if (!a.contains("component") || !a["component"].is_string())
            return fail("component", "an event call needs a class name");
        if (!a.contains("method") || !a["method"].is_string())
            return fail("method", "an event call needs a method name");
        action.component = a["component"].get<std::string>();
        action.method = a["method"].get<std::string>();
        const TypeInfo* t = TypeRegistry::Global().Find(action.component);
        // Records are registered by name as well, so finding the type is not enough; it must be a
        // component class.
        if (!t || t->kind != TypeInfo::Kind::Component)
            return fail("component", "unknown component class '" + action.component + "'");
        const MethodInfo* m = t->FindMethod(action.method);
        if (!m) return fail("method", "'" + action.method + "' is not a method of " + action.component);
        // Missing args mean a call without arguments. They are checked against the method now, so
        // a mismatch shows up when the event is read and not when it fires.
        action.args = a.contains("args") ? a["args"] : JsonValue::array();
        if (!m->check(action.args, nullptr, inner)) return fail("args", inner);
        // The component test needs the object itself; when Get gives null the action is accepted
        // without it.
        if (SceneObject* target = action.target.Get())
            if (!TypeRegistry::Global().FindComponentOn(*target, action.component))
                return fail("target",
                            "the object '" + target->Name() + "' has no " + action.component + " component");
        actions.push_back(std::move(action));
    }
    event.actions = std::move(actions);
    return true;
}

// Produces the form ReadEvent accepts: an action has either setActive or the call members, never
// both. args is written even when the array is empty.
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
