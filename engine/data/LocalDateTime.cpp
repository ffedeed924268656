/*
 * Converts between calendar fields, ISO text and a count of seconds from 1970, and does its date
 * arithmetic on that count. Two helpers map a civil date to a day number and back, using 400-year
 * eras of 146,097 days and years that start in March. Conversion from seconds clamps to years 1 to
 * 9999, whereas conversion to seconds takes the fields as they are without checking them.
 */
#include "engine/data/LocalDateTime.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // January and February count as months of the previous year, which puts the leap day at the
    // end of the year. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and
    // 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years, which keeps yoe within 0
    // to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int* year, int* month, int* day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. Day 11016 gives doe 146096 and yoe 399, then
    // doy 365 and mp 11, which is 2000-02-29.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *year = static_cast<int>(yoe + era * 400 + (*month <= 2));
}

// Does no bounds check: the caller must ensure pos + n lies within `s`, as FromIso does by testing
// the length first. Signs and spaces fail, and `out` is written only on success.
bool Digits(std::string_view s, size_t pos, size_t n, int* out) {
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    *out = v;
    return true;
}

const int64_t kMinSeconds = DaysFromCivil(1, 1, 1) * 86400;
const int64_t kMaxSeconds = DaysFromCivil(9999, 12, 31) * 86400 + 86399;

}  // namespace

LocalDateTime LocalDateTime::Make(int year, int month, int day, int hour, int minute, int second) {
    LocalDateTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    return t;
}

int LocalDateTime::DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    // 2000 is a leap year, 1900 is not.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool LocalDateTime::IsValid() const {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
           second >= 0 && second <= 59;
}

std::optional<LocalDateTime> LocalDateTime::FromIso(std::string_view s) {
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':') {
        return std::nullopt;
    }
    LocalDateTime t;
    if (!Digits(s, 0, 4, &t.year) || !Digits(s, 5, 2, &t.month) || !Digits(s, 8, 2, &t.day) ||
        !Digits(s, 11, 2, &t.hour) || !Digits(s, 14, 2, &t.minute) || !Digits(s, 17, 2, &t.second)) {
        return std::nullopt;
    }
    if (!t.IsValid()) return std::nullopt;
    return t;
}

std::string LocalDateTime::ToIso() const {
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", year, month, day, hour, minute, second);
}

int64_t LocalDateTime::ToSeconds() const {
    return DaysFromCivil(year, month, day) * 86400 + int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
}

LocalDateTime LocalDateTime::FromSeconds(int64_t seconds) {
    // Clamping first also keeps the negation below from overflowing on the smallest int64_t.
    seconds = std::clamp(seconds, kMinSeconds, kMaxSeconds);
    // Rounds down for times before 1970, so the rest is never negative: -1 gives day -1 and rest
    // 86399, which is 1969-12-31T23:59:59.
    int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    int64_t rest = seconds - days * 86400;
    LocalDateTime t;
    CivilFromDays(days, &t.year, &t.month, &t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

LocalDateTime LocalDateTime::AddSeconds(int64_t seconds) const {
    int64_t sum = 0;
    // On overflow the sign of `seconds` tells which end of the range was passed.
    if (__builtin_add_overflow(ToSeconds(), seconds, &sum)) sum = seconds < 0 ? kMinSeconds : kMaxSeconds;
    return FromSeconds(sum);
}
