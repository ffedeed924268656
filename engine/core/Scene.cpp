/*
 * Builds, copies, searches and tears down the tree of scene objects. An object is owned by a
 * shared pointer in its parent's child list or in the root list; Adopt puts it there and Detach
 * takes it out. Destroy only marks a target and tells the engine, while DestroyNow does the
 * teardown. The tag index and the moved list hold raw pointers beside the tree, and each object
 * stores its own slot in them, so it must leave both before it is buried.
 */
#include "engine/core/Scene.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>
#include <charconv>

Scene::Scene(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

Scene::~Scene() {
    // From here on IndexTag and NoteMoved do nothing, so callbacks run by the teardown cannot put
    // raw pointers back into the cleared lists.
    unloading_ = true;
    // The indexes go first: nothing is looked up or moved any more.
    for (SceneObject* o : moved_)
        if (o) o->movedSlot_ = -1;
    moved_.clear();
    for (auto& [tag, list] : tagged_)
        for (SceneObject* o : list) o->tagSlot_ = -1;
    tagged_.clear();
    // Everything still here is torn down with its callbacks.
    // The last root goes first; Detach finds it at the back at once, so the
    // whole teardown is linear in the number of objects.
    while (!roots_.empty()) {
        std::shared_ptr<SceneObject> last = roots_.back();
        DestroyNow(*last);
        // Drops the root if it is still at the back, so the loop cannot stay on the same object.
        if (!roots_.empty() && roots_.back() == last) roots_.pop_back();
    }
    engine_->CompactLists();
}

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
    auto object = std::make_shared<SceneObject>(*this, std::move(name));
    SceneObject* raw = object.get();
    Adopt(std::move(object), parent);
    // Adopt only links the object into the tree; the active state has to be worked out here from
    // its own flag and the parent's.
    raw->activeInHierarchy_ = raw->activeSelf_ && (!parent || parent->activeInHierarchy_);
    return raw;
}

void Scene::Adopt(std::shared_ptr<SceneObject> object, SceneObject* parent, int index) {
    object->parent_ = parent;
    auto& list = parent ? parent->children_ : roots_;
    // A negative or too large index appends. With three entries, index 1 inserts before the second
    // and index 7 goes to the end.
    if (index < 0 || index > static_cast<int>(list.size()))
        list.push_back(std::move(object));
    else
        list.insert(list.begin() + index, std::move(object));
}

std::shared_ptr<SceneObject> Scene::Detach(SceneObject& object) {
    auto& list = object.parent_ ? object.parent_->children_ : roots_;
    // Searched from the back: teardown and most destroys take the last ones
    // first, which makes them constant time instead of a walk over the list.
    for (auto it = list.end(); it != list.begin();) {
        --it;
        if (it->get() == &object) {
            // Ownership is moved out before the erase, so the object outlives its list entry. The
            // caller must hold the result; null means the object was not in the list.
            std::shared_ptr<SceneObject> keep = std::move(*it);
            list.erase(it);
            object.parent_ = nullptr;
            return keep;
        }
    }
    return nullptr;
}

void Scene::Destroy(SceneObject* object) {
    // The flag makes a repeated request harmless: the engine is told once per object.
    if (!object || object->destroying_) return;
    object->destroying_ = true;
    engine_->RequestDestroy(*object);
}

void Scene::Destroy(Component* component) {
    if (!component || component->destroying_) return;
    component->destroying_ = true;
    engine_->RequestDestroy(*component);
}

void Scene::DestroyNow(SceneObject& object) {
    // Disable callbacks for the whole subtree first, then the destroy callbacks.
    std::vector<Ref<Component>> components;
    // Weak references are gathered up front because callbacks may destroy components or change the
    // lists; one that has gone reads as null and is skipped in both passes below.
    object.ForEachInTree([&](SceneObject& o) {
        o.destroying_ = true;
        for (auto& c : o.components_) components.emplace_back(c.get());
    });
    for (auto& r : components)
        if (Component* c = r.Get()) {
            c->destroying_ = true;
            engine_->RefreshComponent(*c);
        }
    for (auto& r : components)
        if (Component* c = r.Get()) engine_->FinishComponent(*c);
    std::shared_ptr<SceneObject> keep = Detach(object);
    // Out of the lookups (its subtree included) before it is buried.
    object.ForEachInTree([&](SceneObject& o) {
        o.destroying_ = true;
        UnindexTag(o);
        ForgetMoved(o);
    });
    if (keep) engine_->Bury(std::move(keep));
}

void Scene::DestroyNow(Component& component) {
    component.destroying_ = true;
    engine_->RefreshComponent(component);
    engine_->FinishComponent(component);
    SceneObject& o = *component.object_;
    for (auto it = o.components_.begin(); it != o.components_.end(); ++it)
        if (it->get() == &component) {
            // This copy of the shared pointer keeps the component alive through the erase, until
            // the engine takes it over.
            std::shared_ptr<Component> keep = *it;
            o.components_.erase(it);
            engine_->Bury(std::move(keep));
            break;
        }
}

SceneObject* Scene::CopyTree(const SceneObject& original, SceneObject* parent, RemapTable& table,
                             std::vector<std::pair<const Component*, Component*>>& pairs) {
    SceneObject* copy = CreateObject(original.name_, parent);
    // The tag goes through its setter, unlike the fields below, which are copied straight across.
    copy->SetTag(original.tag_);
    copy->activeSelf_ = original.activeSelf_;
    copy->activeInHierarchy_ = copy->activeSelf_ && (!parent || parent->activeInHierarchy_);
    copy->localPosition_ = original.localPosition_;
    copy->localRotation_ = original.localRotation_;
    copy->eulerHint_ = original.eulerHint_;
    copy->eulerHintRotation_ = original.eulerHintRotation_;
    copy->localScale_ = original.localScale_;
    table.map[&original] = copy;
    for (auto& c : original.components_) {
        // Skipped components get no entry in the table, so no copy can be found for them when
        // references are remapped.
        if (c->destroying_ || !c->clone_) continue;
        Component* clone = c->clone_(*c, *copy);
        table.map[c.get()] = clone;
        pairs.emplace_back(c.get(), clone);
    }
    for (auto& child : original.children_) CopyTree(*child, copy, table, pairs);
    return copy;
}

SceneObject* Scene::Instantiate(const SceneObject& original, SceneObject* parent) {
    return Instantiate(original, original.Position(), original.Rotation(), parent);
}

SceneObject* Scene::Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                                SceneObject* parent) {
    // The open build holds back the new components' callbacks until placement and references are
    // final.
    BeginBuild();
    RemapTable table;
    std::vector<std::pair<const Component*, Component*>> pairs;
    SceneObject* copy = CopyTree(original, parent, table, pairs);
    copy->SetPosition(position);
    copy->SetRotation(rotation);
    // References that pointed into the original tree now point into the copy.
    for (auto& [source, clone] : pairs) TypeRegistry::Global().RemapReferences(*clone, table);
    EndBuild();
    return copy;
}

void Scene::BeginBuild() {
    ++buildDepth_;
}

void Scene::EndBuild() {
    // An EndBuild without a matching BeginBuild is ignored. In a nested build the depth goes from
    // 2 to 1 and nothing wakes; only the step from 1 to 0 wakes the components.
    if (buildDepth_ <= 0) return;
    if (--buildDepth_ == 0) AwakeNew();
}

void Scene::AwakeNew() {
    std::vector<Ref<Component>> built;
    // Swapped out first, so a build started by a callback fills a fresh list instead of changing
    // the one being walked.
    built.swap(builtComponents_);
    // All flags are cleared before the first refresh, so no callback meets a component of this
    // build that still counts as waiting.
    for (auto& r : built)
        if (Component* c = r.Get()) c->awaitingBuild_ = false;
    for (auto& r : built)
        if (Component* c = r.Get()) engine_->RefreshComponent(*c);
}

void Scene::IndexTag(SceneObject& object) {
    if (unloading_ || object.tagSlot_ >= 0 || object.tag_ == "Untagged") return;
    auto it = tagged_.find(std::string_view(object.tag_));
    if (it == tagged_.end()) it = tagged_.emplace(object.tag_, std::vector<SceneObject*>{}).first;
    // The slot is the object's position in its tag's list, and -1 means not indexed; UnindexTag
    // relies on it to avoid a search.
    object.tagSlot_ = static_cast<int32_t>(it->second.size());
    it->second.push_back(&object);
}

// Must run while tag_ still holds the tag the object was indexed under, because that tag selects
// the list.
void Scene::UnindexTag(SceneObject& object) {
    if (object.tagSlot_ < 0) return;
    const size_t slot = static_cast<size_t>(object.tagSlot_);
    object.tagSlot_ = -1;
    auto it = tagged_.find(std::string_view(object.tag_));
    if (it == tagged_.end() || slot >= it->second.size()) return;
    std::vector<SceneObject*>& list = it->second;
    SceneObject* last = list.back();
    // The last entry fills the gap, which takes constant time but loses the order. Removing slot 1
    // of [A, B, C] leaves [A, C] with C at slot 1.
    list[slot] = last;
    last->tagSlot_ = static_cast<int32_t>(slot);
    list.pop_back();
    // When the object was itself the last entry, the lines above gave it its slot back, so it is
    // cleared again.
    if (last == &object) object.tagSlot_ = -1;
}

// Does not look at movedSlot_, so call it only for an object whose slot is -1; a second call would
// list the object twice.
void Scene::NoteMoved(SceneObject& object) {
    if (unloading_) return;
    object.movedSlot_ = static_cast<int32_t>(moved_.size());
    moved_.push_back(&object);
}

void Scene::ForgetMoved(SceneObject& object) {
    if (object.movedSlot_ < 0) return;
    const size_t slot = static_cast<size_t>(object.movedSlot_);
    // The entry is set to null, not erased, which keeps the slots of later entries valid and the
    // order of first change intact.
    if (slot < moved_.size() && moved_[slot] == &object) moved_[slot] = nullptr;
    object.movedSlot_ = -1;
}

void Scene::TakeMovedObjects(std::vector<SceneObject*>& out) {
    out.clear();
    // The swap also gives the caller's old buffer to moved_, so its capacity is used again.
    out.swap(moved_);
    // With their slots cleared, the objects can be noted again from the next change on.
    for (SceneObject* o : out)
        if (o) o->movedSlot_ = -1;
}

bool Scene::InSceneOrder(const SceneObject& a, const SceneObject& b) const {
    // An object does not come before itself, as std::sort requires of its comparison.
    if (&a == &b) return false;
    auto depth = [](const SceneObject* o) {
        int d = 0;
        for (; o->parent_; o = o->parent_) ++d;
        return d;
    };
    const int da = depth(&a), db = depth(&b);
    const SceneObject* x = &a;
    const SceneObject* y = &b;
    // The deeper object climbs to the other's depth. For /A/B and /C, x climbs from B to A, and
    // the order of A and C among the roots decides.
    for (int d = da; d > db; --d) x = x->parent_;
    for (int d = db; d > da; --d) y = y->parent_;
    if (x == y) return da < db;  // one holds the other: the parent comes first
    // Both climb in step until they are siblings; two roots share the null parent, so the loop
    // ends there at the latest.
    while (x->parent_ != y->parent_) {
        x = x->parent_;
        y = y->parent_;
    }
    const auto& siblings = x->parent_ ? x->parent_->children_ : roots_;
    for (const auto& s : siblings) {
        if (s.get() == x) return true;
        if (s.get() == y) return false;
    }
    return false;
}

SceneObject* Scene::ScanForTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    ForEachObject([&](SceneObject& o) {
        if (!found && o.activeInHierarchy_ && !o.destroying_ && o.tag_ == tag) found = &o;
    });
    return found;
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
    if (tag == "Untagged") return ScanForTag(tag);
    auto it = tagged_.find(tag);
    if (it == tagged_.end()) return nullptr;
    SceneObject* found = nullptr;
    // The list is unordered, so every candidate is compared with the best so far instead of
    // stopping at the first match.
    for (SceneObject* o : it->second)
        if (o->activeInHierarchy_ && !o->destroying_ && (!found || InSceneOrder(*o, *found))) found = o;
    return found;
}

std::vector<SceneObject*> Scene::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    if (tag == "Untagged") {
        // This walk already yields scene order, so only the indexed path below needs sorting.
        ForEachObject([&](SceneObject& o) {
            if (o.activeInHierarchy_ && !o.destroying_ && o.tag_ == tag) out.push_back(&o);
        });
        return out;
    }
    auto it = tagged_.find(tag);
    if (it == tagged_.end()) return out;
    for (SceneObject* o : it->second)
        if (o->activeInHierarchy_ && !o->destroying_) out.push_back(o);
    std::sort(out.begin(), out.end(),
              [this](const SceneObject* a, const SceneObject* b) { return InSceneOrder(*a, *b); });
    return out;
}

SceneObject* Scene::FindByName(std::string_view name) const {
    SceneObject* found = nullptr;
    ForEachObject([&](SceneObject& o) {
        if (!found && o.name_ == name) found = &o;
    });
    return found;
}

SceneObject* Scene::FindPath(std::string_view path) const {
    const std::vector<std::shared_ptr<SceneObject>>* level = &roots_;
    SceneObject* current = nullptr;
    bool any = false;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        std::string_view segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty segments are skipped, so "/A/B", "A//B" and "A/B/" reach the same object.
        if (segment.empty()) continue;
        any = true;
        int wanted = 0;
        if (segment.back() == ']') {
            const size_t open = segment.rfind('[');
            if (open == std::string_view::npos) return nullptr;
            const std::string_view digits = segment.substr(open + 1, segment.size() - open - 2);
            auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), wanted);
            // Rejects an index that is empty, negative, too large for an int or followed by other
            // characters, such as "B[]" or "B[1x]".
            if (ec != std::errc() || ptr != digits.data() + digits.size() || wanted < 0) return nullptr;
            segment = segment.substr(0, open);
        }
        SceneObject* next = nullptr;
        int seen = 0;
        for (auto& o : *level)
            if (o->name_ == segment && seen++ == wanted) {
                next = o.get();
                break;
            }
        if (!next) return nullptr;
        current = next;
        level = &current->children_;
    }
    return any ? current : nullptr;
}

std::string Scene::PathOf(const SceneObject& object) const {
    // Collected from the object up to its root, then read backwards to write the root first.
    std::vector<const SceneObject*> chain;
    for (const SceneObject* o = &object; o; o = o->parent_) chain.push_back(o);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const SceneObject* o = *it;
        const auto& siblings = o->parent_ ? o->parent_->children_ : roots_;
        int index = 0, count = 0;
        for (auto& s : siblings)
            if (s->name_ == o->name_) {
                // The index is the number of same-named siblings before this one. Among B, C, B
                // the last becomes "B[1]" and C stays "C", a form FindPath reads back.
                if (s.get() == o) index = count;
                ++count;
            }
        path += '/';
        path += o->name_;
        if (count > 1) path += "[" + std::to_string(index) + "]";
    }
    return path;
}
