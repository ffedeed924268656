// Kills a game in the middle of saving, many times over, and checks that
// every write it had finished is still there, in a file that passes SQLite's
// integrity check. A write counts as finished once its setter has returned:
// the helper reports it only then.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "engine/store/SettingsStore.h"

extern char** environ;

namespace {

struct Child {
    pid_t pid = -1;
    int out = -1;  // read end of its standard output
};

Child Spawn(const std::string& store, int run) {
    Child child;
    int fds[2];
    if (::pipe(fds) != 0) return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string runText = std::to_string(run);
    char* argv[] = {const_cast<char*>(CITYBUS_STORE_CRASH_WRITER), const_cast<char*>(store.c_str()),
                    runText.data(), nullptr};
    if (posix_spawn(&child.pid, CITYBUS_STORE_CRASH_WRITER, &actions, nullptr, argv, environ) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    child.out = fds[0];
    return child;
}

// Reads what is available within `timeoutMs`; false at end of file.
bool ReadSome(int fd, std::string* into, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return true;
    char buf[4096];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    into->append(buf, static_cast<size_t>(n));
    return true;
}

// The number of complete report lines: writes 0 .. count-1 have finished.
long CompletedWrites(const std::string& out) {
    long count = 0;
    for (char c : out) count += c == '\n';
    return count;
}

int BadCopies(const std::string& folder) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        n += entry.path().filename().string().find(".bad-") != std::string::npos;
    }
    return n;
}

std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

TEST(StoreCrash, EveryFinishedWriteSurvivesAKillAtAnyMoment) {
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed() + 20261224);
    const int kRuns = 30;
    std::vector<long> finished(kRuns, 0);
    std::vector<int> inFlightKept(kRuns, 0);  // the unreported write of a run made it
    bool counterKept = false;
    long knownCounter = -1;
    long killedWhileWriting = 0;
    const auto started = std::chrono::steady_clock::now();

    for (int run = 0; run < kRuns; ++run) {
        Child child = Spawn(path, run);
        ASSERT_GT(child.pid, 0);
        std::string out;
        // Kill after a random number of finished writes (sometimes none at
        // all, during start-up), plus a random pause.
        const long killAfter = run % 5 == 0 ? 0 : std::uniform_int_distribution<long>(1, 3000)(random);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool open = true;
        while (open && CompletedWrites(out) < killAfter && std::chrono::steady_clock::now() < deadline) {
            open = ReadSome(child.out, &out, 50);
        }
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        while (ReadSome(child.out, &out, 1000)) {
        }
        ::close(child.out);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended by itself (status " << status << ") in run " << run;
        finished[run] = CompletedWrites(out);
        if (finished[run] > 0) ++killedWhileWriting;

        if (std::filesystem::exists(path)) {
            ASSERT_EQ(IntegrityCheck(path), "ok") << "after run " << run;
        } else {
            ASSERT_EQ(finished[run], 0) << "writes were reported but there is no file";
        }
        std::string error;
        auto store = SettingsStore::OpenFile(path, &error);
        ASSERT_TRUE(store) << error;
        size_t expectedKeys = 0;
        for (int r = 0; r <= run; ++r) {
            for (long i = 0; i < finished[r]; ++i) {
                const std::string key = "r" + std::to_string(r) + "." + std::to_string(i);
                switch (i % 4) {
                    case 0:
                        ASSERT_EQ(store->GetInt(key, -1), i) << key << " after run " << run;
                        break;
                    case 1:
                        ASSERT_EQ(store->GetFloat(key, -1.0f), static_cast<float>(i) + 0.5f) << key;
                        break;
                    case 2:
                        ASSERT_EQ(store->GetString(key, "missing"), "value " + std::to_string(i)) << key;
                        break;
                    default:
                        break;
                }
                expectedKeys += i % 4 != 3;
            }
            expectedKeys += inFlightKept[r];
        }
        // The counter holds its last reported value, or the one of the write
        // in flight when the kill came, which may have been committed without
        // being reported; nothing after that can have been.
        long expectedCounter = knownCounter;
        for (long i = 3; i < finished[run]; i += 4) expectedCounter = run * 1000000 + i;
        const long inFlight = finished[run];
        const int32_t counter = store->GetInt("Counter", -1);
        if (inFlight % 4 != 3 || counter != run * 1000000 + inFlight) {
            EXPECT_EQ(counter, expectedCounter) << "after run " << run;
        }
        knownCounter = counter;
        if (inFlight % 4 != 3) {
            inFlightKept[run] = store->HasKey("r" + std::to_string(run) + "." + std::to_string(inFlight));
            expectedKeys += inFlightKept[run];
        }
        counterKept = counterKept || counter >= 0;
        EXPECT_EQ(store->All().size(), expectedKeys + (counterKept ? 1 : 0)) << "after run " << run;
        EXPECT_EQ(BadCopies(folder.Path()), 0) << "nothing was treated as damaged";
    }
    EXPECT_GE(killedWhileWriting, kRuns / 2);
    RecordProperty("seconds", static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(
                                                   std::chrono::steady_clock::now() - started)
                                                   .count()));
}

}  // namespace
