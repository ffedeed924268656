// DailyRewardBtn: one day's button of the daily-reward screen. The screen's
// manager (DailyRewardManager) looks at every registered button on each
// refresh and invokes the scene-configured event of the day's state; the
// button of the claimable day gets a claim action on its UI button's click.
//
// Every button registers itself when it is made (Awake, before any Start of
// the scene), in the static registry shared by all buttons; a registry whose
// first entry is a button of an earlier load of the scene is started afresh.
// The manager empties the registry when it is destroyed.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneEvent.h"
#include "engine/ui/Button.h"

#include <cstdint>
#include <vector>

namespace Velmora::DailyReward {

class DailyRewardManager;

class DailyRewardBtn : public Component {
  public:
    // The registry of all day buttons, in the order they were made.
    static std::vector<Ref<DailyRewardBtn>>& dailyRewardBtns();

    Ref<Button> btn;                     // the UI button on the same object; found once by Init
    int32_t day = 0;                     // the day of the cycle this button stands for (1 to 7)
    SceneEvent OnClaimState;             // the day is claimable now
    SceneEvent OnClaimedState;           // the day is already claimed
    SceneEvent OnClaimUnAvailableState;  // the day lies ahead
    SceneEvent onRewardCollect;          // the reward was collected once
    SceneEvent on2XRewardCollect;        // the doubled collection was requested
    SceneEvent onClick;                  // a claim through this button succeeded
    bool isInitialized = false;          // btn has been looked up

    void Awake() override;

    // Once per button: looks up the UI button on its own object into btn.
    void Init();

  private:
    friend class DailyRewardManager;
    // The manager warns once per button that has no UI button to claim with.
    bool warnedNoButton_ = false;
};

}  // namespace Velmora::DailyReward
