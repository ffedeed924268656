/*
 * Plays a timed splash and reports how the ads service started. Start launches the Splash
 * coroutine, whose waits pace the tweens that FadeTo runs alongside it. The ads callbacks go
 * through DebugLog to one shared event, which puts off removals while it is invoking.
 */
#include "screens/SplashScreen.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/packages/ads/AdsService.h"
#include "rewards/AdsManager.h"

#include <fmt/format.h>
#include <algorithm>

// --- Debug event -----------------------------------------------------------------

SplashScreen::DebugEvent::Token SplashScreen::DebugEvent::Add(Handler handler) {
    // Tokens count up and are not reused, so an old token cannot remove a later subscriber.
    const Token token = next_++;
    entries_.push_back(Entry{token, std::move(handler)});
    return token;
}

bool SplashScreen::DebugEvent::Remove(Token token) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [token](const Entry& e) { return e.token == token && e.handler; });
    if (it == entries_.end()) return false;
    // Erasing here would shift later entries under the index in Invoke, so one would be skipped
    // and the last read would run past the end.
    if (invoking_ > 0)
        it->handler = nullptr;  // dropped when the invoke is over
    else
        entries_.erase(it);
    return true;
}

void SplashScreen::DebugEvent::Invoke(const std::string& msg) {
    // A depth count, not a flag: a handler may invoke again, and only the outermost call may
    // compact the list.
    ++invoking_;
    // By index and up to the count at the start: a subscriber may add or remove others.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (!entries_[i].handler) continue;
        // The copy also survives an Add from the handler, which may reallocate entries_.
        Handler handler = entries_[i].handler;  // it may remove itself while it runs
        handler(msg);
    }
    if (--invoking_ == 0) std::erase_if(entries_, [](const Entry& e) { return !e.handler; });
}

size_t SplashScreen::DebugEvent::Count() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.handler != nullptr; }));
}

SplashScreen::DebugEvent& SplashScreen::OnDebugLog() {
    static DebugEvent event;
    return event;
}

void SplashScreen::DebugLog(const std::string& msg) {
    OnDebugLog().Invoke(msg);
    Log::Info(msg);
}

// --- Lifecycle -------------------------------------------------------------------

void SplashScreen::Awake() {
    GAME_ID = AdsManager::RunningOnIPhone() ? _iOSGameId : _androidGameId;
    GetEngine().GetSystem<AdsService>().Initialize(GAME_ID, testMode, this);
}

void SplashScreen::Start() {
    StartSequence(Splash());
}

TimedSequence SplashScreen::Splash() {
    SetAlpha(splashText, 0.0f);
    SetAlpha(splashText1, 0.0f);
    FadeIn();
    // Counted from the start of the fade-in: with 3 seconds, the texts fade in for 1 and stay full
    // for 2. Below kFadeSeconds, the fade-out cuts the fade-in short.
    co_await Wait(fadingTime);
    FadeOut();
    // Lets the fade-out finish before the scene is replaced.
    co_await Wait(kFadeSeconds);
    if (loadLevel.empty()) {
        Log::Error("SplashScreen: no scene to load (loadLevel is empty); the splash stays");
        co_return;
    }
    GetEngine().LoadScene(loadLevel);
}

// --- Fades -----------------------------------------------------------------------

void SplashScreen::SetAlpha(const Ref<RichText>& text, float alpha) {
    if (RichText* t = text.Get()) t->color.a = alpha;
}

void SplashScreen::FadeTo(const Ref<RichText>& text, Tween& fade, float alpha) {
    // Stops the old fade first, or two tweens would write the same alpha.
    fade.Kill();
    if (!text) return;
    // The lambdas hold their own copy of the Ref and look the text up on each call, so a text that
    // is gone by then is skipped.
    fade = Tween::Float(
               this,
               [text] {
                   const RichText* t = text.Get();
                   return t ? t->color.a : 0.0f;
               },
               [text](float a) { SetAlpha(text, a); }, alpha, kFadeSeconds)
               .SetEase(Ease::Linear);
}

void SplashScreen::FadeIn() {
    FadeTo(splashText, fade_, 1.0f);
    FadeTo(splashText1, fade1_, 1.0f);
}

void SplashScreen::FadeOut() {
    FadeTo(splashText, fade_, 0.0f);
    FadeTo(splashText1, fade1_, 0.0f);
}

// --- Ads service -----------------------------------------------------------------

void SplashScreen::OnInitializationComplete() {
    DebugLog("Init Success");
}

void SplashScreen::OnInitializationFailed(AdsInitializationError error, const std::string& message) {
    DebugLog(fmt::format("Init Failed: [{0}]: {1}", ToString(error), message));
}
