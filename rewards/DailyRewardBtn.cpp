/*
 * Keeps the shared list of day buttons, which Awake fills and the manager's refresh walks.
 */
#include "rewards/DailyRewardBtn.h"

#include "engine/core/SceneObject.h"

namespace Velmora::DailyReward {

std::vector<Ref<DailyRewardBtn>>& DailyRewardBtn::dailyRewardBtns() {
    static std::vector<Ref<DailyRewardBtn>> registry;
    return registry;
}

void DailyRewardBtn::Awake() {
    std::vector<Ref<DailyRewardBtn>>& registry = dailyRewardBtns();
    if (!registry.empty()) {
        DailyRewardBtn* first = registry.front().Get();
        if (!first || first->IsDestroying()) registry.clear();  // left over from an earlier load
    }
    registry.emplace_back(this);
    Init();
}

// Awake and the manager's refresh both call this; the flag limits the lookup to the first call,
// even if that found no Button.
void DailyRewardBtn::Init() {
    if (isInitialized) return;
    btn = GetComponent<Button>();
    isInitialized = true;
}

}  // namespace Velmora::DailyReward
