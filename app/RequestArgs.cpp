/*
 * Reads single arguments out of a JSON request and turns a wrong one into a thrown RequestError.
 * The typed readers go through Required, which looks the member up with Find, then check its kind
 * and value before converting it. Their failures end in Fail, so code after a failed check does
 * not run. The optional readers test Has first and then hand over to the strict reader: a missing
 * argument gives nullopt, but one that is given wrongly, null included, still throws.
 */
#include "app/RequestArgs.h"

#include "engine/reflect/Codec.h"

#include <fmt/format.h>
#include <cmath>

namespace {

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// Prints whole values without a fraction, so a limit of 5.0 reads as "5". The 1e15 bound keeps the
// cast well inside int64_t; larger values, infinity and NaN go to fmt as doubles.
std::string Figure(double v) {
    if (std::floor(v) == v && std::fabs(v) < 1e15) return fmt::format("{}", static_cast<int64_t>(v));
    return fmt::format("{}", v);
}

}  // namespace

void RequestArgs::Fail(std::string message) {
    throw RequestError{std::move(message)};
}

std::string RequestArgs::Kind(const JsonValue& value) {
    return reflect_detail::JsonKind(value);
}

const JsonValue* RequestArgs::Find(std::string_view name) const {
    // A request that is not an object counts as having no members, so Required reports the
    // argument as missing.
    if (!request_->is_object()) return nullptr;
    auto it = request_->find(name);
    // The pointer leads into the request itself, so it is good only while that value lives
    // unchanged.
    return it == request_->end() ? nullptr : &*it;
}

const JsonValue& RequestArgs::Required(std::string_view name) const {
    const JsonValue* v = Find(name);
    if (!v) Fail("the argument " + Quoted(name) + " is missing");
    return *v;
}

std::string RequestArgs::String(std::string_view name) const {
    const JsonValue& v = Required(name);
    if (!v.is_string()) Fail(Quoted(name) + " must be a string, got " + Kind(v));
    return v.get<std::string>();
}

std::optional<std::string> RequestArgs::OptionalString(std::string_view name) const {
    if (!Has(name)) return std::nullopt;
    return String(name);
}

int64_t RequestArgs::Integer(std::string_view name, int64_t min, int64_t max) const {
    const JsonValue& v = Required(name);
    // The message is made only for a failure (the readers run on every request).
    auto fail = [&](const std::string& got) {
        Fail(Quoted(name) + " must be a whole number from " + std::to_string(min) + " to " +
             std::to_string(max) + ", got " + got);
    };
    // Asked before is_number_integer, which is true for unsigned values too: 9223372036854775808
    // read as int64_t would come out negative.
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(max)) fail(std::to_string(u));
        return static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) {
        const int64_t i = v.get<int64_t>();
        if (i < min || i > max) fail(std::to_string(i));
        return i;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // 3.0 passes this test and 3.5 does not. Infinity equals its own floor, hence the separate
        // isfinite.
        if (!std::isfinite(d) || std::floor(d) != d) fail(v.dump());
        if (d < static_cast<double>(min) || d > static_cast<double>(max)) fail(Figure(d));
        return static_cast<int64_t>(d);
    }
    fail(Kind(v));
    return 0;  // not reached: fail throws
}

std::optional<int64_t> RequestArgs::OptionalInteger(std::string_view name, int64_t min, int64_t max) const {
    if (!Has(name)) return std::nullopt;
    return Integer(name, min, max);
}

double RequestArgs::Number(std::string_view name, double min, double max) const {
    const JsonValue& v = Required(name);
    auto fail = [&](const std::string& got) {
        Fail(Quoted(name) + " must be a number from " + Figure(min) + " to " + Figure(max) + ", got " + got);
    };
    if (!v.is_number()) fail(Kind(v));
    const double d = v.get<double>();
    // NaN compares false with both limits, so the range test alone would let it through.
    if (!std::isfinite(d) || d < min || d > max) fail(v.dump());
    return d;
}

std::optional<double> RequestArgs::OptionalNumber(std::string_view name, double min, double max) const {
    if (!Has(name)) return std::nullopt;
    return Number(name, min, max);
}

Vec3 RequestArgs::Vector3(std::string_view name) const {
    const JsonValue& v = Required(name);
    auto fail = [&](const std::string& what) {
        Fail(Quoted(name) + " must be an array of 3 numbers [x, y, z], " + what);
    };
    if (!v.is_array()) fail("got " + Kind(v));
    if (v.size() != 3) fail("got " + std::to_string(v.size()) + " elements");
    float f[3];
    for (size_t i = 0; i < 3; ++i) {
        const JsonValue& e = v[i];
        if (!e.is_number()) fail("element " + std::to_string(i) + " is " + Kind(e));
        const double d = e.get<double>();
        // The limit lies far below the largest float (about 3.4e38), so the narrowing below cannot
        // give infinity.
        if (!std::isfinite(d) || std::fabs(d) > 1e30)
            fail("element " + std::to_string(i) + " is out of range");
        f[i] = static_cast<float>(d);
    }
    return {f[0], f[1], f[2]};
}

std::optional<Vec3> RequestArgs::OptionalVector3(std::string_view name) const {
    if (!Has(name)) return std::nullopt;
    return Vector3(name);
}
