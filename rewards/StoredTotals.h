// StoredTotals: the player's running totals in the progress store ("TotalCash",
// "CurrentXP"). Rewards are paid by reading the stored value, adding and
// writing it back at once; the sum stops at the limits of a 32-bit integer
// instead of wrapping round, so a long career never turns into debt.
#pragma once

#include <cstdint>
#include <string>

class SettingsStore;

class StoredTotals {
  public:
    // Stored value (0 when missing) + amount, held within the 32-bit range,
    // written back and returned.
    static int32_t Add(SettingsStore& store, const std::string& key, int32_t amount);

    // a + b held within the 32-bit range.
    static int32_t SaturatingAdd(int32_t a, int32_t b);
};
