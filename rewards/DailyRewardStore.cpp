#include "rewards/DailyRewardStore.h"

#include "engine/data/CultureDateTime.h"
#include "engine/data/WallClock.h"

namespace Velmora::DailyReward::Internals {

DailyRewardStore DailyRewardStore::GetDefault() {
    DailyRewardStore record;
    record.lastTime = CultureDateTime::Current().Format(WallClock::Game().Now());
    record.currDay = 1;
    record.canClaimReward = true;
    return record;
}

}  // namespace Velmora::DailyReward::Internals
