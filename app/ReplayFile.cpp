/*
 * Reads and writes a recording as JSON lines. Read opens the file and hands the stream to Parse,
 * which sends the first non-empty line through ReadHeader and turns each later one into a
 * ReplayEntry. The first bad line ends parsing with an error, so a caller gets a whole recording
 * or nothing. HeaderJson and EntryJson build the objects for the writing side, and their keys must
 * stay in step with those the parser looks up.
 */
#include "app/ReplayFile.h"

#include "engine/data/LocalDateTime.h"

#include <cmath>
#include <fstream>
#include <limits>

namespace {

constexpr size_t kMaxLine = 1u << 22;

// Returns at the first fault with the reason in `why`; the comma expression assigns the message
// and then yields false. By then `h` may be partly filled, so it must be thrown away on failure,
// as Parse does with its local file.
bool ReadHeader(const JsonValue& j, ReplayHeader& h, std::string& why) {
    if (!j.is_object()) return why = "the header is not a JSON object", false;
    auto format = j.find("citybusReplay");
    if (format == j.end() || !format->is_number_integer())
        return why = "this is not a citybus replay (no \"citybusReplay\" format number)", false;
    if (format->get<int64_t>() != ReplayFile::kFormat)
        return why = "this game reads replay format " + std::to_string(ReplayFile::kFormat) +
                     ", the file has " + format->dump(),
               false;
    // Optional, like "assets" below: a missing or non-string value leaves the field empty instead
    // of refusing the file.
    if (auto v = j.find("version"); v != j.end() && v->is_string()) h.version = v->get<std::string>();
    auto seed = j.find("seed");
    // The JSON parser stores whole numbers without a minus sign as unsigned, so 7 passes while -1
    // and 7.0 are refused, and the full uint64_t range is usable.
    if (seed == j.end() || !seed->is_number_unsigned())
        return why = "\"seed\" must be a whole number of 0 or more", false;
    h.seed = seed->get<uint64_t>();
    auto ft = j.find("frameTime");
    if (ft == j.end() || !ft->is_number() || !std::isfinite(ft->get<double>()) || ft->get<double>() <= 0 ||
        ft->get<double>() > 1.0)
        return why = "\"frameTime\" must be a number of seconds above 0", false;
    h.frameTime = static_cast<float>(ft->get<double>());
    auto screen = j.find("screen");
    if (screen == j.end() || !screen->is_array() || screen->size() != 2 ||
        !(*screen)[0].is_number_integer() || !(*screen)[1].is_number_integer() ||
        (*screen)[0].get<int64_t>() < 1 || (*screen)[1].get<int64_t>() < 1 ||
        (*screen)[0].get<int64_t>() > 16384 || (*screen)[1].get<int64_t>() > 16384)
        return why = "\"screen\" must be [width, height] in pixels", false;
    h.screenWidth = static_cast<int>((*screen)[0].get<int64_t>());
    h.screenHeight = static_cast<int>((*screen)[1].get<int64_t>());
    auto scene = j.find("scene");
    if (scene == j.end() || !scene->is_string() || scene->get<std::string>().empty())
        return why = "\"scene\" must name the first scene", false;
    h.scene = scene->get<std::string>();
    auto clock = j.find("clock");
    // The parsed date only serves as a validity test; the header keeps the original text.
    if (clock == j.end() || !clock->is_string() || !LocalDateTime::FromIso(clock->get<std::string>()))
        return why = "\"clock\" must be a local date and time YYYY-MM-DDTHH:MM:SS", false;
    h.clock = clock->get<std::string>();
    if (auto a = j.find("assets"); a != j.end() && a->is_string()) h.assets = a->get<std::string>();
    auto store = j.find("store");
    if (store == j.end() || !store->is_object())
        return why = "\"store\" must be an object of stored values", false;
    for (auto& [key, entry] : store->items()) {
        const std::string where = "\"store\" value '" + key + "'";
        if (!entry.is_object() || !entry.contains("type") || !entry.contains("value"))
            return why = where + " must be {\"type\": T, \"value\": V}", false;
        const JsonValue& type = entry["type"];
        const JsonValue& value = entry["value"];
        // An "int" must fit 32 bits, so 2147483647 passes and 2147483648 is refused. A "float" may
        // be null because JSON has no NaN or infinity and the library writes both as null.
        const bool ok = (type == "int" && value.is_number_integer() &&
                         value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                         value.get<int64_t>() <= std::numeric_limits<int32_t>::max()) ||
                        (type == "float" && (value.is_number() || value.is_null())) ||
                        (type == "string" && value.is_string());
        if (!ok) return why = where + " has a type and value that do not match", false;
    }
    h.store = *store;
    return true;
}

}  // namespace

bool ReplayFile::Read(const std::string& path, ReplayFile& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "the replay file '" + path + "' cannot be read";
        return false;
    }
    return Parse(in, path, out, error);
}

bool ReplayFile::Parse(std::istream& in, const std::string& name, ReplayFile& out, std::string& error) {
    ReplayFile file;
    std::string line;
    size_t number = 0;
    bool haveHeader = false;
    // Captures `number` by reference, so the message carries the line being read when it is
    // called, such as "run.jsonl:3: the line is not JSON".
    auto fail = [&](const std::string& why) {
        error = name + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        // Read opens the file in binary mode, so a CRLF line end leaves its '\r' here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines are skipped after being counted, which keeps reported line numbers equal to
        // those in an editor.
        if (line.empty()) continue;
        if (line.size() > kMaxLine) return fail("the line is too long");
        // With exceptions turned off, malformed text comes back as a discarded value.
        JsonValue j = JsonValue::parse(line, nullptr, false);
        if (j.is_discarded()) return fail("the line is not JSON");
        if (!haveHeader) {
            std::string why;
            if (!ReadHeader(j, file.header, why)) return fail(why);
            haveHeader = true;
            continue;
        }
        if (!j.is_object()) return fail("a recorded request is a JSON object");
        auto frame = j.find("frame");
        auto request = j.find("request");
        auto answer = j.find("answer");
        if (frame == j.end() || !frame->is_number_integer() || frame->get<int64_t>() < 0)
            return fail("\"frame\" must be a whole number of 0 or more");
        if (request == j.end() || !request->is_object()) return fail("\"request\" must be an object");
        if (answer == j.end() || !answer->is_object()) return fail("\"answer\" must be an object");
        file.entries.push_back(ReplayEntry{frame->get<int64_t>(), *request, *answer});
    }
    if (!haveHeader) {
        error = name + ": the replay file is empty";
        return false;
    }
    // `out` is assigned only here, so a failed parse leaves the caller's object as it was.
    out = std::move(file);
    return true;
}

JsonValue ReplayFile::HeaderJson(const ReplayHeader& h) {
    JsonValue j = JsonValue::object();
    j["citybusReplay"] = kFormat;
    j["version"] = h.version;
    j["seed"] = h.seed;
    // Widening float to double is exact, so the cast back in ReadHeader restores the same frame
    // time.
    j["frameTime"] = static_cast<double>(h.frameTime);
    j["screen"] = JsonValue::array({h.screenWidth, h.screenHeight});
    j["scene"] = h.scene;
    j["clock"] = h.clock;
    j["assets"] = h.assets;
    j["store"] = h.store;
    return j;
}

JsonValue ReplayFile::EntryJson(int64_t frame, const JsonValue& request, const JsonValue& answer) {
    JsonValue j = JsonValue::object();
    j["frame"] = frame;
    j["request"] = request;
    j["answer"] = answer;
    return j;
}
