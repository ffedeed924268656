// DailyRewardStatus: how a day's button of the daily reward stands against the
// current day of the seven-day cycle.
#pragma once

namespace Velmora::DailyReward::Internals {

enum class DailyRewardStatus : int {
    UNCLAIMED_AVAILABLE = 0,    // the button's day is the current day of the cycle
    UNCLAIMED_UNAVAILABLE = 1,  // the button's day lies ahead of the current day
    CLAIMED = 2,                // the button's day lies behind (claimed in this cycle)
};

}  // namespace Velmora::DailyReward::Internals
