// Adding to the stored totals: read, add, write, and no wrap-round at the 32-bit limits.
#include "engine/store/SettingsStore.h"
#include "rewards/StoredTotals.h"

#include <gtest/gtest.h>

#include <limits>

TEST(StoredTotalsTest, AddsAndStopsAtTheLimits) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        bool stored;
        int32_t before, amount, after;
    } cases[] = {
        {false, 0, 475, 475},         // a missing key reads 0
        {true, 1000, 475, 1475},      //
        {true, kMax - 10, 10, kMax},  // exactly the limit
        {true, kMax - 10, 11, kMax},  // one past it stops there
        {true, kMax, kMax, kMax},     //
        {true, kMin + 5, -6, kMin},   // and at the lower limit
        {true, -5, 5, 0},             //
    };
    for (const Case& c : cases) {
        auto store = SettingsStore::OpenMemory();
        if (c.stored) store->SetInt("TotalCash", c.before);
        EXPECT_EQ(StoredTotals::Add(*store, "TotalCash", c.amount), c.after) << c.before << " + " << c.amount;
        EXPECT_EQ(store->GetInt("TotalCash"), c.after);
    }
    EXPECT_EQ(StoredTotals::SaturatingAdd(kMax, kMin), -1);
}
