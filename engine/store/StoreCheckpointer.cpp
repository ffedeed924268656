#include "engine/store/StoreCheckpointer.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/core/Log.h"

std::unique_ptr<StoreCheckpointer> StoreCheckpointer::Start(const std::string& path, int commitsPerCheckpoint,
                                                            const std::string& restartSql,
                                                            std::string* error) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return nullptr;
    }
    // The worker may wait for locks: it is not the game thread.
    sqlite3_busy_timeout(db, 2000);
    // A connection that has never read the file does not know it is in
    // write-ahead-log mode, and its checkpoints would quietly do nothing.
    int logFrames = -1;
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, nullptr);
    }
    if (rc != SQLITE_OK || logFrames < 0) {
        if (error) *error = rc != SQLITE_OK ? sqlite3_errmsg(db) : "the file is not in write-ahead-log mode";
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<StoreCheckpointer>(
        new StoreCheckpointer(db, path, commitsPerCheckpoint < 1 ? 1 : commitsPerCheckpoint, restartSql));
}

StoreCheckpointer::StoreCheckpointer(sqlite3* db, const std::string& path, int commitsPerCheckpoint,
                                     std::string restartSql)
    : db_(db),
      logPath_(path + "-wal"),
      commitsPerCheckpoint_(commitsPerCheckpoint),
      restartSql_(std::move(restartSql)) {
    thread_ = std::thread([this] {
        ReserveLog();
        Run();
    });
}

StoreCheckpointer::~StoreCheckpointer() {
    stop_.store(true, std::memory_order_release);
    requests_.fetch_add(1, std::memory_order_acq_rel);
    requests_.notify_one();
    if (thread_.joinable()) thread_.join();
    if (logFd_ >= 0) ::close(logFd_);
    sqlite3_close(db_);
}

void StoreCheckpointer::CommitDone() {
    commits_.fetch_add(1, std::memory_order_relaxed);
    if (++commitsSinceRequest_ < commitsPerCheckpoint_) return;
    Request();
}

void StoreCheckpointer::Request() {
    commitsSinceRequest_ = 0;
    requests_.fetch_add(1, std::memory_order_acq_rel);
    requests_.notify_one();
}

namespace {
// A checkpoint copies the log as it was when the round began. The log can
// start over, and stop growing, only once all of it has been copied, so after
// the first round the worker waits for the game to pause writing for kQuiet,
// copies what came meanwhile, and once nothing is left starts the log over;
// it gives up after kMaxWaits waits and tries again at the next request.
constexpr auto kQuiet = std::chrono::milliseconds(2);
constexpr int kMaxWaits = 8;
}  // namespace

void StoreCheckpointer::Run() {
    uint32_t seen = 0;
    bool warned = false;
    auto round = [&](int* logFrames, int* copiedFrames) {
        int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, logFrames, copiedFrames);
        if (rc != SQLITE_OK && rc != SQLITE_BUSY && !warned) {
            // The log keeps growing until a later checkpoint succeeds; nothing is lost.
            Log::Warningf("Progress store: background checkpoint failed: {}", sqlite3_errmsg(db_));
            warned = true;
        }
        return rc == SQLITE_OK;
    };
    for (;;) {
        requests_.wait(seen, std::memory_order_acquire);
        if (stop_.load(std::memory_order_acquire)) break;
        seen = requests_.load(std::memory_order_acquire);
        int logFrames = 0, copiedFrames = 0;
        bool ok = round(&logFrames, &copiedFrames);
        for (int wait = 0; ok && logFrames > 0 && wait < kMaxWaits; ++wait) {
            if (stop_.load(std::memory_order_acquire)) break;
            const uint32_t before = commits_.load(std::memory_order_relaxed);
            std::this_thread::sleep_for(kQuiet);
            if (commits_.load(std::memory_order_relaxed) != before) continue;  // still writing
            if (copiedFrames < logFrames) {
                ok = round(&logFrames, &copiedFrames);  // copy what came meanwhile, then look again
                continue;
            }
            StartLogOver();
            break;
        }
        ReserveLog();
        completed_.fetch_add(1, std::memory_order_acq_rel);
    }
}

void StoreCheckpointer::ReserveLog() {
    // A commit that appends to the log past its allocated blocks makes the
    // file system allocate them, and that waits for the inode's block map
    // while this thread's sync writes the log out: milliseconds on the game
    // thread. Blocks reserved ahead of the log's end (the file's size stays
    // as it is, so SQLite sees nothing) take the allocation off the commit.
    if (logFd_ < 0) logFd_ = ::open(logPath_.c_str(), O_RDWR | O_CLOEXEC);
    if (logFd_ < 0) return;
    // A file in memory (tmpfs) has no block map to wait for, and reserving
    // there zeroes every page while holding the file's lock, which the game's
    // next commit waits for: 5 to 10 ms for the 8 MB. In small steps it is
    // worse (the commits queue behind every step), so nothing is reserved.
    if (!inMemoryChecked_) {
        inMemoryChecked_ = true;
        struct statfs fsType {};
        inMemory_ =
            ::fstatfs(logFd_, &fsType) == 0 && (fsType.f_type == TMPFS_MAGIC || fsType.f_type == RAMFS_MAGIC);
    }
    if (inMemory_) return;
    struct stat st {};
    if (::fstat(logFd_, &st) != 0) return;
    const off_t want = st.st_size + kLogReserve;
    if (static_cast<off_t>(st.st_blocks) * 512 >= want) return;
    // Never at the cost of a nearly full disk, where the space is worth more
    // than the speed.
    struct statvfs fs {};
    if (::fstatvfs(logFd_, &fs) != 0 ||
        static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < kMinFreeForReserve)
        return;
    if (::fallocate(logFd_, FALLOC_FL_KEEP_SIZE, 0, want) != 0 && !reserveWarned_) {
        // Not every file system can; the commits then allocate as they go.
        Log::Infof("Progress store: the log cannot be reserved ahead ({})", std::strerror(errno));
        reserveWarned_ = true;
    }
}

void StoreCheckpointer::StartLogOver() {
    // The first commit after the log was copied in full starts it over and
    // writes a new log header. Making that commit here, with a write that
    // changes nothing the game reads, keeps that work off the game thread.
    // Its header is not synced (see SqliteStoreBackend::UseWorkerDurability):
    // the sync would be made while this write holds the lock that the game's
    // next commit waits for. The checkpoints keep their syncs.
    sqlite3_exec(db_, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    if (sqlite3_exec(db_, restartSql_.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
        restarts_.fetch_add(1, std::memory_order_relaxed);
    }
    sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
}

long long StoreCheckpointer::ReservedPastLogEnd(const std::string& storePath) {
    struct stat st {};
    if (::stat((storePath + "-wal").c_str(), &st) != 0) return 0;
    return static_cast<long long>(st.st_blocks) * 512 - static_cast<long long>(st.st_size);
}
