// Makes a file read-only for this process while the guard lives: its mode
// loses every write bit and, when the process may write anyway (root), the
// file is also made immutable. Ok() is false when neither works here.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

// Sets or clears the immutable flag of a file or folder; false when it cannot be changed here.
inline bool SetImmutableFlag(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

class ReadOnlyFile {
  public:
    explicit ReadOnlyFile(std::string path) : path_(std::move(path)) {
        struct stat st;
        if (::stat(path_.c_str(), &st) != 0) return;
        mode_ = st.st_mode & 07777;
        ::chmod(path_.c_str(), mode_ & ~0222);
        if (::access(path_.c_str(), W_OK) == 0) immutable_ = SetImmutable(true);
        ok_ = ::access(path_.c_str(), W_OK) != 0;
    }
    ~ReadOnlyFile() {
        if (immutable_) SetImmutable(false);
        ::chmod(path_.c_str(), mode_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool Ok() const { return ok_; }

  private:
    bool SetImmutable(bool on) { return SetImmutableFlag(path_, on); }

    std::string path_;
    mode_t mode_ = 0644;
    bool immutable_ = false;
    bool ok_ = false;
};
