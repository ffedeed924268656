/*
 * Drives the daily-reward screen: Init shows each registered button the state of its day and arms
 * the claimable one, and a coroutine updates the countdown and repeats Init when a day becomes
 * claimable. A click goes through DailyRewardInternal, which saves the claim and then calls back
 * to refresh the screen. Claiming itself pays no cash; that happens in CollectReward or, through
 * the ads adapter, Collect2XReward. One manager at a time is the live one, and a duplicate stays
 * out of the shared state.
 */
#include "rewards/DailyRewardManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/store/SettingsStore.h"
#include "gameplay/StoreKeys.h"
#include "rewards/DailyRewardInternal.h"
#include "rewards/DailyRewardUtil.h"
#include "rewards/StoredTotals.h"

#include <algorithm>

namespace Velmora::DailyReward {

using Internals::DailyRewardInternal;
using Internals::DailyRewardStatus;

namespace {

Ref<DailyRewardManager>& InstanceRef() {
    static Ref<DailyRewardManager> instance;
    return instance;
}

// The longest stored text written to the log when the screen is enabled.
constexpr size_t kMaxLoggedRecord = 1024;

}  // namespace

// Answers null while the registered manager is being destroyed, so a new one can take its place in
// Awake.
DailyRewardManager* DailyRewardManager::Instance() {
    DailyRewardManager* m = InstanceRef().Get();
    return m && !m->IsDestroying() ? m : nullptr;
}

// --- Operations ---------------------------------------------------------------------

void DailyRewardManager::SetRewardCash(int32_t val) {
    cash = val;
}

// activeBtn is the button Init last found claimable. It is not reset by a claim, so the event
// still reaches the day just claimed.
void DailyRewardManager::CollectReward() {
    StoredTotals::Add(GetEngine().Store(), StoreKeys::TotalCash, cash);
    if (DailyRewardBtn* b = activeBtn.Get()) b->onRewardCollect.Invoke();
}

void DailyRewardManager::Collect2XReward() {
    AdsManager* ads = adsManager.Get();
    if (!ads) {
        Log::Warning("DailyRewardManager: no ads adapter is set; the doubled reward cannot be offered");
        return;
    }
    ads->Show2xRewardedAd(cash);  // pays 2 x cash when the show completes
    if (DailyRewardBtn* b = activeBtn.Get()) b->on2XRewardCollect.Invoke();
}

// --- Lifecycle ----------------------------------------------------------------------

void DailyRewardManager::Awake() {
    DailyRewardManager* live = Instance();
    if (live && live != this) {
        // The flag makes OnEnable, Start and OnDestroy return before they touch the log, the timer
        // or the shared button list.
        duplicate_ = true;
        GetScene().Destroy(this);
        return;
    }
    InstanceRef() = this;
}

void DailyRewardManager::OnEnable() {
    if (duplicate_) return;
    const std::string key = StoreKeys::DailyRewardStore;
    Log::Info(Internals::Util::Excerpt(GetEngine().Store().GetString(key), kMaxLoggedRecord));
    // False on an enable before Start, which does the first refresh itself; later enables restart
    // the timer that OnDisable stopped.
    if (isInitialized) {
        Init();
        StartCountTimer();
    }
}

void DailyRewardManager::Start() {
    if (duplicate_) return;
    isInitialized = true;
    StartCountTimer();
    Init();
}

void DailyRewardManager::OnDisable() {
    StopAllSequences();
}

void DailyRewardManager::OnDestroy() {
    StopAllSequences();
    if (duplicate_) return;  // it never took part; the live screen keeps its buttons
    DailyRewardBtn::dailyRewardBtns().clear();
    if (InstanceRef().Get() == this) InstanceRef() = nullptr;
}

// --- Refresh ------------------------------------------------------------------------

void DailyRewardManager::Init() {
    // A copy: the events invoked below may make or destroy buttons.
    const std::vector<Ref<DailyRewardBtn>> buttons = DailyRewardBtn::dailyRewardBtns();
    for (const Ref<DailyRewardBtn>& ref : buttons) {
        DailyRewardBtn* b = ref.Get();
        if (!b || b->IsDestroying()) continue;
        b->Init();
        // Reads the claimability as last computed. With day 3 current and claimable, days 1 and 2
        // show as claimed, day 3 gets armed and days 4 to 7 lie ahead.
        const auto [canClaim, status] = DailyRewardInternal::GetDailyRewardStatus(b->day);
        if (status == DailyRewardStatus::UNCLAIMED_UNAVAILABLE) {
            b->OnClaimUnAvailableState.Invoke();
        } else if (status == DailyRewardStatus::CLAIMED) {
            b->OnClaimedState.Invoke();
        } else if (canClaim) {
            activeBtn = b;
            b->OnClaimState.Invoke();
            if (ref.Get()) ArmClaim(*b);  // the state's actions may have destroyed it
        }
        // Claimable day, not claimable yet: nothing; it keeps its previous look.
    }
}

// Adds the claim action to the day's UI button once, however often Init runs, by remembering the
// listener count right after adding. If that count was 2 and the listeners were since removed, 0
// is below 2 and the action is added again.
void DailyRewardManager::ArmClaim(DailyRewardBtn& day) {
    Button* button = day.btn.Get();
    if (!button) {
        if (!day.warnedNoButton_) {
            day.warnedNoButton_ = true;
            Log::Warningf("DailyRewardManager: the button of day {} on '{}' has no UI button to claim with",
                          day.day, day.Object().Name());
        }
        return;
    }
    // Done before the search, since erasing would invalidate the iterator used further down.
    std::erase_if(armed_, [](const Armed& a) { return !a.button; });
    auto it = std::find_if(armed_.begin(), armed_.end(), [&](const Armed& a) { return a.button == button; });
    // Armed already, unless someone has taken the button's listeners away since.
    if (it != armed_.end() && button->onClick.ListenerCount() >= it->listenersAfter) return;

    // The action holds references instead of raw pointers, because the listener can outlive both
    // the manager and the day's component.
    Ref<DailyRewardManager> self = this;
    Ref<DailyRewardBtn> clicked = &day;
    button->onClick.AddListener([self, clicked] {
        // The action stays on the button after its day; it claims only for the
        // current day, so that an older day's button cannot claim (and pay) today's.
        DailyRewardBtn* b = clicked.Get();
        if (!b || DailyRewardInternal::GetDailyRewardStatus(b->day).second !=
                      DailyRewardStatus::UNCLAIMED_AVAILABLE)
            return;
        // Does nothing, callback included, when a whole day has not passed. Otherwise the current
        // day has already moved on when the callback runs, so Init shows the new state before the
        // day's onClick event fires.
        DailyRewardInternal::ClaimTodayReward(
            [self, clicked] {
                if (DailyRewardManager* m = self.Get()) m->Init();
                if (DailyRewardBtn* day = clicked.Get()) day->onClick.Invoke();
            },
            kMaxDays);
    });
    if (it != armed_.end())
        it->listenersAfter = button->onClick.ListenerCount();
    else
        armed_.push_back(Armed{button, button->onClick.ListenerCount()});
}

// --- Periodic refresh ---------------------------------------------------------------

void DailyRewardManager::StartCountTimer() {
    // Start and OnEnable both come here, so the earlier sequence is stopped first to keep a single
    // countdown running.
    StopSequence(countTimer_);
    countTimer_ = StartSequence(CountTimer());
}

TimedSequence DailyRewardManager::CountTimer() {
    for (;;) {
        // Waiting comes first, so the label gets its first text one tick after the start. The loop
        // has no exit of its own and ends when the sequence is stopped.
        co_await Wait(kTickSeconds);
        if (Text* label = timeCounterText.Get()) label->SetText(DailyRewardInternal::NextRewardTimer());
        // CanClaimTodayReward recomputes the claimability that Init then reads, so it has to run
        // first.
        if (DailyRewardInternal::CanClaimTodayReward() && canRefreshUI) {
            canRefreshUI = false;
            Init();
        } else {
            // Allows the next refresh; while a day stays claimable, Init therefore runs on every
            // other tick.
            canRefreshUI = true;
        }
    }
}

}  // namespace Velmora::DailyReward
