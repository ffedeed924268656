// Scene: the loaded set of root objects and the lookups over them.
//
// Objects made while the scene is being built (a scene file, a prefab, an
// Instantiate) get their Awake and OnEnable calls only when the build ends,
// after every field is set; objects made outside a build get them at once.
#pragma once

#include "engine/core/SceneObject.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Engine;

// Maps originals to copies while an object tree is being copied.
struct RemapTable {
    std::unordered_map<const EngineObject*, EngineObject*> map;
    template <class T>
    T* Find(const T* original) const {
        auto it = map.find(static_cast<const EngineObject*>(original));
        return it == map.end() ? nullptr : static_cast<T*>(it->second);
    }
};

class Scene {
  public:
    Scene(Engine& engine, std::string name);
    ~Scene();  // runs OnDisable and OnDestroy of everything still in it
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    Engine& GetEngine() const { return *engine_; }

    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    const std::vector<std::shared_ptr<SceneObject>>& Roots() const { return roots_; }

    // Deep copy of `original` with its components; references inside the copied
    // tree point into the copy. The copy keeps the original's world placement.
    SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject* Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                             SceneObject* parent = nullptr);

    // Takes effect at the end of the frame.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);

    // --- Lookups -----------------------------------------------------------
    // The first active object with the tag, in scene order. Tagged objects are
    // indexed by tag, so this costs the number of objects with that tag, not
    // the size of the scene ("Untagged" is not indexed and walks the scene).
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    // By an absolute path "/A/B[1]/C" (segment [k]: the k-th sibling of that
    // name, 0-based); inactive objects are found too.
    SceneObject* FindPath(std::string_view path) const;
    // The path of an object; carries [k] wherever a name repeats among siblings.
    std::string PathOf(const SceneObject& object) const;
    // The first root-level or nested object with that name, active or not.
    SceneObject* FindByName(std::string_view name) const;

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

    template <class F>
    void ForEachObject(F&& f) const {
        for (size_t i = 0; i < roots_.size(); ++i) roots_[i]->ForEachInTree(f);
    }

    // Whether `a` comes before `b` in scene order (depth first, parents before
    // their children, siblings in order).
    bool InSceneOrder(const SceneObject& a, const SceneObject& b) const;

    // --- Moved objects -----------------------------------------------------
    // Hands over the objects whose own placement changed (placed, rotated,
    // scaled or re-parented) since the last call, each once, in the order of
    // their first change; entries of objects destroyed meanwhile are null.
    // One consumer (the physics world) drains it every step; `out` is reused.
    void TakeMovedObjects(std::vector<SceneObject*>& out);

    // --- Building ----------------------------------------------------------
    void BeginBuild();
    void EndBuild();
    bool Building() const { return buildDepth_ > 0; }

  private:
    friend class SceneObject;
    friend class Engine;

    SceneObject* CopyTree(const SceneObject& original, SceneObject* parent, RemapTable& table,
                          std::vector<std::pair<const Component*, Component*>>& pairs);
    void Adopt(std::shared_ptr<SceneObject> object, SceneObject* parent, int index = -1);
    std::shared_ptr<SceneObject> Detach(SceneObject& object);
    void DestroyNow(SceneObject& object);
    void DestroyNow(Component& component);
    void AwakeNew();
    void IndexTag(SceneObject& object);
    void UnindexTag(SceneObject& object);
    void NoteMoved(SceneObject& object);
    void ForgetMoved(SceneObject& object);
    SceneObject* ScanForTag(std::string_view tag) const;

    struct TagHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    Engine* engine_;
    std::string name_;
    std::vector<std::shared_ptr<SceneObject>> roots_;
    int buildDepth_ = 0;
    std::vector<Ref<SceneObject>> builtObjects_;
    std::vector<Ref<Component>> builtComponents_;
    bool unloading_ = false;
    // Objects by tag ("Untagged" left out), in no particular order.
    std::unordered_map<std::string, std::vector<SceneObject*>, TagHash, std::equal_to<>> tagged_;
    std::vector<SceneObject*> moved_;
};

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    ForEachObject([&](SceneObject& o) {
        if (found || (!includeInactive && !o.ActiveInHierarchy())) return;
        found = o.GetComponent<T>();
    });
    return found;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    ForEachObject([&](SceneObject& o) {
        if (!includeInactive && !o.ActiveInHierarchy()) return;
        for (T* t : o.GetComponents<T>()) out.push_back(t);
    });
    return out;
}
