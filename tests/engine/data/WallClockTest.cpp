/*
 * Checks a clock that follows the system time until it is set to a fixed moment, and can be moved
 * on or back in either state. The same operations are then driven through Apply, which takes a
 * JSON command and returns the resulting time, or an empty optional and an error text. Most tests
 * use a clock of their own; the game clock is one shared object and has to be put back after use.
 */
#include "engine/data/WallClock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using T = LocalDateTime;

TEST(WallClock, FollowsTheSystemClockByDefault) {
    WallClock clock;
    EXPECT_FALSE(clock.IsFixed());
    const int64_t gap = T::SecondsBetween(WallClock::SystemNow(), clock.Now());
    EXPECT_GE(gap, 0);
    // The two readings are taken separately and may fall on different seconds, so a small gap is
    // allowed.
    EXPECT_LE(gap, 2);
}

TEST(WallClock, AFixedClockStandsStillUntilAdvanced) {
    WallClock clock;
    ASSERT_TRUE(clock.Set(T::Make(2026, 12, 24, 10, 0, 0)));
    EXPECT_TRUE(clock.IsFixed());
    EXPECT_EQ(clock.Now(), T::Make(2026, 12, 24, 10, 0, 0));
    // One second short of a day, so that the next step of 1 s lands on the same time the day
    // after.
    clock.Advance(86399);
    EXPECT_EQ(clock.Now(), T::Make(2026, 12, 25, 9, 59, 59));
    clock.Advance(1);
    EXPECT_EQ(clock.Now(), T::Make(2026, 12, 25, 10, 0, 0));
    clock.Advance(-3 * 86400);
    EXPECT_EQ(clock.Now(), T::Make(2026, 12, 22, 10, 0, 0));
    // The refused time must leave the clock where the last Advance put it.
    EXPECT_FALSE(clock.Set(T::Make(2026, 2, 30))) << "an invalid time is refused";
    EXPECT_EQ(clock.Now(), T::Make(2026, 12, 22, 10, 0, 0));
}

TEST(WallClock, AdvancingASystemClockRunsItAhead) {
    WallClock clock;
    // Without a call to Set the clock keeps running, now two days ahead; UseSystem takes that lead
    // away again.
    clock.Advance(2 * 86400);
    const int64_t ahead = T::SecondsBetween(WallClock::SystemNow(), clock.Now());
    EXPECT_GE(ahead, 2 * 86400);
    EXPECT_LE(ahead, 2 * 86400 + 2);
    clock.UseSystem();
    EXPECT_LE(T::SecondsBetween(WallClock::SystemNow(), clock.Now()), 2);
}

TEST(WallClock, TheAutomationCommandSetsAndAdvancesAndAnswersNow) {
    WallClock clock;
    std::string error;
    // The four commands act on the same clock and build on each other: 172800 s are two days, from
    // the 24th to the 26th.
    auto now =
        clock.Apply(nlohmann::ordered_json::parse(R"({"cmd":"clock","set":"2026-12-24T10:00:00"})"), &error);
    ASSERT_TRUE(now) << error;
    EXPECT_EQ(now->ToIso(), "2026-12-24T10:00:00");

    now = clock.Apply(nlohmann::ordered_json::parse(R"({"cmd":"clock","advance":172800})"), &error);
    ASSERT_TRUE(now) << error;
    EXPECT_EQ(now->ToIso(), "2026-12-26T10:00:00");

    // -1.0 is accepted because its value is whole, even though it is written with a fraction; 1.5
    // is refused in the next test.
    now = clock.Apply(nlohmann::ordered_json::parse(R"({"cmd":"clock","advance":-1.0})"), &error);
    ASSERT_TRUE(now) << error;
    EXPECT_EQ(now->ToIso(), "2026-12-26T09:59:59");

    now = clock.Apply(nlohmann::ordered_json::parse(R"({"cmd":"clock"})"), &error);
    ASSERT_TRUE(now) << error;
    EXPECT_EQ(now->ToIso(), "2026-12-26T09:59:59");
}

TEST(WallClock, ABadAutomationCommandChangesNothing) {
    WallClock clock;
    // The clock is fixed first, so that any change made by a rejected command would show in Now().
    clock.Set(T::Make(2026, 12, 24, 10, 0, 0));
    // The large numbers test the range: 18446744073709551615 does not fit a signed 64-bit integer,
    // and the lowest signed 64-bit value is refused although it fits. Giving set and advance
    // together is an error as well, so neither of the two is carried out.
    for (const char* text : {
             R"({"cmd":"clock","set":"2026-12-24 10:00:00"})",
             R"({"cmd":"clock","set":"2026-02-30T10:00:00"})",
             R"({"cmd":"clock","set":20261224})",
             R"({"cmd":"clock","advance":"60"})",
             R"({"cmd":"clock","advance":1.5})",
             R"({"cmd":"clock","advance":1e300})",
             R"({"cmd":"clock","advance":18446744073709551615})",
             R"({"cmd":"clock","advance":-9223372036854775808})",
             R"({"cmd":"clock","set":"2026-12-24T10:00:00","advance":5})",
             R"(["clock"])",
         }) {
        std::string error;
        EXPECT_FALSE(clock.Apply(nlohmann::ordered_json::parse(text), &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(clock.Now(), T::Make(2026, 12, 24, 10, 0, 0)) << text;
    }
}

TEST(WallClock, TheGameClockIsOneSharedClock) {
    WallClock& game = WallClock::Game();
    EXPECT_EQ(&game, &WallClock::Game());
    game.Set(T::Make(2030, 1, 1));
    EXPECT_EQ(WallClock::Game().Now(), T::Make(2030, 1, 1));
    // The shared clock outlives this test, so it is returned to system time for whatever runs
    // next.
    game.UseSystem();
}

}  // namespace
