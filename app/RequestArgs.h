// RequestArgs: typed reading of the members of one automation request.
//
// Every reader either returns the value or throws RequestError with one clear
// sentence naming the argument ("\"frames\" must be a whole number from 0 to
// 1000000, got a string"). The protocol catches it and answers the error, so
// a handler reads all of its arguments before it changes anything.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/SceneEvent.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct RequestError {
    std::string message;
};

class RequestArgs {
  public:
    explicit RequestArgs(const JsonValue& request) : request_(&request) {}

    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    // The member, or nullptr when it is missing (a null member counts as given).
    const JsonValue* Find(std::string_view name) const;
    const JsonValue& Required(std::string_view name) const;

    std::string String(std::string_view name) const;
    std::optional<std::string> OptionalString(std::string_view name) const;
    // A whole number (an integer, or a number without a fraction) in [min, max].
    int64_t Integer(std::string_view name, int64_t min, int64_t max) const;
    std::optional<int64_t> OptionalInteger(std::string_view name, int64_t min, int64_t max) const;
    // A finite number in [min, max].
    double Number(std::string_view name, double min, double max) const;
    std::optional<double> OptionalNumber(std::string_view name, double min, double max) const;
    Vec3 Vector3(std::string_view name) const;
    std::optional<Vec3> OptionalVector3(std::string_view name) const;

    // "a string", "a number", "an array", ... for messages.
    static std::string Kind(const JsonValue& value);
    [[noreturn]] static void Fail(std::string message);

  private:
    const JsonValue* request_;
};
