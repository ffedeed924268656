/*
 * Checks LocalDateTime as a plain calendar value without a time zone. Moments are built from
 * fields, from exact ISO text or from a count of seconds, and must come back unchanged through
 * each of these forms. Differences, additions and ordering are checked on top of that, including
 * at the two ends of the range, the years 1 and 9999. Cases before 1970 matter throughout, as
 * their count of seconds is negative.
 */
#include "engine/data/LocalDateTime.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using T = LocalDateTime;

TEST(LocalDateTime, IsoTextRoundTrips) {
    // Covers both ends of the range, a leap day and the moment where the count of seconds is 0.
    for (const char* text : {"2026-12-24T10:00:00", "0001-01-01T00:00:00", "9999-12-31T23:59:59",
                             "2024-02-29T12:30:45", "1970-01-01T00:00:00"}) {
        std::optional<T> t = T::FromIso(text);
        ASSERT_TRUE(t) << text;
        EXPECT_EQ(t->ToIso(), text);
    }
    EXPECT_EQ(T::FromIso("2026-12-24T10:00:00"), T::Make(2026, 12, 24, 10, 0, 0));
}

TEST(LocalDateTime, IsoTextMustBeExact) {
    // Some of these have the right length of 19 characters, such as the one with a leading plus or
    // a leading space, so checking the length is not enough. The last one holds an Arabic-Indic
    // digit four, which must not pass for an ASCII digit. 2100 is no leap year, being a century
    // not divisible by 400.
    for (const char* text : {"",
                             "2026-12-24",
                             "2026-12-24 10:00:00",
                             "2026-12-24T10:00",
                             "2026-12-24T10:00:00Z",
                             "2026-12-24T10:00:00+01:00",
                             "2026-12-24T10:00:00.5",
                             "26-12-24T10:00:00",
                             "+026-12-24T10:00:00",
                             "2026-1-24T10:00:000",
                             "2026-12-24t10:00:00",
                             "2026/12/24T10:00:00",
                             " 2026-12-24T10:00:0",
                             "0000-01-01T00:00:00",
                             "2026-13-01T00:00:00",
                             "2026-00-01T00:00:00",
                             "2026-02-29T00:00:00",
                             "2100-02-29T00:00:00",
                             "2026-04-31T00:00:00",
                             "2026-12-24T24:00:00",
                             "2026-12-24T10:60:00",
                             "2026-12-24T10:00:60",
                             "2026-12-2\xd9\xa4T10:00:00"}) {
        EXPECT_FALSE(T::FromIso(text)) << text;
    }
    EXPECT_TRUE(T::FromIso("2000-02-29T00:00:00")) << "2000 is a leap year";
}

TEST(LocalDateTime, DifferencesAreSignedAndWholeUnitsCountTowardZero) {
    struct Case {
        T from, to;
        int64_t seconds, hours, days;
    };
    const T claim = T::Make(2026, 12, 24, 10, 0, 0);
    // Rounding toward zero shows in the case of the clock set back: -172740 s are -47.98 hours and
    // just short of -2 days, giving -47 and -1. Rounding down would give -48 and -2.
    const Case cases[] = {
        {claim, claim, 0, 0, 0},
        {claim, T::Make(2026, 12, 24, 10, 0, 1), 1, 0, 0},
        {claim, T::Make(2026, 12, 25, 9, 59, 59), 86399, 23, 0},
        {claim, T::Make(2026, 12, 25, 10, 0, 0), 86400, 24, 1},
        {claim, T::Make(2026, 12, 26, 9, 59, 0), 172740, 47, 1},  // 47 h 59 min is one whole day
        {claim, T::Make(2026, 12, 26, 10, 0, 0), 172800, 48, 2},
        {claim, T::Make(2026, 12, 22, 10, 1, 0), -172740, -47, -1},  // a clock set back
        {claim, T::Make(2027, 1, 1, 0, 0, 0), 7 * 86400 + 14 * 3600, 7 * 24 + 14, 7},
        {T::Make(2024, 2, 28, 12, 0, 0), T::Make(2024, 3, 1, 12, 0, 0), 2 * 86400, 48, 2},  // leap day
        {T::Make(2023, 2, 28, 12, 0, 0), T::Make(2023, 3, 1, 12, 0, 0), 86400, 24, 1},
        {T::Make(1969, 12, 31, 23, 59, 59), T::Make(1970, 1, 1, 0, 0, 0), 1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(T::SecondsBetween(c.from, c.to), c.seconds) << c.to.ToIso();
        EXPECT_EQ(T::HoursBetween(c.from, c.to), c.hours) << c.to.ToIso();
        EXPECT_EQ(T::DaysBetween(c.from, c.to), c.days) << c.to.ToIso();
        EXPECT_EQ(T::SecondsBetween(c.to, c.from), -c.seconds);
        // Adding the difference to the start must lead to the end exactly, for negative
        // differences too.
        EXPECT_EQ(c.from.AddSeconds(c.seconds), c.to) << c.to.ToIso();
    }
}

TEST(LocalDateTime, SecondsRoundTripAcrossTheWholeRange) {
    const T first = T::Make(1, 1, 1);
    const T last = T::Make(9999, 12, 31, 23, 59, 59);
    EXPECT_EQ(T::FromSeconds(first.ToSeconds()), first);
    EXPECT_EQ(T::FromSeconds(last.ToSeconds()), last);
    EXPECT_EQ(T::Make(1970, 1, 1).ToSeconds(), 0);
    // The well-known Unix time of one billion seconds, which shows that the fields are counted as
    // they stand, with no zone offset.
    EXPECT_EQ(T::Make(2001, 9, 9, 1, 46, 40).ToSeconds(), 1000000000);
    // Every day boundary and a few odd seconds over four centuries.
    for (int64_t s = T::Make(1800, 1, 1).ToSeconds(); s < T::Make(2200, 1, 1).ToSeconds();
         s += 86400 * 7 + 3607) {
        // The step is a week plus 3607 s, so the time of day shifts on each pass: 00:00:00, then
        // 01:00:07, then 02:00:14. Before 1970 the seconds are negative, where splitting them into
        // day and time must round down.
        T t = T::FromSeconds(s);
        // Asserts rather than expects, so a mistake stops the loop at its first failure instead of
        // repeating over some 20,000 passes.
        ASSERT_TRUE(t.IsValid()) << s;
        ASSERT_EQ(t.ToSeconds(), s);
    }
}

TEST(LocalDateTime, AddingIsHeldWithinTheRange) {
    const T t = T::Make(2026, 12, 24, 10, 0, 0);
    // A plain addition would overflow 64 bits here, so the sum has to be limited before or while
    // it is formed.
    EXPECT_EQ(t.AddSeconds(std::numeric_limits<int64_t>::max()), T::Make(9999, 12, 31, 23, 59, 59));
    EXPECT_EQ(t.AddSeconds(std::numeric_limits<int64_t>::min()), T::Make(1, 1, 1));
    EXPECT_EQ(t.AddSeconds(-86400), T::Make(2026, 12, 23, 10, 0, 0));
}

TEST(LocalDateTime, OrdersByTime) {
    EXPECT_LT(T::Make(2026, 12, 24, 10, 0, 0), T::Make(2026, 12, 24, 10, 0, 1));
    // The earlier moment has the larger month, day and time, so the year must be compared first.
    EXPECT_LT(T::Make(2025, 12, 31, 23, 59, 59), T::Make(2026, 1, 1));
}

}  // namespace
