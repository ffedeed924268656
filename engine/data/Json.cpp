/*
 * Turns JSON text into values behind a row of guards, and hands out object members by type. Text
 * passes a size check, then a bracket count, then the parser with a callback that watches for
 * repeated names; a refusal at one of these stages logs a line and gives an empty optional. The
 * getters find their member through one shared lookup, and the narrower number getters call the
 * wider ones and add a range check. No state is kept between calls.
 */
#include "engine/data/Json.h"

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "engine/core/Log.h"

namespace {

// The deepest nesting in `text`, counting brackets outside strings; stops
// counting as soon as `limit` is passed. Runs before the parser so hostile
// nesting never reaches it.
bool NestingWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // The byte after a backslash is skipped whatever it is, so in "a\"[" the escaped quote
            // does not end the string and the bracket is not counted.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > limit) return false;
                break;
            case ']':
            case '}':
                // A stray closing bracket can take the depth below zero. That does not let deep
                // nesting through, because the parser stops with an error at that same bracket.
                --depth;
                break;
            default:
                break;
        }
    }
    return true;
}

// The parser quotes a few bytes of the bad text in its message; the log gets
// them as printable ASCII only.
std::string Printable(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    }
    return out;
}

}  // namespace

std::optional<Json::Value> Json::Parse(std::string_view text, const JsonLimits& limits,
                                       std::string_view what) {
    // A text of exactly maxBytes still passes. The check comes first so that an oversized text is
    // not even scanned for brackets.
    if (text.size() > limits.maxBytes) {
        Log::Warningf("{} rejected: {} bytes, more than the limit of {}", what, text.size(), limits.maxBytes);
        return std::nullopt;
    }
    if (!NestingWithin(text, limits.maxDepth)) {
        Log::Warningf("{} rejected: nested deeper than {} levels", what, limits.maxDepth);
        return std::nullopt;
    }
    // Member names seen so far in each open object, to refuse repeated names
    // (the parser alone would silently keep the last one).
    std::vector<std::set<std::string>> open;
    std::string duplicate;
    bool repeated = false;
    Value::parser_callback_t watch = [&](int, nlohmann::detail::parse_event_t event, Value& parsed) {
        using Event = nlohmann::detail::parse_event_t;
        switch (event) {
            case Event::object_start:
                // Each object gets its own set, so {"a":{"a":1}} is accepted while {"a":1,"a":2}
                // is not. Arrays push nothing; objects inside them still get their own sets.
                open.emplace_back();
                break;
            case Event::object_end:
                if (!open.empty()) open.pop_back();
                break;
            case Event::key:
                // The insert doubles as the test: its second result is false when the name is
                // already in the innermost open object. Only the first repeated name is kept for
                // the log.
                if (!open.empty() && parsed.is_string() &&
                    !open.back().insert(parsed.get<std::string>()).second && !repeated) {
                    repeated = true;
                    duplicate = parsed.get<std::string>();
                }
                break;
            default:
                break;
        }
        // Returning true keeps the element. Returning false would only drop it from the result
        // without failing the parse, so a repeat is noted here and refused after parsing.
        return true;
    };
    try {
        // Syntax errors and numbers too large for a double, such as 1e999, arrive as exceptions
        // and end in the handler below. A text that has both a repeated name and a syntax error is
        // therefore logged as the syntax error.
        Value value = Value::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/true,
                                   /*ignore_comments=*/false);
        if (repeated) {
            Log::Warningf("{} rejected: member \"{}\" appears twice in one object", what, duplicate);
            return std::nullopt;
        }
        return value;
    } catch (const std::exception& e) {
        Log::Warningf("{} rejected: {}", what, Printable(e.what()));
        return std::nullopt;
    }
}

std::optional<Json::Value> Json::ParseObject(std::string_view text, const JsonLimits& limits,
                                             std::string_view what) {
    std::optional<Value> value = Parse(text, limits, what);
    // An empty value was already logged by Parse, so only a wrong type is logged here and each
    // refusal gives one line.
    if (value && !value->is_object()) {
        Log::Warningf("{} rejected: a JSON {} where an object was expected", what, value->type_name());
        return std::nullopt;
    }
    return value;
}

std::string Json::Dump(const Value& value) {
    return value.dump(-1, ' ', false, Value::error_handler_t::replace);
}

// The result points into `object`, so it holds only while that object lives and is not changed;
// ordered_json keeps members in a vector, and adding one can move the others. A member whose value
// is JSON null is found, not reported as missing.
const Json::Value* Json::Member(const Value& object, std::string_view name) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> Json::GetString(const Value& object, std::string_view name) {
    const Value* m = Member(object, name);
    if (!m || !m->is_string()) return std::nullopt;
    return m->get<std::string>();
}

std::optional<bool> Json::GetBool(const Value& object, std::string_view name) {
    const Value* m = Member(object, name);
    if (!m || !m->is_boolean()) return std::nullopt;
    return m->get<bool>();
}

std::optional<int64_t> Json::GetInt64(const Value& object, std::string_view name) {
    const Value* m = Member(object, name);
    if (!m) return std::nullopt;
    // Must come before the is_number_integer test, which is true for unsigned numbers as well.
    // 9223372036854775808 is one above the int64 maximum and would turn negative if read as
    // int64_t, so it gives empty.
    if (m->is_number_unsigned()) {
        uint64_t u = m->get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (m->is_number_integer()) return m->get<int64_t>();
    return std::nullopt;
}

std::optional<int32_t> Json::GetInt32(const Value& object, std::string_view name) {
    std::optional<int64_t> v = GetInt64(object, name);
    // 2147483648 fits GetInt64 but is one too large here, so the result is empty instead of a
    // wrapped number.
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(*v);
}

std::optional<double> Json::GetDouble(const Value& object, std::string_view name) {
    const Value* m = Member(object, name);
    // Integers count as numbers too, so a member written as 3 reads as 3.0.
    if (!m || !m->is_number()) return std::nullopt;
    double d = m->get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<float> Json::GetFloat(const Value& object, std::string_view name) {
    std::optional<double> d = GetDouble(object, name);
    // Converting a double beyond the float range is undefined in C++, so 1e39 is refused before
    // the cast. Values that fit are rounded to the nearest float precision.
    if (!d || std::fabs(*d) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(*d);
}

const Json::Value* Json::GetObject(const Value& object, std::string_view name) {
    const Value* m = Member(object, name);
    return m && m->is_object() ? m : nullptr;
}

const Json::Value* Json::GetArray(const Value& object, std::string_view name) {
    const Value* m = Member(object, name);
    return m && m->is_array() ? m : nullptr;
}
