// DailyRewardInternal: the rules of the daily reward, on the one record in
// memory.
//
// The record is loaded once per run of the game (one engine: the state lives
// with the running engine and is made with it), the first time any operation
// here is used:
//   - a stored record whose last claim lies less than two whole days away
//     (either way of the clock) is kept, and its claimability recomputed;
//   - otherwise (no record, or two whole days or more) the run starts fresh:
//     day 1, claimable, time = now, the countdown shows "AVAILABLE". Nothing
//     is written until the first claim.
// A stored text that is not a usable record is logged and treated as no
// record: a fresh cycle at day 1. That covers text that is not the record's
// JSON, a day outside 1 to 7, and a time that does not read in the current
// culture's form (for instance after the device's culture changed between
// runs). The record is the only thing the module keeps; the player's cash
// lives under "TotalCash" and is never touched here.
//
// A claim is possible once a whole day (24 hours) has passed since the last
// one, counted either way of the clock (a clock set back by a day also
// counts). Claiming moves to the next day, after day `maxDays` back to 1.
//
// Game thread only.
#pragma once

#include "rewards/DailyRewardStatus.h"
#include "rewards/DailyRewardStore.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace Velmora::DailyReward::Internals {

class DailyRewardInternal {
  public:
    DailyRewardInternal() = delete;

    static constexpr const char* kAvailable = "AVAILABLE";
    static constexpr int32_t kCycleDays = 7;  // the days of a stored record's cycle

    // (can claim, status) of `day` against the current day; claimability is
    // not recomputed.
    static std::pair<bool, DailyRewardStatus> GetDailyRewardStatus(int32_t day);

    // Claims the current day when it is claimable now: saves the record and
    // then calls `refresh`. Otherwise nothing happens (nothing saved, no call).
    static void ClaimTodayReward(const std::function<void()>& refresh, int32_t maxDays);

    // "AVAILABLE" while a claim is possible (or the record is fresh), else the
    // time left until the next claim as "H:M:S" without leading zeros, the
    // seconds running from 60 down to 1 ("23:59:60" within the second of a claim).
    static std::string NextRewardTimer();

    // Recomputes claimability and answers it.
    static bool CanClaimTodayReward();

    // Recomputes canClaimReward from lastTime (not while the record is fresh).
    static void UpdateStore();

    // --- The static state (of the running engine) ---------------------------
    // "VELMORA_DAILYREWARD_STORE".
    static const std::string& dailyRewardStoreKey();
    // The record in memory; every rule works on it.
    static DailyRewardStore& store();
    // The record was freshly made in this run (no usable stored record, or the
    // streak broke); cleared by the first claim.
    static bool isInitialized();
};

}  // namespace Velmora::DailyReward::Internals
