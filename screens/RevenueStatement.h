// RevenueStatement: the money of a finished route as the level-complete
// screen shows it: the route's job money, the passenger-comfort money, a time
// bonus of one dollar for each full half second left on the countdown, and
// their total. Sums stop at the 32-bit limits instead of wrapping round.
#pragma once

#include <cstdint>
#include <string>

struct RevenueStatement {
    int32_t jobMoney = 0;
    int32_t pessengerComfortMoney = 0;
    int32_t timeBonusMoney = 0;
    int32_t totalRevenueMoney = 0;

    static RevenueStatement Make(int32_t routeCash, int32_t comfortMoney, float remainingTime);
    // floor(2 x remaining seconds), in single precision, held within the 32-bit range (0 for NaN).
    static int32_t TimeBonus(float remainingTime);
    // "$ " and the amount: "$ 400".
    static std::string Money(int32_t amount);
    // The route length and " KM": "120 KM".
    static std::string Distance(int32_t kilometres);
};
