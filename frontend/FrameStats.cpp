/*
 * Keeps the newest timings in a ring of fixed size and works out means and percentiles when asked.
 * next_ is the slot written next and count_ the number of filled slots, so the oldest frame lies
 * count_ slots behind next_. Percentile and Mean read through At.
 */
#include "frontend/FrameStats.h"

#include <algorithm>
#include <cmath>

FrameStats::FrameStats(size_t capacity) : ring_(std::max<size_t>(capacity, 1)) {
    scratch_.reserve(ring_.size());
}

void FrameStats::Record(const FrameTiming& timing) {
    ring_[next_] = timing;
    next_ = (next_ + 1) % ring_.size();
    count_ = std::min(count_ + 1, ring_.size());
}

void FrameStats::Clear() {
    next_ = 0;
    count_ = 0;
}

const FrameTiming& FrameStats::At(size_t i) const {
    // With 5 slots, next_ 3 and count_ 3 the oldest is (3 + 5 - 3) % 5 = 0; in a full ring it is
    // next_ itself.
    const size_t oldest = (next_ + ring_.size() - count_) % ring_.size();
    return ring_[(oldest + std::min(i, count_ ? count_ - 1 : 0)) % ring_.size()];
}

const FrameTiming& FrameStats::Last() const {
    return ring_[(next_ + ring_.size() - 1) % ring_.size()];
}

double FrameStats::Value(const FrameTiming& t, Part part) {
    switch (part) {
        case Part::Update:
            return t.updateMs;
        case Part::Render:
            return t.renderMs;
        case Part::Total:
            return t.TotalMs();
    }
    return 0.0;
}

double FrameStats::Percentile(Part part, double p) const {
    if (count_ == 0) return 0.0;
    scratch_.clear();
    for (size_t i = 0; i < count_; ++i) scratch_.push_back(Value(At(i), part));
    const double clamped = std::clamp(p, 0.0, 100.0);
    // Nearest rank: the smallest value with at least p % of the frames at or below it.
    size_t rank = static_cast<size_t>(std::ceil(clamped / 100.0 * static_cast<double>(count_)));
    // For 10 frames, p 95 gives ceil(9.5) = 10, the largest; p 0 gives 0, raised to 1, the
    // smallest.
    rank = std::clamp<size_t>(rank, 1, count_);
    std::nth_element(scratch_.begin(), scratch_.begin() + (rank - 1), scratch_.end());
    return scratch_[rank - 1];
}

double FrameStats::Mean(Part part) const {
    if (count_ == 0) return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < count_; ++i) sum += Value(At(i), part);
    return sum / static_cast<double>(count_);
}
