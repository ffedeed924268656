// The money of the level-complete statement: one dollar of time bonus per
// full half second left, job money, comfort money and the total, and the
// texts the statement shows.
#include "screens/RevenueStatement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
}  // namespace

TEST(RevenueStatementTest, TimeBonusAndTotal) {
    struct Case {
        int32_t cash;
        int32_t comfort;
        float left;
        int32_t bonus;
        int32_t total;
    } cases[] = {
        {400, 0, 37.8f, 75, 475},         // 75.6 rounded down
        {400, 0, 0.0f, 0, 400},           // the countdown never goes below 0
        {400, 0, 0.4f, 0, 400},           // floor of 0.8
        {400, 0, 0.5f, 1, 401},           // a full half second
        {400, 25, 10.0f, 20, 445},        // the comfort money enters the total
        {kMax, 0, 10.0f, 20, kMax},       // the total stops at the limit
        {kMax, kMax, 5e9f, kMax, kMax},   // so does a bonus too large for 32 bits
        {kMin, -1, 0.0f, 0, kMin},        // and at the lower limit
        {400, 0, std::nanf(""), 0, 400},  // a broken countdown earns nothing
    };
    for (const Case& c : cases) {
        const RevenueStatement s = RevenueStatement::Make(c.cash, c.comfort, c.left);
        EXPECT_EQ(s.jobMoney, c.cash) << c.left;
        EXPECT_EQ(s.pessengerComfortMoney, c.comfort) << c.left;
        EXPECT_EQ(s.timeBonusMoney, c.bonus) << c.left;
        EXPECT_EQ(s.totalRevenueMoney, c.total) << c.cash << " " << c.left;
    }
}

TEST(RevenueStatementTest, Texts) {
    EXPECT_EQ(RevenueStatement::Money(400), "$ 400");
    EXPECT_EQ(RevenueStatement::Money(0), "$ 0");
    EXPECT_EQ(RevenueStatement::Distance(120), "120 KM");
    EXPECT_EQ(RevenueStatement::Distance(48), "48 KM");
}
