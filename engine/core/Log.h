// The engine log. Every debug line of the game goes here, word for word; the
// player never sees it. Lines go to standard error (or a file) through spdlog
// and are also kept in memory with a running line number, so tests and the
// automation protocol can read them back.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Debug carries the lines written every frame or every physics step; they are
// kept in memory like every line but reach standard error or the log file only
// when the log level lets them through (`--log-level debug`).
enum class LogLevel { Debug, Info, Warning, Error };

struct LogLine {
    int64_t index = 0;
    LogLevel level = LogLevel::Info;
    std::string text;
};

class Log {
  public:
    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }

    template <class... Args>
    static void Debugf(fmt::format_string<Args...> f, Args&&... args) {
        Write(LogLevel::Debug, fmt::format(f, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void Infof(fmt::format_string<Args...> f, Args&&... args) {
        Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void Warningf(fmt::format_string<Args...> f, Args&&... args) {
        Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void Errorf(fmt::format_string<Args...> f, Args&&... args) {
        Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
    }

    static void Write(LogLevel level, std::string_view text);

    // Between these (the engine's frame), lines reach standard error or the
    // file together at the end; warnings and errors still go out at once.
    // Outside a frame every line goes out as it is written. They nest.
    static void BeginFrame();
    static void EndFrame();

    // Where lines go besides memory: standard error (the default), a file, or nowhere.
    static void ToStderr();
    static bool ToFile(const std::string& path);
    static void ToNowhere();

    // The lowest level written to standard error or the file (Info unless set).
    // Every line is kept in memory whatever the level.
    static void SetLevel(LogLevel level);
    static LogLevel Level();
    // "debug", "info", "warning" or "error"; false for anything else.
    static bool ParseLevel(std::string_view name, LogLevel& level);

    // Lines kept in memory, from line number `since` on (line numbers start at 0
    // and never repeat within a run). At most kMaxKept lines are kept.
    static std::vector<LogLine> Since(int64_t since);
    static int64_t NextIndex();
    static constexpr size_t kMaxKept = 20000;
};

// Records the messages written while it lives (for tests).
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    std::vector<std::string> Lines(LogLevel level) const;
    bool Contains(std::string_view fragment) const;
    int Count(std::string_view fragment) const;
    void Clear();

  private:
    int64_t start_;
};
