/*
 * Saves an RGBA picture as a PNG without ever leaving a half-written file under the target name.
 * Write checks the target, encodes in memory, fills a temporary file beside it and renames that
 * over the target. CheckTarget runs before the work and again just before the rename, and accepts
 * only a free name or an existing PNG. Failures return false with a text in `error`, and a
 * temporary file already created is removed.
 */
#include "frontend/PngWriter.h"

#include <stb_image_write.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool StartsLikeAPng(const std::string& file) {
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from waiting for a writer
    // if the name is a pipe.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    unsigned char head[sizeof kPngSignature] = {};
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    // A file shorter than the 8 signature bytes, even an empty one, does not count as a PNG.
    return n == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kPngSignature, sizeof head) == 0;
}

bool WriteAll(int fd, const std::vector<unsigned char>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is repeated, and a partial one continues from `done`.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool PngWriter::CheckTarget(const std::string& file, std::string& error) {
    if (file.empty()) {
        error = "the picture needs a file name";
        return false;
    }
    const std::filesystem::path path(file);
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "the folder of '" + file + "' does not exist";
        return false;
    }
    // lstat looks at a link itself, so a link to a PNG fails the regular file test below.
    if (::lstat(file.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        error = "'" + file + "' cannot be examined (" + std::strerror(errno) + "); nothing was written";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "'" + file + "' exists and is not a regular file; it was left alone";
        return false;
    }
    if (!StartsLikeAPng(file)) {
        error = "'" + file + "' exists and is not a PNG picture; it was left alone";
        return false;
    }
    return true;
}

bool PngWriter::Write(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height,
                      std::string& error) {
    // Widening before multiplying keeps a large width times height from overflowing int.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        error = "there is no picture to write";
        return false;
    }
    if (!CheckTarget(file, error)) return false;

    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> flipped(rgba.size());
    // Reverses the row order: output row 0 comes from input row height - 1.
    for (int y = 0; y < height; ++y)
        std::memcpy(flipped.data() + static_cast<size_t>(y) * row,
                    rgba.data() + static_cast<size_t>(height - 1 - y) * row, row);
    // Alpha is forced to opaque, whatever the input held.
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    std::vector<unsigned char> png;
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        const auto* bytes = static_cast<const unsigned char*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, flipped.data(), static_cast<int>(row))) {
        error = "the picture could not be encoded";
        return false;
    }

    // A new file beside the target, renamed over it once complete.
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path path(file);
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string temp;
    int fd = -1;
    // O_EXCL never opens an existing file, so a taken name is answered with the next counter
    // value, up to 100 times. Any other error ends the loop at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = (folder / ("." + path.filename().string() + "." + std::to_string(::getpid()) + "-" +
                          std::to_string(counter++) + ".tmp"))
                   .string();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = "the picture could not be written beside '" + file + "' (" + std::strerror(errno) + ")";
        return false;
    }
    // The data is flushed to disk before the rename, so the target name is not given to contents
    // still waiting to be written.
    const bool written = WriteAll(fd, png) && ::fsync(fd) == 0;
    // Kept now because close and unlink may change errno.
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temp.c_str());
        error = "the picture could not be written to '" + file + "' (" + std::strerror(writeErrno) + ")";
        return false;
    }
    // What is at the target may have changed while the picture was written.
    if (!CheckTarget(file, error)) {
        ::unlink(temp.c_str());
        return false;
    }
    // Both names are in one folder, so the rename swaps the file in a single step and readers see
    // the old picture or the new one.
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        error = "the picture could not be moved to '" + file + "' (" + std::strerror(errno) + ")";
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}
