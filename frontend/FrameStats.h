// FrameStats: the timings of the last frames (engine update and rendering),
// for the inspector and the benchmark. Recording allocates nothing.
#pragma once

#include <cstddef>
#include <vector>

struct FrameTiming {
    double updateMs = 0.0;  // the engine's frame without the drawing
    double renderMs = 0.0;  // drawing the frame
    double TotalMs() const { return updateMs + renderMs; }
};

class FrameStats {
  public:
    explicit FrameStats(size_t capacity = 600);

    void Record(const FrameTiming& timing);
    void Clear();
    size_t Count() const { return count_; }
    // The i-th kept frame, oldest first.
    const FrameTiming& At(size_t i) const;
    const FrameTiming& Last() const;

    enum class Part { Update, Render, Total };
    // The p-th percentile (0 to 100, nearest rank) of the kept frames; 0 when none.
    double Percentile(Part part, double p) const;
    double Mean(Part part) const;

  private:
    static double Value(const FrameTiming& t, Part part);
    std::vector<FrameTiming> ring_;
    size_t next_ = 0;
    size_t count_ = 0;
    mutable std::vector<double> scratch_;
};
