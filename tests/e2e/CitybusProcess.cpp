/*
 * Runs the citybus binary as a child process and talks to it line by line through pipes, with its
 * standard error going to a temporary file. Start forks the child, Ask sends a request and reads
 * one line back, and Wait collects the exit status. Bytes read past the end of a line stay in
 * buffered_ for the next ReadLine or ReadRest. A clean end means closing the input, reading the
 * rest and then waiting, as RunToEnd does; the destructor kills a child that was never waited for.
 */
#include "CitybusProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {
// Together with the process id this gives each started child its own standard error file.
int g_counter = 0;
}

std::string CitybusProcess::Binary() {
    return CITYBUS_BINARY;
}

std::string CitybusProcess::FixtureAssets() {
    return std::string(CITYBUS_TEST_FIXTURES) + "/assets";
}

CitybusProcess::~CitybusProcess() {
    if (in_ >= 0) ::close(in_);
    if (out_ >= 0) ::close(out_);
    // Once Wait has collected the child its process id may belong to another process, so it must
    // not be signalled again.
    if (pid_ > 0 && !exited_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (!stderrFile_.empty()) ::unlink(stderrFile_.c_str());
}

bool CitybusProcess::Start(const std::vector<std::string>& args,
                           const std::vector<std::string>& environment) {
    // Writing to a child that has already ended would otherwise kill the test process; with the
    // signal ignored, Write returns false.
    std::signal(SIGPIPE, SIG_IGN);
    int inPipe[2], outPipe[2];
    if (::pipe(inPipe) != 0) return false;
    if (::pipe(outPipe) != 0) {
        ::close(inPipe[0]);
        ::close(inPipe[1]);
        return false;
    }
    stderrFile_ = "/tmp/citybus_e2e_stderr_" + std::to_string(::getpid()) + "_" + std::to_string(++g_counter);
    std::vector<std::string> argv = {Binary()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        // A file cannot fill up and block the child as an unread pipe would, and it can still be
        // read after the child has ended.
        const int err = ::open(stderrFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(inPipe[0], STDIN_FILENO);
        ::dup2(outPipe[1], STDOUT_FILENO);
        if (err >= 0) ::dup2(err, STDERR_FILENO);
        ::close(inPipe[0]);
        ::close(inPipe[1]);
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        // No display in tests: the game must not try to open a window.
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        // Applied after the removals above, so a test can put DISPLAY back. Only the first '='
        // splits: \"ASAN_OPTIONS=detect_leaks=0\" sets ASAN_OPTIONS to \"detect_leaks=0\".
        for (const std::string& setting : environment) {
            const size_t eq = setting.find('=');
            if (eq != std::string::npos)
                ::setenv(setting.substr(0, eq).c_str(), setting.substr(eq + 1).c_str(), 1);
        }
        ::execv(cargv[0], cargv.data());
        ::_exit(127);
    }
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    // The child's ends are closed by now; if the parent kept the write end of outPipe, reading
    // would never reach the end of the output.
    in_ = inPipe[1];
    out_ = outPipe[0];
    return true;
}

bool CitybusProcess::Send(const std::string& line) {
    return Write(line + "\n");
}

bool CitybusProcess::Write(const std::string& data) {
    if (in_ < 0) return false;
    const char* p = data.data();
    size_t left = data.size();
    // A pipe may take only part of the data, so the rest is offered again until nothing is left.
    while (left > 0) {
        const ssize_t n = ::write(in_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// The timeout covers the whole line, however many reads it takes. No value means time ran out or
// the output ended; an unfinished line then stays in buffered_, where ReadRest picks it up.
std::optional<std::string> CitybusProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const size_t nl = buffered_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffered_.substr(0, nl);
            buffered_.erase(0, nl + 1);
            return line;
        }
        if (out_ < 0) return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd pfd{out_, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char chunk[4096];
        const ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(out_);
            out_ = -1;
            continue;
        }
        buffered_.append(chunk, static_cast<size_t>(n));
    }
}

std::optional<std::string> CitybusProcess::Ask(const std::string& line) {
    if (!Send(line)) return std::nullopt;
    return ReadLine();
}

void CitybusProcess::CloseInput() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
}

// The timeout starts anew for each line, so a long output may take longer than it in total.
std::string CitybusProcess::ReadRest(std::chrono::milliseconds timeout) {
    std::string all;
    while (auto line = ReadLine(timeout)) all += *line + "\n";
    all += buffered_;
    buffered_.clear();
    return all;
}

// The status is kept because a child can be collected only once. A timeout or death by a signal
// gives -1.
int CitybusProcess::Wait(std::chrono::milliseconds timeout) {
    if (exited_) return status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            exited_ = true;
            return status_ = -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    exited_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
}

std::string CitybusProcess::Stderr() const {
    std::ifstream in(stderrFile_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int CitybusProcess::RunToEnd(const std::vector<std::string>& args, const std::string& input, std::string* out,
                             std::string* err) {
    CitybusProcess p;
    if (!p.Start(args)) return -1;
    // The result is not checked: a child that refuses its options may end before it reads
    // anything.
    p.Write(input);
    p.CloseInput();
    std::string rest = p.ReadRest();
    const int status = p.Wait();
    if (out) *out = rest;
    if (err) *err = p.Stderr();
    return status;
}
