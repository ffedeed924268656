// The engine log: lines kept in memory, and when they reach standard error.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {
// Standard error goes into a pipe while it lives.
class StderrPipe {
  public:
    // Keeps a duplicate of the real standard error for the destructor, then puts the pipe's write
    // end in its place. The read end is non-blocking, since otherwise Take would hang on an empty
    // pipe.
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
        // The write end stays open, so an empty pipe makes read return -1 rather than 0; either
        // ends the loop.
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
    // From here info lines are held back until a warning or the end of the outermost frame lets
    // them out.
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
    // The inner EndFrame released nothing; this one closes the outer frame and lets "three" out.
    Log::EndFrame();
    EXPECT_EQ(err.Take(), "[info] three\n");
    // The kept lines carry no level prefix, and holding back output does not change their order.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"before", "one", "two", "careful", "three"}));

    // The engine's frame is such a frame.
    Engine engine;
    engine.NewScene("Empty");
    engine.Tick(0.02f);
    // If Tick left its frame open, this line would be held back and the pipe would be empty.
    Log::Info("after");
    EXPECT_EQ(err.Take(), "[info] after\n");
}

TEST(Log, KeepsTheLastLinesInOrderOnceFull) {
    // The log is shared by the whole process, so earlier tests may have used up indices; the
    // expected ones are counted from here.
    const int64_t first = Log::NextIndex();
    // Lines are still kept in memory with no output, which spares standard error this flood.
    Log::ToNowhere();
    for (size_t i = 0; i < Log::kMaxKept + 5; ++i) Log::Info("line " + std::to_string(i));
    Log::ToStderr();
    std::vector<LogLine> kept = Log::Since(0);
    ASSERT_EQ(kept.size(), Log::kMaxKept);
    EXPECT_EQ(kept.front().text, "line 5");
    EXPECT_EQ(kept.back().text, "line " + std::to_string(Log::kMaxKept + 4));
    for (size_t i = 1; i < kept.size(); ++i) ASSERT_EQ(kept[i].index, kept[i - 1].index + 1);
    EXPECT_EQ(kept.back().index, first + static_cast<int64_t>(Log::kMaxKept) + 4);
    // Since includes the index it is given, so asking from the last but one returns two lines.
    std::vector<LogLine> tail = Log::Since(kept.back().index - 1);
    ASSERT_EQ(tail.size(), 2u);
    EXPECT_EQ(tail[0].text, "line " + std::to_string(Log::kMaxKept + 3));
}

// The level: every line is kept for the automation protocol whatever the level,
// while standard error or the log file only get the lines at or above it.
namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One level and which of the three test lines should reach the file under it. No error line is
// logged, so the Error row expects none.
struct LevelCase {
    LogLevel level;
    bool debugWritten, infoWritten, warningWritten;
};

}  // namespace

TEST(Log, TheLevelFiltersWhatIsWrittenButEveryLineIsKept) {
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "citybus_log_levels";
    std::filesystem::create_directories(dir);
    const LevelCase cases[] = {
        {LogLevel::Debug, true, true, true},
        {LogLevel::Info, false, true, true},
        {LogLevel::Warning, false, false, true},
        {LogLevel::Error, false, false, false},
    };
    for (const LevelCase& c : cases) {
        // The level's number is part of the name, so each case reads a file of its own.
        const std::filesystem::path file =
            dir / ("level" + std::to_string(static_cast<int>(c.level)) + ".log");
        ASSERT_TRUE(Log::ToFile(file.string()));
        Log::SetLevel(c.level);
        LogCapture capture;
        Log::Debug("a debug line");
        Log::Info("an info line");
        Log::Warning("a warning line");
        // Level and destination are global, so they are put back for later tests. The log also
        // leaves the file before the file is read.
        Log::SetLevel(LogLevel::Info);
        Log::ToStderr();
        EXPECT_EQ(capture.Lines().size(), 3u) << "kept whatever the level";
        EXPECT_EQ(capture.Lines(LogLevel::Debug).size(), 1u);
        const std::string written = ReadFile(file);
        EXPECT_EQ(written.find("a debug line") != std::string::npos, c.debugWritten) << written;
        EXPECT_EQ(written.find("an info line") != std::string::npos, c.infoWritten) << written;
        EXPECT_EQ(written.find("a warning line") != std::string::npos, c.warningWritten) << written;
    }
    std::filesystem::remove_all(dir);
}

TEST(Log, LevelNamesParse) {
    LogLevel level = LogLevel::Error;
    EXPECT_TRUE(Log::ParseLevel("debug", level));
    EXPECT_EQ(level, LogLevel::Debug);
    EXPECT_TRUE(Log::ParseLevel("warning", level));
    EXPECT_EQ(level, LogLevel::Warning);
    // A name that is not known returns false and leaves the output alone: it is still Warning from
    // the call before.
    EXPECT_FALSE(Log::ParseLevel("trace", level));
    EXPECT_FALSE(Log::ParseLevel("", level));
    EXPECT_EQ(level, LogLevel::Warning);
}
