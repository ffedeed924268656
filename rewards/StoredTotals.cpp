/*
 * Pays amounts into stored integers by a read, a limited add and a write, and warns when the limit
 * cut something off.
 */
#include "rewards/StoredTotals.h"

#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"

#include <limits>

int32_t StoredTotals::SaturatingAdd(int32_t a, int32_t b) {
    // The 64-bit sum cannot overflow, so 2147483647 + 10 is seen as too large and held at
    // 2147483647.
    const int64_t sum = static_cast<int64_t>(a) + static_cast<int64_t>(b);
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

int32_t StoredTotals::Add(SettingsStore& store, const std::string& key, int32_t amount) {
    const int32_t before = store.GetInt(key);
    const int32_t after = SaturatingAdd(before, amount);
    // Compared in 64 bits, because the plain 32-bit sum could itself overflow here.
    if (static_cast<int64_t>(after) != static_cast<int64_t>(before) + amount)
        Log::Warningf("\"{}\" is held at {} (adding {} to {} would pass the limit)", key, after, amount,
                      before);
    store.SetInt(key, after);
    return after;
}
