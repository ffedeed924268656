// The progress store's file: one SQLite database in write-ahead-log mode.
//
// Each changed value is one small transaction (an upsert through a prepared
// statement with bound parameters; keys and values never become SQL text),
// committed on the game thread with synchronous=NORMAL: a commit survives any
// crash of the game, and costs no fsync. Checkpoints run on a worker thread
// (StoreCheckpointer) so that no commit stalls a frame.
//
// Opening is careful with what it finds on disk:
//   - a file that is not a readable store (random bytes, zeros, truncated,
//     failing SQLite's integrity check) is renamed to "<file>.bad-<time>" and a
//     fresh store is started; the bad file is never written to;
//   - a store written by a newer version of the game is refused and left
//     untouched;
//   - a store that can be read but not written (read-only folder, a file this
//     user may only read, full disk) is found at start, loaded, and every
//     write fails with a log line, keeping changes in memory for this run;
//   - anything at the path that is not a regular file (a folder, a FIFO, a
//     device, also behind a symbolic link) is refused and left untouched;
//   - a store already used by another running game is refused (lock file).
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "engine/store/StoreBackend.h"
#include "engine/store/StoreOptions.h"

struct sqlite3;
struct sqlite3_stmt;
class StoreCheckpointer;
class StoreFileLock;

class SqliteStoreBackend final : public StoreBackend {
  public:
    // The version this game writes into the file (PRAGMA user_version).
    // Files with a higher version are refused.
    static constexpr int kSchemaVersion = 1;

    // Opens the store at `path`, creating it and its folder when missing, and
    // fills `values` with what it holds. Returns null (and `error`) when the
    // store must not be used: written by a newer version, or in use by another
    // running game. Any other trouble yields a usable backend and a log line.
    static std::unique_ptr<StoreBackend> Open(const std::string& path, const StoreOptions& options,
                                              std::map<std::string, StoreValue>* values, std::string* error);

    // Process-wide SQLite settings the store wants (no allocation statistics,
    // whose mutex every allocation of every thread takes). Open calls it;
    // code that uses SQLite before the first store opens calls it first, as
    // the settings can only be made before SQLite's first use.
    static void ConfigureProcess();

    ~SqliteStoreBackend() override;
    SqliteStoreBackend(const SqliteStoreBackend&) = delete;
    SqliteStoreBackend& operator=(const SqliteStoreBackend&) = delete;

    bool Write(const std::string& key, const StoreValue& value, std::string* error) override;
    void QuietMoment() override;
    std::string Describe() const override { return path_; }

    // Background checkpoints finished, and log restarts made by the worker,
    // so far (tests and benchmarks).
    uint32_t CheckpointsCompleted() const;
    uint32_t LogRestarts() const;

  private:
    SqliteStoreBackend() = default;
    static int YieldWhileBusy(void* self, int attempt);
    // The game connection's settings while the checkpoint worker runs.
    static void UseWorkerDurability(sqlite3* db);

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::unique_ptr<StoreCheckpointer> checkpointer_;
    std::unique_ptr<StoreFileLock> lock_;
    std::chrono::steady_clock::time_point busySince_;
};
