/*
 * Turns live object trees into scene JSON in two passes. WriteAll first gives the objects their
 * ids, then WriteNode recurses through the same trees and builds the nodes. The ids must be
 * complete before a node is written, because a field may refer to an object that comes later.
 * IdWriter carries the id map into the field writers, which call back into it for references.
 * Objects being destroyed get neither an id nor a node.
 */
#include "engine/scene_io/SceneWriter.h"

#include "engine/core/Engine.h"
#include "engine/reflect/TypeRegistry.h"

#include <unordered_map>

namespace {

class IdWriter : public RefResolver {
  public:
    IdWriter(const Scene* scene, std::vector<std::string>* problems) : scene_(scene), problems_(problems) {}
    std::unordered_map<const SceneObject*, std::string> ids;

    bool ReadObject(const JsonValue&, SceneObject*&, std::string& error) override {
        error = "references are not read here";
        return false;
    }
    // Looks the object up by address, so only objects numbered beforehand resolve. The message
    // gives the full path when the scene is known and the bare name otherwise.
    JsonValue WriteObject(const SceneObject& object) override {
        auto it = ids.find(&object);
        if (it != ids.end()) return it->second;
        if (problems_)
            problems_->push_back("a reference to '" + (scene_ ? scene_->PathOf(object) : object.Name()) +
                                 "', which is not written, is written as null");
        return nullptr;
    }
    AssetDatabase* Assets() override { return nullptr; }

  private:
    const Scene* scene_;
    std::vector<std::string>* problems_;
};

// Euler angles from 0 to 360 degrees, to a ten-thousandth of a degree. The
// rotation is kept as a quaternion; angles computed from it near a pitch of
// +-90 degrees are ill-conditioned and would not survive a read and a write,
// so an object whose rotation still is the one its angles were set from (by
// the loader, say) writes those angles back, and the written text reads back
// and writes again to the same text.
Vec3 TidyAngles(const Vec3& degrees) {
    Vec3 out;
    for (int i = 0; i < 3; ++i) {
        // Rounding can lift an angle just below a full turn up to it: 359.99997 becomes 3600000,
        // then 360, which the next line folds to 0.
        float a = std::round(Math::NormalizeAngle(degrees[i]) * 10000.0f) / 10000.0f;
        if (a >= 360.0f || a == 0.0f) a = 0.0f;  // also turns -0 into 0
        out[i] = a;
    }
    return out;
}

bool Near(const Vec3& a, const Vec3& b) {
    return glm::length(a - b) < 1e-6f;
}

// Requires an id for the object: at() throws if the numbering pass missed it. Keys holding default
// values are left out, so an untouched object has just an id and a name.
JsonValue WriteNode(const SceneObject& o, IdWriter& ids, std::vector<std::string>* problems) {
    JsonValue node = JsonValue::object();
    node["id"] = ids.ids.at(&o);
    node["name"] = o.Name();
    if (o.Tag() != "Untagged") node["tag"] = o.Tag();
    if (!o.ActiveSelf()) node["active"] = false;
    JsonValue transform = JsonValue::object();
    if (!Near(o.LocalPosition(), Vec3(0)))
        transform["position"] = Codec<Vec3>::Write(o.LocalPosition(), nullptr);
    const Quat q = o.LocalRotation();
    // A quaternion and its negative are the same rotation, so w near 1 or -1 both count as
    // unrotated.
    if (std::fabs(std::fabs(q.w) - 1.0f) > 1e-7f)
        transform["rotation"] =
            Codec<Vec3>::Write(TidyAngles(o.LocalEulerHint().value_or(o.LocalEulerAngles())), nullptr);
    if (!Near(o.LocalScale(), Vec3(1))) transform["scale"] = Codec<Vec3>::Write(o.LocalScale(), nullptr);
    if (!transform.empty()) node["transform"] = std::move(transform);

    JsonValue components = JsonValue::array();
    for (auto& c : o.Components()) {
        if (c->IsDestroying()) continue;
        const TypeInfo* t = c->Type();
        if (!t) {
            if (problems)
                problems->push_back("the component " + c->TypeName() + " of '" + o.Name() +
                                    "' is not registered and is left out");
            continue;
        }
        JsonValue comp = JsonValue::object();
        comp["class"] = t->name;
        if (!c->Enabled()) comp["enabled"] = false;
        JsonValue fields = JsonValue::object();
        const JsonValue& defaults = t->Defaults();
        for (const FieldInfo* f : t->AllFields()) {
            if (f->readOnly || !f->owner->cast) continue;
            // A field can belong to a base class, so the component pointer is converted to the
            // field's owner before the field is read through it.
            void* self = f->owner->cast(c.get());
            if (!self) continue;
            JsonValue v = f->write(self, &ids);
            // Properties have no known default: they are always written.
            auto d = defaults.find(f->name);
            if (d != defaults.end() && *d == v) continue;
            fields[f->name] = std::move(v);
        }
        if (!fields.empty()) comp["fields"] = std::move(fields);
        // Added even when no field differs, since the class entry alone records that the component
        // exists.
        components.push_back(std::move(comp));
    }
    if (!components.empty()) node["components"] = std::move(components);

    JsonValue children = JsonValue::array();
    for (auto& child : o.Children())
        if (!child->IsDestroying()) children.push_back(WriteNode(*child, ids, problems));
    if (!children.empty()) node["children"] = std::move(children);
    return node;
}

JsonValue WriteAll(const Scene* scene, const std::vector<const SceneObject*>& roots,
                   std::vector<std::string>* problems) {
    IdWriter ids(scene, problems);
    size_t next = 1;
    for (const SceneObject* r : roots)
        const_cast<SceneObject*>(r)->ForEachInTree([&](SceneObject& o) {
            // emplace keeps the first id of an object reached twice, while the counter still
            // advances, so ids stay unique but may have gaps.
            if (!o.IsDestroying()) ids.ids.emplace(&o, std::to_string(next++));
        });
    JsonValue doc = JsonValue::object();
    doc["version"] = 1;
    JsonValue objects = JsonValue::array();
    for (const SceneObject* r : roots)
        if (!r->IsDestroying()) objects.push_back(WriteNode(*r, ids, problems));
    // Set even when empty, unlike the optional keys of a node.
    doc["objects"] = std::move(objects);
    return doc;
}

}  // namespace

JsonValue SceneWriter::Write(const Scene& scene, std::vector<std::string>* problems) {
    std::vector<const SceneObject*> roots;
    for (auto& r : scene.Roots()) roots.push_back(r.get());
    return WriteAll(&scene, roots, problems);
}

JsonValue SceneWriter::WriteObjects(const std::vector<const SceneObject*>& roots,
                                    std::vector<std::string>* problems) {
    // The first root's scene serves only to build paths for messages. With no roots there is no
    // scene to ask, and the result is a document with an empty object list.
    return WriteAll(roots.empty() ? nullptr : &roots.front()->GetScene(), roots, problems);
}
