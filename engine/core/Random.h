// Uniform random numbers from one seedable generator per run, so that a seed
// replays a run exactly on every platform.
#pragma once

#include <cstdint>

class Random {
  public:
    explicit Random(uint64_t seed = 0x5eed) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t SeedValue() const { return seed_; }

    // A whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // A whole number in [minInclusive, maxInclusive].
    int RangeInclusive(int minInclusive, int maxInclusive);
    // A float in [min, max].
    float Range(float min, float max);
    // A float in [0, 1).
    float Value();

  private:
    uint64_t Next();
    uint64_t seed_ = 0;
    uint64_t state_[4] = {};
};
