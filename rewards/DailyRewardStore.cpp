/*
 * Builds the record that a new cycle starts from. Both time texts are made from one clock reading,
 * so they cannot name two different moments.
 */
#include "rewards/DailyRewardStore.h"

#include "engine/data/CultureDateTime.h"
#include "engine/data/WallClock.h"
#include "rewards/DailyRewardUtil.h"

namespace Velmora::DailyReward::Internals {

DailyRewardStore DailyRewardStore::GetDefault() {
    DailyRewardStore record;
    const LocalDateTime now = WallClock::Game().Now();
    record.lastTime = CultureDateTime::Current().Format(now);
    record.lastTimeIso = Util::IsoWithOffset(now);
    record.currDay = 1;
    record.canClaimReward = true;
    return record;
}

}  // namespace Velmora::DailyReward::Internals
