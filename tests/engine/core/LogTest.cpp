// The engine log: lines kept in memory, and when they reach standard error.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace {
// Standard error goes into a pipe while it lives.
class StderrPipe {
  public:
    StderrPipe() {
        EXPECT_EQ(::pipe(fds_), 0);
        ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(fds_[1], STDERR_FILENO);
        Log::ToStderr();
    }
    ~StderrPipe() {
        Log::ToStderr();
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    // What reached standard error since the last call.
    std::string Take() {
        std::string out;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fds_[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
        return out;
    }

  private:
    int fds_[2] = {-1, -1};
    int saved_ = -1;
};
}  // namespace

TEST(Log, LinesOfAFrameReachStandardErrorTogetherAndWarningsAtOnce) {
    StderrPipe err;
    LogCapture log;
    Log::Info("before");
    EXPECT_EQ(err.Take(), "[info] before\n") << "outside a frame, at once";
    Log::BeginFrame();
    Log::Info("one");
    Log::Info("two");
    EXPECT_EQ(err.Take(), "");
    Log::Warning("careful");
    EXPECT_EQ(err.Take(), "[info] one\n[info] two\n[warning] careful\n") << "in order, with what came before";
    Log::Info("three");
    Log::BeginFrame();  // nested: the outer frame decides
    Log::EndFrame();
    EXPECT_EQ(err.Take(), "");
    Log::EndFrame();
    EXPECT_EQ(err.Take(), "[info] three\n");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"before", "one", "two", "careful", "three"}));

    // The engine's frame is such a frame.
    Engine engine;
    engine.NewScene("Empty");
    engine.Tick(0.02f);
    Log::Info("after");
    EXPECT_EQ(err.Take(), "[info] after\n");
}

TEST(Log, KeepsTheLastLinesInOrderOnceFull) {
    const int64_t first = Log::NextIndex();
    Log::ToNowhere();
    for (size_t i = 0; i < Log::kMaxKept + 5; ++i) Log::Info("line " + std::to_string(i));
    Log::ToStderr();
    std::vector<LogLine> kept = Log::Since(0);
    ASSERT_EQ(kept.size(), Log::kMaxKept);
    EXPECT_EQ(kept.front().text, "line 5");
    EXPECT_EQ(kept.back().text, "line " + std::to_string(Log::kMaxKept + 4));
    for (size_t i = 1; i < kept.size(); ++i) ASSERT_EQ(kept[i].index, kept[i - 1].index + 1);
    EXPECT_EQ(kept.back().index, first + static_cast<int64_t>(Log::kMaxKept) + 4);
    std::vector<LogLine> tail = Log::Since(kept.back().index - 1);
    ASSERT_EQ(tail.size(), 2u);
    EXPECT_EQ(tail[0].text, "line " + std::to_string(Log::kMaxKept + 3));
}
