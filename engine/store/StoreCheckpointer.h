// Moves the progress store's WAL checkpoints off the game thread.
//
// Every commit of the store appends to the write-ahead log on the game thread,
// which costs tens of microseconds. Copying the log back into the database file
// (a checkpoint) costs milliseconds and two fsyncs; left to SQLite it would run
// inside a commit about once in a thousand and drop a frame. The game's own
// connection therefore has automatic checkpoints switched off, and this class
// runs them on a worker thread with a second connection to the same file.
// A passive checkpoint never blocks the writer, so commits stay short.
//
// A round waits for a pause in the game's writes (a quarter of a millisecond
// without a commit; at most 50 ms), so that its disk work and the interrupts
// it causes fall between commits where they can. Once a checkpoint has copied
// the whole log, the next commit starts the log over from its beginning with
// a new header, and the log stops growing. The worker looks for a gap between
// the game's commits, copies what came since the round, and when no commit
// came meanwhile makes that commit itself at once (a statement given by the
// store that rewrites a value to what it already is); neither side syncs that
// header, and the game's commits make no sync at all (see
// SqliteStoreBackend). Only a burst of writes with no gap at all keeps the
// log growing until it ends.
//
// Before a checkpoint syncs the log, the worker writes the log out up to the
// page the game writes next, so that the sync, which keeps pages locked while
// the file system maps their blocks, holds that page only briefly. On disk
// file systems it also keeps the log's blocks allocated ahead of its end, so
// that a commit never waits for the file system to allocate them while the
// worker's sync holds the file's block map (not in memory file systems, where
// reserving would hold the file's lock for milliseconds).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

struct sqlite3;

class StoreCheckpointer {
  public:
    // Opens the worker's connection to `path` and starts the thread. The
    // worker checkpoints after every `commitsPerCheckpoint` commits reported
    // through CommitDone(), and runs `restartSql` (fixed text that writes a
    // page without changing anything) to start the log over. Null with
    // `error` set when the connection fails.
    static std::unique_ptr<StoreCheckpointer> Start(const std::string& path, int commitsPerCheckpoint,
                                                    const std::string& restartSql, std::string* error);

    // Stops and joins the worker; a checkpoint in progress finishes first.
    ~StoreCheckpointer();
    StoreCheckpointer(const StoreCheckpointer&) = delete;
    StoreCheckpointer& operator=(const StoreCheckpointer&) = delete;

    // Game thread, after each commit. Allocation-free; wakes the worker at
    // most once per `commitsPerCheckpoint` commits.
    void CommitDone();
    // Game thread: asks for a checkpoint now (quiet moments).
    void Request();
    // Follows the length of the log through the game's connection `gameDb`
    // (SQLite's commit hook for the log, which the game's connection does not
    // otherwise use: its automatic checkpoint is off). Allocation-free.
    void WatchLog(sqlite3* gameDb);
    // Checkpoint requests handled, and log restarts made by the worker, so far
    // (tests and benchmarks).
    uint32_t Completed() const { return completed_.load(std::memory_order_acquire); }
    uint32_t Restarts() const { return restarts_.load(std::memory_order_relaxed); }
    // The bytes of the store's log allocated on disk past its end (tests).
    static long long ReservedPastLogEnd(const std::string& storePath);

  private:
    StoreCheckpointer(sqlite3* db, const std::string& path, int commitsPerCheckpoint, std::string restartSql);
    void Run();
    // Sleeps until the game has made no commit for a short while (true), or
    // until `deadline` or a stop (false).
    bool WaitForPause(std::chrono::steady_clock::time_point deadline);
    void StartLogOver();
    void ReserveLog();
    void WriteBackLog();
    static int LogGrew(void* self, sqlite3* db, const char* name, int frames);

    // The log's layout: a header, then one frame per page written.
    static constexpr long kLogHeader = 32;
    static constexpr long kFrameHeader = 24;
    // Bytes of the log's blocks kept allocated past its end.
    static constexpr long kLogReserve = 8L << 20;
    // Free space the file system must have for the reserve to be taken.
    static constexpr unsigned long long kMinFreeForReserve = 256ULL << 20;

    sqlite3* db_ = nullptr;  // owned; used by the worker thread only
    const std::string logPath_;
    int logFd_ = -1;  // the log file, worker thread only
    bool reserveWarned_ = false;
    bool inMemoryChecked_ = false;
    bool inMemory_ = false;  // the log is on tmpfs or ramfs: nothing to reserve
    const int commitsPerCheckpoint_;
    const std::string restartSql_;
    long frameBytes_ = 0;  // one frame of the log: a page and its header
    long osPage_ = 0;
    int commitsSinceRequest_ = 0;       // game thread only
    std::atomic<int> logFrames_{0};     // frames in the log after the game's last commit
    std::atomic<uint32_t> commits_{0};  // every commit, to see the game pause
    std::atomic<uint32_t> requests_{0};
    std::atomic<uint32_t> completed_{0};
    std::atomic<uint32_t> restarts_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
