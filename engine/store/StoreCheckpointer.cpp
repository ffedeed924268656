#include "engine/store/StoreCheckpointer.h"

#include <sqlite3.h>

#include "engine/core/Log.h"

std::unique_ptr<StoreCheckpointer> StoreCheckpointer::Start(const std::string& path, int commitsPerCheckpoint,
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
    return std::unique_ptr<StoreCheckpointer>(
        new StoreCheckpointer(db, commitsPerCheckpoint < 1 ? 1 : commitsPerCheckpoint));
}

StoreCheckpointer::StoreCheckpointer(sqlite3* db, int commitsPerCheckpoint)
    : db_(db), commitsPerCheckpoint_(commitsPerCheckpoint) {
    thread_ = std::thread([this] { Run(); });
}

StoreCheckpointer::~StoreCheckpointer() {
    stop_.store(true, std::memory_order_release);
    requests_.fetch_add(1, std::memory_order_acq_rel);
    requests_.notify_one();
    if (thread_.joinable()) thread_.join();
    sqlite3_close(db_);
}

void StoreCheckpointer::CommitDone() {
    if (++commitsSinceRequest_ < commitsPerCheckpoint_) return;
    Request();
}

void StoreCheckpointer::Request() {
    commitsSinceRequest_ = 0;
    requests_.fetch_add(1, std::memory_order_acq_rel);
    requests_.notify_one();
}

void StoreCheckpointer::Run() {
    uint32_t seen = 0;
    bool warned = false;
    for (;;) {
        requests_.wait(seen, std::memory_order_acquire);
        if (stop_.load(std::memory_order_acquire)) break;
        seen = requests_.load(std::memory_order_acquire);
        int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (rc != SQLITE_OK && rc != SQLITE_BUSY && !warned) {
            // The log keeps growing until a later checkpoint succeeds; nothing is lost.
            Log::Warningf("Progress store: background checkpoint failed: {}", sqlite3_errmsg(db_));
            warned = true;
        }
        completed_.fetch_add(1, std::memory_order_acq_rel);
    }
}
