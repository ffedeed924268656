// libFuzzer target for the scene loader: the input is a scene file, optionally
// followed by prefab files after lines of "---" (named P0, P1, ...); the
// fixed prefabs "Passenger" and "Stop" are there too. Every input must load
// or fail with a message, never crash, leak or trip a sanitizer. A scene that
// loads must also survive a frame, be written out, and read back to the same
// text. The same bytes are also read as an asset manifest.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/reflect/AllFieldTypes.h"
#include "engine/scene_io/AssetManifest.h"
#include "engine/scene_io/SceneLoader.h"
#include "engine/scene_io/SceneWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

const char* kPassenger = R"({"version": 1, "root": {"id": "root", "name": "Passenger", "tag": "Pessenger",
  "components": [{"class": "Everything", "fields": {"label": "walker", "target": "seat", "clip": "Horn"}},
                 {"class": "AwakeProbe", "fields": {"other": "body"}}],
  "children": [{"id": "body", "name": "Body"}, {"id": "seat", "name": "Seat", "transform": {"position": [0, 1, 0]}}]}})";

const char* kStop = R"({"root": {"name": "Stop", "tag": "Start",
  "components": [{"class": "Everything", "fields": {"objects": ["p0", "p1"], "target": "side", "sprite": "Icon"}}],
  "children": [{"id": "side", "name": "Side"}, {"prefab": "Passenger", "id": "p0"},
               {"prefab": "Passenger", "id": "p1", "active": false, "overrides": {"seat": {"active": false}}}]}})";

SceneLimits FuzzLimits() {
    SceneLimits l;
    l.maxFileBytes = 1 << 20;
    l.maxManifestBytes = 1 << 20;
    l.maxJsonValues = 200000;
    l.maxObjects = 3000;
    l.maxComponents = 6000;
    return l;
}

void AddAssets(Engine& engine) {
    auto tex = std::make_shared<Texture>();
    tex->name = "Road";
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "Icon";
    sprite->texture = tex;
    auto clip = std::make_shared<TestClip>();
    clip->name = "Horn";
    engine.Assets().Add(tex);
    engine.Assets().Add(sprite);
    engine.Assets().Add(clip);
}

SceneLoader MakeLoader(const std::vector<std::string_view>& parts) {
    SceneLoader loader(FuzzLimits());
    loader.AddPrefabText("Passenger", kPassenger);
    loader.AddPrefabText("Stop", kStop);
    for (size_t i = 1; i < parts.size(); ++i)
        loader.AddPrefabText("P" + std::to_string(i - 1), std::string(parts[i]));
    return loader;
}

[[noreturn]] void Broken(const char* what, const std::string& detail) {
    std::fprintf(stderr, "scene loader fuzzer: %s\n%s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::ToNowhere();
    RegisterAllFieldTypes();
    AssetManifest::RegisterBuiltinAssetKinds(TypeRegistry::Global());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (parts.size() < 8) {
        const size_t cut = input.find("\n---\n", start);
        if (cut == std::string_view::npos) break;
        parts.push_back(input.substr(start, cut - start));
        start = cut + 5;
    }
    parts.push_back(input.substr(start));

    {
        AssetManifest manifest;
        std::string error;
        if (manifest.LoadText(input, "/nonexistent-fuzz-assets", error, FuzzLimits())) {
            AssetDatabase db;
            manifest.LoadAssets(db, error);
        }
    }

    AwakeProbe::Log().clear();
    Engine engine;
    AddAssets(engine);
    Scene& scene = engine.NewScene("Fuzz");
    SceneLoader loader = MakeLoader(parts);
    std::string error;
    if (!loader.LoadFromText(scene, parts[0], "Fuzz.json", error)) {
        if (error.empty()) Broken("a failed load gave no message", std::string(parts[0]));
        engine.Tick(0.02f);
        if (!scene.Roots().empty()) Broken("a failed load left objects behind", error);
        return 0;
    }
    engine.Tick(0.02f);
    // What loaded can be written and read back to the same text.
    const JsonValue written = SceneWriter::Write(scene);
    const std::string text = written.dump();
    Engine again;
    AddAssets(again);
    Scene& copy = again.NewScene("Again");
    SceneLoader second = MakeLoader(parts);
    if (!second.LoadFromText(copy, text, "Written.json", error))
        Broken("a written scene does not load", error);
    if (SceneWriter::Write(copy) != written) Broken("a written scene reads back differently", text);
    AwakeProbe::Log().clear();
    return 0;
}
