#include "rewards/DailyRewardInternal.h"

#include "engine/core/Engine.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Log.h"
#include "engine/data/CultureDateTime.h"
#include "engine/data/LocalDateTime.h"
#include "engine/store/SettingsStore.h"
#include "gameplay/StoreKeys.h"
#include "rewards/DailyRewardUtil.h"

#include <fmt/format.h>

#include <cstdlib>
#include <optional>
#include <variant>

namespace Velmora::DailyReward::Internals {

namespace {

// The static state of DailyRewardInternal, one per run of the game.
struct State {
    bool loaded = false;
    std::string dailyRewardStoreKey;
    DailyRewardStore store;
    bool isInitialized = false;
    // The moment of store.lastTime as it was last read or written. The rules
    // read the text each time; should it stop reading back during the run
    // (the culture was changed), they go on from this moment.
    LocalDateTime lastMoment;
    bool warnedUnreadable = false;
};

// The state lives with the running engine, so every run starts afresh.
class DailyRewardState final : public EngineSystem {
  public:
    explicit DailyRewardState(Engine& engine) : EngineSystem(engine) {}
    State state;
};

void Load(State& s);

State& Current() {
    State* s = nullptr;
    if (Engine* engine = Engine::Current()) {
        s = &engine->GetSystem<DailyRewardState>().state;
    } else {
        static State detached;  // no engine: the rules still answer, nothing is stored
        s = &detached;
    }
    if (!s->loaded) Load(*s);
    return *s;
}

void StartFresh(State& s) {
    s.isInitialized = true;
    s.store = DailyRewardStore::GetDefault();
    s.lastMoment = Util::Now();
}

// Why a loaded record cannot be used; empty when it can.
std::optional<std::string> Unusable(const DailyRewardStore& record, LocalDateTime* moment) {
    if (record.currDay < 1 || record.currDay > DailyRewardInternal::kCycleDays)
        return fmt::format("its day {} is not a day of the cycle (1 to {})", record.currDay,
                           DailyRewardInternal::kCycleDays);
    std::optional<LocalDateTime> t = Util::MomentOf(record);
    if (!t)
        return fmt::format("its time \"{}\" is not a date and time in the {} form",
                           Util::Excerpt(record.lastTime, 64), CultureDateTime::Current().Culture());
    *moment = *t;
    return std::nullopt;
}

// True when the store holds something under `key` other than an empty string.
bool StoredButUnread(const std::string& key) {
    Engine* engine = Engine::Current();
    if (!engine) return false;
    const auto& all = engine->Store().All();
    auto it = all.find(key);
    if (it == all.end()) return false;
    const std::string* text = std::get_if<std::string>(&it->second);
    return !text || !text->empty();
}

// A stored record that cannot be used: nobody can say for sure when a day was
// last paid. The new cycle's day 1 waits a whole day from the last claim that
// is known (the record's time, when only its day is wrong), else from now, so
// that no day is paid twice within 24 hours. The record is written at once,
// so the wait does not start over in the next run.
void StartAfterUnusableRecord(State& s, std::optional<LocalDateTime> lastClaim) {
    const LocalDateTime now = Util::Now();
    if (lastClaim && std::llabs(LocalDateTime::DaysBetween(now, *lastClaim)) >= 1) {
        StartFresh(s);  // a day or more ago: day 1 is due now
        return;
    }
    const LocalDateTime from = lastClaim ? *lastClaim : now;
    s.isInitialized = false;
    s.store = DailyRewardStore{};
    s.store.lastTime = CultureDateTime::Current().Format(from);
    s.store.lastTimeIso = Util::IsoWithOffset(from);
    s.store.currDay = 1;
    s.store.canClaimReward = false;
    s.lastMoment = from;
    Util::SaveStore(s.store, s.dailyRewardStoreKey);
    Log::Warningf("DailyReward: day 1 of the fresh cycle can be claimed from {}",
                  from.AddSeconds(86400).ToIso());
}

void Load(State& s) {
    s.loaded = true;
    s.dailyRewardStoreKey = StoreKeys::DailyRewardStore;
    std::optional<DailyRewardStore> record = Util::LoadStore(s.dailyRewardStoreKey);
    if (record) {
        LocalDateTime moment;
        if (std::optional<std::string> why = Unusable(*record, &moment)) {
            Log::Warningf(
                "DailyReward: the stored record under \"{}\" cannot be used ({}); a fresh "
                "cycle begins at day 1",
                s.dailyRewardStoreKey, *why);
            StartAfterUnusableRecord(s, Util::MomentOf(*record));
            return;
        }
        if (std::llabs(Util::SpanFromNow(moment).Days()) < 2) {
            s.store = std::move(*record);
            s.lastMoment = moment;
            DailyRewardInternal::UpdateStore();
            return;
        }
    } else if (StoredButUnread(s.dailyRewardStoreKey)) {
        // The reader has said what is wrong with the stored value.
        Log::Warningf(
            "DailyReward: the value under \"{}\" is not a daily reward record; a fresh cycle "
            "begins at day 1",
            s.dailyRewardStoreKey);
        StartAfterUnusableRecord(s, std::nullopt);
        return;
    }
    StartFresh(s);
}

// The span from now to the last claim (negative when it lies in the past).
TimeSpan SpanOfLastClaim(State& s) {
    if (std::optional<LocalDateTime> t = Util::MomentOf(s.store)) {
        s.lastMoment = *t;
        return Util::SpanFromNow(*t);
    }
    if (!s.warnedUnreadable) {
        s.warnedUnreadable = true;
        Log::Warningf(
            "DailyReward: the time \"{}\" in memory does not read in the {} form; the rules "
            "go on from {}",
            Util::Excerpt(s.store.lastTime, 64), CultureDateTime::Current().Culture(), s.lastMoment.ToIso());
    }
    return Util::SpanFromNow(s.lastMoment);
}

}  // namespace

const std::string& DailyRewardInternal::dailyRewardStoreKey() {
    return Current().dailyRewardStoreKey;
}

DailyRewardStore& DailyRewardInternal::store() {
    return Current().store;
}

bool DailyRewardInternal::isInitialized() {
    return Current().isInitialized;
}

void DailyRewardInternal::UpdateStore() {
    State& s = Current();
    if (s.isInitialized) return;
    s.store.canClaimReward = std::llabs(SpanOfLastClaim(s).Days()) >= 1;
}

std::pair<bool, DailyRewardStatus> DailyRewardInternal::GetDailyRewardStatus(int32_t day) {
    const DailyRewardStore& r = Current().store;
    if (day == r.currDay) return {r.canClaimReward, DailyRewardStatus::UNCLAIMED_AVAILABLE};
    if (day < r.currDay) return {false, DailyRewardStatus::CLAIMED};
    return {false, DailyRewardStatus::UNCLAIMED_UNAVAILABLE};
}

void DailyRewardInternal::ClaimTodayReward(const std::function<void()>& refresh, int32_t maxDays) {
    State& s = Current();
    UpdateStore();
    if (!s.store.canClaimReward) return;
    const LocalDateTime now = Util::Now();
    s.store.lastTime = CultureDateTime::Current().Format(now);
    s.store.lastTimeIso = Util::IsoWithOffset(now);
    s.lastMoment = now;
    s.warnedUnreadable = false;
    // currDay + 1, back to 1 past maxDays (compared first: no overflow).
    s.store.currDay = s.store.currDay >= maxDays ? 1 : s.store.currDay + 1;
    Util::SaveStore(s.store, s.dailyRewardStoreKey);
    s.isInitialized = false;
    UpdateStore();
    if (refresh) refresh();
}

std::string DailyRewardInternal::NextRewardTimer() {
    State& s = Current();
    const TimeSpan span = SpanOfLastClaim(s);
    if (std::llabs(span.Days()) >= 1 || s.isInitialized) return kAvailable;
    return fmt::format("{}:{}:{}", 23 - std::llabs(span.Hours()), 59 - std::llabs(span.Minutes()),
                       60 - std::llabs(span.Seconds()));
}

bool DailyRewardInternal::CanClaimTodayReward() {
    UpdateStore();
    return Current().store.canClaimReward;
}

}  // namespace Velmora::DailyReward::Internals
