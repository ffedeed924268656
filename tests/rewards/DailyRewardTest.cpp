// The daily reward: the record's stored form and round trip, the claim rules
// (a whole day since the last claim, two whole days restarting at day 1, the
// seventh day wrapping), the countdown text, corrupted and hostile records,
// the clock moved through the game's wall clock, and the screen: the buttons'
// states, the claim by click, the periodic refresh and the single and doubled
// collection.
#include "engine/core/Log.h"
#include "engine/data/CultureDateTime.h"
#include "engine/data/LocalDateTime.h"
#include "engine/data/WallClock.h"
#include "engine/packages/RegisterPackages.h"
#include "engine/packages/ads/AdsService.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene_io/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/RegisterUi.h"
#include "engine/ui/Text.h"
#include "gameplay/Register.h"
#include "gameplay/StoreKeys.h"
#include "rewards/AdsManager.h"
#include "rewards/DailyRewardBtn.h"
#include "rewards/DailyRewardInternal.h"
#include "rewards/DailyRewardManager.h"
#include "rewards/DailyRewardUtil.h"
#include "rewards/Register.h"
#include "support/ScopedEnv.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using Velmora::DailyReward::DailyRewardBtn;
using Velmora::DailyReward::DailyRewardManager;
using Velmora::DailyReward::Internals::DailyRewardInternal;
using Velmora::DailyReward::Internals::DailyRewardStatus;
using Velmora::DailyReward::Internals::DailyRewardStore;
using Velmora::DailyReward::Internals::TimeSpan;
using Velmora::DailyReward::Internals::Util;

namespace {

// Spans in this file are whole seconds, so kDay is 24 * kHour = 86400. The rules are tested at the
// exact edge by adding or taking one second, as in kDay - 1.
constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 86400;
// A local date and time with no zone of its own. The expected texts below ("9:00:00", "11:00:00",
// "+01:00") are worked out from it, so changing it means changing those literals too.
const LocalDateTime kStart = LocalDateTime::Make(2026, 3, 10, 9, 0, 0);

// The type registry is global to the process while SetUp runs for each test. The static's
// initializer therefore does the registration on the first call, and later calls find it done.
void RegisterOnce() {
    static const bool done = [] {
        TypeRegistry& reg = TypeRegistry::Global();
        RegisterUiTypes(reg);
        RegisterPackageTypes(reg);
        RegisterGameplayTypes(reg);
        RegisterRewardsTypes(reg);
        return true;
    }();
    (void)done;
}

using Internal = DailyRewardInternal;
using Status = DailyRewardStatus;

// The two halves answer different questions. The second places the day relative to the record's
// current day, while the first says whether it can be claimed now. The current day therefore reads
// (false, UNCLAIMED_AVAILABLE) while its wait still runs.
std::pair<bool, Status> StatusOf(int day) {
    return Internal::GetDailyRewardStatus(day);
}

// Every test runs on a standing wall clock in a known culture, and puts both back.
class DailyRewardTest : public ::testing::Test {
  protected:
    // The clock is set and then stands, so the time between two calls in a test is exactly what
    // the test adds with Advance.
    void SetUp() override {
        RegisterOnce();
        CultureDateTime::SetCurrentCulture("en_US");
        ASSERT_TRUE(WallClock::Game().Set(kStart));
    }
    // The list of buttons is static and would carry entries into the next test. A test's TestWorld
    // is a local of the test body, so it is already gone when this runs.
    void TearDown() override {
        WallClock::Game().UseSystem();
        CultureDateTime::SetCurrentCulture("");
        DailyRewardBtn::dailyRewardBtns().clear();
    }
    // Moves the wall clock, which the claim rules read. It runs no frames: the screen's one-second
    // ticks come from TestWorld's RunSeconds, which in turn leaves this clock alone, so screen
    // tests need both.
    static void Advance(int64_t seconds) { WallClock::Game().Advance(seconds); }
    // Formats in the culture current at the moment of the call. A test that switches culture gets
    // a different text for the same time afterwards.
    static std::string Text(const LocalDateTime& t) { return CultureDateTime::Current().Format(t); }
    // Builds a record without lastTimeIso, so its time can be read only through the culture text.
    // The flag defaults to false, which shows in the tests that claimability after loading comes
    // from the elapsed time and not from the stored flag.
    static std::string RecordText(const LocalDateTime& t, int day, bool canClaim = false) {
        return fmt::format(R"({{"lastTime":"{}","currDay":{},"canClaimReward":{}}})", Text(t), day,
                           canClaim ? "true" : "false");
    }
    // The stored record, read back through the reader.
    static std::optional<DailyRewardStore> Stored(TestWorld& w) {
        // Goes past the record held in memory by Internal::store() and shows what a next run would
        // find. The two can differ: right after a claim the stored flag is true and the one in
        // memory false.
        return Util::LoadStore(w.store(), StoreKeys::DailyRewardStore);
    }
};

// --- Stored form ------------------------------------------------------------------------

TEST_F(DailyRewardTest, RecordsWithoutDefaultsAndTheDefaultRecord) {
    TestWorld w;
    // A record built directly has day 0, which lies outside the cycle of 1 to 7. A usable starting
    // record comes from GetDefault, which takes its time from the game's clock and its text from
    // the current culture.
    const DailyRewardStore plain;
    EXPECT_EQ(plain.lastTime, "");
    EXPECT_EQ(plain.currDay, 0);
    EXPECT_FALSE(plain.canClaimReward);

    const DailyRewardStore fresh = DailyRewardStore::GetDefault();
    // The character before AM is U+202F, a narrow no-break space, which the en_US form uses here.
    // An ordinary space would not match.
    EXPECT_EQ(fresh.lastTime, "3/10/26, 9:00:00\u202fAM");
    EXPECT_EQ(fresh.currDay, 1);
    EXPECT_TRUE(fresh.canClaimReward);
}

// lastTimeIso is left empty here, and an empty one is not written at all, so the expected texts
// have three members. Records written by a claim carry the fourth.
TEST_F(DailyRewardTest, RecordIsStoredAsCompactJsonInItsOrderAndReadsBack) {
    TestWorld w;
    DailyRewardStore r;
    r.lastTime = Text(kStart);
    r.currDay = 3;
    r.canClaimReward = true;
    Util::SaveStore(w.store(), r, "Key");
    EXPECT_EQ(w.store().GetString("Key"),
              "{\"lastTime\":\"3/10/26, 9:00:00\u202fAM\",\"currDay\":3,\"canClaimReward\":true}");
    EXPECT_EQ(Util::LoadStore(w.store(), "Key"), r);
    // Without a store argument, the running engine's store is meant.
    r.canClaimReward = false;
    Util::SaveStore(r, "Key");
    EXPECT_EQ(Util::LoadStore("Key"), r);
    // Reading through w.store() shows that the short overloads reached this world's store and did
    // not merely agree with each other.
    EXPECT_EQ(w.store().GetString("Key"),
              "{\"lastTime\":\"3/10/26, 9:00:00\u202fAM\",\"currDay\":3,\"canClaimReward\":false}");

    // The time text round-trips with the culture's parser in every culture.
    for (const char* culture : {"en_US", "en_GB", "de_DE", "ja_JP", "fr_FR"}) {
        CultureDateTime::SetCurrentCulture(culture);
        DailyRewardStore d = DailyRewardStore::GetDefault();
        Util::SaveStore(w.store(), d, "Key");
        std::optional<DailyRewardStore> back = Util::LoadStore(w.store(), "Key");
        ASSERT_TRUE(back) << culture;
        EXPECT_EQ(*back, d) << culture;
        EXPECT_EQ(CultureDateTime::Current().Parse(back->lastTime), kStart) << culture;
        // The clock has not moved since GetDefault, so a zero span means the text kept every
        // second on its way through the culture's format and parser.
        EXPECT_EQ(Util::GetTimeSpanFromNow(back->lastTime), TimeSpan{0}) << culture;
    }
}

TEST_F(DailyRewardTest, NoRecordForAMissingEmptyOrForeignValue) {
    TestWorld w;
    LogCapture log;
    EXPECT_FALSE(Util::LoadStore(w.store(), "Key"));
    w.store().SetString("Key", "");
    EXPECT_FALSE(Util::LoadStore(w.store(), "Key"));
    // Checked before a wrong value is stored, as the log gathers lines for the whole test. The
    // cases after this one do log something.
    EXPECT_TRUE(log.Lines(LogLevel::Warning).empty()) << "missing or empty is a new player, not a fault";
    w.store().SetInt("Key", 5);
    EXPECT_FALSE(Util::LoadStore(w.store(), "Key"));
    EXPECT_TRUE(log.Contains("\"Key\" holds a number, not a daily reward record"));
    // The day is text that holds a number. It is not converted: the whole record is refused.
    w.store().SetString("Key", R"({"lastTime":"x","currDay":"2","canClaimReward":true})");
    EXPECT_FALSE(Util::LoadStore(w.store(), "Key"));
    EXPECT_TRUE(log.Contains("no usable currDay"));
}

TEST_F(DailyRewardTest, LogExcerptsAreShortAndPrintable) {
    EXPECT_EQ(Util::Excerpt("plain"), "plain");
    // The explicit length of 4 is needed, since building the string from the literal alone would
    // stop at the NUL. Unprintable bytes come out as \x and two hex digits, so a value cannot
    // break a log line.
    EXPECT_EQ(Util::Excerpt(std::string("a\0b\n", 4)), "a\\x00b\\x0a");
    // The second argument limits how many bytes are kept: 4 of the 10 are shown, and the suffix
    // gives the full size.
    EXPECT_EQ(Util::Excerpt(std::string(10, 'y'), 4), "yyyy... (10 bytes in all)");
}

// The span is the given time minus now, hence -90 for a moment 90 seconds ago. Text that cannot be
// parsed gives no span, which differs from a span of zero.
TEST_F(DailyRewardTest, SpanFromNowIsNegativeForThePastAndCountsTowardZero) {
    TestWorld w;
    EXPECT_EQ(Util::GetTimeSpanFromNow(Text(kStart.AddSeconds(-90))), TimeSpan{-90});
    EXPECT_EQ(Util::GetTimeSpanFromNow(Text(kStart.AddSeconds(3 * kHour))), TimeSpan{3 * kHour});
    EXPECT_FALSE(Util::GetTimeSpanFromNow("yesterday"));
    EXPECT_FALSE(Util::GetTimeSpanFromNow(""));
    // 47 h 59 min 30 s is 172770 s. Divided by 86400 that is 1 day with 86370 s left, which is 23
    // h 59 min 30 s, and every part keeps the minus sign. Rounding down instead would give -2 days
    // and end a streak 30 seconds early.
    const TimeSpan almostTwoDays{-(47 * kHour + 59 * 60 + 30)};
    EXPECT_EQ(almostTwoDays.Days(), -1);
    EXPECT_EQ(almostTwoDays.Hours(), -23);
    EXPECT_EQ(almostTwoDays.Minutes(), -59);
    EXPECT_EQ(almostTwoDays.Seconds(), -30);
    const TimeSpan some{kDay + 2 * kHour + 3 * 60 + 4};
    EXPECT_EQ(some.Days(), 1);
    EXPECT_EQ(some.Hours(), 2);
    EXPECT_EQ(some.Minutes(), 3);
    EXPECT_EQ(some.Seconds(), 4);
}

// --- The rules ----------------------------------------------------------------------------

TEST_F(DailyRewardTest, FirstStartIsFreshAtDayOneAndWritesNothingUntilTheClaim) {
    // Each TestWorld counts as a new run: the reward state held by Internal starts over with it
    // and is filled on first use. A test that wants a stored record must write it before its first
    // call to Internal.
    TestWorld w;
    EXPECT_EQ(Internal::dailyRewardStoreKey(), "VELMORA_DAILYREWARD_STORE");
    // True while the run works on a fresh record with no claim behind it. It turns false at the
    // first claim and is false from the outset when a stored record is taken up.
    EXPECT_TRUE(Internal::isInitialized());
    EXPECT_EQ(Internal::store().currDay, 1);
    EXPECT_EQ(StatusOf(1), std::make_pair(true, Status::UNCLAIMED_AVAILABLE));
    for (int day = 2; day <= 7; ++day)
        EXPECT_EQ(StatusOf(day), std::make_pair(false, Status::UNCLAIMED_UNAVAILABLE));
    EXPECT_EQ(Internal::NextRewardTimer(), "AVAILABLE");
    // Fresh: the time does not count, a whole day later the same.
    Advance(2 * kHour);
    EXPECT_TRUE(Internal::CanClaimTodayReward());
    EXPECT_EQ(Internal::NextRewardTimer(), "AVAILABLE");
    EXPECT_FALSE(w.store().HasKey(StoreKeys::DailyRewardStore));

    int refreshed = 0;
    // The callback runs once, and only if the claim goes through; the screen uses such a callback
    // to refresh its buttons. The 7 is the length of the cycle, after which the day returns to 1.
    Internal::ClaimTodayReward([&] { ++refreshed; }, 7);
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(Internal::isInitialized());
    EXPECT_EQ(Internal::store().currDay, 2);
    EXPECT_FALSE(Internal::store().canClaimReward);
    // The time is 11:00, two hours after the start, because the claim stamps its own moment and
    // not the one at which the fresh record was made.
    EXPECT_EQ(w.store().GetString(StoreKeys::DailyRewardStore),
              "{\"lastTime\":\"3/10/26, "
              "11:00:00\u202fAM\",\"currDay\":2,\"canClaimReward\":true,\"lastTimeIso\":\"" +
                  Util::IsoWithOffset(kStart.AddSeconds(2 * kHour)) + "\"}")
        << "the stored flag is the one that allowed the claim";
    EXPECT_EQ(StatusOf(1), std::make_pair(false, Status::CLAIMED));
    // Day 2 is now the current day but its wait has just begun, so the status already names it
    // available while the flag says no. The screen leaves a button in this state as it looks.
    EXPECT_EQ(StatusOf(2), std::make_pair(false, Status::UNCLAIMED_AVAILABLE));
    EXPECT_EQ(StatusOf(3), std::make_pair(false, Status::UNCLAIMED_UNAVAILABLE));
    EXPECT_EQ(Internal::NextRewardTimer(), "23:59:60");
}

TEST_F(DailyRewardTest, AClaimNeedsAWholeDaySinceTheLastOne) {
    TestWorld w;
    Internal::ClaimTodayReward([] {}, 7);
    ASSERT_EQ(Internal::store().currDay, 2);

    // The text and the commit count are both kept: equal text alone would not show a save that
    // wrote the same record again.
    const std::string stored = w.store().GetString(StoreKeys::DailyRewardStore);
    const uint64_t commits = w.store().CommitCount();
    Advance(kDay - 1);
    EXPECT_FALSE(Internal::CanClaimTodayReward());
    int refreshed = 0;
    Internal::ClaimTodayReward([&] { ++refreshed; }, 7);
    EXPECT_EQ(refreshed, 0) << "not claimable: no callback";
    EXPECT_EQ(Internal::store().currDay, 2);
    EXPECT_EQ(w.store().GetString(StoreKeys::DailyRewardStore), stored);
    EXPECT_EQ(w.store().CommitCount(), commits) << "nothing is saved";
    // 86399 s after the claim the elapsed part is 23:59:59, so the text shows 23 - 23, 59 - 59 and
    // 60 - 59.
    EXPECT_EQ(Internal::NextRewardTimer(), "0:0:1");

    Advance(1);
    // Claimability is a stored flag. CanClaimTodayReward works it out from the clock and keeps the
    // result, while the status call only reads it. Callers must ask CanClaimTodayReward first to
    // get a current status.
    EXPECT_EQ(StatusOf(2), std::make_pair(false, Status::UNCLAIMED_AVAILABLE))
        << "the status does not recompute claimability";
    EXPECT_TRUE(Internal::CanClaimTodayReward());
    EXPECT_EQ(StatusOf(2), std::make_pair(true, Status::UNCLAIMED_AVAILABLE));
    EXPECT_EQ(Internal::NextRewardTimer(), "AVAILABLE");
    // Waiting longer changes nothing: the run keeps its day.
    Advance(5 * kDay);
    // Six whole days have passed since the claim, yet the run goes on at day 2. The two-day limit
    // is applied when a record is loaded, not while the game stays open.
    EXPECT_TRUE(Internal::CanClaimTodayReward());
    EXPECT_EQ(Internal::store().currDay, 2);
    Internal::ClaimTodayReward([&] { ++refreshed; }, 7);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(Internal::store().currDay, 3);
    EXPECT_EQ(Stored(w)->currDay, 3);
    EXPECT_EQ(Stored(w)->lastTime, Text(WallClock::Game().Now()));
}

TEST_F(DailyRewardTest, TheSeventhDayWrapsToDayOne) {
    TestWorld w;
    // The clock moves a full day after each claim, so every round starts exactly on the edge at
    // which the next claim is allowed. The seventh claim sets the day back to 1.
    for (int day = 1; day <= 7; ++day) {
        ASSERT_EQ(Internal::store().currDay, day);
        ASSERT_TRUE(Internal::CanClaimTodayReward()) << day;
        Internal::ClaimTodayReward([] {}, 7);
        Advance(kDay);
    }
    EXPECT_EQ(Internal::store().currDay, 1);
    EXPECT_EQ(Stored(w)->currDay, 1);
    EXPECT_EQ(StatusOf(1), std::make_pair(false, Status::UNCLAIMED_AVAILABLE)) << "not recomputed yet";
    EXPECT_TRUE(Internal::CanClaimTodayReward());
    EXPECT_EQ(StatusOf(1), std::make_pair(true, Status::UNCLAIMED_AVAILABLE));
    // Status follows from the current day alone. Once the cycle wraps, days 2 to 7 are no longer
    // CLAIMED but lie ahead again.
    for (int day = 2; day <= 7; ++day) EXPECT_EQ(StatusOf(day).second, Status::UNCLAIMED_UNAVAILABLE);
    // A shorter cycle wraps at its own end.
    Internal::ClaimTodayReward([] {}, 2);
    // The claim with a cycle of 2 just above took day 1 and moved to day 2. The next one takes day
    // 2, the last of that cycle, and so returns to day 1.
    Advance(kDay);
    Internal::ClaimTodayReward([] {}, 2);
    EXPECT_EQ(Internal::store().currDay, 1);
}

// Each part is a limit minus the elapsed part: 23 - hours, 59 - minutes, 60 - seconds. After 61 s
// that gives 23, 58 and 59. The seconds run from 60 down to 1, and the sum is still right:
// 23:59:60 is a full 24 hours.
TEST_F(DailyRewardTest, CountdownTextHasNoLeadingZerosAndSecondsFromSixtyDown) {
    struct Case {
        int64_t after;
        const char* text;
    } cases[] = {
        {0, "23:59:60"},
        {1, "23:59:59"},
        {59, "23:59:1"},
        {60, "23:58:60"},
        {61, "23:58:59"},
        {kHour, "22:59:60"},
        {23 * kHour, "0:59:60"},
        {23 * kHour + 59 * 60 + 59, "0:0:1"},
        {kDay, "AVAILABLE"},
        {-1, "23:59:59"},  // the clock set back a little: the difference counts alike
        {-kDay, "AVAILABLE"},
    };
    TestWorld w;
    Internal::ClaimTodayReward([] {}, 7);
    const LocalDateTime claimed = WallClock::Game().Now();
    for (const Case& c : cases) {
        // Each case is set from the claim's time and not added to the one before. The case after
        // the full day counts down again, so the text follows the clock and does not stay at
        // AVAILABLE once it was reached.
        WallClock::Game().Set(claimed.AddSeconds(c.after));
        EXPECT_EQ(Internal::NextRewardTimer(), c.text) << c.after << " s after the claim";
    }
}

// On loading, the whole days between the stored claim and now decide, whatever their sign. Fewer
// than two keep the day; two or more start again at day 1, claimable at once. One second under 48
// hours still counts as one day.
TEST_F(DailyRewardTest, AStoredRecordIsKeptForLessThanTwoWholeDays) {
    struct Case {
        const char* name;
        int64_t lastClaimAgo;  // negative: the last claim lies ahead (the clock was set back)
        bool kept;
        bool claimable;
        const char* timer;
    } cases[] = {
        {"10 hours", 10 * kHour, true, false, "13:59:60"},
        {"30 hours", 30 * kHour, true, true, "AVAILABLE"},
        {"47 h 59 min 59 s", 2 * kDay - 1, true, true, "AVAILABLE"},
        {"48 hours", 2 * kDay, false, true, "AVAILABLE"},
        {"9 days", 9 * kDay, false, true, "AVAILABLE"},
        {"clock set back 30 hours", -30 * kHour, true, true, "AVAILABLE"},
        {"clock set back 2 days", -2 * kDay, false, true, "AVAILABLE"},
    };
    for (const Case& c : cases) {
        TestWorld w;  // a new run of the game
        // An unrelated value in the same store. Neither loading nor claiming may change it, since
        // a claim only moves the record on and cash is paid by the screen's collect step.
        w.store().SetInt(StoreKeys::TotalCash, 40);
        // A negative lastClaimAgo puts the claim ahead of the clock: -30 hours stores a time 30
        // hours after kStart. The record is written with day 5 and the flag false.
        const std::string text = RecordText(kStart.AddSeconds(-c.lastClaimAgo), 5);
        w.store().SetString(StoreKeys::DailyRewardStore, text);
        EXPECT_EQ(Internal::store().currDay, c.kept ? 5 : 1) << c.name;
        EXPECT_EQ(Internal::isInitialized(), !c.kept) << c.name;
        // The stored flag is false in every case, so a true here was worked out from the elapsed
        // time during loading.
        EXPECT_EQ(Internal::store().canClaimReward, c.claimable) << c.name;
        EXPECT_EQ(StatusOf(Internal::store().currDay),
                  std::make_pair(c.claimable, Status::UNCLAIMED_AVAILABLE))
            << c.name;
        EXPECT_EQ(Internal::NextRewardTimer(), c.timer) << c.name;
        EXPECT_EQ(w.store().GetString(StoreKeys::DailyRewardStore), text)
            << c.name << ": the stored record is rewritten only at the next claim";
        // A kept record goes from day 5 to 6. One that started over is claimed at day 1 and goes
        // to 2.
        if (c.claimable) {
            Internal::ClaimTodayReward([] {}, 7);
            EXPECT_EQ(Stored(w)->currDay, c.kept ? 6 : 2) << c.name;
        }
        EXPECT_EQ(w.store().GetInt(StoreKeys::TotalCash), 40) << c.name;
    }
}

// The record is read with its claim one hour old and passes the two-day check. The clock then
// moves ten days within the same run, and the day is still 4, since the check belongs to loading.
TEST_F(DailyRewardTest, TheStreakIsCheckedOncePerRun) {
    TestWorld w;
    w.store().SetString(StoreKeys::DailyRewardStore, RecordText(kStart.AddSeconds(-kHour), 4));
    EXPECT_EQ(Internal::store().currDay, 4);
    EXPECT_FALSE(Internal::CanClaimTodayReward());
    Advance(10 * kDay);  // a run that stays open
    EXPECT_TRUE(Internal::CanClaimTodayReward());
    EXPECT_EQ(Internal::store().currDay, 4);
    EXPECT_FALSE(Internal::isInitialized());
}

TEST_F(DailyRewardTest, TheClockSetBackByADayMakesTheRewardClaimable) {
    TestWorld w;
    Internal::ClaimTodayReward([] {}, 7);
    // The distance from the claim is 86399 s, one second short of a day, although the clock now
    // lies before the claim. The next second makes it a whole day, and direction does not matter.
    Advance(-kDay + 1);
    EXPECT_FALSE(Internal::CanClaimTodayReward());
    Advance(-1);
    EXPECT_TRUE(Internal::CanClaimTodayReward());
    Internal::ClaimTodayReward([] {}, 7);
    EXPECT_EQ(Internal::store().currDay, 3);
}

TEST_F(DailyRewardTest, TheRecordCarriesOverToTheNextRunInEachCulture) {
    for (const char* culture : {"en_US", "en_GB", "de_DE", "ja_JP"}) {
        CultureDateTime::SetCurrentCulture(culture);
        // The round before moved the clock by 49 hours in all, so each culture starts again from
        // the same moment.
        ASSERT_TRUE(WallClock::Game().Set(kStart));
        std::string stored;
        {
            // The block ends the first run before the next world is made. Only the text copied
            // into stored passes between them, as it would across a restart of the game.
            TestWorld w;
            Internal::ClaimTodayReward([] {}, 7);
            Advance(kDay);
            Internal::ClaimTodayReward([] {}, 7);
            stored = w.store().GetString(StoreKeys::DailyRewardStore);
        }
        // 25 hours is more than the one day a claim needs and less than the two that would end the
        // streak, so the next run both keeps day 3 and can claim it.
        Advance(25 * kHour);
        TestWorld next;
        next.store().SetString(StoreKeys::DailyRewardStore, stored);
        EXPECT_FALSE(Internal::isInitialized()) << culture;
        EXPECT_EQ(Internal::store().currDay, 3) << culture;
        EXPECT_TRUE(Internal::store().canClaimReward) << culture;
        EXPECT_EQ(Internal::store().lastTime, CultureDateTime::Current().Format(kStart.AddSeconds(kDay)))
            << culture;
    }
}

TEST_F(DailyRewardTest, CorruptOrHostileRecordsStartAFreshCycleAndKeepTheCash) {
    // One hour before the test's clock. A record whose time can still be read therefore has 23
    // hours left to wait, shown as 22:59:60.
    const std::string now = Text(kStart.AddSeconds(-kHour));
    std::string nested;
    for (int i = 0; i < 5000; ++i) nested += "[";
    // 2 << 20 is 2097152, so the time alone holds two million characters. The record is otherwise
    // well formed, which leaves its size as the reason to refuse it.
    const std::string huge =
        R"({"lastTime":")" + std::string(2 << 20, 'x') + R"(","currDay":2,"canClaimReward":true})";
    // timeReads separates two kinds of bad record. A day such as 0 or 8 is a readable integer
    // outside the cycle, so the claim's time beside it is still used. Where the record itself does
    // not read, as with a day of 2.5 or 1e30, the wait counts from now.
    struct Case {
        const char* name;
        std::string text;
        bool timeReads = false;  // only the day is wrong: the last claim's time is known
    } cases[] = {
        {"not JSON", "VELMORA"},
        {"cut short", R"({"lastTime":")" + now},
        {"an array", "[1,2,3]"},
        {"an empty object", "{}"},
        {"null", "null"},
        {"a string", R"("hello")"},
        {"time is a number", R"({"lastTime":5,"currDay":2,"canClaimReward":true})"},
        {"day is text", R"({"lastTime":")" + now + R"(","currDay":"2","canClaimReward":true})"},
        {"day has a fraction", R"({"lastTime":")" + now + R"(","currDay":2.5,"canClaimReward":true})"},
        {"day 0", R"({"lastTime":")" + now + R"(","currDay":0,"canClaimReward":true})", true},
        {"day 8", R"({"lastTime":")" + now + R"(","currDay":8,"canClaimReward":true})", true},
        {"day at the 32-bit limit",
         R"({"lastTime":")" + now + R"(","currDay":2147483647,"canClaimReward":true})", true},
        {"day below zero", R"({"lastTime":")" + now + R"(","currDay":-2147483648,"canClaimReward":true})",
         true},
        {"day out of range", R"({"lastTime":")" + now + R"(","currDay":1e30,"canClaimReward":true})"},
        {"flag missing", R"({"lastTime":")" + now + R"(","currDay":2})"},
        {"time unreadable", R"({"lastTime":"tomorrow at noon","currDay":2,"canClaimReward":true})"},
        {"time empty", R"({"lastTime":"","currDay":2,"canClaimReward":true})"},
        {"time of another culture", R"({"lastTime":"10.03.26, 08:00:00","currDay":2,"canClaimReward":true})"},
        {"time with a NUL",
         std::string(R"({"lastTime":")") + now + "\\u0000" + R"(","currDay":2,"canClaimReward":true})"},
        {"time of a 30th of February",
         R"({"lastTime":"2/30/26, 8:00:00 AM","currDay":2,"canClaimReward":true})"},
        {"bytes that are not UTF-8", "{\"lastTime\":\"\xff\xfe\",\"currDay\":2,\"canClaimReward\":true}"},
        {"a member twice", R"({"lastTime":")" + now + R"(","currDay":2,"currDay":3,"canClaimReward":true})"},
        {"nested too deeply", nested},
        {"larger than the cap", huge},
    };
    for (const Case& c : cases) {
        TestWorld w;
        LogCapture log;
        w.store().SetInt(StoreKeys::TotalCash, 1234);
        w.store().SetString(StoreKeys::DailyRewardStore, c.text);
        // Nobody can say when a day was last paid: day 1 of the fresh cycle
        // waits a whole day from the last claim known, else from now.
        EXPECT_FALSE(Internal::isInitialized()) << c.name;
        EXPECT_EQ(Internal::store().currDay, 1) << c.name;
        EXPECT_EQ(StatusOf(1), std::make_pair(false, Status::UNCLAIMED_AVAILABLE)) << c.name;
        EXPECT_EQ(Internal::NextRewardTimer(), c.timeReads ? "22:59:60" : "23:59:60") << c.name;
        EXPECT_TRUE(log.Contains("a fresh cycle begins at day 1")) << c.name;
        // Applies above all to the record of two million characters: the log may quote an excerpt
        // of the stored text but not the whole.
        for (const std::string& line : log.Lines()) EXPECT_LT(line.size(), 2000u) << c.name;
        EXPECT_EQ(w.store().GetInt(StoreKeys::TotalCash), 1234) << c.name;
        std::optional<DailyRewardStore> back = Stored(w);
        ASSERT_TRUE(back) << c.name
                          << ": a sound record replaces it at once, so the wait does not start over";
        EXPECT_EQ(back->currDay, 1) << c.name;
        // The replacement carries the ISO time, so a later run can read the start of the wait in
        // whatever culture it uses.
        EXPECT_FALSE(back->lastTimeIso.empty()) << c.name;

        // This claim is refused, as the wait has just begun. The one a day later takes day 1 and
        // moves the record to day 2, which shows that the new cycle is a working one.
        Internal::ClaimTodayReward([] {}, 7);
        EXPECT_EQ(Stored(w)->currDay, 1) << c.name << ": not yet";
        Advance(kDay);
        Internal::ClaimTodayReward([] {}, 7);
        EXPECT_EQ(Stored(w)->currDay, 2) << c.name;
        EXPECT_EQ(w.store().GetInt(StoreKeys::TotalCash), 1234) << c.name;
        // The claim above needed the clock a day later. It goes back so that the next record is
        // again one hour old.
        ASSERT_TRUE(WallClock::Game().Set(kStart));
    }
    // A number where the text belongs.
    TestWorld w;
    LogCapture log;
    // The key holds the wrong type instead of bad text. It is treated like the records above: day
    // 1, with a whole day to wait.
    w.store().SetInt(StoreKeys::DailyRewardStore, 3);
    EXPECT_FALSE(Internal::CanClaimTodayReward());
    EXPECT_TRUE(log.Contains("a fresh cycle begins at day 1"));
    Advance(kDay);
    Internal::ClaimTodayReward([] {}, 7);
    EXPECT_EQ(Stored(w)->currDay, 2);
}

// The device's time zone, set for a test and put back.
class ScopedZone {
  public:
    // Setting TZ is not enough by itself: tzset makes the C library take the new value over. The
    // variable has to be set first.
    explicit ScopedZone(const char* zone) {
        env_.emplace("TZ", zone);
        ::tzset();
    }
    // The environment is restored before tzset runs, so that tzset picks up the earlier zone. This
    // also lets zones nest: leaving the Tokyo block in the next test returns to Paris.
    ~ScopedZone() {
        env_.reset();
        ::tzset();
    }

  private:
    // Optional so that the destructor can end it early. A plain member would be destroyed after
    // the destructor's body, and tzset would then have read the old TZ too late.
    std::optional<ScopedEnv> env_;
};

TEST_F(DailyRewardTest, TheRecordKeepsAnIsoTimeBesideTheCultureText) {
    ScopedZone tz("Europe/Paris");
    {
        TestWorld w;
        Internal::ClaimTodayReward([] {}, 7);
        // The whole stored form after a claim, with lastTimeIso last. Paris is one hour ahead of
        // UTC in March, hence +01:00; the July date below gets +02:00, so the offset belongs to
        // the date and not just to the zone.
        EXPECT_EQ(w.store().GetString(StoreKeys::DailyRewardStore),
                  "{\"lastTime\":\"3/10/26, 9:00:00\u202fAM\",\"currDay\":2,\"canClaimReward\":true,"
                  "\"lastTimeIso\":\"2026-03-10T09:00:00+01:00\"}");
        EXPECT_EQ(Util::IsoWithOffset(LocalDateTime::Make(2026, 7, 1, 12, 0, 0)), "2026-07-01T12:00:00+02:00")
            << "summer time";
    }
    // The reader's zone: a record written at 09:00 in Paris is 17:00 in Tokyo.
    EXPECT_EQ(Util::FromIsoWithOffset("2026-03-10T09:00:00+01:00"), kStart);
    {
        ScopedZone tokyo("Asia/Tokyo");
        // 09:00 at +01:00 is 08:00 UTC, and Tokyo is nine hours ahead of UTC, which makes 17:00.
        // The form with Z names the same moment.
        EXPECT_EQ(Util::FromIsoWithOffset("2026-03-10T09:00:00+01:00"),
                  LocalDateTime::Make(2026, 3, 10, 17, 0, 0));
        EXPECT_EQ(Util::FromIsoWithOffset("2026-03-10T08:00:00Z"),
                  LocalDateTime::Make(2026, 3, 10, 17, 0, 0));
    }
    // In order: empty, no offset, an offset hour of one digit, offset minutes of 60, an offset of
    // 19 hours, a space for the T, a day that does not exist, and a trailing space. The reader
    // takes the exact form or nothing.
    for (const char* bad :
         {"", "2026-03-10T09:00:00", "2026-03-10T09:00:00+1:00", "2026-03-10T09:00:00+01:60",
          "2026-03-10T09:00:00+19:00", "2026-03-10 09:00:00+01:00", "2026-02-30T09:00:00Z",
          "2026-03-10T09:00:00+01:00 "})
        EXPECT_FALSE(Util::FromIsoWithOffset(bad)) << bad;
}

TEST_F(DailyRewardTest, ARecordReadsTheSameInEveryCultureAndAfterAMoveToAnotherZone) {
    // Culture texts that another culture misreads (Buddhist-era years, two-digit
    // years) or cannot read at all: the ISO time settles it.
    const std::pair<const char*, const char*> switches[] = {
        {"fr_FR", "th_TH"}, {"th_TH", "my_MM"}, {"my_MM", "zh_CN"}, {"zh_CN", "th_TH"},
        {"th_TH", "fr_FR"}, {"en_US", "de_DE"}, {"ja_JP", "en_GB"},
    };
    for (const auto& [writer, reader] : switches) {
        ASSERT_TRUE(WallClock::Game().Set(kStart));
        CultureDateTime::SetCurrentCulture(writer);
        std::string stored;
        {
            TestWorld w;
            Internal::ClaimTodayReward([] {}, 7);
            stored = w.store().GetString(StoreKeys::DailyRewardStore);
        }
        // The culture changes between the runs, before the next world reads the record. The clock
        // then stands two hours after the claim, so 21:59:60 is the only right countdown.
        CultureDateTime::SetCurrentCulture(reader);
        Advance(2 * kHour);
        TestWorld next;
        LogCapture log;
        next.store().SetString(StoreKeys::DailyRewardStore, stored);
        EXPECT_FALSE(Internal::CanClaimTodayReward()) << writer << " -> " << reader;
        EXPECT_EQ(Internal::store().currDay, 2) << writer << " -> " << reader;
        EXPECT_EQ(Internal::NextRewardTimer(), "21:59:60") << writer << " -> " << reader;
        // A misread culture text would show up as a reset. Without such a line, day 2 and the
        // countdown come from the stored claim.
        EXPECT_FALSE(log.Contains("fresh cycle")) << writer << " -> " << reader;
        // Together with the two hours above this makes 24, the first moment at which the claim is
        // allowed.
        Advance(22 * kHour);
        EXPECT_TRUE(Internal::CanClaimTodayReward()) << writer << " -> " << reader;
    }

    // Written in Paris at 09:00, read two hours later in Tokyo (19:00 there).
    std::string stored;
    {
        ScopedZone paris("Europe/Paris");
        ASSERT_TRUE(WallClock::Game().Set(kStart));
        TestWorld w;
        Internal::ClaimTodayReward([] {}, 7);
        stored = w.store().GetString(StoreKeys::DailyRewardStore);
    }
    {
        ScopedZone tokyo("Asia/Tokyo");
        // 19:00 in Tokyo is 10:00 UTC, and the claim at 09:00 in Paris was 08:00 UTC, so two hours
        // have passed. Comparing the local times alone would give ten hours and a countdown of
        // 13:59:60.
        ASSERT_TRUE(WallClock::Game().Set(LocalDateTime::Make(2026, 3, 10, 19, 0, 0)));
        TestWorld next;
        next.store().SetString(StoreKeys::DailyRewardStore, stored);
        EXPECT_EQ(Internal::NextRewardTimer(), "21:59:60");
    }
}

// The ISO time is preferred but not required. Without it, or with one that cannot be parsed, the
// culture text gives the time of the last claim and the streak goes on.
TEST_F(DailyRewardTest, ARecordWithoutTheIsoTimeIsReadByItsCultureText) {
    TestWorld w;
    LogCapture log;
    w.store().SetString(StoreKeys::DailyRewardStore, RecordText(kStart.AddSeconds(-2 * kHour), 4));
    EXPECT_FALSE(Internal::CanClaimTodayReward());
    EXPECT_EQ(Internal::store().currDay, 4);
    EXPECT_EQ(Internal::NextRewardTimer(), "21:59:60");
    // An ISO time that does not read leaves the culture text to say.
    TestWorld other;
    other.store().SetString(StoreKeys::DailyRewardStore,
                            R"({"lastTime":")" + Text(kStart.AddSeconds(-3 * kHour)) +
                                R"(","currDay":5,"canClaimReward":false,"lastTimeIso":"soon"})");
    // The first world is still alive here, but making the second one started the reward state
    // over, so this reads the new record's day 5 and not the 4 from before.
    EXPECT_EQ(Internal::store().currDay, 5);
    EXPECT_EQ(Internal::NextRewardTimer(), "20:59:60");
    EXPECT_FALSE(log.Contains("fresh cycle"));
}

TEST_F(DailyRewardTest, ACultureChangedDuringTheRunDoesNotLoseTheLastClaim) {
    TestWorld w;
    LogCapture log;
    Internal::ClaimTodayReward([] {}, 7);
    CultureDateTime::SetCurrentCulture("ja_JP");  // the en_US text no longer reads; the ISO time does
    Advance(kHour);
    EXPECT_FALSE(Internal::CanClaimTodayReward());
    EXPECT_EQ(Internal::NextRewardTimer(), "22:59:60");
    // While the ISO time reads, the culture text is not tried, so the switch leaves no warning
    // behind.
    EXPECT_EQ(log.Count("does not read in the ja_JP form"), 0);
    // A record without the ISO time goes on from the moment last read.
    Internal::store().lastTimeIso.clear();
    // Clearing the ISO time leaves only an en_US text, which ja_JP cannot read. The countdown
    // still stands at one hour after the claim because the moment read earlier is kept in memory;
    // the unreadable text is reported in the log.
    EXPECT_EQ(Internal::NextRewardTimer(), "22:59:60");
    EXPECT_EQ(log.Count("does not read in the ja_JP form"), 1);
    Advance(kDay);
    EXPECT_TRUE(Internal::CanClaimTodayReward());
    Internal::ClaimTodayReward([] {}, 7);
    // The new claim writes the time in the current culture: 9:00 plus one hour plus one day is
    // 10:00 on 11 March.
    EXPECT_EQ(Internal::store().lastTime, "2026/03/11 10:00:00");
    EXPECT_EQ(Stored(w)->currDay, 3);
}

// --- The screen -----------------------------------------------------------------------------

// A daily-reward screen built in code: a manager with its countdown label and
// seven day buttons. Every event of every button notes "d<day>:<event>".
struct Screen {
    // The root stays inactive while the screen is built. A component added to an active object
    // wakes at once, before its day, listeners or label could be set. The Screen must stay in
    // place while its world runs, because the listeners point back to it.
    explicit Screen(TestWorld& world, bool withLabel = true, AdsManager* ads = nullptr) : w(world) {
        root = w.Create("DailyRewardScreen");
        root->SetActive(false);
        SceneObject* m = w.Create("Manager", root);
        manager = m->AddComponent<DailyRewardManager>();
        manager->adsManager = ads;
        // Without a label timeCounterText stays null, which a test below uses to show that the
        // countdown and refresh do not depend on it.
        if (withLabel) {
            label = w.Create("Countdown", root)->AddComponent<::Text>();
            manager->timeCounterText = label;
        }
        for (int day = 1; day <= 7; ++day) {
            SceneObject* o = w.Create(fmt::format("Day{}", day), root);
            // The UI button and the DailyRewardBtn share one object, which is how the latter finds
            // the button it claims with.
            Button* ui = o->AddComponent<Button>();
            auto* b = o->AddComponent<DailyRewardBtn>();
            b->day = day;
            Note(b->OnClaimState, day, "claimable");
            Note(b->OnClaimedState, day, "claimed");
            Note(b->OnClaimUnAvailableState, day, "ahead");
            Note(b->onRewardCollect, day, "collected");
            Note(b->on2XRewardCollect, day, "2x");
            // Listeners run on the DailyRewardBtn's own onClick, which fires when a claim goes
            // through. A note of "clicked" therefore means a successful claim and not just a
            // press.
            Note(b->onClick, day, "clicked");
            // The collect flow's wiring: the claim sets the day's amount by name.
            b->onClick.AddCall(m, "DailyRewardManager", "SetRewardCash", JsonValue::array({day * 100}));
            buttons.push_back(b);
            uis.push_back(ui);
        }
        root->SetActive(true);  // made: every button registers before any start-up
    }
    // Appends to calls in the order in which events fire, so comparing the whole list checks the
    // order between buttons as well as the events themselves.
    void Note(SceneEvent& e, int day, const char* what) {
        e.AddListener([this, day, what] { calls.push_back(fmt::format("d{}:{}", day, what)); });
    }
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
    // The calls since the last Take.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
    // Presses the UI button, not the DailyRewardBtn's onClick, so the press passes through the
    // claim rules. Days count from 1 and the vector from 0.
    void Click(int day) { uis[day - 1]->onClick.Invoke(); }

    TestWorld& w;
    SceneObject* root = nullptr;
    DailyRewardManager* manager = nullptr;
    ::Text* label = nullptr;
    std::vector<DailyRewardBtn*> buttons;
    std::vector<Button*> uis;
    std::vector<std::string> calls;
};

// Builds the expected list from plain literals, so that a whole sequence of events can be compared
// with Take().
std::vector<std::string> Calls(std::initializer_list<const char*> list) {
    return std::vector<std::string>(list.begin(), list.end());
}

TEST_F(DailyRewardTest, ScreenFirstStartClaimAndCountdown) {
    TestWorld w(0.25f);
    LogCapture log;
    Screen s(w);
    EXPECT_EQ(DailyRewardBtn::dailyRewardBtns().size(), 7u);
    EXPECT_EQ(DailyRewardManager::Instance(), s.manager);
    for (DailyRewardBtn* b : s.buttons) {
        EXPECT_TRUE(b->isInitialized);
        EXPECT_EQ(b->btn.Get(), b->GetComponent<Button>());
    }
    EXPECT_TRUE(s.calls.empty()) << "nothing before the start";
    const std::vector<std::string> lines = log.Lines(LogLevel::Info);
    EXPECT_NE(std::find(lines.begin(), lines.end(), ""), lines.end())
        << "the (empty) stored text is logged when the screen is enabled";
    w.Tick();  // start
    EXPECT_TRUE(s.manager->isInitialized);
    // One refresh sends each button at most one event, in the order of the days. On a first start
    // day 1 is claimable and the others lie ahead.
    EXPECT_EQ(s.Take(), Calls({"d1:claimable", "d2:ahead", "d3:ahead", "d4:ahead", "d5:ahead", "d6:ahead",
                               "d7:ahead"}));
    EXPECT_EQ(s.manager->activeBtn.Get(), s.buttons[0]);
    EXPECT_EQ(s.uis[0]->onClick.ListenerCount(), 1u);
    w.RunSeconds(1.0f);
    EXPECT_EQ(s.label->GetText(), "AVAILABLE");
    EXPECT_EQ(s.Take(),
              Calls({"d1:claimable", "d2:ahead", "d3:ahead", "d4:ahead", "d5:ahead", "d6:ahead", "d7:ahead"}))
        << "the first tick refreshes while a reward waits";

    s.Click(1);
    // The claim's callback refreshes the buttons before the clicked button's onClick fires, hence
    // d1:clicked at the end. Day 2 is current but waiting, a state that has no event, so it is
    // absent from the list.
    EXPECT_EQ(s.Take(),
              Calls({"d1:claimed", "d3:ahead", "d4:ahead", "d5:ahead", "d6:ahead", "d7:ahead", "d1:clicked"}))
        << "day 2 keeps its unavailable look; the clicked button's onClick follows the refresh";
    EXPECT_EQ(s.manager->cash, 100) << "the claim's wiring set the day's amount";
    EXPECT_EQ(s.manager->activeBtn.Get(), s.buttons[0]) << "never cleared";
    EXPECT_EQ(Stored(w)->currDay, 2);
    w.RunSeconds(1.0f);
    EXPECT_EQ(s.label->GetText(), "23:59:60") << "the wall clock stands still";
    Advance(61);
    w.RunSeconds(1.0f);
    // The frames moved the label's tick and Advance moved the time: 61 s after the claim gives 23,
    // 59 - 1 and 60 - 1.
    EXPECT_EQ(s.label->GetText(), "23:58:59");
    EXPECT_TRUE(s.Take().empty()) << "nothing is refreshed while nothing can be claimed";

    // A day later day 2 becomes claimable on the next tick.
    Advance(kDay);
    w.RunSeconds(1.0f);
    EXPECT_EQ(s.label->GetText(), "AVAILABLE");
    // The tick asks for claimability before it refreshes, so the day that came due shows up in the
    // same tick and becomes the active button.
    EXPECT_EQ(s.Take(), Calls({"d1:claimed", "d2:claimable", "d3:ahead", "d4:ahead", "d5:ahead", "d6:ahead",
                               "d7:ahead"}));
    EXPECT_EQ(s.manager->activeBtn.Get(), s.buttons[1]);
    s.Click(1);  // the old day's action claims nothing: its day is not the current one
    EXPECT_TRUE(s.Take().empty());
    EXPECT_EQ(Stored(w)->currDay, 2);
    s.Click(2);
    EXPECT_EQ(Stored(w)->currDay, 3);
    EXPECT_EQ(s.Count("d2:clicked"), 1);
    // Each claim overwrites the amount: day 2 sets 2 * 100, without adding the 100 of day 1.
    EXPECT_EQ(s.manager->cash, 200);
}

// While a reward can be claimed, the one-second tick alternates between refreshing and opening the
// canRefreshUI gate again. Ticks 1, 3, 5, 7 and 9 refresh, which makes 5 in ten seconds.
TEST_F(DailyRewardTest, ScreenRefreshesEveryTwoSecondsWhileClaimableAndOneClickClaimsOnce) {
    TestWorld w(0.25f);
    Screen s(w);
    w.Tick();
    s.Take();
    w.RunSeconds(10.0f);
    EXPECT_EQ(s.Count("d1:claimable"), 5) << "every second tick: every 2 seconds";
    EXPECT_EQ(s.Count("d2:ahead"), 5);
    EXPECT_TRUE(s.manager->canRefreshUI) << "the ninth tick refreshed, the tenth opened the gate";
    s.Take();
    s.Click(1);
    EXPECT_EQ(s.Count("d1:clicked"), 1);
    EXPECT_EQ(Internal::store().currDay, 2) << "claimed once";
    s.Click(1);
    EXPECT_EQ(s.Count("d1:clicked"), 1);
    EXPECT_EQ(Internal::store().currDay, 2);
    // Every refresh finds day 1 claimable again, so adding the action each time would pile up
    // listeners and one press would run the claim several times.
    EXPECT_EQ(s.uis[0]->onClick.ListenerCount(), 1u) << "the claim action is added once per button";
}

TEST_F(DailyRewardTest, ScreenAfterTheSeventhDayShowsDayOneClaimedUntilItIsDue) {
    TestWorld w(0.25f);
    // A claim 25 hours ago keeps the streak and allows day 7 to be claimed as soon as the screen
    // starts.
    w.store().SetString(StoreKeys::DailyRewardStore, RecordText(kStart.AddSeconds(-25 * kHour), 7));
    Screen s(w);
    w.Tick();
    EXPECT_EQ(s.Take(), Calls({"d1:claimed", "d2:claimed", "d3:claimed", "d4:claimed", "d5:claimed",
                               "d6:claimed", "d7:claimable"}));
    s.Click(7);
    EXPECT_EQ(Stored(w)->currDay, 1);
    // After the wrap day 1 is the current day and still waiting, so it gets no event. Days 2 to 7
    // go from claimed or claimable to ahead.
    EXPECT_EQ(s.Take(),
              Calls({"d2:ahead", "d3:ahead", "d4:ahead", "d5:ahead", "d6:ahead", "d7:ahead", "d7:clicked"}))
        << "day 1 is due but not claimable: it keeps its claimed look";
    w.RunSeconds(4.0f);
    EXPECT_TRUE(s.Take().empty());
    Advance(kDay);
    w.RunSeconds(1.0f);
    EXPECT_EQ(s.Count("d1:claimable"), 1);
    s.Click(1);
    EXPECT_EQ(Stored(w)->currDay, 2);
}

// Claiming and collecting are separate steps: the click moves the record on and sets the manager's
// cash, and CollectReward adds that cash to the total. Here 70 + 100 gives 170, and the active
// button reports the collection.
TEST_F(DailyRewardTest, CollectingOncePaysTheCashOnce) {
    TestWorld w(0.25f);
    Screen s(w);
    w.Tick();
    w.store().SetInt(StoreKeys::TotalCash, 70);
    s.Click(1);
    s.Take();
    s.manager->CollectReward();
    EXPECT_EQ(w.store().GetInt(StoreKeys::TotalCash), 170);
    EXPECT_EQ(s.Take(), Calls({"d1:collected"}));
    w.RunSeconds(3.0f);
    EXPECT_EQ(w.store().GetInt(StoreKeys::TotalCash), 170) << "nothing else pays";

    // The sum is held at the 32-bit limit.
    w.store().SetInt(StoreKeys::TotalCash, std::numeric_limits<int32_t>::max() - 10);
    s.manager->CollectReward();
    EXPECT_EQ(w.store().GetInt(StoreKeys::TotalCash), std::numeric_limits<int32_t>::max());
}

TEST_F(DailyRewardTest, CollectingDoubledPaysTwiceTheCashWhenTheVideoCompletes) {
    TestWorld w(0.1f);
    AdsService& service = w.engine().GetSystem<AdsService>();
    // A video of one second, so that the two seconds run after the doubled collection are enough
    // for it to finish and pay.
    service.Options().showDuration = 1.0f;
    service.Initialize("citybus-android");
    w.RunSeconds(1.0f);
    SceneObject* adsObject = w.Create("Ads");
    // Inactive while the game id is set, so that the component does not wake with an empty one.
    adsObject->SetActive(false);
    AdsManager* ads = adsObject->AddComponent<AdsManager>();
    ads->_androidGameId = "citybus-android";
    adsObject->SetActive(true);
    w.RunSeconds(0.5f);  // the rewarded placement loads

    Screen s(w, true, ads);
    w.Tick();
    w.store().SetInt(StoreKeys::TotalCash, 5);
    s.Click(1);
    s.Take();
    // Reports the doubled collection and starts the video in the same call. The money follows when
    // the video completes: 5 + 2 * 100 = 205.
    s.manager->Collect2XReward();
    EXPECT_EQ(s.Take(), Calls({"d1:2x"})) << "without waiting for the video";
    EXPECT_EQ(w.store().GetInt(StoreKeys::TotalCash), 5) << "this path adds nothing itself";
    EXPECT_TRUE(service.IsShowing());
    w.RunSeconds(2.0f);
    EXPECT_EQ(w.store().GetInt(StoreKeys::TotalCash), 205);
    w.RunSeconds(3.0f);
    EXPECT_EQ(w.store().GetInt(StoreKeys::TotalCash), 205) << "paid once";

    // Without an adapter nothing happens at all.
    LogCapture log;
    // With no adapter neither the button's event nor a payment follows; the call leaves a log line
    // and returns.
    s.manager->adsManager = nullptr;
    s.manager->Collect2XReward();
    EXPECT_TRUE(s.Take().empty());
    EXPECT_TRUE(log.Contains("no ads adapter is set"));
    w.RunSeconds(2.0f);
    EXPECT_EQ(w.store().GetInt(StoreKeys::TotalCash), 205);
}

// The record is one hour old, so no day is claimable and no refresh ever sets an active button.
// CollectReward still pays the amount it was given but has no button to notify.
TEST_F(DailyRewardTest, CollectingWithoutAnActiveButtonPaysAndInvokesNothing) {
    TestWorld w(0.25f);
    w.store().SetString(StoreKeys::DailyRewardStore, RecordText(kStart.AddSeconds(-kHour), 3));
    Screen s(w);
    w.Tick();
    EXPECT_FALSE(s.manager->activeBtn);
    s.Take();
    s.manager->SetRewardCash(30);
    s.manager->CollectReward();
    EXPECT_EQ(w.store().GetInt(StoreKeys::TotalCash), 30);
    EXPECT_TRUE(s.Take().empty());
}

TEST_F(DailyRewardTest, ScreenWithoutALabelOrAUiButtonStillRuns) {
    TestWorld w(0.25f);
    LogCapture log;
    // Its own object carries no Button, so it can show its state but not be pressed. It shares day
    // 1 with the screen's first button, and both get the events of that day.
    SceneObject* lone = w.Create("Lone");
    lone->SetActive(false);
    auto* plain = lone->AddComponent<DailyRewardBtn>();  // no UI button on its object
    plain->day = 1;
    int claimable = 0;
    plain->OnClaimState.AddListener([&] { ++claimable; });
    lone->SetActive(true);
    Screen s(w, false);
    w.Tick();
    w.RunSeconds(5.0f);
    EXPECT_EQ(claimable, 4) << "the start and the ticks at 1, 3 and 5 s";
    // The button is refreshed four times but the lack of a UI button is logged once, so the
    // repeated refresh does not fill the log.
    EXPECT_EQ(log.Count("has no UI button to claim with"), 1);
    // Presses the screen's own day 1 button; the lone one beside it does not get in the way of the
    // claim.
    s.Click(1);
    EXPECT_EQ(Stored(w)->currDay, 2);
}

// A manager that wakes while another is the instance removes only its own component and leaves the
// object. It must not clean up like the first one would: destroying the real manager empties the
// list of buttons, which here still has to hold seven.
TEST_F(DailyRewardTest, ASecondManagerDestroysItselfAndTheFirstKeepsItsButtons) {
    TestWorld w(0.25f);
    Screen s(w);
    w.Tick();
    SceneObject* o = w.Create("Second");
    auto* second = o->AddComponent<DailyRewardManager>();
    EXPECT_TRUE(second->IsDestroying());
    w.Tick();
    EXPECT_EQ(o->GetComponent<DailyRewardManager>(), nullptr);
    EXPECT_EQ(DailyRewardManager::Instance(), s.manager);
    EXPECT_EQ(DailyRewardBtn::dailyRewardBtns().size(), 7u);
    s.Take();
    w.RunSeconds(2.0f);
    EXPECT_EQ(s.Count("d1:claimable"), 1) << "the first screen goes on";
}

TEST_F(DailyRewardTest, DisablingStopsTheCountdownAndEnablingRefreshes) {
    TestWorld w(0.25f);
    Screen s(w);
    w.Tick();
    s.Click(1);
    w.RunSeconds(1.0f);
    ASSERT_EQ(s.label->GetText(), "23:59:60");
    s.Take();

    LogCapture log;
    // Ends the one-second tick, so neither the label nor the buttons react although the reward
    // comes due in the meantime.
    s.manager->SetEnabled(false);
    Advance(kDay);
    w.RunSeconds(3.0f);
    EXPECT_EQ(s.label->GetText(), "23:59:60") << "stopped";
    EXPECT_TRUE(s.Take().empty());
    s.manager->SetEnabled(true);
    EXPECT_TRUE(log.Contains(w.store().GetString(StoreKeys::DailyRewardStore)))
        << "the stored text is logged when the screen is enabled";
    // Enabling refreshes from the flag kept since the claim, which is still false, so day 2 gets
    // no event yet. The first tick after it recomputes the flag and reports day 2 as claimable.
    EXPECT_EQ(s.Take(), Calls({"d1:claimed", "d3:ahead", "d4:ahead", "d5:ahead", "d6:ahead", "d7:ahead"}))
        << "refreshed at once, without recomputing claimability";
    w.RunSeconds(1.0f);
    EXPECT_EQ(s.label->GetText(), "AVAILABLE");
    EXPECT_EQ(s.Count("d2:claimable"), 1) << "the countdown runs again and finds the reward due";
}

TEST_F(DailyRewardTest, EnablingLogsAHugeStoredTextCut) {
    TestWorld w(0.25f);
    LogCapture log;
    w.store().SetString(StoreKeys::DailyRewardStore, std::string(100000, 'z'));
    Screen s(w);
    w.Tick();
    // The logged text is cut to an excerpt that still states the full size, 100000 bytes.
    EXPECT_TRUE(log.Contains("(100000 bytes in all)"));
    for (const std::string& line : log.Lines()) EXPECT_LT(line.size(), 2000u);
    EXPECT_EQ(s.Count("d1:claimable"), 0) << "after a record that cannot be read, day 1 waits a day";
}

TEST_F(DailyRewardTest, DestroyingTheManagerEmptiesTheRegistryAndAStaleRegistryStartsAfresh) {
    {
        TestWorld w(0.25f);
        Screen s(w);
        w.Tick();
        // The buttons themselves stay in the scene; what goes is their registration. Otherwise a
        // later manager would find the entries of an earlier screen.
        w.scene().Destroy(s.manager);
        w.Tick();
        EXPECT_TRUE(DailyRewardBtn::dailyRewardBtns().empty());
        EXPECT_EQ(DailyRewardManager::Instance(), nullptr);
    }
    {
        TestWorld w(0.25f);
        SceneObject* a = w.Create("A");
        a->AddComponent<DailyRewardBtn>();
        ASSERT_EQ(DailyRewardBtn::dailyRewardBtns().size(), 1u);
        // With no manager to empty the list, the destroyed button's entry stays until another
        // button registers. That next registration starts the list over, so only the new button is
        // in it.
        w.scene().Destroy(a);
        w.Tick();
        SceneObject* b = w.Create("B");
        auto* fresh = b->AddComponent<DailyRewardBtn>();
        ASSERT_EQ(DailyRewardBtn::dailyRewardBtns().size(), 1u) << "the left-over entry is dropped";
        EXPECT_EQ(DailyRewardBtn::dailyRewardBtns().front().Get(), fresh);
    }
}

// --- Scene files --------------------------------------------------------------------------

TEST_F(DailyRewardTest, RegisteredForSceneFiles) {
    const TypeRegistry& reg = TypeRegistry::Global();
    const TypeInfo* btn = reg.Find("DailyRewardBtn");
    const TypeInfo* manager = reg.Find("DailyRewardManager");
    const TypeInfo* record = reg.Find("DailyRewardStore");
    ASSERT_TRUE(btn && manager && record);
    for (const char* f : {"btn", "day", "OnClaimState", "OnClaimedState", "OnClaimUnAvailableState",
                          "onRewardCollect", "on2XRewardCollect", "onClick", "isInitialized"})
        EXPECT_TRUE(btn->FindField(f)) << f;
    EXPECT_EQ(btn->FindField("OnClaimState")->TypeName(), "event");
    EXPECT_EQ(btn->FindField("btn")->TypeName(), "ref<Button>");
    EXPECT_TRUE(btn->FindMethod("Init"));
    for (const char* f :
         {"timeCounterText", "cash", "isInitialized", "canRefreshUI", "activeBtn", "adsManager"})
        EXPECT_TRUE(manager->FindField(f)) << f;
    EXPECT_EQ(manager->FindField("activeBtn")->TypeName(), "ref<DailyRewardBtn>");
    EXPECT_EQ(manager->FindField("adsManager")->TypeName(), "ref<AdsManager>");
    // Scene files may leave fields out, and then these values apply. canRefreshUI starts true so
    // that the first tick refreshes without waiting for a second one.
    EXPECT_EQ(manager->DefaultValue("cash"), 0);
    EXPECT_EQ(manager->DefaultValue("canRefreshUI"), true);
    EXPECT_EQ(manager->DefaultValue("isInitialized"), false);
    for (const char* m : {"SetRewardCash", "CollectReward", "Collect2XReward"})
        EXPECT_TRUE(manager->FindMethod(m)) << m;
    EXPECT_EQ(manager->FindMethod("SetRewardCash")->ArgTypes(), std::vector<std::string>{"int"});
    for (const char* f : {"lastTime", "currDay", "canClaimReward"}) EXPECT_TRUE(record->FindField(f)) << f;
    const EnumInfo* status = reg.FindEnum(typeid(DailyRewardStatus));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->name, "DailyRewardStatus");
    // Both the names and the numbers are fixed here. Inserting a value or changing the order would
    // shift them and give stored numbers another meaning.
    EXPECT_EQ(status->values, (std::vector<std::pair<std::string, int64_t>>{
                                  {"UNCLAIMED_AVAILABLE", 0}, {"UNCLAIMED_UNAVAILABLE", 1}, {"CLAIMED", 2}}));
}

TEST_F(DailyRewardTest, ASceneFileWiresTheScreenAndTheCollectFlow) {
    // The screen as a scene file: each day's claim sets its amount and shows the
    // collect popup, whose button collects once and hides it again.
    JsonValue objects = JsonValue::array();
    // The manager refers to the timer by an id that the file defines only after it, so the loader
    // has to resolve references once all objects exist.
    objects.push_back(
        {{"id", "manager"},
         {"name", "DailyReward"},
         {"components", {{{"class", "DailyRewardManager"}, {"fields", {{"timeCounterText", "timer"}}}}}}});
    objects.push_back({{"id", "timer"}, {"name", "Timer"}, {"components", {{{"class", "Text"}}}}});
    // Starts hidden and is shown by a day's onClick. Pressing its button calls CollectReward,
    // whose onRewardCollect event hides it again, so the next collection needs a new claim.
    objects.push_back({{"id", "popup"},
                       {"name", "Popup"},
                       {"active", false},
                       {"components",
                        {{{"class", "Button"},
                          {"fields",
                           {{"onClick",
                             {{{"target", "manager"},
                               {"component", "DailyRewardManager"},
                               {"method", "CollectReward"},
                               {"args", JsonValue::array()}}}}}}}}}});
    for (int day = 1; day <= 7; ++day) {
        // The same flow as in Screen, written as data. onClick holds two actions, one that sets
        // the amount and one that shows the popup; day 1 sets 1 * 50.
        JsonValue fields = {
            {"day", day},
            {"onClick",
             {{{"target", "manager"},
               {"component", "DailyRewardManager"},
               {"method", "SetRewardCash"},
               {"args", JsonValue::array({day * 50})}},
              {{"target", "popup"}, {"setActive", true}}}},
            {"onRewardCollect", {{{"target", "popup"}, {"setActive", false}}}},
            {"OnClaimedState", {{{"target", fmt::format("mark{}", day)}, {"setActive", true}}}},
        };
        // The child is the day's claimed mark. It starts inactive, and OnClaimedState turns it on
        // by its id when the refresh finds the day claimed.
        objects.push_back(
            {{"id", fmt::format("day{}", day)},
             {"name", fmt::format("Day{}", day)},
             {"components", {{{"class", "Button"}}, {{"class", "DailyRewardBtn"}, {"fields", fields}}}},
             {"children", {{{"id", fmt::format("mark{}", day)}, {"name", "Claimed"}, {"active", false}}}}});
    }
    const JsonValue file = {{"version", 1}, {"objects", objects}};

    TestWorld w(0.25f);
    SceneLoader loader;
    std::string error;
    ASSERT_TRUE(loader.LoadFromText(w.scene(), file.dump(), "DailyReward.json", error)) << error;
    w.Tick();
    auto* manager = DailyRewardManager::Instance();
    ASSERT_TRUE(manager);
    ASSERT_EQ(DailyRewardBtn::dailyRewardBtns().size(), 7u);
    // The buttons register in the order of the file, so index 3 holds day 4.
    EXPECT_EQ(DailyRewardBtn::dailyRewardBtns()[3]->day, 4);

    SceneObject* popup = w.scene().FindByName("Popup");
    Button* day1 = w.scene().FindByName("Day1")->GetComponent<Button>();
    // One press runs the whole chain: the claim goes through, the refresh marks day 1 as claimed,
    // and the wired onClick sets the amount and opens the popup.
    day1->onClick.Invoke();
    EXPECT_EQ(manager->cash, 50);
    EXPECT_TRUE(popup->ActiveSelf());
    EXPECT_TRUE(w.scene().FindPath("/Day1/Claimed")->ActiveSelf());
    EXPECT_FALSE(w.scene().FindPath("/Day2/Claimed")->ActiveSelf());
    // The total has no value yet and counts as 0, so collecting gives 50. The popup closes through
    // the active button's event and not through its own action.
    popup->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(w.store().GetInt(StoreKeys::TotalCash), 50);
    EXPECT_FALSE(popup->ActiveSelf());
    w.RunSeconds(1.0f);
    EXPECT_EQ(w.scene().FindByName("Timer")->GetComponent<::Text>()->GetText(), "23:59:60");
}

}  // namespace
