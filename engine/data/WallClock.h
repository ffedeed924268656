// The game's notion of "now" on the device's wall clock.
//
// By default a clock follows the system's local time. Tests and the
// automation protocol can set it to a fixed local date and time, where it
// stands still until advanced or set again, or advance it by seconds (a clock
// that follows the system then runs that far ahead of it). Game rules that
// compare dates read WallClock::Game(), never the system clock directly.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/data/LocalDateTime.h"

class WallClock {
  public:
    WallClock() = default;

    // The clock the game's rules use.
    static WallClock& Game();

    LocalDateTime Now() const;

    // Stands still at `t` from now on (an invalid `t` is ignored; false).
    bool Set(const LocalDateTime& t);
    // Moves now by `seconds` (negative: back).
    void Advance(int64_t seconds);
    // Follows the system's local time again, without offset.
    void UseSystem();
    bool IsFixed() const { return fixed_.has_value(); }

    // The automation protocol's clock command:
    //   {"cmd":"clock","set":"2026-12-24T10:00:00"}  stands still at that time
    //   {"cmd":"clock","advance":SECONDS}            moves now by whole seconds
    //   {"cmd":"clock"}                              only asks
    // Returns the clock's now after the command, or empty with `error` set
    // (the clock is then unchanged).
    std::optional<LocalDateTime> Apply(const nlohmann::ordered_json& command, std::string* error);

    // The system's local time, to the second.
    static LocalDateTime SystemNow();

  private:
    std::optional<LocalDateTime> fixed_;
    int64_t offsetSeconds_ = 0;  // ahead of the system clock, when not fixed
};
