// The log's levels: every line is kept for the automation protocol whatever
// the level, while standard error or the log file only get the lines at or
// above the chosen level.
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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
        const std::filesystem::path file =
            dir / ("level" + std::to_string(static_cast<int>(c.level)) + ".log");
        ASSERT_TRUE(Log::ToFile(file.string()));
        Log::SetLevel(c.level);
        LogCapture capture;
        Log::Debug("a debug line");
        Log::Info("an info line");
        Log::Warning("a warning line");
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
    EXPECT_FALSE(Log::ParseLevel("trace", level));
    EXPECT_FALSE(Log::ParseLevel("", level));
    EXPECT_EQ(level, LogLevel::Warning);
}
