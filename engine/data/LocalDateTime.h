// A local wall-clock date and time to the whole second, without a time zone.
//
// This is the time the player reads on the device: what the daily reward
// stores and compares. Arithmetic is plain calendar arithmetic on the wall
// clock (every day has 86,400 seconds; a daylight-saving change is not
// special), in the proleptic Gregorian calendar, for years 1 to 9999.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to the month's length
    int hour = 0;   // 0 to 23
    int minute = 0;
    int second = 0;  // 0 to 59

    static LocalDateTime Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    // True for a real date and time in years 1 to 9999.
    bool IsValid() const;

    // "YYYY-MM-DDTHH:MM:SS" exactly; anything else (other lengths, signs,
    // spaces, a zone, a 30th of February) gives empty.
    static std::optional<LocalDateTime> FromIso(std::string_view text);
    std::string ToIso() const;

    // Seconds from 1970-01-01T00:00:00 on the same wall clock.
    int64_t ToSeconds() const;
    // The inverse of ToSeconds, held within years 1 to 9999.
    static LocalDateTime FromSeconds(int64_t seconds);

    // This moment moved by `seconds` (negative: back), held within years 1 to 9999.
    LocalDateTime AddSeconds(int64_t seconds) const;

    // `to` minus `from`: negative when `to` is earlier.
    static int64_t SecondsBetween(const LocalDateTime& from, const LocalDateTime& to) {
        return to.ToSeconds() - from.ToSeconds();
    }
    // Whole hours and whole days of the difference, counted toward zero
    // (47 h 59 min is 1 day; -47 h 59 min is -1 day).
    static int64_t HoursBetween(const LocalDateTime& from, const LocalDateTime& to) {
        return SecondsBetween(from, to) / 3600;
    }
    static int64_t DaysBetween(const LocalDateTime& from, const LocalDateTime& to) {
        return SecondsBetween(from, to) / 86400;
    }

    static int DaysInMonth(int year, int month);

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
    friend auto operator<=>(const LocalDateTime&, const LocalDateTime&) = default;
};
