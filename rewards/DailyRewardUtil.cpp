#include "rewards/DailyRewardUtil.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/CultureDateTime.h"
#include "engine/data/Json.h"
#include "engine/data/LocalDateTime.h"
#include "engine/data/WallClock.h"
#include "engine/store/SettingsStore.h"

#include <fmt/format.h>

#include <variant>

namespace Velmora::DailyReward::Internals {

namespace {

SettingsStore* RunningStore() {
    Engine* engine = Engine::Current();
    return engine ? &engine->Store() : nullptr;
}

}  // namespace

std::string Util::Excerpt(std::string_view text, size_t maxBytes) {
    std::string out;
    const std::string_view shown = text.substr(0, maxBytes);
    out.reserve(shown.size());
    for (char ch : shown) {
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
    return record;
}

std::optional<DailyRewardStore> Util::LoadStore(const SettingsStore& store, const std::string& key) {
    const auto& all = store.All();
    auto it = all.find(key);
    if (it == all.end()) return std::nullopt;
    const std::string* text = std::get_if<std::string>(&it->second);
    if (!text) {
        Log::Warningf("DailyReward: \"{}\" holds a number, not a daily reward record", key);
        return std::nullopt;
    }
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

LocalDateTime Util::Now() {
    return WallClock::Game().Now();
}

std::string Util::NowText() {
    return CultureDateTime::Current().Format(Now());
}

TimeSpan Util::SpanFromNow(const LocalDateTime& moment) {
    return TimeSpan{LocalDateTime::SecondsBetween(Now(), moment)};
}

std::optional<TimeSpan> Util::GetTimeSpanFromNow(std::string_view text) {
    std::optional<LocalDateTime> moment = CultureDateTime::Current().Parse(text);
    if (!moment) return std::nullopt;
    return SpanFromNow(*moment);
}

}  // namespace Velmora::DailyReward::Internals
