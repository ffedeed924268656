// Named assets (audio clips, sprites, textures, materials, animation
// controllers, fonts): found by type and exact name. A type may have a
// factory that makes an asset the first time its name is asked for.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

struct Asset {
    std::string name;
    virtual ~Asset() = default;
};

// Assets are kept per type and then per name, with shared ownership, so an asset someone still
// holds outlives its removal from here.
class AssetDatabase {
  public:
    template <class T>
    void Add(std::shared_ptr<T> asset) {
        // The T of the call picks the bucket, not the object's dynamic type: an asset added as a
        // base class is not found under its derived class.
        auto& bucket = assets_[std::type_index(typeid(T))];
        // The asset must not be null. One already stored under the same name is replaced.
        bucket[asset->name] = std::move(asset);
    }

    template <class T>
    std::shared_ptr<T> Find(const std::string& name) {
        auto& bucket = assets_[std::type_index(typeid(T))];
        auto it = bucket.find(name);
        if (it != bucket.end()) return std::static_pointer_cast<T>(it->second);
        auto f = factories_.find(std::type_index(typeid(T)));
        if (f == factories_.end()) return nullptr;
        std::shared_ptr<Asset> made = f->second(name);
        // A null result is not stored, so the factory is asked again on the next Find.
        if (!made) return nullptr;
        // Stored under the name asked for, whatever name the factory gave the asset, so the next
        // Find returns the same object.
        bucket[name] = made;
        return std::static_pointer_cast<T>(made);
    }

    template <class T>
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        auto it = assets_.find(std::type_index(typeid(T)));
        if (it != assets_.end())
            for (auto& [name, _] : it->second) out.push_back(name);
        return out;
    }

    template <class T>
    void SetFactory(std::function<std::shared_ptr<T>(const std::string&)> factory) {
        factories_[std::type_index(typeid(T))] = [factory](const std::string& n) -> std::shared_ptr<Asset> {
            return factory(n);
        };
    }

    // Factories stay, so assets they made can be made afresh on demand.
    void Clear() { assets_.clear(); }

  private:
    std::unordered_map<std::type_index, std::map<std::string, std::shared_ptr<Asset>>> assets_;
    std::unordered_map<std::type_index, std::function<std::shared_ptr<Asset>(const std::string&)>> factories_;
};
