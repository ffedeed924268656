// AssetPath: the only way the scene loader and the asset manifest turn names
// into files. Names from data never become paths by themselves: a scene or
// prefab name is looked up in the manifest, and the file it names must be a
// plain file name inside assets/scenes/ or assets/prefabs/; asset files are
// relative paths inside the assets folder. Absolute paths, "..", back
// slashes, drive letters and links that lead out of the folder are refused.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

class AssetPath {
  public:
    // A name or a plain file name: 1 to 128 characters, no '/', '\', ':',
    // "..", control characters, and not starting with '.'.
    static bool CheckName(std::string_view name, std::string& why);
    // A relative file path of the assets folder ("audio/horn.wav"): names as
    // above joined by single '/'.
    static bool CheckRelative(std::string_view relative, std::string& why);
    // The regular file `root`/`relative`, checked as above, existing, and with
    // every link followed still inside `root`.
    static bool Resolve(const std::filesystem::path& root, std::string_view relative,
                        std::filesystem::path& out, std::string& error);
    // The whole file, refused when it is larger than `maxBytes`.
    static bool ReadFile(const std::filesystem::path& path, size_t maxBytes, std::string& bytes,
                         std::string& error);
};
