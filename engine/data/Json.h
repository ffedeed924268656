// JSON for the game's plain records: a guarded parser and compact writer.
//
// Records are read from text the game does not control (the progress store
// can be edited, copied between devices or damaged), so parsing never throws
// and never trusts the input: text that is not JSON, larger or more deeply
// nested than the limits, has a number out of range, or repeats a member name
// in one object gives "no record" (an empty optional) and one log line.
// Values keep their members in the order they were written (ordered_json), so
// a record written member by member comes out in that order.
//
// The typed getters read one member of an object and answer empty when the
// member is missing or has another type; an integer getter also answers empty
// for a number outside its range or with a fraction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

struct JsonLimits {
    size_t maxBytes = 1 << 20;  // longest accepted text
    int maxDepth = 32;          // deepest nesting of arrays and objects
};

class Json {
  public:
    using Value = nlohmann::ordered_json;

    // One JSON value from `text`, or empty (logged, naming `what`).
    static std::optional<Value> Parse(std::string_view text, const JsonLimits& limits = JsonLimits(),
                                      std::string_view what = "JSON text");
    // As Parse, and the value must be an object.
    static std::optional<Value> ParseObject(std::string_view text, const JsonLimits& limits = JsonLimits(),
                                            std::string_view what = "JSON record");

    // Compact text without white space, members in order. Strings that are not
    // valid UTF-8 are written with U+FFFD in place of the bad bytes; numbers
    // that are not finite are written as null.
    static std::string Dump(const Value& value);

    // Typed members of an object; empty when `object` is not an object, the
    // member is missing, or it has another type.
    static std::optional<std::string> GetString(const Value& object, std::string_view name);
    static std::optional<bool> GetBool(const Value& object, std::string_view name);
    static std::optional<int32_t> GetInt32(const Value& object, std::string_view name);
    static std::optional<int64_t> GetInt64(const Value& object, std::string_view name);
    static std::optional<double> GetDouble(const Value& object, std::string_view name);  // finite numbers
    static std::optional<float> GetFloat(const Value& object, std::string_view name);    // within float range
    // The member when it is an object (or an array); null otherwise.
    static const Value* GetObject(const Value& object, std::string_view name);
    static const Value* GetArray(const Value& object, std::string_view name);

  private:
    static const Value* Member(const Value& object, std::string_view name);
};
