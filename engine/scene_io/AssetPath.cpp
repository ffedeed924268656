/*
 * Checks names and relative paths that come from data, turns an accepted path into an existing
 * file under a root folder, and reads files under a size cap. Resolve runs CheckRelative first,
 * which runs CheckName on every part between slashes, so the disk is touched after the text has
 * passed. ReadFile looks at the size alone, so a path taken from data has to come through Resolve
 * before it gets there. No state is kept between calls.
 */
#include "engine/scene_io/AssetPath.h"

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

bool AssetPath::CheckName(std::string_view name, std::string& why) {
    if (name.empty()) {
        why = "a name cannot be empty";
        return false;
    }
    if (name.size() > 128) {
        why = "a name is at most 128 characters long";
        return false;
    }
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) {
            why = "a name cannot hold control characters";
            return false;
        }
        if (c == '/' || c == '\\' || c == ':') {
            why = "a name cannot hold '/', '\\' or ':'";
            return false;
        }
    }
    // Two dots are refused anywhere in the name, so "a..b" fails as well as a bare "..".
    if (name.find("..") != std::string_view::npos) {
        why = "a name cannot hold \"..\"";
        return false;
    }
    if (name.front() == '.') {
        why = "a name cannot start with '.'";
        return false;
    }
    return true;
}

bool AssetPath::CheckRelative(std::string_view relative, std::string& why) {
    if (relative.empty()) {
        why = "a file path cannot be empty";
        return false;
    }
    if (relative.size() > 1024) {
        why = "a file path is at most 1024 characters long";
        return false;
    }
    if (relative.front() == '/') {
        why = "a file path must be relative to the assets folder";
        return false;
    }
    size_t start = 0;
    while (true) {
        const size_t slash = relative.find('/', start);
        // For "audio/horn.wav" the slash is at 5, so the first segment is "audio"; start becomes 6
        // and the rest, "horn.wav", is the last one. A doubled or trailing slash leaves an empty
        // segment, which CheckName refuses.
        const std::string_view segment =
            relative.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!CheckName(segment, why)) {
            why = "'" + std::string(relative) + "': " + why;
            return false;
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

bool AssetPath::Resolve(const fs::path& root, std::string_view relative, fs::path& out, std::string& error) {
    if (!CheckRelative(relative, error)) return false;
    std::error_code ec;
    const fs::path base = fs::canonical(root, ec);
    if (ec) {
        error = "the assets folder '" + root.string() + "' cannot be opened: " + ec.message();
        return false;
    }
    // canonical needs the file to exist and follows links, so both paths are in their final form
    // when they are compared.
    const fs::path full = fs::canonical(base / fs::path(std::string(relative)), ec);
    if (ec) {
        error = "the file '" + std::string(relative) + "' does not exist in the assets folder";
        return false;
    }
    // With links followed the file must still lie inside the folder.
    auto b = base.begin();
    // Compares whole path components, not characters: for the base /game/assets, the file
    // /game/assets2/a.png differs at the last base component and is refused, though its text
    // starts the same.
    auto f = full.begin();
    for (; b != base.end(); ++b, ++f)
        if (f == full.end() || *f != *b) {
            error = "the file '" + std::string(relative) + "' leads out of the assets folder";
            return false;
        }
    if (!fs::is_regular_file(full, ec)) {
        error = "'" + std::string(relative) + "' is not a file";
        return false;
    }
    out = full;
    return true;
}

bool AssetPath::ReadFile(const fs::path& path, size_t maxBytes, std::string& bytes, std::string& error) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        error = "cannot read '" + path.filename().string() + "': " + ec.message();
        return false;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > maxBytes) {
        error = path.filename().string() + ": the file is " + std::to_string(size) +
                " bytes, more than the limit of " + std::to_string(maxBytes);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open '" + path.filename().string() + "'";
        return false;
    }
    std::string data(static_cast<size_t>(size), '\0');
    in.read(data.data(), static_cast<std::streamsize>(size));
    // A file that shrank after its size was taken gives fewer bytes; `bytes` is then left as it
    // was.
    if (in.gcount() != static_cast<std::streamsize>(size)) {
        error = "cannot read '" + path.filename().string() + "' to its end";
        return false;
    }
    bytes = std::move(data);
    return true;
}
