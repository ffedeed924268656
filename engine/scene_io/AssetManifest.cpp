/*
 * Turns manifest.json into a checked table of scenes, prefabs and assets, and feeds an engine from
 * it. LoadFolder reads the file and passes its text to LoadText, which validates it and replaces
 * the held Data as a whole. Install then runs LoadAssets and RegisterScenes, so a manifest has to
 * be loaded first to have anything to install. Copies of the manifest, the loaders it makes and
 * the scene callbacks share one Data by pointer, so they keep working on what they started with
 * after a later load.
 */
#include "engine/scene_io/AssetManifest.h"

#include "engine/core/Engine.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Texture.h"
#include "engine/scene_io/AssetPath.h"
#include "engine/scene_io/SceneJson.h"

#include <map>

using reflect_detail::EscapePointerToken;
using reflect_detail::JsonKind;
using reflect_detail::Nest;

namespace {
constexpr const char* kManifestFile = "manifest.json";
}

// One loaded manifest. LoadText fills it before it is shared and nothing here changes it
// afterwards; a new load makes a new Data, which is what lets loaders and callbacks hold on to
// theirs.
struct AssetManifest::Data {
    std::filesystem::path folder;
    SceneLimits limits;
    std::map<std::string, std::string> scenes;   // name -> file in scenes/
    std::map<std::string, std::string> prefabs;  // name -> file in prefabs/
    JsonValue assets = JsonValue::object();      // kind -> name -> entry

    // Shared by scenes and prefabs: looks the name up, resolves the file below `folder` and reads
    // it within maxFileBytes. `what` only serves the message. For "Town" listed as "town.json" in
    // the scenes table, the path resolved is "scenes/town.json" and `fileName` becomes
    // "town.json".
    bool Read(const std::map<std::string, std::string>& table, const char* folderName, const char* what,
              const std::string& name, std::string& text, std::string& fileName, std::string& error) const {
        auto it = table.find(name);
        if (it == table.end()) {
            error = std::string("unknown ") + what + " '" + name + "'";
            return false;
        }
        std::filesystem::path full;
        if (!AssetPath::Resolve(folder, std::string(folderName) + "/" + it->second, full, error)) {
            error = it->second + ": " + error;
            return false;
        }
        if (!AssetPath::ReadFile(full, limits.maxFileBytes, text, error)) return false;
        fileName = it->second;
        return true;
    }
};

// Starts with an empty Data rather than null, so the accessors can be called before a load: the
// name lists are empty and a read fails with "unknown scene" or "unknown prefab".
AssetManifest::AssetManifest() : data_(std::make_shared<Data>()) {}

bool AssetManifest::LoadFolder(const std::filesystem::path& assetsFolder, std::string& error,
                               SceneLimits limits) {
    std::filesystem::path full;
    std::string text;
    if (!AssetPath::Resolve(assetsFolder, kManifestFile, full, error)) {
        error = std::string(kManifestFile) + ": " + error;
        return false;
    }
    // The manifest has a size limit of its own, apart from the one for scene and prefab files.
    if (!AssetPath::ReadFile(full, limits.maxManifestBytes, text, error)) return false;
    return LoadText(text, assetsFolder, error, limits);
}

namespace {
// "scenes" and "prefabs": name -> plain .json file name.
bool ReadFileTable(const JsonValue& doc, const char* key, std::map<std::string, std::string>& out,
                   std::string& error) {
    // Returns false so that a check can report and leave in one statement.
    auto fail = [&](const std::string& path, const std::string& message) {
        error = std::string(kManifestFile) + ": " + path + ": " + message;
        return false;
    };
    auto it = doc.find(key);
    // A manifest without this table is valid; `out` stays empty.
    if (it == doc.end()) return true;
    const std::string at = std::string("/") + key;
    if (!it->is_object()) return fail(at, "expected an object of names and files, got " + JsonKind(*it));
    for (auto e = it->begin(); e != it->end(); ++e) {
        // The name is escaped because it becomes one step of a JSON pointer, where a slash would
        // read as a further level.
        const std::string here = at + "/" + EscapePointerToken(e.key());
        std::string why;
        if (!AssetPath::CheckName(e.key(), why))
            return fail(here, "'" + e.key() + "' is not a valid name: " + why);
        if (!e.value().is_string()) return fail(here, "expected a file name, got " + JsonKind(e.value()));
        const std::string& file = e.value().get_ref<const std::string&>();
        if (!AssetPath::CheckName(file, why))
            return fail(here, "'" + file + "' is not a plain file name of the " + key + " folder: " + why);
        // Six characters are the shortest name with something before ".json": "a.json" passes and
        // ".json" does not. The length test has to come first, or size() - 5 would wrap around for
        // shorter names. The comparison is case-sensitive.
        if (file.size() < 6 || file.compare(file.size() - 5, 5, ".json") != 0)
            return fail(here, "'" + file + "' is not a .json file");
        out[e.key()] = file;
    }
    return true;
}
}  // namespace

// Everything is read into a local Data, and data_ is replaced only on the last step. After an
// error the manifest still holds what it held before.
bool AssetManifest::LoadText(std::string_view text, const std::filesystem::path& assetsFolder,
                             std::string& error, SceneLimits limits) {
    auto data = std::make_shared<Data>();
    data->folder = assetsFolder;
    data->limits = limits;
    JsonValue doc;
    if (!SceneJson::Parse(text, kManifestFile, limits.maxManifestBytes, limits, doc, error)) return false;
    auto fail = [&](const std::string& path, const std::string& message) {
        // An empty path stands for the document itself and leaves out the pointer part of the
        // message.
        error = std::string(kManifestFile) + ": " + (path.empty() ? "" : path + ": ") + message;
        return false;
    };
    if (!doc.is_object()) return fail("", "the manifest holds an object, got " + JsonKind(doc));
    // Refusing unknown members turns a slip such as "prefab" into an error instead of a table that
    // is quietly missing.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "version" && it.key() != "scenes" && it.key() != "prefabs" && it.key() != "assets")
            return fail(
                "/" + EscapePointerToken(it.key()),
                "'" + it.key() + "' is not a member of the manifest (version, scenes, prefabs, assets)");
    // The version may be left out. When present it must be the integer 1; a string "1" is refused.
    if (auto v = doc.find("version"); v != doc.end() && !(v->is_number_integer() && v->get<int64_t>() == 1))
        return fail("/version", "this game reads version 1 manifests, got " + v->dump());
    if (!ReadFileTable(doc, "scenes", data->scenes, error)) return false;
    if (!ReadFileTable(doc, "prefabs", data->prefabs, error)) return false;
    // Only the form is checked here: kinds and assets are objects and asset names are valid.
    // Whether a kind exists is left to LoadAssets, which has the registry, and the members of an
    // asset to the loader of its kind.
    if (auto a = doc.find("assets"); a != doc.end()) {
        if (!a->is_object()) return fail("/assets", "expected an object of asset kinds, got " + JsonKind(*a));
        for (auto kind = a->begin(); kind != a->end(); ++kind) {
            const std::string at = "/assets/" + EscapePointerToken(kind.key());
            if (!kind.value().is_object())
                return fail(at, "expected an object of assets by name, got " + JsonKind(kind.value()));
            for (auto e = kind.value().begin(); e != kind.value().end(); ++e) {
                std::string why;
                const std::string here = at + "/" + EscapePointerToken(e.key());
                if (!AssetPath::CheckName(e.key(), why))
                    return fail(here, "'" + e.key() + "' is not a valid asset name: " + why);
                if (!e.value().is_object())
                    return fail(here, "expected an object describing the asset, got " + JsonKind(e.value()));
            }
        }
        // Moves the subtree out of `doc`, so `doc` must not be used for the assets after this.
        data->assets = std::move(*a);
    }
    // Loaders and callbacks made earlier keep the previous Data alive through their own pointers.
    data_ = std::move(data);
    return true;
}

// The reference points into the current Data, so don't keep it across another load.
const std::filesystem::path& AssetManifest::Folder() const {
    return data_->folder;
}

// Names come out sorted, because the table is a std::map, not in the order of the file.
std::vector<std::string> AssetManifest::SceneNames() const {
    std::vector<std::string> out;
    for (auto& [name, _] : data_->scenes) out.push_back(name);
    return out;
}

std::vector<std::string> AssetManifest::PrefabNames() const {
    std::vector<std::string> out;
    for (auto& [name, _] : data_->prefabs) out.push_back(name);
    return out;
}

bool AssetManifest::HasScene(const std::string& name) const {
    return data_->scenes.count(name) != 0;
}
bool AssetManifest::HasPrefab(const std::string& name) const {
    return data_->prefabs.count(name) != 0;
}

bool AssetManifest::ReadScene(const std::string& name, std::string& text, std::string& fileName,
                              std::string& error) const {
    return data_->Read(data_->scenes, "scenes", "scene", name, text, fileName, error);
}

bool AssetManifest::ReadPrefab(const std::string& name, std::string& text, std::string& fileName,
                               std::string& error) const {
    return data_->Read(data_->prefabs, "prefabs", "prefab", name, text, fileName, error);
}

SceneLoader AssetManifest::MakeLoader() const {
    SceneLoader loader(data_->limits);
    // The prefab source holds the Data itself and not `this`, so the loader may outlive the
    // manifest and isn't affected by a later load.
    std::shared_ptr<const Data> data = data_;
    loader.SetPrefabSource(
        [data](const std::string& name, std::string& text, std::string& fileName, std::string& error) {
            return data->Read(data->prefabs, "prefabs", "prefab", name, text, fileName, error);
        });
    return loader;
}

// ---- assets -----------------------------------------------------------------

namespace {

bool CheckMembers(const JsonValue& j, std::initializer_list<const char*> allowed, std::string& error) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        std::string list;
        // Runs through the whole list even after a match, so that the message can name all the
        // allowed members, such as "width, height, color".
        for (const char* a : allowed) {
            known = known || it.key() == a;
            list += (list.empty() ? "" : ", ") + std::string(a);
        }
        if (!known) {
            error = Nest(it.key(), "'" + it.key() + "' is not a member of this asset (" + list + ")");
            return false;
        }
    }
    return true;
}

bool ReadSize(const JsonValue& j, const char* key, int& out, std::string& error) {
    auto it = j.find(key);
    // A missing size leaves `out` alone, so a texture keeps its default of 1.
    if (it == j.end()) return true;
    std::string inner;
    if (!Codec<int32_t>::Read(out, *it, nullptr, inner)) {
        error = Nest(key, inner);
        return false;
    }
    // This bound is tighter than Texture::kMaxSize, which is 16384.
    if (out < 1 || out > 8192) {
        error = Nest(key, "a texture is 1 to 8192 pixels wide and high, got " + it->dump());
        return false;
    }
    return true;
}

// {"width": 4, "height": 4, "color": [r, g, b, a]}: a flat texture (the front end draws it).
std::shared_ptr<Texture> LoadTexture(const AssetEntry& e, std::string& error) {
    const JsonValue& j = *e.json;
    if (!CheckMembers(j, {"width", "height", "color"}, error)) return nullptr;
    auto t = std::make_shared<Texture>();
    // The || stops at a bad width, so its message isn't overwritten by one about the height.
    if (!ReadSize(j, "width", t->width, error) || !ReadSize(j, "height", t->height, error)) return nullptr;
    if (auto c = j.find("color"); c != j.end()) {
        std::string inner;
        if (!Codec<Color>::Read(t->color, *c, nullptr, inner)) {
            error = Nest("color", inner);
            return nullptr;
        }
    }
    return t;
}

// {"texture": "Atlas", "rect": [x, y, width, height]}: a rectangle of a texture, in pixels.
std::shared_ptr<Sprite> LoadSprite(const AssetEntry& e, std::string& error) {
    const JsonValue& j = *e.json;
    if (!CheckMembers(j, {"texture", "rect"}, error)) return nullptr;
    auto s = std::make_shared<Sprite>();
    if (auto t = j.find("texture"); t != j.end()) {
        if (!t->is_string()) {
            error = Nest("texture", "expected a texture name, got " + JsonKind(*t));
            return nullptr;
        }
        // The texture must be in the database by now; LoadAssets sees to that by loading the
        // texture kind before the sprite kind.
        s->texture = e.assets->Find<Texture>(t->get<std::string>());
        if (!s->texture) {
            error = Nest("texture", "there is no texture asset named '" + t->get<std::string>() + "'");
            return nullptr;
        }
    }
    // Without a "rect" the sprite keeps its empty rectangle, which stands for the whole texture.
    if (auto r = j.find("rect"); r != j.end()) {
        std::string inner;
        if (!Codec<Vec4>::Read(s->rect, *r, nullptr, inner)) {
            error = Nest("rect", inner);
            return nullptr;
        }
        const Vec4 q = s->rect;
        // x + width and y + height may touch the edge but not pass it. In a texture 64 wide, x 32
        // with width 32 gives 64 and fits; x 40 with width 32 gives 72 and is refused. Without a
        // texture only the signs can be checked.
        const bool inside = q.x >= 0 && q.y >= 0 && q.z >= 0 && q.w >= 0 &&
                            (!s->texture || (q.x + q.z <= static_cast<float>(s->texture->width) &&
                                             q.y + q.w <= static_cast<float>(s->texture->height)));
        if (!inside) {
            error = Nest("rect", "the rectangle " + r->dump() + " does not lie inside its texture");
            return nullptr;
        }
    }
    return s;
}

}  // namespace

// Registers both kinds without looking for existing ones; LoadAssets does look, and adds only
// those that are absent.
void AssetManifest::RegisterBuiltinAssetKinds(TypeRegistry& registry) {
    registry.RegisterAssetKind<Texture>("texture", &LoadTexture);
    registry.RegisterAssetKind<Sprite>("sprite", &LoadSprite);
}

// Loads kind by kind into `assets` and stops at the first failure, with the place in the manifest
// in `error`. It works on the global registry, so kinds of the game's own must be registered there
// before this call.
bool AssetManifest::LoadAssets(AssetDatabase& assets, std::string& error) const {
    TypeRegistry& registry = TypeRegistry::Global();
    if (!registry.FindAssetKind("texture") || !registry.FindAssetKind("sprite")) {
        // Keep a kind someone registered already; add only what is missing.
        if (!registry.FindAssetKind("texture")) registry.RegisterAssetKind<Texture>("texture", &LoadTexture);
        if (!registry.FindAssetKind("sprite")) registry.RegisterAssetKind<Sprite>("sprite", &LoadSprite);
    }
    // Textures come before sprites because LoadSprite looks its texture up by name. Other kinds
    // follow, so their loaders can count on both. The order in the manifest doesn't matter.
    std::vector<const AssetKindInfo*> order = {registry.FindAssetKind("texture"),
                                               registry.FindAssetKind("sprite")};
    std::string known = "texture, sprite";
    for (const AssetKindInfo* k : registry.AssetKinds())
        if (k->name != "texture" && k->name != "sprite") {
            order.push_back(k);
            known += ", " + k->name;
        }
    const JsonValue& all = data_->assets;
    // All kinds are checked before the first asset is loaded, so a misspelt kind fails before any
    // loader has run.
    for (auto kind = all.begin(); kind != all.end(); ++kind)
        if (!registry.FindAssetKind(kind.key())) {
            error = std::string(kManifestFile) + ": /assets/" + EscapePointerToken(kind.key()) +
                    ": unknown asset kind '" + kind.key() + "' (known: " + known + ")";
            return false;
        }

    std::shared_ptr<const Data> data = data_;
    // One entry is reused for all assets. Its `json` points into the Data, so it is good only
    // while that Data lives.
    AssetEntry entry;
    entry.assets = &assets;
    // For loaders that need a path rather than the bytes. Like readFile, it resolves names against
    // the manifest's folder and holds the Data, not the manifest.
    entry.resolveFile = [data](std::string_view relative, std::string& fullPath, std::string& e) {
        std::filesystem::path full;
        if (!AssetPath::Resolve(data->folder, relative, full, e)) return false;
        fullPath = full.string();
        return true;
    };
    entry.readFile = [data](std::string_view relative, std::string& bytes, std::string& e) {
        std::filesystem::path full;
        return AssetPath::Resolve(data->folder, relative, full, e) &&
               AssetPath::ReadFile(full, data->limits.maxAssetFileBytes, bytes, e);
    };
    for (const AssetKindInfo* kind : order) {
        auto list = all.find(kind->name);
        // A registered kind that the manifest doesn't mention is no error.
        if (list == all.end()) continue;
        for (auto it = list->begin(); it != list->end(); ++it) {
            entry.kind = kind->name;
            entry.name = it.key();
            entry.json = &it.value();
            std::string e;
            bool ok = false;
            // A std::exception from a loader becomes an ordinary error, so it gets the asset's
            // place in front like the others.
            try {
                ok = kind->load(entry, e);
            } catch (const std::exception& ex) {
                e = ex.what();
            }
            if (!ok) {
                const std::string at =
                    "/assets/" + EscapePointerToken(kind->name) + "/" + EscapePointerToken(it.key());
                // A message that starts with a slash carries on the pointer: "/width: ..." for the
                // texture Grass gives "/assets/texture/Grass/width: ...". Other text is set off by
                // a colon, and an empty message gets a general one.
                error =
                    std::string(kManifestFile) + ": " + at +
                    (!e.empty() && e[0] == '/' ? e : ": " + (e.empty() ? "the asset could not be made" : e));
                return false;
            }
        }
    }
    return true;
}

void AssetManifest::RegisterScenes(Engine& engine) const {
    for (auto& [name, file] : data_->scenes) {
        // The callback keeps its own copy of the manifest, which shares the Data, so it works
        // after this object is gone. The scene file is read when the callback runs, so a missing
        // file shows up then and not at registration.
        AssetManifest self = *this;
        // A named copy, because a lambda cannot capture a structured binding before C++20.
        const std::string scene = name;
        engine.RegisterScene(name, [self, scene](Scene& target, std::string& error) {
            std::string text, fileName;
            if (!self.ReadScene(scene, text, fileName, error)) return false;
            SceneLoader loader = self.MakeLoader();
            return loader.LoadFromText(target, text, fileName, error);
        });
    }
}

bool AssetManifest::Install(Engine& engine, std::string& error) const {
    // Assets go first, so if one fails no scene is registered.
    if (!LoadAssets(engine.Assets(), error)) return false;
    RegisterScenes(engine);
    return true;
}
