// DailyRewardManager: the daily-reward screen. It shows each day's button in
// its state (claimable, claimed, ahead), arms the claimable day's button with
// the claim, counts down to the next claim on a label once a second, and pays
// the claimed reward: once into "TotalCash" (CollectReward) or doubled
// through a rewarded video of the ads adapter (Collect2XReward), which pays
// when the video's show completes.
//
// There is one live manager (Instance); a second one made while it lives
// destroys itself at once and takes no part in anything.
//
// The collect flow is scene wiring: a successful claim invokes the claimed
// button's onClick, whose actions set the day's amount with SetRewardCash and
// offer CollectReward and Collect2XReward.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TimedSequence.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "rewards/AdsManager.h"
#include "rewards/DailyRewardBtn.h"

#include <cstdint>
#include <vector>

namespace Velmora::DailyReward {

class DailyRewardManager : public Component {
  public:
    // The single live manager; null when there is none.
    static DailyRewardManager* Instance();

    Ref<Text> timeCounterText;      // the countdown label; may be absent
    int32_t cash = 0;               // the amount of the reward being collected
    bool isInitialized = false;     // the component has started
    bool canRefreshUI = true;       // gate of the periodic refresh
    Ref<DailyRewardBtn> activeBtn;  // the button found claimable by the latest refresh
    Ref<AdsManager> adsManager;     // the ads adapter for the doubled reward

    static constexpr int32_t kMaxDays = 7;
    static constexpr float kTickSeconds = 1.0f;  // of scaled game time

    // --- Operations (scene events call these by name) -------------------------
    void SetRewardCash(int32_t val);
    // Adds cash to "TotalCash" (held at the 32-bit limit), then invokes
    // onRewardCollect of the active button.
    void CollectReward();
    // Asks the ads adapter for a rewarded video paying 2 x cash when its show
    // completes, then at once invokes on2XRewardCollect of the active button.
    // Adds nothing itself. Without an adapter it is logged and nothing happens.
    void Collect2XReward();

    // --- Lifecycle -------------------------------------------------------------
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    // The refresh of the buttons: each registered button in its state; the
    // claimable one becomes activeBtn and carries the claim action.
    void Init();
    // Adds the claim action to the UI button of `day`, unless it carries this
    // manager's claim action already (one click claims once either way). The
    // action claims only while the button's day is the current day.
    void ArmClaim(DailyRewardBtn& day);
    void StartCountTimer();
    TimedSequence CountTimer();

    struct Armed {
        Ref<Button> button;
        size_t listenersAfter = 0;  // the button's listener count right after arming
    };
    std::vector<Armed> armed_;
    SequenceHandle countTimer_;
    bool duplicate_ = false;  // made while another manager lived: destroyed at once
};

}  // namespace Velmora::DailyReward
