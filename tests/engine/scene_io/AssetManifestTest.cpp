/*
 * Tests the path from a manifest to a running scene: the manifest text is checked, its assets are
 * loaded into a database, its scenes are installed in the engine, and a scene is then loaded by
 * name. Checks happen in stages, so a manifest can load while one of its scenes or assets fails
 * later, when it is read. Many cases compare the complete error text, including the JSON path, so
 * rewording a message means updating the tables here. Tests that need special files build them in
 * a temporary folder, the others use the fixture folder in the source tree.
 */
#include "engine/reflect/AllFieldTypes.h"
#include "engine/scene_io/AssetManifest.h"
#include "engine/scene_io/AssetPath.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include "support/SourceDir.h"

namespace fs = std::filesystem;

namespace {

// Built from the source folder, so the tests do not depend on the directory they are started in.
fs::path FixtureAssets() {
    const std::filesystem::path root = SourceDir();
    return root / "tests/fixtures/scenes/assets";
}

// A scratch assets folder, removed afterwards.
struct Scratch {
    Scratch() {
        // The process id keeps parallel test runs apart, and this counter does the same for
        // several folders within one run.
        static int n = 0;
        dir = fs::temp_directory_path() /
              ("citybus_manifest_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(dir);
        fs::create_directories(dir / "assets/scenes");
        fs::create_directories(dir / "assets/prefabs");
    }
    // remove_all deletes symbolic links without following them, which matters because one test
    // links back to this very folder. Hand a Scratch on by reference: a copy would share the path
    // and delete the folder when it goes out of scope.
    ~Scratch() { fs::remove_all(dir); }
    fs::path Assets() const { return dir / "assets"; }
    // Paths start at the scratch root, not at its assets folder, so a test can also place files
    // outside the assets on purpose.
    void Write(const fs::path& relative, const std::string& text) const {
        fs::create_directories((dir / relative).parent_path());
        // Binary mode keeps the byte count equal to the text's length, which the size-cap test
        // relies on. The temporary stream closes at the end of the statement, so the file is
        // complete before anything reads it.
        std::ofstream(dir / relative, std::ios::binary) << text;
    }
    fs::path dir;
};

struct AssetManifestTest : ::testing::Test {
    // Runs before each test, so the registration is repeated when several tests share one process.
    void SetUp() override { RegisterAllFieldTypes(); }
};

}  // namespace

TEST_F(AssetManifestTest, ScenesLoadByNameWithTheirPrefabsAndAssets) {
    AssetManifest manifest;
    std::string error;
    ASSERT_TRUE(manifest.LoadFolder(FixtureAssets(), error)) << error;
    // Names come back in alphabetical order. Broken and Missing are listed although neither can be
    // loaded, since scene files are not judged until a scene is asked for.
    EXPECT_EQ(manifest.SceneNames(), (std::vector<std::string>{"Broken", "Missing", "Town"}));
    EXPECT_EQ(manifest.PrefabNames(), (std::vector<std::string>{"Passenger", "Stop"}));

    TestWorld w;
    // Installing fills the engine's asset database and makes the scenes known by name;
    // LoadSceneNow below depends on both.
    ASSERT_TRUE(manifest.Install(w.engine(), error)) << error;
    AssetDatabase& db = w.engine().Assets();
    auto road = db.Find<Texture>("Road");
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->width, 64);
    EXPECT_EQ(road->height, 32);
    EXPECT_NEAR(road->color.r, 0.2f, 1e-6f);
    auto icon = db.Find<Sprite>("RoadIcon");
    ASSERT_NE(icon, nullptr);
    // The sprite points to the very texture object in the database, not to an equal copy.
    EXPECT_EQ(icon->texture, road);
    EXPECT_EQ(icon->rect, Vec4(0, 0, 16, 16));
    auto horn = db.Find<TestClip>("Horn");
    ASSERT_NE(horn, nullptr);
    EXPECT_EQ(horn->bytes, "beep") << "a plug-in kind reads its file through the entry";
    EXPECT_TRUE(w.engine().HasScene("Town"));

    ASSERT_TRUE(w.engine().LoadSceneNow("Town", &error)) << error;
    Scene& s = *w.engine().ActiveScene();
    SceneObject* berlin = s.FindByName("BerlinStop");
    SceneObject* madrid = s.FindByName("MadridStop");
    ASSERT_TRUE(berlin && madrid);
    // The stop starts inactive, yet FindByName found it. The event at the end of the test relies
    // on this starting state.
    EXPECT_FALSE(berlin->ActiveSelf());
    EXPECT_EQ(berlin->Tag(), "Start");
    auto* controller = s.FindByName("GameController")->GetComponent<Everything>();
    EXPECT_EQ(controller->texture, road);
    EXPECT_EQ(controller->route.cash, 400);
    // References saved in the scene, even inside nested structs and lists, must resolve to the
    // live objects of this scene. The marks reach into two different stops, the second one down to
    // a grandchild.
    EXPECT_EQ(controller->route.stops[1].point.Get(), berlin->Find("Side"));
    EXPECT_EQ(controller->route.marks[0].Get(), madrid->GetChild(1));
    EXPECT_EQ(controller->route.marks[1].Get(), berlin->GetChild(3)->Find("Seat"));
    SceneObject* late = berlin->GetChild(3);
    EXPECT_TRUE(late->ActiveSelf()) << "the scene's override wins over the stop's own";
    // The same child of the other stop stays inactive, so the override reached one instance and
    // did not leak into the other.
    EXPECT_FALSE(madrid->GetChild(3)->ActiveSelf());
    EXPECT_EQ(late->GetComponent<Everything>()->label, "late rider");
    EXPECT_EQ(late->GetComponent<Everything>()->clip, horn);
    EXPECT_EQ(madrid->GetComponent<Everything>()->sprite, icon);
    // The listener comes from the scene data. Invoking the event switches on the stop that was
    // checked as inactive above.
    controller->onDone.Invoke();
    EXPECT_TRUE(berlin->ActiveSelf());
}

TEST_F(AssetManifestTest, AFailingSceneIsReportedAndTheGameKeepsItsScene) {
    AssetManifest manifest;
    std::string error;
    ASSERT_TRUE(manifest.LoadFolder(FixtureAssets(), error)) << error;
    TestWorld w;
    ASSERT_TRUE(manifest.Install(w.engine(), error)) << error;
    // Town has to be active first, so that there is a scene for the failed loads to preserve.
    ASSERT_TRUE(w.engine().LoadSceneNow("Town", &error)) << error;
    EXPECT_FALSE(w.engine().LoadSceneNow("Broken", &error));
    // Indexes in the path count from zero: this is the second object's first component.
    EXPECT_EQ(error, "Broken.json: /objects/1/components/0/fields/speed: expected a number, got a string");
    EXPECT_FALSE(w.engine().LoadSceneNow("Missing", &error));
    EXPECT_EQ(error, "Missing.json: the file 'scenes/Missing.json' does not exist in the assets folder");
    // Checked after both failures: neither a bad field nor an absent file may unload or replace
    // the running scene.
    EXPECT_EQ(w.engine().ActiveScene()->Name(), "Town");
    EXPECT_NE(w.engine().ActiveScene()->FindByName("GameController"), nullptr);
}

TEST_F(AssetManifestTest, NamesAndFilesFromDataNeverBecomePaths) {
    // Each message starts with the JSON path of the faulty entry. In such a path a '/' inside a
    // key is written ~1, so the key "../Up" appears as ..~1Up. The manifests are raw strings, so
    // the doubled backslash in the Back case is a JSON escape for a single one. Backslashes and
    // colons are refused on every platform, even where they are legal in file names. "..json"
    // fails for holding two dots in a row, ".hidden.json" for its leading dot.
    struct Case {
        std::string manifest;
        std::string message;
    } cases[] = {
        {R"({"scenes": {"../Up": "Up.json"}})",
         "manifest.json: /scenes/..~1Up: '../Up' is not a valid name: a name cannot hold '/', '\\' or ':'"},
        {R"({"scenes": {"Up": "../Up.json"}})",
         "manifest.json: /scenes/Up: '../Up.json' is not a plain file name of the scenes folder: a name "
         "cannot hold "
         "'/', '\\' or ':'"},
        {R"({"scenes": {"Up": "..json"}})",
         "manifest.json: /scenes/Up: '..json' is not a plain file name of the scenes folder: a name cannot "
         "hold "
         "\"..\""},
        {R"({"scenes": {"Abs": "/etc/passwd"}})",
         "manifest.json: /scenes/Abs: '/etc/passwd' is not a plain file name of the scenes folder: a name "
         "cannot hold "
         "'/', '\\' or ':'"},
        {R"({"prefabs": {"Sub": "a/b.json"}})",
         "manifest.json: /prefabs/Sub: 'a/b.json' is not a plain file name of the prefabs folder: a name "
         "cannot hold "
         "'/', '\\' or ':'"},
        {R"({"prefabs": {"Win": "C:x.json"}})",
         "manifest.json: /prefabs/Win: 'C:x.json' is not a plain file name of the prefabs folder: a name "
         "cannot hold "
         "'/', '\\' or ':'"},
        {R"({"prefabs": {"Back": "a\\b.json"}})",
         "manifest.json: /prefabs/Back: 'a\\b.json' is not a plain file name of the prefabs folder: a name "
         "cannot "
         "hold '/', '\\' or ':'"},
        {R"({"scenes": {"Hidden": ".hidden.json"}})",
         "manifest.json: /scenes/Hidden: '.hidden.json' is not a plain file name of the scenes folder: a "
         "name cannot "
         "start with '.'"},
        {R"({"scenes": {"Text": "notes.txt"}})",
         "manifest.json: /scenes/Text: 'notes.txt' is not a .json file"},
        {R"({"scenes": {"": "a.json"}})",
         "manifest.json: /scenes/: '' is not a valid name: a name cannot be empty"},
        {R"({"scenes": {"Num": 3}})", "manifest.json: /scenes/Num: expected a file name, got a number"},
        {R"({"scenes": []})", "manifest.json: /scenes: expected an object of names and files, got an array"},
        {R"({"levels": {}})",
         "manifest.json: /levels: 'levels' is not a member of the manifest (version, scenes, prefabs, "
         "assets)"},
        {R"({"version": 3})", "manifest.json: /version: this game reads version 1 manifests, got 3"},
        {R"({"assets": {"texture": {"Road": 5}}})",
         "manifest.json: /assets/texture/Road: expected an object describing the asset, got a number"},
        {R"({"assets": {"texture": []}})",
         "manifest.json: /assets/texture: expected an object of assets by name, got an array"},
        {R"([)",
         "manifest.json: parse error at line 1, column 2: syntax error while parsing value - unexpected end "
         "of input; expected '[', '{', or a literal"},
    };
    for (const Case& c : cases) {
        // A fresh manifest per case, so nothing accepted earlier can influence the result.
        AssetManifest m;
        std::string error;
        // The folder does not exist, which shows that these faults are found in the text alone,
        // before any file is opened.
        EXPECT_FALSE(m.LoadText(c.manifest, "/nonexistent", error)) << c.manifest;
        EXPECT_EQ(error, c.message);
    }
}

TEST_F(AssetManifestTest, FilesResolveOnlyInsideTheAssetsFolder) {
    Scratch scratch;
    // This file really exists beside the assets folder, so the refusals below are about where it
    // lies and not about a failed lookup.
    scratch.Write("outside.json", R"({"objects": [{"name": "Stolen"}]})");
    scratch.Write("assets/scenes/Fine.json", R"({"objects": [{"name": "Fine"}]})");
    scratch.Write("assets/secret.txt", "inside");
    // The link has a harmless name inside the scenes folder but leads outside, so a check of the
    // name alone would accept it.
    fs::create_symlink(scratch.dir / "outside.json", scratch.Assets() / "scenes/Evil.json");
    // Points to the parent of the assets folder. "up/outside.json" thus leaves the folder without
    // containing "..".
    fs::create_symlink(scratch.dir, scratch.Assets() / "up");
    AssetManifest m;
    std::string error;
    // The manifest loads with the Evil entry in it, because links are followed and checked when
    // the scene is read.
    ASSERT_TRUE(
        m.LoadText(R"({"scenes": {"Fine": "Fine.json", "Evil": "Evil.json"}})", scratch.Assets(), error))
        << error;
    std::string text, file;
    EXPECT_TRUE(m.ReadScene("Fine", text, file, error)) << error;
    // The file comes back as its plain name, the same form that starts the error messages.
    EXPECT_EQ(file, "Fine.json");
    EXPECT_FALSE(m.ReadScene("Evil", text, file, error));
    EXPECT_EQ(error, "Evil.json: the file 'scenes/Evil.json' leads out of the assets folder");
    // A name that the manifest does not list is refused by name, with no file involved.
    EXPECT_FALSE(m.ReadScene("Nope", text, file, error));
    EXPECT_EQ(error, "unknown scene 'Nope'");

    // An empty message marks a path that must resolve. "scenes//Fine.json" fails because the part
    // between the two slashes is an empty name, and "scenes" because it is a folder.
    struct Case {
        const char* relative;
        const char* message;
    } cases[] = {
        {"secret.txt", ""},
        {"../outside.json", "'../outside.json': a name cannot hold \"..\""},
        {"up/outside.json", "the file 'up/outside.json' leads out of the assets folder"},
        {"/etc/passwd", "a file path must be relative to the assets folder"},
        {"scenes//Fine.json", "'scenes//Fine.json': a name cannot be empty"},
        {"./secret.txt", "'./secret.txt': a name cannot start with '.'"},
        {"scenes", "'scenes' is not a file"},
        {"missing.txt", "the file 'missing.txt' does not exist in the assets folder"},
    };
    for (const Case& c : cases) {
        fs::path out;
        std::string e;
        const bool ok = AssetPath::Resolve(scratch.Assets(), c.relative, out, e);
        EXPECT_EQ(ok, std::string(c.message).empty()) << c.relative;
        // On success the error has to stay empty as well, since the expected message is then "".
        EXPECT_EQ(e, c.message) << c.relative;
    }
}

TEST_F(AssetManifestTest, AssetEntriesAreCheckedByTheirKind) {
    Scratch scratch;
    scratch.Write("assets/audio/horn.txt", "beep");
    // Placed outside the assets, so the "../secret.txt" case names a file that does exist.
    scratch.Write("secret.txt", "outside");
    // The rectangle is x, y, width and height: [4,4,8,8] on an 8 by 8 texture reaches 4 + 8 = 12
    // and is refused. Read as two corners it would have fitted.
    struct Case {
        std::string assets;
        std::string message;
    } cases[] = {
        {R"({"texture": {"T": {"width": 0}}})",
         "manifest.json: /assets/texture/T/width: a texture is 1 to 8192 pixels wide and high, got 0"},
        {R"({"texture": {"T": {"width": "wide"}}})",
         "manifest.json: /assets/texture/T/width: expected a whole number, got a string"},
        {R"({"texture": {"T": {"colour": [1, 1, 1]}}})",
         "manifest.json: /assets/texture/T/colour: 'colour' is not a member of this asset (width, height, "
         "color)"},
        {R"({"texture": {"T": {"color": [1, 1, 3]}}})",
         "manifest.json: /assets/texture/T/color/2: the number 3 is outside 0 to 1"},
        {R"({"sprite": {"S": {"texture": "Nope"}}})",
         "manifest.json: /assets/sprite/S/texture: there is no texture asset named 'Nope'"},
        {R"({"texture": {"T": {"width": 8, "height": 8}}, "sprite": {"S": {"texture": "T", "rect": [4, 4, 8, 8]}}})",
         "manifest.json: /assets/sprite/S/rect: the rectangle [4,4,8,8] does not lie inside its texture"},
        {R"({"testclip": {"C": {}}})", "manifest.json: /assets/testclip/C: a test clip needs a file"},
        {R"({"testclip": {"C": {"file": "../secret.txt"}}})",
         "manifest.json: /assets/testclip/C: '../secret.txt': a name cannot hold \"..\""},
        {R"({"testclip": {"C": {"file": "audio/none.txt"}}})",
         "manifest.json: /assets/testclip/C: the file 'audio/none.txt' does not exist in the assets folder"},
        {R"({"movie": {"M": {}}})",
         "manifest.json: /assets/movie: unknown asset kind 'movie' (known: texture, sprite, testclip)"},
    };
    for (const Case& c : cases) {
        AssetManifest m;
        std::string error;
        // Loading the text must succeed here: a bad value inside an asset entry, or an unknown
        // kind, is reported by LoadAssets in the next step.
        ASSERT_TRUE(m.LoadText(R"({"assets": )" + c.assets + "}", scratch.Assets(), error)) << error;
        // Each case starts with an empty database, so no texture from another case can satisfy a
        // sprite.
        AssetDatabase db;
        EXPECT_FALSE(m.LoadAssets(db, error)) << c.assets;
        EXPECT_EQ(error, c.message);
    }
    // The sprite finds its texture whatever order the manifest lists them in.
    AssetManifest m;
    std::string error;
    // The sprite is listed before its texture, so loading strictly in listed order would not find
    // T. The empty entry for T also shows that a texture may leave out its size and colour.
    ASSERT_TRUE(m.LoadText(R"({"assets": {"sprite": {"S": {"texture": "T"}}, "texture": {"T": {}},
                                          "testclip": {"C": {"file": "audio/horn.txt"}}}})",
                           scratch.Assets(), error));
    AssetDatabase db;
    ASSERT_TRUE(m.LoadAssets(db, error)) << error;
    EXPECT_EQ(db.Find<Sprite>("S")->texture, db.Find<Texture>("T"));
    EXPECT_EQ(db.Find<TestClip>("C")->bytes, "beep");
    // An asset takes its name from its key in the manifest.
    EXPECT_EQ(db.Find<TestClip>("C")->name, "C");
}

TEST_F(AssetManifestTest, ManifestAndScenesOverTheirSizeCapsAreRefused) {
    Scratch scratch;
    // The padding is whitespace, so the JSON stays valid and size is the sole reason for refusal:
    // 31 characters plus 200 spaces make 231 bytes.
    scratch.Write("assets/manifest.json", R"({"scenes": {"Big": "Big.json"}})" + std::string(200, ' '));
    // Built the same way: 15 characters plus 300 spaces make 315 bytes.
    scratch.Write("assets/scenes/Big.json", R"({"objects": []})" + std::string(300, ' '));
    SceneLimits limits;
    limits.maxManifestBytes = 100;
    AssetManifest m;
    std::string error;
    EXPECT_FALSE(m.LoadFolder(scratch.Assets(), error, limits));
    EXPECT_EQ(error, "manifest.json: the file is 231 bytes, more than the limit of 100");
    limits.maxManifestBytes = 1000;
    // The two caps are separate: the 231-byte manifest still loads although this one is 200, which
    // applies to the scene file.
    limits.maxFileBytes = 200;
    // The manifest that was refused above can be loaded again once its limit is raised.
    ASSERT_TRUE(m.LoadFolder(scratch.Assets(), error, limits)) << error;
    std::string text, file;
    // ReadScene takes no limits of its own, so it has to use the ones given to LoadFolder.
    EXPECT_FALSE(m.ReadScene("Big", text, file, error));
    EXPECT_EQ(error, "Big.json: the file is 315 bytes, more than the limit of 200");
    AssetManifest none;
    EXPECT_FALSE(none.LoadFolder(scratch.dir / "nothing", error));
    // Tests that the message starts with this text. The rest is left unchecked, as the scratch
    // path differs from run to run.
    EXPECT_EQ(error.rfind("manifest.json: the assets folder", 0), 0u) << error;
}
