// Codecs turn field values into JSON and back. They serve scene files, the
// automation protocol, scene-configured events and the copy of references
// during Instantiate. Every field type the registry accepts has one:
// bool, 32-bit integer, float, double, string, vectors, colours, registered
// enumerations, references to objects and to components of a type, named
// assets, lists, fixed arrays (std::array and T[N]), registered records and
// scene-configured events.
//
// Reading never throws and never leaves a half-read value behind: on failure
// the target keeps its old value and `error` says what was wrong. An error
// about a nested value starts with the JSON pointer of that value relative to
// the one being read ("/2/gameTime: expected a number, got a string"), so a
// caller can put its own path in front (see reflect_detail::Nest).
#pragma once

#include "engine/core/AssetDatabase.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/SceneObject.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

// Only declared: the codecs pass it on by pointer or reference to the functions below, so this
// header does not need the registry's own.
class TypeInfo;

// Resolves references while values are read, and names them while they are
// written: scene files use object ids, the automation protocol uses paths.
class RefResolver {
  public:
    virtual ~RefResolver() = default;
    // `j` is not null. False with a message when it names no object.
    virtual bool ReadObject(const JsonValue& j, SceneObject*& out, std::string& error) = 0;
    // Takes a reference, so callers deal with null first; Codec<Ref<T>> writes JSON null itself.
    virtual JsonValue WriteObject(const SceneObject& object) = 0;
    // May return null, which the asset codec handles as if no asset had the name.
    virtual AssetDatabase* Assets() = 0;
};

namespace reflect_detail {
// Registry lookups the generic codecs need (defined in TypeRegistry.cpp).
const TypeInfo* RecordType(std::type_index t);
std::string TypeNameOf(const TypeInfo* t);
JsonValue WriteRecord(const TypeInfo& t, const void* record, RefResolver* r);
// The record is untyped here: the pointer must be to an object of the very type that t describes,
// as Codec<T> ensures by looking up typeid(T).
bool ReadRecord(const TypeInfo& t, void* record, const JsonValue& j, RefResolver* r, std::string& error);
void RemapRecord(const TypeInfo& t, void* record, const RemapTable& table);
// Returns false when it has no name to give; the enumeration codec then writes the number instead.
bool EnumToJson(std::type_index t, int64_t value, JsonValue& out);
bool EnumFromJson(std::type_index t, const JsonValue& j, int64_t& out, std::string& error);
std::string EnumName(std::type_index t);
bool ReadEvent(SceneEvent& e, const JsonValue& j, RefResolver* r, std::string& error);
JsonValue WriteEvent(const SceneEvent& e, RefResolver* r);
std::string JsonKind(const JsonValue& j);
// The registered class name of a component type, or its C++ name.
std::string ComponentName(std::type_index t);
// The name of a registered asset kind ("audio"), or empty.
std::string AssetKindName(std::type_index t);
// The readable C++ name of a type.
std::string Demangle(const char* mangled);

// `inner` is an error about the member `key` of the value being read: the
// member's pointer goes in front ("/key" + "/3: ..." or "/key: ...").
std::string EscapePointerToken(std::string_view key);
// An inner error that starts with '/' already has a path, so the new token is simply put in front:
// key "waves" and "/2: expected a number" give "/waves/2: expected a number". A message without a
// path gets ": " between. Each level calls this once, so the path grows from the inside out.
inline std::string Nest(std::string_view key, const std::string& inner) {
    std::string out = "/" + EscapePointerToken(key);
    if (!inner.empty() && inner[0] == '/') return out + inner;
    return out + ": " + inner;
}
inline std::string Nest(size_t index, const std::string& inner) {
    return Nest(std::to_string(index), inner);
}
}  // namespace reflect_detail

// Tells Ref<T> apart from other field types at compile time.
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

// Records: plain structs registered with TypeRegistry::Record<T>(name).
template <class T, class = void>
struct Codec {
    // This general template receives the types that no specialisation below matches. Only a class
    // can be a record, so an unsupported field type such as a raw pointer stops the build here
    // with a readable message.
    static_assert(std::is_class_v<T>, "this field type has no codec");
    // Containers test this constant to leave out their Remap loop for element types without
    // references. It is true for records because their fields are known only at run time.
    static constexpr bool kMayHoldRefs = true;
    static std::string TypeName() {
        // The lookup happens on each call, not once, so a record may be registered after the code
        // that names it was instantiated. Unregistered types fall back on their C++ name.
        const TypeInfo* t = reflect_detail::RecordType(typeid(T));
        return t ? reflect_detail::TypeNameOf(t)
                 : "record<" + reflect_detail::Demangle(typeid(T).name()) + ">";
    }
    static JsonValue Write(const T& v, RefResolver* r) {
        const TypeInfo* t = reflect_detail::RecordType(typeid(T));
        // An unregistered type has no field list to go by and is written as JSON null.
        return t ? reflect_detail::WriteRecord(*t, &v, r) : JsonValue();
    }
    static bool Read(T& v, const JsonValue& j, RefResolver* r, std::string& error) {
        const TypeInfo* t = reflect_detail::RecordType(typeid(T));
        if (!t) {
            error = "the record type " + reflect_detail::Demangle(typeid(T).name()) + " is not registered";
            return false;
        }
        // Read into a copy so that a failure part-way leaves the value as it was.
        if constexpr (std::is_copy_constructible_v<T> && std::is_move_assignable_v<T>) {
            // The copy also starts with the current values, so whatever ReadRecord leaves
            // untouched stays as it was.
            T copy = v;
            if (!reflect_detail::ReadRecord(*t, &copy, j, r, error)) return false;
            v = std::move(copy);
            return true;
        } else {
            return reflect_detail::ReadRecord(*t, &v, j, r, error);
        }
    }
    // An unregistered record is left alone, as its fields cannot be listed.
    static void Remap(T& v, const RemapTable& table) {
        if (const TypeInfo* t = reflect_detail::RecordType(typeid(T)))
            reflect_detail::RemapRecord(*t, &v, table);
    }
};

// Strict on purpose of the type: the number 1 or the string "true" is an error and is not
// converted.
template <>
struct Codec<bool> {
    static constexpr bool kMayHoldRefs = false;
    static std::string TypeName() { return "bool"; }
    static JsonValue Write(bool v, RefResolver*) { return v; }
    static bool Read(bool& v, const JsonValue& j, RefResolver*, std::string& error) {
        if (!j.is_boolean()) {
            error = "expected a boolean, got " + reflect_detail::JsonKind(j);
            return false;
        }
        v = j.get<bool>();
        return true;
    }
    static void Remap(bool&, const RemapTable&) {}
};

// The JSON library holds numbers as unsigned, signed or floating point, and each form needs a
// range check of its own before it is narrowed to 32 bits.
template <>
struct Codec<int32_t> {
    static constexpr bool kMayHoldRefs = false;
    static std::string TypeName() { return "int"; }
    static JsonValue Write(int32_t v, RefResolver*) { return v; }
    static bool Read(int32_t& v, const JsonValue& j, RefResolver*, std::string& error) {
        // Tested first because is_number_integer is also true for unsigned values, and a very
        // large one would turn negative when read as int64_t.
        if (j.is_number_unsigned()) {
            const uint64_t u = j.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
                error = "the number " + j.dump() + " is out of range for a 32-bit integer";
                return false;
            }
            v = static_cast<int32_t>(u);
            return true;
        }
        if (j.is_number_integer()) {
            const int64_t i = j.get<int64_t>();
            if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) {
                error = "the number " + j.dump() + " is out of range for a 32-bit integer";
                return false;
            }
            v = static_cast<int32_t>(i);
            return true;
        }
        if (j.is_number_float()) {
            const double d = j.get<double>();
            // A whole number written as 3.0 is accepted and becomes 3, while 3.5 is an error and
            // is not rounded.
            if (!std::isfinite(d) || std::floor(d) != d) {
                error = "expected a whole number, got " + j.dump();
                return false;
            }
            // Converting a double outside the target's range is undefined behaviour in C++, so the
            // check must come before the cast. Each 32-bit limit is exact as a double.
            if (d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max()) {
                error = "the number " + j.dump() + " is out of range for a 32-bit integer";
                return false;
            }
            v = static_cast<int32_t>(d);
            return true;
        }
        error = "expected a whole number, got " + reflect_detail::JsonKind(j);
        return false;
    }
    static void Remap(int32_t&, const RemapTable&) {}
};

template <>
struct Codec<float> {
    static constexpr bool kMayHoldRefs = false;
    static std::string TypeName() { return "float"; }
    static JsonValue Write(float v, RefResolver*) {
        // JSON has no form for NaN or infinity, so null is written.
        if (!std::isfinite(v)) return nullptr;
        // Widening to double is exact, so the value can be narrowed back to the same float.
        return static_cast<double>(v);
    }
    static bool Read(float& v, const JsonValue& j, RefResolver*, std::string& error) {
        if (!j.is_number()) {
            error = "expected a number, got " + reflect_detail::JsonKind(j);
            return false;
        }
        const double d = j.get<double>();
        // Compared as doubles before narrowing: 1e39 is a valid double but more than a float
        // holds, and would not survive the cast. Integers such as 5 are accepted too, since
        // is_number covers all number forms.
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
            error = "the number " + j.dump() + " is out of range for a float";
            return false;
        }
        v = static_cast<float>(d);
        return true;
    }
    static void Remap(float&, const RemapTable&) {}
};

template <>
struct Codec<double> {
    static constexpr bool kMayHoldRefs = false;
    static std::string TypeName() { return "double"; }
    static JsonValue Write(double v, RefResolver*) {
        if (!std::isfinite(v)) return nullptr;
        return v;
    }
    // Integers are accepted as well and converted; those beyond 2^53 may lose their last digits.
    static bool Read(double& v, const JsonValue& j, RefResolver*, std::string& error) {
        if (!j.is_number()) {
            error = "expected a number, got " + reflect_detail::JsonKind(j);
            return false;
        }
        if (!std::isfinite(j.get<double>())) {
            error = "the number " + j.dump() + " is out of range for a double";
            return false;
        }
        v = j.get<double>();
        return true;
    }
    static void Remap(double&, const RemapTable&) {}
};

template <>
struct Codec<std::string> {
    static constexpr bool kMayHoldRefs = false;
    static std::string TypeName() { return "string"; }
    static JsonValue Write(const std::string& v, RefResolver*) { return v; }
    // Numbers and booleans are refused and not turned into text.
    static bool Read(std::string& v, const JsonValue& j, RefResolver*, std::string& error) {
        if (!j.is_string()) {
            error = "expected a string, got " + reflect_detail::JsonKind(j);
            return false;
        }
        v = j.get<std::string>();
        return true;
    }
    static void Remap(std::string&, const RemapTable&) {}
};

namespace reflect_detail {
// `minimum` to N numbers; with `unitRange` each must lie in 0..1 (colours).
template <int N>
bool ReadFloats(float* out, const JsonValue& j, std::string& error, int minimum = N, bool unitRange = false) {
    // The text for both length errors: "3" when the count is fixed, "3 or 4" for a colour with
    // minimum 3 and N 4. It names just the two ends, so it suits ranges that are one apart.
    const std::string wanted =
        minimum == N ? std::to_string(N) : std::to_string(minimum) + " or " + std::to_string(N);
    if (!j.is_array()) {
        error = "expected an array of " + wanted + " numbers, got " + JsonKind(j);
        return false;
    }
    if (static_cast<int>(j.size()) < minimum || static_cast<int>(j.size()) > N) {
        error = "expected " + wanted + " numbers, got " + std::to_string(j.size());
        return false;
    }
    // Values go straight into out as they are read, so a failure at the third leaves the first two
    // written. The callers therefore pass a local array and copy it to the field only on success.
    // Elements beyond the given ones keep what the caller put there.
    for (int i = 0; i < static_cast<int>(j.size()); ++i) {
        std::string inner;
        const JsonValue& e = j[static_cast<size_t>(i)];
        // The float codec ignores the resolver, so null will do here.
        if (!Codec<float>::Read(out[i], e, nullptr, inner)) {
            error = Nest(static_cast<size_t>(i), inner);
            return false;
        }
        // The error gives the number as it stands in the JSON, with its index in front: [0.5, 2,
        // 0] reports "/1: the number 2 is outside 0 to 1".
        if (unitRange && !(out[i] >= 0.0f && out[i] <= 1.0f)) {
            error = Nest(static_cast<size_t>(i), "the number " + e.dump() + " is outside 0 to 1");
            return false;
        }
    }
    return true;
}
}  // namespace reflect_detail

// Exactly two numbers are needed; the field is assigned after both have been read.
template <>
struct Codec<Vec2> {
    static constexpr bool kMayHoldRefs = false;
    static std::string TypeName() { return "vector2"; }
    static JsonValue Write(const Vec2& v, RefResolver*) { return JsonValue::array({v.x, v.y}); }
    static bool Read(Vec2& v, const JsonValue& j, RefResolver*, std::string& e) {
        float f[2];
        if (!reflect_detail::ReadFloats<2>(f, j, e)) return false;
        v = {f[0], f[1]};
        return true;
    }
    static void Remap(Vec2&, const RemapTable&) {}
};

// Same scheme with three numbers: [1, 2] is refused and the missing component is not filled with
// 0.
template <>
struct Codec<Vec3> {
    static constexpr bool kMayHoldRefs = false;
    static std::string TypeName() { return "vector3"; }
    static JsonValue Write(const Vec3& v, RefResolver*) { return JsonValue::array({v.x, v.y, v.z}); }
    static bool Read(Vec3& v, const JsonValue& j, RefResolver*, std::string& e) {
        float f[3];
        if (!reflect_detail::ReadFloats<3>(f, j, e)) return false;
        v = {f[0], f[1], f[2]};
        return true;
    }
    static void Remap(Vec3&, const RemapTable&) {}
};

// Four numbers in the order x, y, z, w, with no default for the last, unlike a colour's alpha.
template <>
struct Codec<Vec4> {
    static constexpr bool kMayHoldRefs = false;
    static std::string TypeName() { return "vector4"; }
    static JsonValue Write(const Vec4& v, RefResolver*) { return JsonValue::array({v.x, v.y, v.z, v.w}); }
    static bool Read(Vec4& v, const JsonValue& j, RefResolver*, std::string& e) {
        float f[4];
        if (!reflect_detail::ReadFloats<4>(f, j, e)) return false;
        v = {f[0], f[1], f[2], f[3]};
        return true;
    }
    static void Remap(Vec4&, const RemapTable&) {}
};

template <>
struct Codec<Quat> {
    static constexpr bool kMayHoldRefs = false;
    static std::string TypeName() { return "quaternion"; }
    // [x, y, z, w], as the rotation's own parts.
    static JsonValue Write(const Quat& q, RefResolver*) { return JsonValue::array({q.x, q.y, q.z, q.w}); }
    static bool Read(Quat& q, const JsonValue& j, RefResolver*, std::string& e) {
        float f[4];
        if (!reflect_detail::ReadFloats<4>(f, j, e)) return false;
        // The constructor takes w first, while the JSON has it last: [0, 0, 0, 1] becomes Quat{1,
        // 0, 0, 0}, the rotation that turns nothing. The parts are used as given, without
        // normalising.
        q = Quat{f[3], f[0], f[1], f[2]};
        return true;
    }
    static void Remap(Quat&, const RemapTable&) {}
};

template <>
struct Codec<Color> {
    static constexpr bool kMayHoldRefs = false;
    static std::string TypeName() { return "color"; }
    static JsonValue Write(const Color& c, RefResolver*) { return JsonValue::array({c.r, c.g, c.b, c.a}); }
    // [r, g, b] or [r, g, b, a], each from 0 to 1; alpha defaults to 1.
    static bool Read(Color& c, const JsonValue& j, RefResolver*, std::string& e) {
        // ReadFloats leaves the fourth place alone when the array has three numbers, so this 1
        // becomes the alpha.
        float f[4] = {1, 1, 1, 1};
        // The 3 is the smallest count allowed, and true turns on the check for 0 to 1.
        if (!reflect_detail::ReadFloats<4>(f, j, e, 3, true)) return false;
        c = {f[0], f[1], f[2], f[3]};
        return true;
    }
    static void Remap(Color&, const RemapTable&) {}
};

// Enumerations registered with TypeRegistry::Enum<E>(name, values): written by
// name; read from a name or from the underlying number of a registered value.
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    // An enumeration is a plain number in memory, so there is nothing for Remap to follow.
    static constexpr bool kMayHoldRefs = false;
    static std::string TypeName() { return reflect_detail::EnumName(typeid(E)); }
    static JsonValue Write(E v, RefResolver*) {
        JsonValue out;
        // A value without a registered name, such as a combination of flags, is written as its
        // number so that it is not lost.
        if (!reflect_detail::EnumToJson(typeid(E), static_cast<int64_t>(v), out))
            out = static_cast<int64_t>(v);
        return out;
    }
    static bool Read(E& v, const JsonValue& j, RefResolver*, std::string& error) {
        // The registry works with int64_t for all enumerations, and the cast back to E happens
        // only after it has accepted the value.
        int64_t raw = 0;
        if (!reflect_detail::EnumFromJson(typeid(E), j, raw, error)) return false;
        v = static_cast<E>(raw);
        return true;
    }
    static void Remap(E&, const RemapTable&) {}
};

// A reference to an object (or its transform), or to a component of type T
// on an object: the first component of that type on the referenced object.
template <class T>
struct Codec<Ref<T>> {
    // This is where the constant starts out true; lists and arrays of references take it over from
    // here.
    static constexpr bool kMayHoldRefs = true;
    static std::string TypeName() {
        if constexpr (std::is_same_v<T, SceneObject>)
            return "object";
        else
            return "ref<" + reflect_detail::ComponentName(typeid(T)) + ">";
    }
    // A component is written as the object that carries it, without its type. The field's own type
    // T supplies that when the value is read back.
    static JsonValue Write(const Ref<T>& v, RefResolver* r) {
        T* target = v.Get();
        // An empty reference becomes null, and so does any reference when no resolver is there to
        // name the object.
        if (!target || !r) return nullptr;
        if constexpr (std::is_same_v<T, SceneObject>)
            return r->WriteObject(*target);
        else
            return r->WriteObject(target->Object());
    }
    static bool Read(Ref<T>& v, const JsonValue& j, RefResolver* r, std::string& error) {
        // Null is handled before the resolver is needed, so a reference can be cleared even where
        // none is available. ReadObject relies on never being given null.
        if (j.is_null()) {
            v = nullptr;
            return true;
        }
        if (!r) {
            error = "a reference cannot be given here";
            return false;
        }
        SceneObject* o = nullptr;
        if (!r->ReadObject(j, o, error)) return false;
        if constexpr (std::is_same_v<T, SceneObject>) {
            v = o;
        } else {
            // An object that lacks the component is an error that names both, so a wrong target
            // shows up on reading and not later as an empty reference. A null object simply gives
            // an empty reference.
            T* c = o ? o->GetComponent<T>() : nullptr;
            if (o && !c) {
                error = "the object '" + o->Name() + "' has no " + reflect_detail::ComponentName(typeid(T)) +
                        " component";
                return false;
            }
            v = c;
        }
        return true;
    }
    // After a copy, a reference to something that was copied too is pointed at its copy. A target
    // that is not in the table lies outside the copied set, and the reference keeps it: a cloned
    // door still refers to the same player, but to its own handle.
    static void Remap(Ref<T>& v, const RemapTable& table) {
        if (T* target = v.Get())
            if (T* copy = table.Find(target)) v = copy;
    }
};

// A named asset of type T (AudioClip, Sprite, Texture, Material, ...).
template <class T>
struct Codec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    // Assets are shared between copies, so Remap has no work even though the field is a pointer.
    static constexpr bool kMayHoldRefs = false;
    // Prefers the registered kind ("audio") for type names and messages, with the C++ name as the
    // fallback.
    static std::string Kind() {
        std::string k = reflect_detail::AssetKindName(typeid(T));
        return k.empty() ? reflect_detail::Demangle(typeid(T).name()) : k;
    }
    static std::string TypeName() { return "asset<" + Kind() + ">"; }
    static JsonValue Write(const std::shared_ptr<T>& v, RefResolver*) {
        if (!v) return nullptr;
        // Only the name is written, never the content; reading looks it up again in the database.
        return v->name;
    }
    static bool Read(std::shared_ptr<T>& v, const JsonValue& j, RefResolver* r, std::string& error) {
        if (j.is_null()) {
            v = nullptr;
            return true;
        }
        if (!j.is_string()) {
            error = "expected an asset name, got " + reflect_detail::JsonKind(j);
            return false;
        }
        // Having no resolver or no database ends in the same message as an unknown name. The
        // search is by T, so the field can only receive an asset of its own type.
        AssetDatabase* db = r ? r->Assets() : nullptr;
        std::shared_ptr<T> found = db ? db->Find<T>(j.get<std::string>()) : nullptr;
        if (!found) {
            error = "there is no " + Kind() + " asset named '" + j.get<std::string>() + "'";
            return false;
        }
        // v changes only here, after the lookup has succeeded, so a wrong name leaves the old
        // asset in place.
        v = std::move(found);
        return true;
    }
    static void Remap(std::shared_ptr<T>&, const RemapTable&) {}
};

template <class T>
struct Codec<std::vector<T>> {
    // Taken from the element type, so it also carries through nested lists: list<list<int>> is
    // false, list<ref<...>> true.
    static constexpr bool kMayHoldRefs = Codec<T>::kMayHoldRefs;
    static std::string TypeName() { return "list<" + Codec<T>::TypeName() + ">"; }
    static JsonValue Write(const std::vector<T>& v, RefResolver* r) {
        JsonValue out = JsonValue::array();
        for (const T& e : v) out.push_back(Codec<T>::Write(e, r));
        return out;
    }
    static bool Read(std::vector<T>& v, const JsonValue& j, RefResolver* r, std::string& error) {
        if (!j.is_array()) {
            error = "expected an array, got " + reflect_detail::JsonKind(j);
            return false;
        }
        // The list is replaced as a whole, not merged: old elements are gone even if the new list
        // is shorter. It is built on the side, so one bad element leaves the old list untouched.
        std::vector<T> out;
        out.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            // A new element starts value-initialised, so record fields that the JSON leaves out
            // have the type's defaults.
            T value{};
            std::string inner;
            if (!Codec<T>::Read(value, j[i], r, inner)) {
                // For a list of records, an inner error "/gameTime: expected a number" at the
                // third element becomes "/2/gameTime: expected a number".
                error = reflect_detail::Nest(i, inner);
                return false;
            }
            out.push_back(std::move(value));
        }
        v = std::move(out);
        return true;
    }
    static void Remap(std::vector<T>& v, const RemapTable& table) {
        // Decided at compile time: for a list of numbers the loop does not exist and nothing is
        // visited.
        if constexpr (Codec<T>::kMayHoldRefs)
            for (T& e : v) Codec<T>::Remap(e, table);
    }
};

// A fixed array: the scene may give fewer elements (the rest keep their
// values) but never more.
template <class T, size_t N>
struct Codec<std::array<T, N>> {
    static constexpr bool kMayHoldRefs = Codec<T>::kMayHoldRefs;
    static std::string TypeName() { return "array<" + Codec<T>::TypeName() + "," + std::to_string(N) + ">"; }
    static JsonValue Write(const std::array<T, N>& v, RefResolver* r) {
        JsonValue out = JsonValue::array();
        for (const T& e : v) out.push_back(Codec<T>::Write(e, r));
        return out;
    }
    static bool Read(std::array<T, N>& v, const JsonValue& j, RefResolver* r, std::string& error) {
        if (!j.is_array()) {
            error = "expected an array, got " + reflect_detail::JsonKind(j);
            return false;
        }
        // Extra elements are an error because there is no room for them, and dropping them
        // silently would hide a mistake in the scene.
        if (j.size() > N) {
            error = "expected at most " + std::to_string(N) + " elements, got " + std::to_string(j.size());
            return false;
        }
        // Starts from the current values, so [7] read into an array holding 1, 2, 3 gives 7, 2, 3.
        // A failure throws this copy away.
        std::array<T, N> out = v;
        for (size_t i = 0; i < j.size(); ++i) {
            std::string inner;
            if (!Codec<T>::Read(out[i], j[i], r, inner)) {
                error = reflect_detail::Nest(i, inner);
                return false;
            }
        }
        v = std::move(out);
        return true;
    }
    // Visits all N elements, including those that the scene did not give.
    static void Remap(std::array<T, N>& v, const RemapTable& table) {
        if constexpr (Codec<T>::kMayHoldRefs)
            for (T& e : v) Codec<T>::Remap(e, table);
    }
};

// A built-in fixed array (T field[N]): as std::array.
template <class T, size_t N>
struct Codec<T[N]> {
    static constexpr bool kMayHoldRefs = Codec<T>::kMayHoldRefs;
    // Named like std::array, so both spellings of a field have the same type name to the outside.
    static std::string TypeName() { return Codec<std::array<T, N>>::TypeName(); }
    static JsonValue Write(const T (&v)[N], RefResolver* r) {
        JsonValue out = JsonValue::array();
        for (const T& e : v) out.push_back(Codec<T>::Write(e, r));
        return out;
    }
    static bool Read(T (&v)[N], const JsonValue& j, RefResolver* r, std::string& error) {
        // Built-in arrays cannot be copied or assigned whole, so the values go into a std::array,
        // whose codec does the checks. They go back one by one only after it succeeds, which keeps
        // the old values on failure.
        std::array<T, N> copy;
        for (size_t i = 0; i < N; ++i) copy[i] = v[i];
        if (!Codec<std::array<T, N>>::Read(copy, j, r, error)) return false;
        for (size_t i = 0; i < N; ++i) v[i] = std::move(copy[i]);
        return true;
    }
    // Works on the field itself, with no copy in between, because changing a reference cannot
    // fail.
    static void Remap(T (&v)[N], const RemapTable& table) {
        if constexpr (Codec<T>::kMayHoldRefs)
            for (T& e : v) Codec<T>::Remap(e, table);
    }
};

// A scene-configured event: an array of actions
//   {"target": <object>, "component": "GameManager", "method": "Next", "args": [...]}
//   {"target": <object>, "setActive": true}
template <>
struct Codec<SceneEvent> {
    // An event holds the target object of each of its actions, so lists of events must be visited
    // as well.
    static constexpr bool kMayHoldRefs = true;
    static std::string TypeName() { return "event"; }
    static JsonValue Write(const SceneEvent& e, RefResolver* r) { return reflect_detail::WriteEvent(e, r); }
    static bool Read(SceneEvent& e, const JsonValue& j, RefResolver* r, std::string& error) {
        return reflect_detail::ReadEvent(e, j, r, error);
    }
    static void Remap(SceneEvent& e, const RemapTable& table) {
        // Each action's target follows the same rule as a Ref<SceneObject> field: a copied target
        // is replaced by its copy, any other is kept. Without this, a copied button would still
        // act on the original's objects.
        for (auto& a : e.actions) Codec<Ref<SceneObject>>::Remap(a.target, table);
    }
};
