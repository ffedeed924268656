// An exclusive advisory lock on a small file beside the progress store.
//
// Only one running game may use a store file: a second game that opens the
// same store gets a clear error instead of two writers interleaving their
// progress. The lock is an flock() on "<store>.lock"; the kernel releases it
// when the holder exits, however it exits, so a crashed game never leaves a
// stale lock behind.
#pragma once

#include <memory>
#include <string>

class StoreFileLock {
  public:
    enum class Outcome { Locked, HeldByOther, Unavailable };

    // Takes the lock on `lockPath`, creating the file if needed. `outcome`
    // tells a lock held by another process (HeldByOther) from a lock file that
    // cannot be created at all, for example in a read-only folder
    // (Unavailable); `error` gets the reason in both cases.
    static std::unique_ptr<StoreFileLock> Acquire(const std::string& lockPath, Outcome* outcome,
                                                  std::string* error);

    ~StoreFileLock();
    StoreFileLock(const StoreFileLock&) = delete;
    StoreFileLock& operator=(const StoreFileLock&) = delete;

    const std::string& Path() const { return path_; }

  private:
    StoreFileLock(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

    std::string path_;
    int fd_ = -1;
};
