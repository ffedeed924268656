#include "engine/store/StoreCheckpointer.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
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
    sqlite3_stmt* pageSize = nullptr;
    long page = 4096;
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &pageSize, nullptr) == SQLITE_OK &&
        sqlite3_step(pageSize) == SQLITE_ROW)
        page = static_cast<long>(sqlite3_column_int64(pageSize, 0));
    sqlite3_finalize(pageSize);
    std::unique_ptr<StoreCheckpointer> worker(
        new StoreCheckpointer(db, path, commitsPerCheckpoint < 1 ? 1 : commitsPerCheckpoint, restartSql));
    worker->frameBytes_ = page + kFrameHeader;
    worker->osPage_ = std::max(::sysconf(_SC_PAGESIZE), 512L);
    worker->thread_ = std::thread([w = worker.get()] {
        w->ReserveLog();
        w->Run();
    });
    return worker;
}

StoreCheckpointer::StoreCheckpointer(sqlite3* db, const std::string& path, int commitsPerCheckpoint,
                                     std::string restartSql)
    : db_(db),
      logPath_(path + "-wal"),
      commitsPerCheckpoint_(commitsPerCheckpoint),
      restartSql_(std::move(restartSql)) {}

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

void StoreCheckpointer::WatchLog(sqlite3* gameDb) {
    sqlite3_wal_hook(gameDb, &StoreCheckpointer::LogGrew, this);
}

int StoreCheckpointer::LogGrew(void* self, sqlite3*, const char*, int frames) {
    static_cast<StoreCheckpointer*>(self)->logFrames_.store(frames, std::memory_order_relaxed);
    return SQLITE_OK;
}

void StoreCheckpointer::Request() {
    commitsSinceRequest_ = 0;
    requests_.fetch_add(1, std::memory_order_acq_rel);
    requests_.notify_one();
}

namespace {
// The worker's disk work is best done while the game is not writing: each of
// its syncs ends in interrupts and block-layer work on whichever CPU takes the
// disk's interrupts, and a commit running there waits for them. So a round
// waits for a pause in the game's writes (kQuiet without a commit), for at most
// kMaxDefer, then runs anyway: in a long burst of writes a round still comes
// at least that often (plus the round itself), so the commits of the burst
// reach the disk that often.
constexpr auto kQuiet = std::chrono::microseconds(250);
constexpr auto kMaxDefer = std::chrono::milliseconds(50);
// A checkpoint copies the log as it was when the round began. The log can
// start over, and stop growing, only once all of it has been copied, so after
// the first round the worker waits for a pause, copies what came meanwhile
// and, when no commit came during that copy, starts the log over at once; it
// gives up after kMaxCatchUp and tries again at the next request.
constexpr auto kMaxCatchUp = std::chrono::milliseconds(16);
}  // namespace

bool StoreCheckpointer::WaitForPause(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        if (stop_.load(std::memory_order_acquire)) return false;
        const uint32_t before = commits_.load(std::memory_order_relaxed);
        std::this_thread::sleep_for(kQuiet);
        if (stop_.load(std::memory_order_acquire)) return false;
        if (commits_.load(std::memory_order_relaxed) == before) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
    }
}

void StoreCheckpointer::Run() {
    uint32_t seen = 0;
    bool warned = false;
    auto round = [&](int* logFrames, int* copiedFrames) {
        WriteBackLog();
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
        // When the store closes meanwhile, its own last checkpoint copies the log.
        if (!WaitForPause(std::chrono::steady_clock::now() + kMaxDefer) &&
            stop_.load(std::memory_order_acquire))
            break;
        int logFrames = 0, copiedFrames = 0;
        bool ok = round(&logFrames, &copiedFrames);
        const auto deadline = std::chrono::steady_clock::now() + kMaxCatchUp;
        while (ok && logFrames > 0 && WaitForPause(deadline)) {
            const uint32_t before = commits_.load(std::memory_order_relaxed);
            ok = round(&logFrames, &copiedFrames);  // syncs and copies only what is new
            if (ok && copiedFrames == logFrames && commits_.load(std::memory_order_relaxed) == before) {
                StartLogOver();
                break;
            }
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
    // Topped up only once half of it is used, and from the log's end: the
    // file's lock, which the game's next commit waits for, is held while the
    // file system maps the range, so the range is kept short and rare.
    const off_t reserved = static_cast<off_t>(st.st_blocks) * 512 - st.st_size;
    if (reserved >= kLogReserve / 2) return;
    // Never at the cost of a nearly full disk, where the space is worth more
    // than the speed.
    struct statvfs fs {};
    if (::fstatvfs(logFd_, &fs) != 0 ||
        static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < kMinFreeForReserve)
        return;
    if (::fallocate(logFd_, FALLOC_FL_KEEP_SIZE, st.st_size, kLogReserve) != 0 && !reserveWarned_) {
        // Not every file system can; the commits then allocate as they go.
        Log::Infof("Progress store: the log cannot be reserved ahead ({})", std::strerror(errno));
        reserveWarned_ = true;
    }
}

void StoreCheckpointer::WriteBackLog() {
    // A checkpoint first syncs the log, and the sync keeps each page locked
    // while the file system maps the blocks of everything it writes out. The
    // game's next commit writes into the log's last page, so it waited for
    // all of that: 0.4 to 3 ms on ext4 in the first round of a fresh log.
    // Writing the log out beforehand, up to the page the game writes next,
    // leaves the checkpoint's sync only that page and whatever came meanwhile.
    // (Only a head start: the sync that makes the log durable stays SQLite's.)
    if (logFd_ < 0 || inMemory_) return;
    const long long end =
        kLogHeader + static_cast<long long>(logFrames_.load(std::memory_order_relaxed)) * frameBytes_;
    const off_t upTo = static_cast<off_t>(end / osPage_ * osPage_);
    if (upTo <= 0) return;
    ::sync_file_range(logFd_, 0, upTo,
                      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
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
