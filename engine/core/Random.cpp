/*
 * Fills four words of state from a seed and turns 64-bit draws into whole numbers or floats. Every
 * result comes from Next, so it depends on the seed and on the draws made before it.
 */
#include "engine/core/Random.h"

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::Seed(uint64_t seed) {
    seed_ = seed;
    uint64_t x = seed;
    // x moves on with each call, so one seed, even 0, gives four different words.
    for (auto& s : state_) s = SplitMix(x);
}

// xoshiro256**: small, fast and the same everywhere.
uint64_t Random::Next() {
    const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first, because the difference of two ints can overflow an int. Range(-2, 3) has span
    // 5, and a draw with r % 5 == 3 gives 1.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection sampling keeps the draw uniform.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do r = Next();
    while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(r % span));
}

int Random::RangeInclusive(int minInclusive, int maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxInclusive) - minInclusive) + 1;
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do r = Next();
    while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(r % span));
}

float Random::Value() {
    // The top 24 bits over 2^24, so the largest result stays just under 1.
    return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24);
}

float Random::Range(float min, float max) {
    // Dividing by 2^24 - 1 lets t reach exactly 1.
    const float t = static_cast<float>(Next() >> 40) / static_cast<float>((1ull << 24) - 1);
    return min + (max - min) * t;
}
