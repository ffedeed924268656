/*
 * Loads media assets from a manifest into an asset database and then loads a scene whose
 * components refer to them by name. The good case checks the path from manifest text to assets to
 * component fields, and ends by letting a spline mover run. The bad case gives one faulty asset at
 * a time and expects an error that helps to find it. Files named by the manifest live in a
 * temporary folder made for the test.
 */
#include "engine/anim/Animator.h"
#include "engine/anim/RegisterMedia.h"
#include "engine/audio/AudioSource.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/scene_io/AssetManifest.h"
#include "engine/scene_io/SceneLoader.h"
#include "engine/spline/SplineMover.h"
#include "engine/spline/SplinePath.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

// An assets folder of its own for one test, removed afterwards.
struct AssetsFolder {
    std::filesystem::path path;
    AssetsFolder() {
        std::random_device rd;
        // Random numbers in the name keep test runs at the same time from sharing, and deleting,
        // one folder.
        path = std::filesystem::temp_directory_path() /
               ("citybus-media-" + std::to_string(rd()) + std::to_string(rd()));
        // The subfolders must exist before Write is called, because opening an ofstream does not
        // create directories.
        std::filesystem::create_directories(path / "animation");
        std::filesystem::create_directories(path / "audio");
    }
    ~AssetsFolder() {
        std::error_code ec;
        // The overload with an error code does not throw on a file system error, which matters in
        // a destructor; a folder that can't be removed is simply left behind.
        std::filesystem::remove_all(path, ec);
    }
    void Write(const std::string& relative, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the text has been written
        // out before a test loads the file.
        std::ofstream(path / relative) << text;
    }
};

const char* kManifest = R"({
  "version": 1,
  "assets": {
    "texture": {"RoadSnow": {"width": 4, "height": 4}},
    "material": {"Road": {"mainTexture": "RoadSnow", "color": [0.55, 0.55, 0.55, 1]}},
    "audio": {"Horn": {"length": 1.5, "file": "audio/horn.wav"}, "Wiper": {"length": 0.8}},
    "animator": {
      "Door": {"parameters": [{"name": "IsDoorOn", "type": "bool"}], "states": [{"name": "Closed"}]},
      "Walker": {"file": "animation/walker.json"}
    },
    "renderTexture": {"MiniMapView": {"width": 256, "height": 256}}
  }
})";

TEST(MediaAssets, TheManifestMakesEveryMediaAssetAndScenesUseThemByName) {
    // The scene text below names its component classes as strings, so they are registered before
    // it is loaded.
    RegisterMediaTypes(TypeRegistry::Global());
    AssetsFolder folder;
    // Four bytes are enough here: the expected length of 1.5 comes from the manifest, and
    // otherwise just the path is checked.
    folder.Write("audio/horn.wav", "RIFF");
    folder.Write("animation/walker.json",
                 R"({"parameters": [{"name": "aniSpeed", "type": "float"}], "states": [{"name": "Idle"}]})");
    TestWorld w;
    AssetManifest manifest;
    std::string error;
    // Loading takes two steps. LoadText reads the manifest and is given the folder that its "file"
    // entries are relative to; LoadAssets then fills the database.
    ASSERT_TRUE(manifest.LoadText(kManifest, folder.path, error)) << error;
    ASSERT_TRUE(manifest.LoadAssets(w.engine().Assets(), error)) << error;

    AssetDatabase& db = w.engine().Assets();
    auto horn = db.Find<AudioClip>("Horn");
    ASSERT_TRUE(horn);
    EXPECT_FLOAT_EQ(horn->length, 1.5f);
    // Compares the files themselves and not the text of the paths, so a different spelling of the
    // same path still matches.
    EXPECT_TRUE(std::filesystem::equivalent(horn->file, folder.path / "audio/horn.wav"));
    auto road = db.Find<Material>("Road");
    ASSERT_TRUE(road);
    // Pointer equality: the material holds the very texture that the database hands out, not a
    // second one.
    EXPECT_EQ(road->mainTexture, db.Find<Texture>("RoadSnow"));
    auto walker = db.Find<AnimatorController>("Walker");
    ASSERT_TRUE(walker);
    // walker.json has no "name", so the controller takes its key in the manifest.
    EXPECT_EQ(walker->name, "Walker");
    EXPECT_GE(walker->FindParameter("aniSpeed"), 0);
    auto view = db.Find<RenderTexture>("MiniMapView");
    ASSERT_TRUE(view);
    EXPECT_EQ(db.Find<Texture>("MiniMapView"), view);  // a panel's texture field finds it too

    SceneLoader loader;
    ASSERT_TRUE(loader.LoadFromText(w.scene(), R"({
      "version": 1,
      "objects": [
        {"name": "Horn", "components": [{"class": "AudioSource", "fields": {"clip": "Horn", "playOnAwake": false}}]},
        {"name": "Bus", "components": [{"class": "Animator", "fields": {"controller": "Door", "speed": 2}}]},
        {"name": "MapCamera", "components": [{"class": "Camera", "fields": {"targetTexture": "MiniMapView", "depth": 3}}]},
        {"id": "road", "name": "Road", "components": [{"class": "SplinePath", "fields": {"points": [[0, 0, 0], [0, 0, 10]]}}]},
        {"name": "Car", "components": [{"class": "SplineMover", "fields": {"path": "road", "speed": 2, "loop": false}}]}
      ]})",
                                    "Media.json", error))
        << error;
    Scene& s = w.scene();
    EXPECT_EQ(s.FindByName("Horn")->GetComponent<AudioSource>()->clip, horn);
    EXPECT_EQ(s.FindByName("Bus")->GetComponent<Animator>()->controller, db.Find<AnimatorController>("Door"));
    EXPECT_EQ(s.FindByName("MapCamera")->GetComponent<Camera>()->targetTexture, view);
    auto* mover = s.FindByName("Car")->GetComponent<SplineMover>();
    // The mover's "path" holds the object's id, "road", while the lookup here goes by its name,
    // "Road".
    EXPECT_EQ(mover->path.Get(), s.FindByName("Road")->GetComponent<SplinePath>());
    w.Ticks(60);
    // Sixty ticks make about one second, so a speed of 2 from the path's start at z = 0 gives 2.
    EXPECT_NEAR(mover->Object().Position().z, 2.0f, 0.05f);
}

TEST(MediaAssets, ABadMediaAssetNamesItsPlaceInTheManifest) {
    RegisterMediaTypes(TypeRegistry::Global());
    AssetsFolder folder;
    struct Case {
        const char* assets;
        const char* fragment;
    } cases[] = {
        {R"({"material": {"Road": {"mainTexture": "Missing"}}})", "/assets/material/Road"},
        {R"({"audio": {"Horn": {"length": -2}}})", "negative"},
        {R"({"audio": {"Horn": {"length": 1, "file": "../../etc/passwd"}}})", "/assets/audio/Horn"},
        {R"({"animator": {"Walker": {"file": "animation/none.json"}}})", "/assets/animator/Walker"},
        {R"({"animator": {"Walker": {"states": []}}})", "at least one state"},
        {R"({"renderTexture": {"View": {"width": 0}}})", "width"},
    };
    for (const Case& c : cases) {
        AssetManifest manifest;
        std::string error;
        // LoadText has to accept all the cases, hence the ASSERT: faults inside an asset are
        // reported by LoadAssets.
        ASSERT_TRUE(manifest.LoadText(std::string(R"({"version": 1, "assets": )") + c.assets + "}",
                                      folder.path, error))
            << error;
        // A new database for each case, so an asset made by an earlier one can't satisfy a later
        // one.
        AssetDatabase db;
        EXPECT_FALSE(manifest.LoadAssets(db, error)) << c.assets;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.assets << "\n  -> " << error;
    }
}

}  // namespace
