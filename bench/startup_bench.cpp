// Start-up as a user sees it: the whole `citybus` process, from exec on.
//
// BM_Version: `citybus --version`, from exec to the process's exit.
// BM_HeadlessFirstFrame: a headless automation run of the game's first scene
// (`--headless --automation --memory-store --seed 1 --city 1`), from exec to
// the answer of its first `step` request (the first frame), and on to the
// process's exit once its input ends. The game logs as it does by default
// (standard error, here a file).
// The shared libraries the headless process maps are counted from
// /proc/<pid>/maps while it waits for its first request.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
const std::string kCitybus = CITYBUS_BENCH_CITYBUS;
const std::string kAssets = CITYBUS_BENCH_ASSETS;

struct Child {
    pid_t pid = -1;
    int in = -1;   // its standard input
    int out = -1;  // its standard output
};

Child Spawn(const std::vector<std::string>& args) {
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/tmp/citybus_bench_startup_stderr.log",
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Child c;
    if (posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    c.in = toChild[1];
    c.out = fromChild[0];
    return c;
}

int Wait(Child& c) {
    if (c.in >= 0) ::close(c.in);
    char buf[4096];
    while (::read(c.out, buf, sizeof buf) > 0) {
    }
    ::close(c.out);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads standard output up to the end of its first line.
bool ReadLine(Child& c) {
    char ch;
    while (::read(c.out, &ch, 1) == 1)
        if (ch == '\n') return true;
    return false;
}

int SharedLibraries(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libs;
    std::string line;
    while (std::getline(maps, line)) {
        const size_t slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::string path = line.substr(slash);
        if (path.find(".so") != std::string::npos) libs.insert(path);
    }
    return static_cast<int>(libs.size());
}

void BM_Version(benchmark::State& state) {
    for (auto _ : state) {
        Child c = Spawn({kCitybus, "--version"});
        if (c.pid < 0 || Wait(c) != 0) {
            state.SkipWithError("citybus --version failed");
            return;
        }
    }
}
BENCHMARK(BM_Version)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_HeadlessFirstFrame(benchmark::State& state) {
    double toFrame = 0, toExit = 0;
    int libraries = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Child c = Spawn({kCitybus, "--headless", "--automation", "--memory-store", "--seed", "1", "--city",
                         "1", "--assets", kAssets});
        const std::string step = "{\"id\":1,\"cmd\":\"step\",\"frames\":1}\n";
        if (c.pid < 0 || ::write(c.in, step.data(), step.size()) != static_cast<ssize_t>(step.size()) ||
            !ReadLine(c)) {
            state.SkipWithError("the headless run did not answer");
            return;
        }
        const auto t1 = Clock::now();
        libraries = SharedLibraries(c.pid);
        const auto t2 = Clock::now();
        if (Wait(c) != 0) {
            state.SkipWithError("the headless run failed");
            return;
        }
        const auto t3 = Clock::now();
        toFrame += std::chrono::duration<double, std::milli>(t1 - t0).count();
        toExit += std::chrono::duration<double, std::milli>((t1 - t0) + (t3 - t2)).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["to_first_frame_ms"] = toFrame / n;
    state.counters["to_exit_ms"] = toExit / n;
    state.counters["shared_libraries"] = libraries;
}
BENCHMARK(BM_HeadlessFirstFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
