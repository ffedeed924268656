// SceneLoader: builds scene objects from a scene file (docs/scene-format.md).
//
//     SceneLoader loader;
//     loader.SetPrefabSource(...);      // or AddPrefabText("Passenger", text)
//     std::string error;
//     if (!loader.LoadFromText(scene, text, "GamePlay.json", error)) Log::Error(error);
//
// Loading runs in passes: first every object, component and prefab instance
// is made (so references may point forwards), then every field is set, then
// components marked disabled are disabled. The objects' Awake and OnEnable
// run only when the scene's build ends, after every field is set.
//
// Errors name the file and the JSON pointer of the fault, for example
// "GamePlay.json: /objects/12/components/0/fields/speed: expected a number,
// got a string"; a fault inside a prefab names the prefab's file and adds
// where the prefab was placed. On failure nothing of the file stays live: the
// objects made so far are destroyed before any of their callbacks run (they
// leave the scene at the end of the frame), and the scene keeps what it had.
#pragma once

#include "engine/core/Scene.h"
#include "engine/core/SceneEvent.h"
#include "engine/scene_io/SceneLimits.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

class SceneLoader {
  public:
    // The text of a prefab file by prefab name, and the file's name for
    // messages; false and a message when there is no such prefab.
    using PrefabSource = std::function<bool(const std::string& name, std::string& text, std::string& fileName,
                                            std::string& error)>;

    struct Stats {
        size_t objects = 0;
        size_t components = 0;
        size_t prefabInstances = 0;
    };

    explicit SceneLoader(SceneLimits limits = {});

    const SceneLimits& Limits() const { return limits_; }
    void SetPrefabSource(PrefabSource source) { source_ = std::move(source); }
    // A prefab given as text (tests, tools, the fuzzer); found before the source.
    void AddPrefabText(const std::string& name, std::string text, std::string fileName = {});

    // Adds the objects of the scene text to `scene` (as roots). `fileName`
    // names the text in messages.
    bool LoadFromText(Scene& scene, std::string_view text, std::string_view fileName, std::string& error);

    // Places a prefab at run time, as a child of `parent` (or a new root).
    // Null and a message on failure.
    SceneObject* InstantiatePrefab(Scene& scene, const std::string& prefab, SceneObject* parent,
                                   std::string& error);

    // What the last load made.
    const Stats& LastStats() const { return stats_; }

  private:
    struct PrefabText {
        std::string text;
        std::string fileName;
    };
    friend class SceneBuild;

    bool FetchPrefab(const std::string& name, std::string& text, std::string& fileName,
                     std::string& error) const;

    SceneLimits limits_;
    PrefabSource source_;
    std::map<std::string, PrefabText> texts_;
    Stats stats_;
};
