/*
 * Builds a font from its JSON manifest entry, checking before it stores. The first problem ends
 * the work with a null result and a message that starts with the path of the offending member.
 * Members left out keep the defaults of Font.
 */
#include "engine/ui/Font.h"

#include "engine/reflect/AssetKind.h"

std::shared_ptr<Font> Font::FromEntry(const AssetEntry& entry, std::string& error) {
    if (!entry.json || !entry.json->is_object()) {
        error = "a font is an object like {\"file\": \"fonts/DejaVuSans.ttf\", \"size\": 14}";
        return nullptr;
    }
    const JsonValue& j = *entry.json;
    // Unknown members are refused, so a misspelt one is reported rather than silently ignored.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "file" && it.key() != "size") {
            error = "/" + it.key() + ": '" + it.key() + "' is not a member of a font (file, size)";
            return nullptr;
        }
    auto font = std::make_shared<Font>();
    if (auto size = j.find("size"); size != j.end()) {
        // The range is checked in 64 bits before narrowing to int; otherwise 4294967310 could wrap
        // round to 14 and pass.
        if (!size->is_number_integer() || size->get<int64_t>() < 1 || size->get<int64_t>() > 1000) {
            error = "/size: a font size is a whole number of points from 1 to 1000, got " + size->dump();
            return nullptr;
        }
        font->size = static_cast<int>(size->get<int64_t>());
    }
    if (auto file = j.find("file"); file != j.end()) {
        if (!file->is_string()) {
            error = "/file: expected the path of a font file, got " + file->dump();
            return nullptr;
        }
        std::string full;
        if (!entry.resolveFile || !entry.resolveFile(file->get<std::string>(), full, error)) {
            // The resolver's own message is kept when it gives one.
            if (error.empty()) error = "the font file '" + file->get<std::string>() + "' cannot be read here";
            error = "/file: " + error;
            return nullptr;
        }
        font->file = full;
    }
    return font;
}
