#include "engine/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <deque>

namespace {

struct LogState {
    std::mutex mutex;
    std::deque<LogLine> kept;
    int64_t next = 0;
    std::shared_ptr<spdlog::logger> logger;
    LogLevel level = LogLevel::Info;
};

LogState& State() {
    static LogState state;
    return state;
}

std::shared_ptr<spdlog::logger> MakeStderrLogger() {
    auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    auto logger = std::make_shared<spdlog::logger>("engine", sink);
    logger->set_pattern("[%l] %v");
    logger->set_level(spdlog::level::debug);  // Log::Write filters by level
    return logger;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.kept.push_back(LogLine{s.next++, level, std::string(text)});
    if (s.kept.size() > kMaxKept) s.kept.pop_front();
    if (level < s.level) return;
    if (!s.logger) s.logger = MakeStderrLogger();
    switch (level) {
        case LogLevel::Debug:
            s.logger->debug("{}", text);
            break;
        case LogLevel::Info:
            s.logger->info("{}", text);
            break;
        case LogLevel::Warning:
            s.logger->warn("{}", text);
            break;
        case LogLevel::Error:
            s.logger->error("{}", text);
            break;
    }
}

void Log::ToStderr() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.logger = MakeStderrLogger();
}

bool Log::ToFile(const std::string& path) {
    LogState& s = State();
    try {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
        auto logger = std::make_shared<spdlog::logger>("engine", sink);
        logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
        logger->set_level(spdlog::level::debug);  // Log::Write filters by level
        logger->flush_on(spdlog::level::debug);
        std::lock_guard lock(s.mutex);
        s.logger = logger;
        return true;
    } catch (const spdlog::spdlog_ex&) {
        return false;
    }
}

void Log::ToNowhere() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    auto logger = std::make_shared<spdlog::logger>("engine");
    logger->set_level(spdlog::level::off);
    s.logger = logger;
}

void Log::SetLevel(LogLevel level) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.level = level;
}

LogLevel Log::Level() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return s.level;
}

bool Log::ParseLevel(std::string_view name, LogLevel& level) {
    static constexpr std::pair<std::string_view, LogLevel> kNames[] = {{"debug", LogLevel::Debug},
                                                                       {"info", LogLevel::Info},
                                                                       {"warning", LogLevel::Warning},
                                                                       {"error", LogLevel::Error}};
    for (const auto& [n, l] : kNames)
        if (n == name) {
            level = l;
            return true;
        }
    return false;
}

std::vector<LogLine> Log::Since(int64_t since) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::vector<LogLine> out;
    for (const LogLine& l : s.kept)
        if (l.index >= since) out.push_back(l);
    return out;
}

int64_t Log::NextIndex() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return s.next;
}

LogCapture::LogCapture() : start_(Log::NextIndex()) {}
LogCapture::~LogCapture() = default;

std::vector<std::string> LogCapture::Lines() const {
    std::vector<std::string> out;
    for (auto& l : Log::Since(start_)) out.push_back(l.text);
    return out;
}

std::vector<std::string> LogCapture::Lines(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& l : Log::Since(start_))
        if (l.level == level) out.push_back(l.text);
    return out;
}

bool LogCapture::Contains(std::string_view fragment) const {
    return Count(fragment) > 0;
}

int LogCapture::Count(std::string_view fragment) const {
    int n = 0;
    for (auto& l : Log::Since(start_))
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

void LogCapture::Clear() {
    start_ = Log::NextIndex();
}
