// DailyRewardStore: the daily reward's persistent record, kept as compact JSON
// text under "VELMORA_DAILYREWARD_STORE" in the progress store (see
// DailyRewardUtil.h for reading and writing it).
//
// A record made without GetDefault has no time text, day 0 and the flag false.
#pragma once

#include <cstdint>
#include <string>

namespace Velmora::DailyReward::Internals {

struct DailyRewardStore {
    // Local date and time of the last claim (or of the record's creation), in
    // the general date-and-time form of the current culture, to the second.
    std::string lastTime;
    // Day of the cycle that is next to be claimed, 1 to 7.
    int32_t currDay = 0;
    // Whether currDay can be claimed now; recomputed from lastTime by the rules.
    bool canClaimReward = false;
    // The same moment as lastTime in a form that every culture reads alike:
    // ISO 8601 local time with its UTC offset, "2026-03-10T09:00:00+01:00".
    // Empty in records written before it was kept; the rules then read
    // lastTime.
    std::string lastTimeIso;

    // A new record: lastTime (and lastTimeIso) = the present local time (the
    // game's wall clock) as text, day 1, claimable.
    static DailyRewardStore GetDefault();

    friend bool operator==(const DailyRewardStore&, const DailyRewardStore&) = default;
};

}  // namespace Velmora::DailyReward::Internals
