// Util: reading and writing the daily reward's record, and the span from a
// stored time to the present.
//
// The record is stored as a string value: a compact JSON object with, in this
// order, "lastTime" (string), "currDay" (number), "canClaimReward" (true or
// false) and "lastTimeIso" (string; absent from records written before it was
// kept, and then not required). The text comes from outside the game's control (the store can be
// edited, copied or damaged), so reading never trusts it: text that is not
// such an object (guarded JSON reader, small caps), or lacks one of the three
// members with its type, gives no record and one log line. A missing key, an
// empty string, or a key holding a number gives no record too (the number is
// logged). Whether the record's values make sense (its day, its time) is the
// rules' business (DailyRewardInternal).
//
// Times are the game's wall clock (WallClock::Game(), so tests and the
// automation protocol can move it), written in the general date-and-time form
// of the current culture (CultureDateTime::Current()) and, beside it, as ISO
// 8601 local time with the UTC offset of the device's time zone. Text of one
// culture can be misread in another (Buddhist-era years, two-digit years), so
// readers take the ISO form when the record has one and fall back to the
// culture's text for older records.
#pragma once

#include "rewards/DailyRewardStore.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

class SettingsStore;
struct LocalDateTime;

namespace Velmora::DailyReward::Internals {

// A signed span of whole seconds with its components counted toward zero,
// each carrying the span's sign: -(1 d 2 h 3 min 4 s) has Days -1, Hours -2,
// Minutes -3, Seconds -4; 47 h 59 min has Days 1, Hours 23.
struct TimeSpan {
    int64_t totalSeconds = 0;

    int64_t Days() const { return totalSeconds / 86400; }
    int64_t Hours() const { return totalSeconds / 3600 % 24; }
    int64_t Minutes() const { return totalSeconds / 60 % 60; }
    int64_t Seconds() const { return totalSeconds % 60; }

    friend bool operator==(TimeSpan, TimeSpan) = default;
};

class Util {
  public:
    Util() = delete;

    // Caps of the guarded reader for a record: it is a few dozen bytes.
    static constexpr size_t kMaxRecordBytes = 4096;
    static constexpr int kMaxRecordDepth = 4;

    // The record stored under `key` in the running engine's progress store;
    // empty when the key is missing or empty, when its text is not a record
    // (logged), or when no engine runs.
    static std::optional<DailyRewardStore> LoadStore(const std::string& key);
    static std::optional<DailyRewardStore> LoadStore(const SettingsStore& store, const std::string& key);

    // Writes the record's JSON text under `key` (the running engine's store;
    // logged and dropped when no engine runs).
    static void SaveStore(const DailyRewardStore& record, const std::string& key);
    static void SaveStore(SettingsStore& store, const DailyRewardStore& record, const std::string& key);

    // The record's stored text, and the record in such a text (empty, with one
    // log line, for anything else).
    static std::string ToJson(const DailyRewardStore& record);
    static std::optional<DailyRewardStore> FromJson(std::string_view text);

    // The moment in `text` (the current culture's general form) minus the
    // present local time: negative for a past moment. Empty when the text is
    // not a date and time in that form.
    static std::optional<TimeSpan> GetTimeSpanFromNow(std::string_view text);
    // The span from the present local time to `moment` (negative when past).
    static TimeSpan SpanFromNow(const LocalDateTime& moment);

    // "YYYY-MM-DDTHH:MM:SS+HH:MM": `t` on the local wall clock with the UTC
    // offset the device's time zone has at that time.
    static std::string IsoWithOffset(const LocalDateTime& t);
    // The moment in such a text (an offset of "Z" is read as +00:00), as the
    // local wall clock shows it under the device's time zone now: a record
    // written before a move to another zone keeps its real age. Empty for
    // anything else.
    static std::optional<LocalDateTime> FromIsoWithOffset(std::string_view text);
    // The moment of a record's last claim: its ISO time when it has a readable
    // one, else its culture text read in the current culture; empty when
    // neither reads.
    static std::optional<LocalDateTime> MomentOf(const DailyRewardStore& record);

    // The present local time, and the same as text in the current culture.
    static LocalDateTime Now();
    static std::string NowText();

    // At most `maxBytes` of `text` for a log line, control characters written
    // as \xNN, with the whole length when cut.
    static std::string Excerpt(std::string_view text, size_t maxBytes = 120);
};

}  // namespace Velmora::DailyReward::Internals
