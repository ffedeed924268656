/*
 * Takes an exclusive flock() on a lock file without waiting and ties it to the lifetime of the
 * returned object. Acquire opens the file, tries the lock once and hands the descriptor to the
 * object, whose destructor unlocks and closes it.
 */
#include "engine/store/StoreFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::unique_ptr<StoreFileLock> StoreFileLock::Acquire(const std::string& lockPath, Outcome* outcome,
                                                      std::string* error) {
    auto fail = [&](Outcome o, std::string why) -> std::unique_ptr<StoreFileLock> {
        if (outcome) *outcome = o;
        if (error) *error = std::move(why);
        return nullptr;
    };

    // O_CLOEXEC keeps the descriptor out of programs the game starts; an inherited copy would hold
    // the lock after the game has exited.
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A lock file that exists but cannot be written can still be locked.
        fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        return fail(Outcome::Unavailable,
                    "cannot create the lock file " + lockPath + ": " + std::strerror(errno));
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved first, because close() may overwrite errno.
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            return fail(Outcome::HeldByOther,
                        "another running game is using this progress store (lock file " + lockPath + ")");
        }
        return fail(Outcome::Unavailable, "cannot lock " + lockPath + ": " + std::strerror(err));
    }
    if (outcome) *outcome = Outcome::Locked;
    return std::unique_ptr<StoreFileLock>(new StoreFileLock(lockPath, fd));
}

StoreFileLock::~StoreFileLock() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}
