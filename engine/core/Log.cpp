#include "engine/core/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <unistd.h>

#include <cerrno>

namespace {

// Standard error, one write per line, or one write per frame while the engine
// runs a frame (a game that logs a line per vehicle and physics step would
// otherwise spend much of its frame in write calls). Warnings and errors go
// out at once, after whatever came before them. Calls come under the log's
// own mutex.
class StderrSink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
  public:
    StderrSink() { pending_.reserve(kFlushAt); }
    ~StderrSink() override { flush_(); }
    bool batching = false;

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t formatted;
        formatter_->format(msg, formatted);
        pending_.append(formatted.data(), formatted.size());
        if (!batching || msg.level >= spdlog::level::warn || pending_.size() >= kFlushAt) flush_();
    }
    void flush_() override {
        size_t done = 0;
        while (done < pending_.size()) {
            const ssize_t n = ::write(STDERR_FILENO, pending_.data() + done, pending_.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // nowhere to write: the lines stay in memory only
            done += static_cast<size_t>(n);
        }
        pending_.clear();
    }

  private:
    static constexpr size_t kFlushAt = 64 * 1024;
    std::string pending_;
};

struct LogState {
    std::mutex mutex;
    // The last kMaxKept lines, as a ring: `head` is the oldest once it is full.
    // Lines are copied into kept strings, so a steady stream allocates nothing.
    std::vector<LogLine> kept;
    size_t head = 0;
    int64_t next = 0;
    int batchDepth = 0;
    std::shared_ptr<spdlog::logger> logger;
    LogLevel level = LogLevel::Info;
    std::shared_ptr<StderrSink> stderrSink;  // while the logger writes to standard error
};

LogState& State() {
    static LogState state;
    return state;
}

void UseStderr(LogState& s) {
    s.stderrSink = std::make_shared<StderrSink>();
    s.stderrSink->batching = s.batchDepth > 0;
    auto logger = std::make_shared<spdlog::logger>("engine", s.stderrSink);
    logger->set_pattern("[%l] %v");
    logger->set_level(spdlog::level::debug);  // Log::Write filters by level
    s.logger = logger;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.kept.size() < kMaxKept) {
        s.kept.push_back(LogLine{s.next++, level, std::string(text)});
    } else {
        LogLine& oldest = s.kept[s.head];
        oldest.index = s.next++;
        oldest.level = level;
        oldest.text.assign(text.data(), text.size());
        s.head = (s.head + 1) % kMaxKept;
    }
    if (level < s.level) return;
    if (!s.logger) UseStderr(s);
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
    if (s.batchDepth == 0 && !s.stderrSink) s.logger->flush();
}

void Log::BeginFrame() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.batchDepth++ == 0 && s.stderrSink) s.stderrSink->batching = true;
}

void Log::EndFrame() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.batchDepth == 0 || --s.batchDepth > 0) return;
    if (s.stderrSink) s.stderrSink->batching = false;
    if (s.logger) s.logger->flush();
}

void Log::ToStderr() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.logger) s.logger->flush();
    UseStderr(s);
}

bool Log::ToFile(const std::string& path) {
    LogState& s = State();
    try {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
        auto logger = std::make_shared<spdlog::logger>("engine", sink);
        logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
        logger->set_level(spdlog::level::debug);  // Log::Write filters by level
        // Every line reaches the file at once outside frames, and at the end
        // of its frame (or a warning) inside one.
        logger->flush_on(spdlog::level::warn);
        std::lock_guard lock(s.mutex);
        if (s.logger) s.logger->flush();
        s.logger = logger;
        s.stderrSink.reset();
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
    if (s.logger) s.logger->flush();
    s.logger = logger;
    s.stderrSink.reset();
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
    for (size_t i = 0; i < s.kept.size(); ++i) {
        const LogLine& l = s.kept[(s.head + i) % s.kept.size()];
        if (l.index >= since) out.push_back(l);
    }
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
