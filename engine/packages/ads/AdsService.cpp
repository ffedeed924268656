/*
 * Plays the part of an ads service on a clock of its own, with delays and failures taken from its
 * options. Requests check the state and then either queue a callback at once or leave work with a
 * due time. OnAnimate advances the clock, finishes initialisation, loads and the running show, and
 * then delivers the callbacks that are due, so listeners are called from there and not from inside
 * a request. The expected order is Initialize, Load, Show, and each successful show uses up its
 * load. A call made too early is answered with a failure callback.
 */
#include "engine/packages/ads/AdsService.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Returns a view into the caller's text, so the result lives no longer than that text. Text made
// up of blanks gives an empty view.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Accepts the text only if the whole of it is a number: "1.5" passes, while "1.5s", "" and "-1"
// are refused. The isfinite test is needed because from_chars also reads "inf" and "nan". On
// failure out keeps its old value.
bool ParseSeconds(std::string_view key, std::string_view text, float& out, std::string& error) {
    float v = 0.0f;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < 0.0f) {
        error = "ads setting '" + std::string(key) + "': expected seconds (a number of at least 0), got '" +
                std::string(text) + "'";
        return false;
    }
    out = v;
    return true;
}

// A listener that is already gone when the request is made would never hear
// of it: say so now rather than leave a silent gap.
template <class T>
void WarnIfGone(const AdsListenerRef<T>& listener, std::string_view request) {
    // Given without Get means a listener was passed but has since been destroyed; passing nullptr
    // on purpose gives no warning.
    if (listener.Given() && !listener.Get())
        Log::Warningf("Ads service: the listener of this {} request is already gone; it will hear nothing",
                      request);
}

}  // namespace

AdsService::AdsService(Engine& engine) : EngineSystem(engine) {
    queue_.reserve(16);
    due_.reserve(16);
    // An unset or empty variable leaves the default options. One bad entry discards the whole
    // string, including the valid pairs before it, because Configure applies all or nothing.
    if (const char* env = std::getenv("CITYBUS_ADS"); env && *env) {
        std::string error;
        if (!Configure(env, error)) Log::Errorf("CITYBUS_ADS is ignored: {}", error);
    }
}

// Gives nullptr while no engine is current, so callers have to check the result.
AdsService* AdsService::Current() {
    Engine* engine = Engine::Current();
    return engine ? &engine->GetSystem<AdsService>() : nullptr;
}

// ---- requests ---------------------------------------------------------------

void AdsService::Initialize(const std::string& gameId, bool testMode,
                            AdsListenerRef<AdsInitializationListener> listener) {
    WarnIfGone(listener, "initialisation");
    // Once initialised, a further call changes nothing, neither the game nor the test mode, but
    // its listener still hears of a completed initialisation in a later frame step.
    if (state_ == State::Initialized) {
        if (gameId != gameId_)
            Log::Warningf("Ads service: already initialised with game '{}'; '{}' is not used", gameId_,
                          gameId);
        Callback c;
        c.kind = Kind::InitComplete;
        c.init = std::move(listener);
        Queue(std::move(c), 0.0);
        return;
    }
    if (state_ == State::Initializing) {
        if (gameId != gameId_)
            Log::Warningf("Ads service: an initialisation for game '{}' is under way; '{}' waits for it",
                          gameId_, gameId);
        // Joins the initialisation under way: this listener gets the same outcome at the same time
        // as the first one.
        initWaiting_.push_back(std::move(listener));
        return;
    }
    // The refusal leaves state_ as it was, so a later call with a proper identifier can still
    // start.
    if (gameId.empty()) {
        Log::Warning("Ads service: initialisation refused, the game identifier is empty");
        Callback c;
        c.kind = Kind::InitFailed;
        c.code = static_cast<int>(AdsInitializationError::InvalidArgument);
        c.message = "the game identifier is empty";
        c.init = std::move(listener);
        Queue(std::move(c), 0.0);
        return;
    }
    state_ = State::Initializing;
    gameId_ = gameId;
    testMode_ = testMode;
    initDue_ = clock_ + options_.initializationDelay;
    // The outcome is fixed at the start; a Configure call during the delay does not alter an
    // initialisation already begun.
    initFails_ = options_.failInitialization;
    initWaiting_.clear();
    initWaiting_.push_back(std::move(listener));
    Log::Infof("Ads service: initialising game '{}'{}", gameId_, testMode_ ? " in test mode" : "");
}

void AdsService::Load(const std::string& placementId, AdsListenerRef<AdsLoadListener> listener) {
    WarnIfGone(listener, "load");
    // Moves the listener into the callback, so it can be used once per call; every use below
    // returns straight away.
    auto fail = [&](AdsLoadError error, std::string message) {
        Callback c;
        c.kind = Kind::LoadFailed;
        c.placementId = placementId;
        c.code = static_cast<int>(error);
        c.message = std::move(message);
        c.load = std::move(listener);
        Queue(std::move(c), 0.0);
    };
    if (placementId.empty()) return fail(AdsLoadError::InvalidArgument, "the placement identifier is empty");
    if (state_ != State::Initialized)
        return fail(AdsLoadError::NotInitialized, "the ads service is not initialised");
    // Already loaded: the listener is told so and no second load is made, so repeated loads do not
    // add up to several shows.
    if (IsLoaded(placementId)) {
        Callback c;
        c.kind = Kind::Loaded;
        c.placementId = placementId;
        c.load = std::move(listener);
        Queue(std::move(c), 0.0);
        return;
    }
    // One timer serves all requests for a placement. With a delay of 0.5, a Load at clock 10.0 is
    // due at 10.5, and a second one at 10.3 adds its listener and is also answered at 10.5.
    const bool underWay = std::any_of(loading_.begin(), loading_.end(),
                                      [&](const PendingLoad& p) { return p.placementId == placementId; });
    if (!underWay)
        loading_.push_back(PendingLoad{placementId, clock_ + options_.loadDelay, options_.failLoad});
    loadWaiting_.emplace_back(placementId, std::move(listener));
}

bool AdsService::IsLoaded(std::string_view placementId) const {
    return std::find(loaded_.begin(), loaded_.end(), placementId) != loaded_.end();
}

// Reports the failure without touching loaded_ or the show in progress, so a refused request costs
// the caller nothing.
void AdsService::ShowFailed(const std::string& placementId, AdsShowError error, std::string message,
                            AdsListenerRef<AdsShowListener> listener) {
    Log::Infof("Ads service: '{}' cannot be shown: {}", placementId, message);
    Callback c;
    c.kind = Kind::ShowFailed;
    c.placementId = placementId;
    c.code = static_cast<int>(error);
    c.message = std::move(message);
    c.show = std::move(listener);
    Queue(std::move(c), 0.0);
}

void AdsService::Show(const std::string& placementId, AdsListenerRef<AdsShowListener> listener) {
    WarnIfGone(listener, "show");
    // The first check that fails decides the error: asking for an unloaded placement while another
    // ad runs gives AlreadyShowing, not NotReady.
    if (placementId.empty())
        return ShowFailed(placementId, AdsShowError::InvalidArgument, "the placement identifier is empty",
                          std::move(listener));
    if (state_ != State::Initialized)
        return ShowFailed(placementId, AdsShowError::NotInitialized, "the ads service is not initialised",
                          std::move(listener));
    if (showing_)
        return ShowFailed(placementId, AdsShowError::AlreadyShowing, "another ad is on screen",
                          std::move(listener));
    auto it = std::find(loaded_.begin(), loaded_.end(), placementId);
    if (it == loaded_.end())
        return ShowFailed(placementId, AdsShowError::NotReady,
                          "the placement '" + placementId + "' is not loaded", std::move(listener));
    // Tested before the load is erased, so a placement that fails to play stays loaded and can be
    // tried again.
    if (options_.failShow)
        return ShowFailed(placementId, AdsShowError::VideoPlayerError, "the ad could not be played",
                          std::move(listener));
    loaded_.erase(it);  // a show uses its load up
    showing_ = true;
    show_.placementId = placementId;
    show_.elapsed = 0.0;
    show_.duration = options_.showDuration;
    show_.testMode = testMode_;
    // Copied, not moved, because the started callback below needs the listener too; this copy
    // serves later clicks and the end of the show.
    showListener_ = listener;
    Log::Infof("Ads service: showing '{}'", placementId);
    Callback c;
    c.kind = Kind::ShowStarted;
    c.placementId = placementId;
    c.show = std::move(listener);
    Queue(std::move(c), 0.0);
}

// A click does not end the show, and each click queues its own callback.
void AdsService::ClickShow() {
    if (!showing_) return;
    Callback c;
    c.kind = Kind::ShowClicked;
    c.placementId = show_.placementId;
    c.show = showListener_;
    Queue(std::move(c), 0.0);
}

bool AdsService::CloseShow() {
    if (!showing_) return false;
    // The state comes from the show itself; the completion setting is not consulted when the
    // player closes the ad.
    FinishShow(show_.canComplete() ? AdsShowCompletionState::Completed : AdsShowCompletionState::Skipped);
    return true;
}

bool AdsService::EndShow(AdsShowCompletionState state) {
    if (!showing_) return false;
    FinishShow(state);
    return true;
}

// All endings come through here. showing_ is cleared before the callback is delivered, so a
// listener told of the end can ask for the next show, provided its placement has been loaded
// again.
void AdsService::FinishShow(AdsShowCompletionState state) {
    Log::Infof("Ads service: '{}' ended ({})", show_.placementId, ToString(state));
    Callback c;
    c.kind = Kind::ShowCompleted;
    c.placementId = show_.placementId;
    c.code = static_cast<int>(state);
    c.show = std::move(showListener_);
    // Moving an AdsListenerRef empties its weak pointer but leaves the raw pointer set, so Given
    // would still be true; the assignment clears both.
    showListener_ = nullptr;
    showing_ = false;
    Queue(std::move(c), 0.0);
}

// ---- placeholder layout -----------------------------------------------------

Rect AdsService::BannerRect(Vec2 screen) const {
    // Sizes are set for a screen 720 high and scale with the height. At 1280x720 the banner is
    // 468x60, and centred it starts at x = 406. At 720x1280 the scaled width would be 832, so it
    // is cut to the screen's 720.
    const float scale = screen.y > 0.0f ? screen.y / 720.0f : 1.0f;
    const float w = std::min(screen.x, 468.0f * scale);
    const float h = 60.0f * scale;
    float x = (screen.x - w) * 0.5f;
    // y counts upwards from the bottom edge, so the bottom positions keep this 0 and the top ones
    // use screen.y - h.
    float y = 0.0f;
    switch (banner_.position) {
        case BannerPosition::TopLeft:
            x = 0.0f;
            y = screen.y - h;
            break;
        case BannerPosition::TopCenter:
            y = screen.y - h;
            break;
        case BannerPosition::TopRight:
            x = screen.x - w;
            y = screen.y - h;
            break;
        case BannerPosition::BottomLeft:
            x = 0.0f;
            break;
        case BannerPosition::BottomCenter:
            break;
        case BannerPosition::BottomRight:
            x = screen.x - w;
            break;
        case BannerPosition::Center:
            y = (screen.y - h) * 0.5f;
            break;
    }
    return {x, y, w, h};
}

Rect AdsService::CloseControlRect(Vec2 screen) const {
    // Uses the banner's scaling. At 1280x720 the control is a 64 pixel square with its corner at
    // (1200, 640), leaving 16 pixels to the top and right edges.
    const float scale = screen.y > 0.0f ? screen.y / 720.0f : 1.0f;
    const float size = 64.0f * scale, margin = 16.0f * scale;
    return {screen.x - margin - size, screen.y - margin - size, size, size};
}

// While a show runs it takes every press, either as a close or as a click, and true tells the
// caller so. False means that no show is on.
bool AdsService::PressAt(Vec2 screen, Vec2 point) {
    if (!showing_) return false;
    if (CloseControlRect(screen).Contains(point))
        CloseShow();
    else
        ClickShow();
    return true;
}

// ---- banner -----------------------------------------------------------------

void AdsService::SetBannerPosition(BannerPosition position) {
    banner_.position = position;
}

void AdsService::ShowBanner(const std::string& placementId) {
    if (placementId.empty()) {
        Log::Warning("Ads service: a banner needs a placement identifier");
        return;
    }
    // requested records the wish and visible the result. Asked for before initialisation, the
    // banner stays hidden, and FinishInitialization repeats the call from the stored identifier.
    banner_.requested = true;
    banner_.placementId = placementId;
    banner_.visible = state_ == State::Initialized && !options_.failShow;
    if (state_ == State::Initialized && options_.failShow)
        Log::Infof("Ads service: the banner '{}' could not be shown", placementId);
    else if (!banner_.visible)
        Log::Infof("Ads service: the banner '{}' appears once the service is initialised", placementId);
}

void AdsService::HideBanner() {
    // Clearing requested as well keeps a pending initialisation from bringing the banner back.
    banner_.requested = false;
    banner_.visible = false;
}

// ---- the frame step ---------------------------------------------------------

void AdsService::Queue(Callback callback, double delay) {
    // Even with no delay the callback waits for OnAnimate to deliver it; the order number keeps
    // callbacks with equal times in the order they were queued.
    callback.due = clock_ + delay;
    callback.order = nextOrder_++;
    queue_.push_back(std::move(callback));
}

void AdsService::FinishInitialization() {
    const bool fails = initFails_;
    // A failure goes back to NotInitialized, so Initialize can be called again.
    state_ = fails ? State::NotInitialized : State::Initialized;
    if (fails)
        Log::Infof("Ads service: initialisation of game '{}' failed", gameId_);
    else
        Log::Infof("Ads service: game '{}' initialised", gameId_);
    for (auto& listener : initWaiting_) {
        Callback c;
        c.kind = fails ? Kind::InitFailed : Kind::InitComplete;
        if (fails) {
            c.code = static_cast<int>(AdsInitializationError::InternalError);
            c.message = "the ads service could not be reached";
        }
        c.init = std::move(listener);
        Queue(std::move(c), 0.0);
    }
    initWaiting_.clear();
    // After a failed initialisation this leaves the banner hidden but still requested, ready for
    // the next attempt.
    if (banner_.requested) ShowBanner(banner_.placementId);
}

void AdsService::FinishLoads() {
    // The index moves on only past loads that are not yet due; after an erase the next load has
    // slid into the same place.
    for (size_t i = 0; i < loading_.size();) {
        if (loading_[i].due > clock_) {
            ++i;
            continue;
        }
        // Taken out before the erase, since the identifier and outcome are needed below.
        const PendingLoad done = std::move(loading_[i]);
        loading_.erase(loading_.begin() + static_cast<std::ptrdiff_t>(i));
        // Keeps each placement in the list at most once, so the single erase in Show really uses
        // it up.
        if (!done.fails && !IsLoaded(done.placementId)) loaded_.push_back(done.placementId);
        for (auto it = loadWaiting_.begin(); it != loadWaiting_.end();) {
            if (it->first != done.placementId) {
                ++it;
                continue;
            }
            Callback c;
            c.kind = done.fails ? Kind::LoadFailed : Kind::Loaded;
            c.placementId = done.placementId;
            if (done.fails) {
                c.code = static_cast<int>(AdsLoadError::NoFill);
                c.message = "no ad is available for the placement";
            }
            c.load = std::move(it->second);
            Queue(std::move(c), 0.0);
            it = loadWaiting_.erase(it);
        }
    }
}

void AdsService::OnAnimate(float /*dt*/, float unscaledDt) {
    // Unscaled time keeps delays and shows running when game time is slowed or stopped.
    clock_ += unscaledDt;
    // The small tolerance absorbs rounding in the summed frame times, which could otherwise put
    // the finish one frame late. This and the steps below come before the delivery, so their
    // callbacks go out in the same frame.
    if (state_ == State::Initializing && clock_ + 1e-9 >= initDue_) FinishInitialization();
    if (!loading_.empty()) FinishLoads();
    if (showing_) {
        show_.elapsed += unscaledDt;
        // An interactive show does not end by time; it lasts until CloseShow or EndShow is called.
        if (!options_.interactive && show_.elapsed + 1e-9 >= show_.duration)
            FinishShow(options_.forcedCompletion.value_or(AdsShowCompletionState::Completed));
    }
    if (queue_.empty()) return;

    // Take what is due now; callbacks raised while these run wait for a later frame.
    due_.clear();
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->due <= clock_ + 1e-9) {
            due_.push_back(std::move(*it));
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
    // Even a show of zero length reports its start first: the start was queued at an earlier clock
    // time, or with a lower order number.
    std::stable_sort(due_.begin(), due_.end(), [](const Callback& a, const Callback& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // Listeners may make new requests from inside their callbacks: these add to queue_, not to the
    // list being walked here.
    for (size_t i = 0; i < due_.size(); ++i) Deliver(due_[i]);
    due_.clear();
}

// code holds an enumeration value as an int, and kind says which enumeration to cast it back to,
// so both must be set together when queuing. The listener is looked up at this moment, so one
// destroyed by an earlier callback of the same frame is skipped.
void AdsService::Deliver(Callback& c) {
    switch (c.kind) {
        case Kind::InitComplete:
            if (auto* l = c.init.Get()) l->OnInitializationComplete();
            break;
        case Kind::InitFailed:
            if (auto* l = c.init.Get())
                l->OnInitializationFailed(static_cast<AdsInitializationError>(c.code), c.message);
            break;
        case Kind::Loaded:
            if (auto* l = c.load.Get()) l->OnPlacementLoaded(c.placementId);
            break;
        case Kind::LoadFailed:
            if (auto* l = c.load.Get())
                l->OnPlacementLoadFailed(c.placementId, static_cast<AdsLoadError>(c.code), c.message);
            break;
        case Kind::ShowFailed:
            if (auto* l = c.show.Get())
                l->OnShowFailed(c.placementId, static_cast<AdsShowError>(c.code), c.message);
            break;
        case Kind::ShowStarted:
            if (auto* l = c.show.Get()) l->OnShowStarted(c.placementId);
            break;
        case Kind::ShowClicked:
            if (auto* l = c.show.Get()) l->OnShowClicked(c.placementId);
            break;
        case Kind::ShowCompleted:
            if (auto* l = c.show.Get())
                l->OnShowCompleted(c.placementId, static_cast<AdsShowCompletionState>(c.code));
            break;
    }
}

// ---- settings ---------------------------------------------------------------

bool AdsService::Configure(std::string_view settings, std::string& error) {
    // Works on a copy that starts from the current options: keys that are not mentioned keep their
    // values, and an error return leaves options_ unchanged.
    AdsServiceOptions o = options_;
    while (!settings.empty()) {
        const size_t semi = settings.find(';');
        std::string_view pair = Trim(settings.substr(0, semi));
        settings = semi == std::string_view::npos ? std::string_view{} : settings.substr(semi + 1);
        if (pair.empty()) continue;
        const size_t eq = pair.find('=');
        if (eq == std::string_view::npos) {
            error = "ads setting '" + std::string(pair) + "' is not of the form key=value";
            return false;
        }
        const std::string_view key = Trim(pair.substr(0, eq));
        const std::string_view value = Trim(pair.substr(eq + 1));
        if (key == "fail") {
            // Each fail entry replaces the whole set: "fail=load;fail=show" leaves only shows
            // failing, and "fail=none" or an empty list clears all three.
            o.failInitialization = o.failLoad = o.failShow = false;
            std::string_view list = value;
            while (!list.empty()) {
                const size_t comma = list.find(',');
                const std::string_view item = Trim(list.substr(0, comma));
                list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
                if (item == "init")
                    o.failInitialization = true;
                else if (item == "load")
                    o.failLoad = true;
                else if (item == "show")
                    o.failShow = true;
                else if (item != "none" && !item.empty()) {
                    error = "ads setting 'fail': unknown failure '" + std::string(item) +
                            "' (expected init, load, show or none)";
                    return false;
                }
            }
        } else if (key == "init_delay") {
            if (!ParseSeconds(key, value, o.initializationDelay, error)) return false;
        } else if (key == "load_delay") {
            if (!ParseSeconds(key, value, o.loadDelay, error)) return false;
        } else if (key == "show_seconds") {
            if (!ParseSeconds(key, value, o.showDuration, error)) return false;
        } else if (key == "completion") {
            // Applies to shows that run out their time; without this setting they end as
            // completed.
            if (value == "skipped")
                o.forcedCompletion = AdsShowCompletionState::Skipped;
            else if (value == "completed")
                o.forcedCompletion = AdsShowCompletionState::Completed;
            else if (value == "indeterminate")
                o.forcedCompletion = AdsShowCompletionState::Indeterminate;
            else {
                error = "ads setting 'completion': expected skipped, completed or indeterminate, got '" +
                        std::string(value) + "'";
                return false;
            }
        } else if (key == "interactive") {
            if (value == "1" || value == "true")
                o.interactive = true;
            else if (value == "0" || value == "false")
                o.interactive = false;
            else {
                error = "ads setting 'interactive': expected 0 or 1, got '" + std::string(value) + "'";
                return false;
            }
        } else {
            error = "unknown ads setting '" + std::string(key) + "'";
            return false;
        }
    }
    // Reached only when every entry was valid.
    options_ = o;
    return true;
}
