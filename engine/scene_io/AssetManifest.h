// AssetManifest: the table of contents of the assets folder (assets/manifest.json).
//
// It maps scene names to files under assets/scenes/, prefab names to files
// under assets/prefabs/, and lists the named assets by kind. Scenes and
// prefabs are found only by name through it; a name or file from data never
// becomes a path by itself (see AssetPath). At start-up the app does
//
//     AssetManifest manifest;
//     std::string error;
//     if (!manifest.LoadFolder("assets", error) || !manifest.Install(engine, error)) {
//         std::cerr << error << "\n";   // and exits with status 2
//     }
//
// after which engine.LoadScene("GamePlay") reads and builds the scene file.
// The manifest is a cheap handle: copies share one immutable table, and the
// scene sources registered with an engine keep it alive.
#pragma once

#include "engine/scene_io/SceneLimits.h"
#include "engine/scene_io/SceneLoader.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AssetDatabase;
class Engine;
class TypeRegistry;

class AssetManifest {
  public:
    AssetManifest();

    // Reads <assetsFolder>/manifest.json.
    bool LoadFolder(const std::filesystem::path& assetsFolder, std::string& error, SceneLimits limits = {});
    // The manifest from text; its files are looked up inside `assetsFolder`.
    bool LoadText(std::string_view text, const std::filesystem::path& assetsFolder, std::string& error,
                  SceneLimits limits = {});

    const std::filesystem::path& Folder() const;
    std::vector<std::string> SceneNames() const;
    std::vector<std::string> PrefabNames() const;
    bool HasScene(const std::string& name) const;
    bool HasPrefab(const std::string& name) const;

    // The text of a scene or prefab file by its name, and the file's name.
    bool ReadScene(const std::string& name, std::string& text, std::string& fileName,
                   std::string& error) const;
    bool ReadPrefab(const std::string& name, std::string& text, std::string& fileName,
                    std::string& error) const;

    // A loader whose prefabs come from this manifest.
    SceneLoader MakeLoader() const;

    // Makes every asset the manifest lists, kind by kind ("texture", then
    // "sprite", then the other registered kinds in the order they were
    // registered), and adds it to `assets`. A kind no loader is registered
    // for is an error, so register the engine's types first.
    bool LoadAssets(AssetDatabase& assets, std::string& error) const;
    // Registers every scene of the manifest with the engine: loading one reads
    // its file and builds it; a scene that fails to build leaves the current one.
    void RegisterScenes(Engine& engine) const;
    // LoadAssets into the engine's assets, then RegisterScenes.
    bool Install(Engine& engine, std::string& error) const;

    // The "texture" and "sprite" kinds (engine/render/Texture.h). LoadAssets
    // registers them itself when the registry does not have them yet.
    static void RegisterBuiltinAssetKinds(TypeRegistry& registry);

  private:
    struct Data;
    std::shared_ptr<const Data> data_;
};
