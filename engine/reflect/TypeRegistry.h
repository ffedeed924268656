// The type registry: every component class and plain record registers its
// exact name, its fields and its public operations. The same registry serves
// scene files, DelayedCall by name, scene-configured events, Instantiate's
// reference remapping and the automation protocol.
//
//     TypeRegistry& reg = TypeRegistry::Global();
//     reg.Component<BusStop>("BusStop")
//         .Field("gameController", &BusStop::gameController)
//         .Method("SitPessenger", &BusStop::SitPessenger);
//     reg.Record<City>("City").Field("cityName", &City::cityName);
//     reg.Enum<Gear>("Gear", {{"Neutral", Gear::Neutral}, {"Drive", Gear::Drive}});
//
// Registering a name again replaces the earlier entry. Fields keep the
// default that the class's constructor gives them (TypeInfo::DefaultValue),
// so a scene file only needs to name what it changes.
#pragma once

#include "engine/reflect/AssetKind.h"
#include "engine/reflect/Codec.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

struct FieldInfo {
    std::string name;
    std::string typeName;             // as known when the field was registered; TypeName() is current
    const TypeInfo* owner = nullptr;  // the type that declares the field
    bool readOnly = false;
    // Reached through a getter (Property, ReadOnly): such a getter may need the
    // component to be on an object, so it has no constructor default.
    bool accessor = false;
    std::string (*typeNameOf)() = nullptr;
    // "int", "float", "list<object>", "array<City,4>", "ref<BusStop>", "asset<audio>", "event", ...
    // Record, enumeration and asset kind names are looked up now, so the order
    // of registration does not matter.
    std::string TypeName() const { return typeNameOf ? typeNameOf() : typeName; }
    std::function<JsonValue(const void* object, RefResolver* r)> write;
    std::function<bool(void* object, const JsonValue& value, RefResolver* r, std::string& error)> read;
    std::function<void(void* object, const RemapTable& table)> remap;  // empty when it holds no references
};

struct MethodInfo {
    std::string name;
    std::vector<std::string> argTypes;  // as known at registration; ArgTypes() is current
    std::string returnType;             // empty for none
    const TypeInfo* owner = nullptr;
    std::vector<std::string (*)()> argTypeOf;
    std::vector<std::string> ArgTypes() const {
        if (argTypeOf.size() != argTypes.size()) return argTypes;
        std::vector<std::string> out;
        for (auto f : argTypeOf) out.push_back(f());
        return out;
    }
    std::function<bool(void* object, const JsonValue& args, RefResolver* r, JsonValue* result,
                       std::string& error)>
        invoke;
    // Checks that arguments decode, without calling anything.
    std::function<bool(const JsonValue& args, RefResolver* r, std::string& error)> check;
};

class TypeRegistry;

namespace reflect_detail {
void ReportMissingBase(const std::string& type, const std::string& base);
}

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int64_t>> values;
};

class TypeInfo {
  public:
    enum class Kind { Component, Record };

    std::string name;
    std::type_index type = typeid(void);
    Kind kind = Kind::Record;
    const TypeInfo* base = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    // Components: add one to an object; view a component as this type (nullptr if it is not one).
    std::function<::Component*(SceneObject&)> addTo;
    std::function<void*(::Component*)> cast;
    // Records: make a default value (for defaults and checks).
    std::function<std::shared_ptr<void>()> makeRecord;
    // A default-constructed instance (a T, as void*), for defaults; empty when
    // the class cannot be default-constructed.
    std::function<std::shared_ptr<void>()> makeDefault;
    // A T (as void*) viewed as its registered base (set by Base<B>()).
    std::function<void*(void*)> toBase;

    const FieldInfo* FindField(std::string_view fieldName) const;
    const MethodInfo* FindMethod(std::string_view methodName) const;
    // Base fields first, then this type's own, each in registration order.
    std::vector<const FieldInfo*> AllFields() const;
    std::vector<const MethodInfo*> AllMethods() const;
    bool IsA(const TypeInfo& other) const;

    // `self` (a value of this type) viewed as `owner`, this type or one of its
    // bases; nullptr when `owner` is neither.
    void* AsOwner(void* self, const TypeInfo& owner) const;
    const void* AsOwner(const void* self, const TypeInfo& owner) const {
        return AsOwner(const_cast<void*>(self), owner);
    }

    // The value the constructor gives a data field, and all of them as one
    // object. Null (and left out of Defaults) for a field reached through a
    // getter, for a class that cannot be default-constructed, and for a name
    // that is no field.
    JsonValue DefaultValue(const FieldInfo& field) const;
    JsonValue DefaultValue(std::string_view fieldName) const;
    const JsonValue& Defaults() const;

  private:
    friend class TypeRegistry;
    mutable std::shared_ptr<const JsonValue> defaults_;
};

template <class T>
class TypeBuilder {
  public:
    TypeBuilder(TypeRegistry& registry, TypeInfo& info) : registry_(&registry), info_(&info) {}

    // A public data member.
    template <class F>
    TypeBuilder& Field(const std::string& name, F T::*member) {
        FieldInfo f;
        f.name = name;
        f.typeName = Codec<F>::TypeName();
        f.typeNameOf = &Codec<F>::TypeName;
        f.owner = info_;
        f.write = [member](const void* o, RefResolver* r) {
            return Codec<F>::Write(static_cast<const T*>(o)->*member, r);
        };
        f.read = [member](void* o, const JsonValue& j, RefResolver* r, std::string& e) {
            return Codec<F>::Read(static_cast<T*>(o)->*member, j, r, e);
        };
        if constexpr (Codec<F>::kMayHoldRefs)
            f.remap = [member](void* o, const RemapTable& t) {
                Codec<F>::Remap(static_cast<T*>(o)->*member, t);
            };
        Replace(std::move(f));
        return *this;
    }

    // A data field that accepts only values for which `valid` holds; any other
    // value is refused as bad input ("must be <rule>, got <value>") and the
    // field keeps what it held.
    template <class F>
    TypeBuilder& Field(const std::string& name, F T::*member, bool (*valid)(const F&),
                       const std::string& rule) {
        Field(name, member);
        FieldInfo f = *info_->FindField(name);
        f.read = [member, valid, rule](void* o, const JsonValue& j, RefResolver* r, std::string& e) {
            F v = static_cast<T*>(o)->*member;
            if (!Codec<F>::Read(v, j, r, e)) return false;
            if (!valid(v)) {
                e = "must be " + rule + ", got " + j.dump();
                return false;
            }
            static_cast<T*>(o)->*member = std::move(v);
            return true;
        };
        Replace(std::move(f));
        return *this;
    }

    // A value reached through a getter and (optionally) a setter.
    template <class G, class S>
    TypeBuilder& Property(const std::string& name, G (T::*getter)() const, void (T::*setter)(S)) {
        using V = std::decay_t<G>;
        FieldInfo f;
        f.name = name;
        f.typeName = Codec<V>::TypeName();
        f.typeNameOf = &Codec<V>::TypeName;
        f.owner = info_;
        f.accessor = true;
        f.write = [getter](const void* o, RefResolver* r) {
            return Codec<V>::Write((static_cast<const T*>(o)->*getter)(), r);
        };
        f.read = [getter, setter](void* o, const JsonValue& j, RefResolver* r, std::string& e) {
            V v = (static_cast<T*>(o)->*getter)();
            if (!Codec<V>::Read(v, j, r, e)) return false;
            (static_cast<T*>(o)->*setter)(v);
            return true;
        };
        Replace(std::move(f));
        return *this;
    }
    template <class G>
    TypeBuilder& ReadOnly(const std::string& name, G (T::*getter)() const) {
        using V = std::decay_t<G>;
        FieldInfo f;
        f.name = name;
        f.typeName = Codec<V>::TypeName();
        f.typeNameOf = &Codec<V>::TypeName;
        f.owner = info_;
        f.readOnly = true;
        f.accessor = true;
        f.write = [getter](const void* o, RefResolver* r) {
            return Codec<V>::Write((static_cast<const T*>(o)->*getter)(), r);
        };
        f.read = [name](void*, const JsonValue&, RefResolver*, std::string& e) {
            e = "the field '" + name + "' is read-only";
            return false;
        };
        Replace(std::move(f));
        return *this;
    }

    // A public operation.
    template <class R, class... A>
    TypeBuilder& Method(const std::string& name, R (T::*fn)(A...)) {
        return AddMethod<R, A...>(name, [fn](T& t, std::decay_t<A>&... a) -> R { return (t.*fn)(a...); });
    }
    template <class R, class... A>
    TypeBuilder& Method(const std::string& name, R (T::*fn)(A...) const) {
        return AddMethod<R, A...>(name, [fn](T& t, std::decay_t<A>&... a) -> R { return (t.*fn)(a...); });
    }

    // Fields and operations of a registered base class are found through this type too.
    template <class B>
    TypeBuilder& Base();

  private:
    void Replace(FieldInfo f) {
        for (auto& existing : info_->fields)
            if (existing.name == f.name) {
                existing = std::move(f);
                return;
            }
        info_->fields.push_back(std::move(f));
    }

    template <class R, class... A, class Call>
    TypeBuilder& AddMethod(const std::string& name, Call call) {
        MethodInfo m;
        m.name = name;
        m.argTypes = {Codec<std::decay_t<A>>::TypeName()...};
        m.argTypeOf = {&Codec<std::decay_t<A>>::TypeName...};
        if constexpr (!std::is_void_v<R>) m.returnType = Codec<std::decay_t<R>>::TypeName();
        m.owner = info_;
        m.invoke = [call, name](void* o, const JsonValue& args, RefResolver* r, JsonValue* result,
                                std::string& e) -> bool {
            std::tuple<std::decay_t<A>...> values{};
            if (!Decode<0, A...>(values, args, r, e, name)) return false;
            T& self = *static_cast<T*>(o);
            if constexpr (std::is_void_v<R>) {
                std::apply([&](auto&... v) { call(self, v...); }, values);
            } else {
                auto ret = std::apply([&](auto&... v) -> R { return call(self, v...); }, values);
                if (result) *result = Codec<std::decay_t<R>>::Write(ret, r);
            }
            return true;
        };
        m.check = [name](const JsonValue& args, RefResolver* r, std::string& e) {
            std::tuple<std::decay_t<A>...> values{};
            return Decode<0, A...>(values, args, r, e, name);
        };
        for (auto& existing : info_->methods)
            if (existing.name == name) {
                existing = std::move(m);
                return *this;
            }
        info_->methods.push_back(std::move(m));
        return *this;
    }

    template <size_t I, class... A, class Tuple>
    static bool Decode(Tuple& values, const JsonValue& args, RefResolver* r, std::string& e,
                       const std::string& name) {
        if constexpr (I == 0) {
            const size_t given = args.is_array() ? args.size() : (args.is_null() ? 0 : 1);
            if (!args.is_array() && !args.is_null()) {
                e = "the arguments of " + name + " must be an array";
                return false;
            }
            if (given != sizeof...(A)) {
                e = name + " takes " + std::to_string(sizeof...(A)) + " argument" +
                    (sizeof...(A) == 1 ? "" : "s") + ", got " + std::to_string(given);
                return false;
            }
        }
        if constexpr (I < sizeof...(A)) {
            using V = std::tuple_element_t<I, std::tuple<std::decay_t<A>...>>;
            std::string inner;
            if (!Codec<V>::Read(std::get<I>(values), args[I], r, inner)) {
                e = "argument " + std::to_string(I + 1) + " of " + name + ": " + inner;
                return false;
            }
            return Decode<I + 1, A...>(values, args, r, e, name);
        } else {
            return true;
        }
    }

    TypeRegistry* registry_;
    TypeInfo* info_;
};

class TypeRegistry {
  public:
    // The registry of this process; game folders register into it at start-up.
    static TypeRegistry& Global();

    template <class T>
    TypeBuilder<T> Component(const std::string& name) {
        static_assert(std::is_base_of_v<::Component, T>);
        TypeInfo& info = Slot(name, typeid(T));
        info.kind = TypeInfo::Kind::Component;
        if constexpr (std::is_default_constructible_v<T>)
            info.addTo = [](SceneObject& o) -> ::Component* { return o.AddComponent<T>(); };
        info.cast = [](::Component* c) -> void* { return static_cast<void*>(dynamic_cast<T*>(c)); };
        if constexpr (std::is_default_constructible_v<T>)
            info.makeDefault = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
        return TypeBuilder<T>(*this, info);
    }

    template <class T>
    TypeBuilder<T> Record(const std::string& name) {
        TypeInfo& info = Slot(name, typeid(T));
        info.kind = TypeInfo::Kind::Record;
        static_assert(std::is_default_constructible_v<T>, "records are default-constructible");
        info.makeRecord = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
        info.makeDefault = info.makeRecord;
        return TypeBuilder<T>(*this, info);
    }

    template <class E>
    void Enum(const std::string& name, std::vector<std::pair<std::string, E>> values) {
        EnumInfo info;
        info.name = name;
        for (auto& [n, v] : values) info.values.emplace_back(n, static_cast<int64_t>(v));
        enums_[std::type_index(typeid(E))] = std::move(info);
    }

    // An asset kind of the asset manifest (see AssetKind.h). Registering a kind
    // again replaces its loader; kinds keep the order of first registration.
    template <class T>
    void RegisterAssetKind(const std::string& kind, AssetLoader<T> loader) {
        static_assert(std::is_base_of_v<Asset, T>);
        AssetKindInfo info;
        info.name = kind;
        info.type = typeid(T);
        info.load = [loader = std::move(loader)](const AssetEntry& entry, std::string& error) -> bool {
            std::shared_ptr<T> asset = loader ? loader(entry, error) : nullptr;
            if (!asset) {
                if (error.empty()) error = "the " + entry.kind + " asset could not be made";
                return false;
            }
            asset->name = entry.name;
            entry.assets->Add<T>(std::move(asset));
            return true;
        };
        AddAssetKind(std::move(info));
    }
    const AssetKindInfo* FindAssetKind(std::string_view kind) const;
    const AssetKindInfo* FindAssetKindByType(std::type_index type) const;
    std::vector<const AssetKindInfo*> AssetKinds() const;  // in order of registration

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* FindByType(std::type_index type) const;
    const EnumInfo* FindEnum(std::type_index type) const;
    std::vector<const TypeInfo*> All() const;

    // A component on `object` whose class is `typeName` or derives from it.
    ::Component* FindComponentOn(const SceneObject& object, std::string_view typeName) const;

    // Runs a registered operation of the component's class (or a base) by name.
    bool Invoke(::Component& c, std::string_view method, const JsonValue& args, RefResolver* r,
                JsonValue* result, std::string* error) const;
    // An operation without arguments (DelayedCall).
    bool InvokeByName(::Component& c, std::string_view method, std::string* error) const;
    bool GetField(const ::Component& c, std::string_view field, RefResolver* r, JsonValue& out,
                  std::string* error) const;
    bool SetField(::Component& c, std::string_view field, const JsonValue& value, RefResolver* r,
                  std::string* error) const;
    // After a copy: references to originals in the table are pointed at their copies.
    void RemapReferences(::Component& c, const RemapTable& table) const;

  private:
    template <class T>
    friend class TypeBuilder;
    TypeInfo& Slot(const std::string& name, std::type_index type);
    void AddAssetKind(AssetKindInfo info);

    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::unordered_map<std::type_index, EnumInfo> enums_;
    std::vector<std::unique_ptr<AssetKindInfo>> assetKinds_;
};

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
    static_assert(std::is_base_of_v<B, T>);
    info_->base = registry_->FindByType(typeid(B));
    if (!info_->base) {
        reflect_detail::ReportMissingBase(info_->name, reflect_detail::Demangle(typeid(B).name()));
        return *this;
    }
    info_->toBase = [](void* p) -> void* { return static_cast<void*>(static_cast<B*>(static_cast<T*>(p))); };
    return *this;
}
