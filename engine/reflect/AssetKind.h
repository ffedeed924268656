// Asset kinds: how a named asset of the asset manifest ("audio", "texture",
// "sprite", "material", "animator", ...) becomes an engine asset. The engineer
// who owns an asset type registers its kind with the type registry:
//
//     reg.RegisterAssetKind<AudioClip>("audio", [](const AssetEntry& e, std::string& error)
//                                                    -> std::shared_ptr<AudioClip> {
//         auto clip = std::make_shared<AudioClip>();
//         std::string bytes;
//         if (!e.readFile(e.json->value("file", ""), bytes, error)) return nullptr;
//         ...
//         return clip;
//     });
//
// The manifest hands every entry of that kind to the loader, names the asset
// after the entry and adds it to the engine's asset database. The kind's name
// also appears in field types ("asset<audio>") and in error messages.
#pragma once

#include "engine/core/AssetDatabase.h"
#include "engine/core/SceneEvent.h"  // JsonValue

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

// One entry of the manifest's "assets" section, as its loader sees it.
struct AssetEntry {
    std::string kind;
    std::string name;
    const JsonValue* json = nullptr;  // the entry's value (an object)
    AssetDatabase* assets = nullptr;  // assets loaded so far: textures before sprites before the rest
    // Reads a file named by the entry, relative to the assets folder. Paths
    // that are absolute, contain "..", or lead outside the folder are refused.
    std::function<bool(std::string_view relative, std::string& bytes, std::string& error)> readFile;
    // The same checks, giving the file's full path (for loaders that stream).
    std::function<bool(std::string_view relative, std::string& fullPath, std::string& error)> resolveFile;
};

// Makes the asset of one entry; nullptr and a message when the entry is wrong.
template <class T>
using AssetLoader = std::function<std::shared_ptr<T>(const AssetEntry& entry, std::string& error)>;

struct AssetKindInfo {
    std::string name;
    std::type_index type = typeid(void);
    // Makes the entry's asset and adds it to *entry.assets; false and a message on failure.
    std::function<bool(const AssetEntry& entry, std::string& error)> load;
};
