/*
 * Works out the payout of a finished route and formats amounts for display. Make is the entry
 * point and takes its bonus from TimeBonus.
 */
#include "screens/RevenueStatement.h"

#include <algorithm>
#include <cmath>
#include <limits>

int32_t RevenueStatement::TimeBonus(float remainingTime) {
    const float doubled = std::floor(2.0f * remainingTime);
    // NaN fails both comparisons below and would reach the integer cast, which is undefined for
    // it.
    if (std::isnan(doubled)) return 0;
    // As a float the maximum rounds up to 2147483648, which no longer fits, hence >= and not >.
    if (doubled >= static_cast<float>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (doubled <= static_cast<float>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(doubled);
}

RevenueStatement RevenueStatement::Make(int32_t routeCash, int32_t comfortMoney, float remainingTime) {
    RevenueStatement s;
    s.jobMoney = routeCash;
    s.pessengerComfortMoney = comfortMoney;
    s.timeBonusMoney = TimeBonus(remainingTime);
    // Widened before adding, so three extreme amounts cannot overflow ahead of the clamp.
    const int64_t total = static_cast<int64_t>(s.jobMoney) + s.pessengerComfortMoney + s.timeBonusMoney;
    s.totalRevenueMoney = static_cast<int32_t>(
        std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    return s;
}

std::string RevenueStatement::Money(int32_t amount) {
    return "$ " + std::to_string(amount);
}

std::string RevenueStatement::Distance(int32_t kilometres) {
    return std::to_string(kilometres) + " KM";
}
