/*
 * Turns the daily reward record into JSON text and back, keeps that text in the settings store,
 * and works out the moment of the last claim. Loading finds the key, checks that it holds a
 * string, then has the parser check each required member before a record is built; failure gives
 * an empty optional and makes no default, so the caller decides what follows. The overloads
 * without a store look up the running engine's and hand over to those that take one. Times are
 * read from the ISO text first and from the culture's text as a fallback.
 */
#include "rewards/DailyRewardUtil.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/CultureDateTime.h"
#include "engine/data/Json.h"
#include "engine/data/LocalDateTime.h"
#include "engine/data/WallClock.h"
#include "engine/store/SettingsStore.h"

#include <fmt/format.h>

#include <ctime>
#include <variant>

namespace Velmora::DailyReward::Internals {

namespace {

// Asked anew on each call and not kept, so no pointer outlives the engine it came from.
SettingsStore* RunningStore() {
    Engine* engine = Engine::Current();
    return engine ? &engine->Store() : nullptr;
}

}  // namespace

// The limit counts input bytes, and an escaped byte takes four characters, so the result can be
// longer than maxBytes: a newline comes out as \x0a.
std::string Util::Excerpt(std::string_view text, size_t maxBytes) {
    std::string out;
    const std::string_view shown = text.substr(0, maxBytes);
    out.reserve(shown.size());
    for (char ch : shown) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, pass the <
        // 0x20 test and be escaped, which would garble UTF-8 text.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f)
            out += fmt::format("\\x{:02x}", c);  // control characters stay readable in the log
        else
            out += ch;
    }
    if (text.size() > maxBytes) out += fmt::format("... ({} bytes in all)", text.size());
    return out;
}

std::string Util::ToJson(const DailyRewardStore& record) {
    Json::Value object = Json::Value::object();
    object["lastTime"] = record.lastTime;
    object["currDay"] = record.currDay;
    object["canClaimReward"] = record.canClaimReward;
    // Left out when empty, so an older record that is saved again still has no such member and
    // FromJson does not take an empty text for a time.
    if (!record.lastTimeIso.empty()) object["lastTimeIso"] = record.lastTimeIso;
    return Json::Dump(object);
}

std::optional<DailyRewardStore> Util::FromJson(std::string_view text) {
    JsonLimits limits;
    limits.maxBytes = kMaxRecordBytes;
    limits.maxDepth = kMaxRecordDepth;
    std::optional<Json::Value> object = Json::ParseObject(text, limits, "daily reward record");
    if (!object) return std::nullopt;
    std::optional<std::string> lastTime = Json::GetString(*object, "lastTime");
    std::optional<int32_t> currDay = Json::GetInt32(*object, "currDay");
    std::optional<bool> canClaim = Json::GetBool(*object, "canClaimReward");
    // Names the first unusable member in this order; null means that all three were read, which
    // the dereferences below rely on.
    const char* missing = !lastTime   ? "lastTime (a string)"
                          : !currDay  ? "currDay (a 32-bit whole number)"
                          : !canClaim ? "canClaimReward (true or false)"
                                      : nullptr;
    if (missing) {
        Log::Warningf("DailyReward: the daily reward record has no usable {}: {}", missing, Excerpt(text));
        return std::nullopt;
    }
    DailyRewardStore record;
    record.lastTime = std::move(*lastTime);
    record.currDay = *currDay;
    record.canClaimReward = *canClaim;
    // Optional: older records have no ISO time, and a broken one leaves the culture text.
    if (object->contains("lastTimeIso")) {
        if (std::optional<std::string> iso = Json::GetString(*object, "lastTimeIso"))
            record.lastTimeIso = std::move(*iso);
        else
            Log::Warningf(
                "DailyReward: the daily reward record's lastTimeIso is not a string; its lastTime is "
                "read instead: {}",
                Excerpt(text));
    }
    return record;
}

// Looks at the stored variant itself, so that a missing key (silent) can be told from a key
// holding a number (logged).
std::optional<DailyRewardStore> Util::LoadStore(const SettingsStore& store, const std::string& key) {
    const auto& all = store.All();
    auto it = all.find(key);
    if (it == all.end()) return std::nullopt;
    const std::string* text = std::get_if<std::string>(&it->second);
    if (!text) {
        Log::Warningf("DailyReward: \"{}\" holds a number, not a daily reward record", key);
        return std::nullopt;
    }
    // Returns before the parser sees it, so an empty value counts as no record and not as damaged
    // text.
    if (text->empty()) return std::nullopt;
    return FromJson(*text);
}

std::optional<DailyRewardStore> Util::LoadStore(const std::string& key) {
    SettingsStore* store = RunningStore();
    if (!store) {
        Log::Warningf("DailyReward: no engine runs; \"{}\" cannot be read", key);
        return std::nullopt;
    }
    return LoadStore(*store, key);
}

void Util::SaveStore(SettingsStore& store, const DailyRewardStore& record, const std::string& key) {
    store.SetString(key, ToJson(record));
}

void Util::SaveStore(const DailyRewardStore& record, const std::string& key) {
    SettingsStore* store = RunningStore();
    if (!store) {
        Log::Warningf("DailyReward: no engine runs; \"{}\" is not written", key);
        return;
    }
    SaveStore(*store, record, key);
}

namespace {

// Seconds east of UTC of the device's time zone at the local wall-clock time
// `t` (0 when the zone cannot say).
int64_t LocalUtcOffset(const LocalDateTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // A negative value lets mktime decide whether daylight saving time applies at that local time;
    // 0 would claim standard time and give a wrong offset in summer.
    tm.tm_isdst = -1;
    std::mktime(&tm);  // fills in the zone's offset for that time
    return tm.tm_gmtoff;
}

// The same for an instant given as seconds since 1970 in UTC.
int64_t UtcOffsetAt(int64_t utcSeconds) {
    const std::time_t at = static_cast<std::time_t>(utcSeconds);
    std::tm tm{};
    if (!localtime_r(&at, &tm)) return 0;
    return tm.tm_gmtoff;
}

}  // namespace

std::string Util::IsoWithOffset(const LocalDateTime& t) {
    if (!t.IsValid()) return "";
    const int64_t offset = LocalUtcOffset(t);
    // The sign is taken off before dividing and written separately: -12600 s gives 210 minutes and
    // so "-03:30".
    const int64_t minutes = (offset < 0 ? -offset : offset) / 60;
    return fmt::format("{}{}{:02}:{:02}", t.ToIso(), offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

std::optional<LocalDateTime> Util::FromIsoWithOffset(std::string_view text) {
    constexpr size_t kLocal = 19;  // "YYYY-MM-DDTHH:MM:SS"
    // Asks for at least one character after the local time, so a text without a zone is refused
    // and not taken for UTC.
    if (text.size() < kLocal + 1) return std::nullopt;
    std::optional<LocalDateTime> local = LocalDateTime::FromIso(text.substr(0, kLocal));
    if (!local) return std::nullopt;
    const std::string_view zone = text.substr(kLocal);
    int64_t offset = 0;
    if (zone != "Z") {
        auto digit = [](char c) { return c >= '0' && c <= '9'; };
        // The length is tested first; the indexing after it relies on exactly six characters.
        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || !digit(zone[1]) || !digit(zone[2]) ||
            zone[3] != ':' || !digit(zone[4]) || !digit(zone[5]))
            return std::nullopt;
        const int hours = (zone[1] - '0') * 10 + (zone[2] - '0');
        const int minutes = (zone[4] - '0') * 10 + (zone[5] - '0');
        if (hours > 18 || minutes > 59) return std::nullopt;
        offset = (zone[0] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
    }
    // Subtracting the written offset gives UTC, and adding the device's offset at that instant
    // gives its local time. "2026-03-10T09:00:00+01:00" is 08:00 UTC, which a device at +02:00
    // gets as 10:00.
    const int64_t utc = local->ToSeconds() - offset;
    return LocalDateTime::FromSeconds(utc + UtcOffsetAt(utc));
}

// An ISO text that is present but unreadable also falls through to the culture text, so one
// damaged member does not lose the time.
std::optional<LocalDateTime> Util::MomentOf(const DailyRewardStore& record) {
    if (!record.lastTimeIso.empty()) {
        if (std::optional<LocalDateTime> t = FromIsoWithOffset(record.lastTimeIso)) return t;
    }
    return CultureDateTime::Current().Parse(record.lastTime);
}

LocalDateTime Util::Now() {
    return WallClock::Game().Now();
}

std::string Util::NowText() {
    return CultureDateTime::Current().Format(Now());
}

TimeSpan Util::SpanFromNow(const LocalDateTime& moment) {
    return TimeSpan{LocalDateTime::SecondsBetween(Now(), moment)};
}

// Reads the culture's form only; for a whole record, MomentOf followed by SpanFromNow also takes
// its ISO time into account.
std::optional<TimeSpan> Util::GetTimeSpanFromNow(std::string_view text) {
    std::optional<LocalDateTime> moment = CultureDateTime::Current().Parse(text);
    if (!moment) return std::nullopt;
    return SpanFromNow(*moment);
}

}  // namespace Velmora::DailyReward::Internals
