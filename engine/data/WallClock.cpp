/*
 * Answers what time it is from one of two sources: a fixed time when one is set, otherwise the
 * system's local time plus an offset. Setting a time or returning to the system clears the offset,
 * so the two never combine. The JSON command checks its whole input before it changes the clock,
 * then reports the resulting time.
 */
#include "engine/data/WallClock.h"

#include <cmath>
#include <ctime>

WallClock& WallClock::Game() {
    static WallClock clock;
    return clock;
}

LocalDateTime WallClock::SystemNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm counts years from 1900 and months from 0. Its seconds can reach 60 for a leap second,
    // which IsValid would refuse, so they are held at 59.
    return LocalDateTime::Make(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                               tm.tm_sec > 59 ? 59 : tm.tm_sec);
}

LocalDateTime WallClock::Now() const {
    if (fixed_) return *fixed_;
    LocalDateTime now = SystemNow();
    return offsetSeconds_ == 0 ? now : now.AddSeconds(offsetSeconds_);
}

bool WallClock::Set(const LocalDateTime& t) {
    if (!t.IsValid()) return false;
    fixed_ = t;
    offsetSeconds_ = 0;
    return true;
}

void WallClock::Advance(int64_t seconds) {
    if (fixed_) {
        // A fixed clock moves its own time and leaves the offset at zero.
        fixed_ = fixed_->AddSeconds(seconds);
    } else if (__builtin_add_overflow(offsetSeconds_, seconds, &offsetSeconds_)) {
        // The failed addition has already stored a wrapped value, which is replaced here. Overflow
        // needs both terms to have the same sign, so the sign of `seconds` gives the direction.
        // Half the range is still far past year 9999, and Now() clamps it.
        offsetSeconds_ = seconds < 0 ? INT64_MIN / 2 : INT64_MAX / 2;
    }
}

void WallClock::UseSystem() {
    fixed_.reset();
    offsetSeconds_ = 0;
}

std::optional<LocalDateTime> WallClock::Apply(const nlohmann::ordered_json& command, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<LocalDateTime> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (!command.is_object()) return fail("the clock command must be a JSON object");
    auto set = command.find("set");
    auto advance = command.find("advance");
    if (set != command.end() && advance != command.end())
        return fail("give either \"set\" or \"advance\", not both");
    if (set != command.end()) {
        if (!set->is_string()) return fail("\"set\" must be a text YYYY-MM-DDTHH:MM:SS");
        std::optional<LocalDateTime> t = LocalDateTime::FromIso(set->get<std::string>());
        if (!t)
            return fail("\"set\" must be a local date and time YYYY-MM-DDTHH:MM:SS, got \"" +
                        set->get<std::string>() + "\"");
        // Cannot fail, because FromIso returns only valid times.
        Set(*t);
    } else if (advance != command.end()) {
        // Up to about 3,000 years either way, in whole seconds.
        constexpr double kLimit = 1e11;
        int64_t seconds = 0;
        if (advance->is_number_integer()) {
            // A large unsigned number is replaced by limit + 1 so that the range check below
            // refuses it. Read directly as int64_t, 18446744073709551615 would become -1 and pass.
            seconds =
                advance->is_number_unsigned() && advance->get<uint64_t>() > static_cast<uint64_t>(kLimit)
                    ? static_cast<int64_t>(kLimit) + 1
                    : advance->get<int64_t>();
        } else if (advance->is_number_float() && std::isfinite(advance->get<double>()) &&
                   advance->get<double>() == std::trunc(advance->get<double>()) &&
                   std::fabs(advance->get<double>()) <= kLimit) {
            // 3600.0 is accepted and 1.5 is not. The limit is tested before this cast because
            // converting an oversized double to an integer is undefined.
            seconds = static_cast<int64_t>(advance->get<double>());
        } else {
            return fail("\"advance\" must be a whole number of seconds");
        }
        if (seconds > static_cast<int64_t>(kLimit) || seconds < -static_cast<int64_t>(kLimit)) {
            return fail("\"advance\" is out of range");
        }
        Advance(seconds);
    }
    return Now();
}
