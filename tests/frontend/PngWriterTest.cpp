// The screen pictures' file writing: a new picture or one that replaces an
// older picture lands whole under its name, with nothing left beside it;
// anything else at the target is refused and left exactly as it was.
#include "frontend/PngWriter.h"

#include "engine/store/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace {

// Builds w * h * 4 bytes and sets just the first of every four, so the rest, alpha included, stay
// zero: Pixels(4, 3, 10) is 48 bytes holding twelve tens. Two calls that differ in red give
// pictures of one size with different content, which the replacement test relies on.
std::vector<uint8_t> Pixels(int w, int h, uint8_t red) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = red;
    return rgba;
}

// A file that cannot be opened reads as an empty string, the same as an empty file. Keep it away
// from the FIFO: opening one for reading waits for a writer.
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed by the end of the statement and the next
// line can already read the file.
void Put(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Lists the folder's direct entries without following links, so a leftover file of whatever name
// shows up as one element too many.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Checks the eight signature bytes and that something follows them; it does not decode the
// picture.
bool IsPng(const std::string& bytes) {
    return bytes.size() > 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

}  // namespace

TEST(PngWriter, WritesANewPictureAndReplacesAnOlderOneWithNothingLeftBeside) {
    TempFolder folder;
    const fs::path file = fs::path(folder.Path()) / "shot.png";
    std::string error;
    ASSERT_TRUE(PngWriter::Write(file.string(), Pixels(4, 3, 10), 4, 3, error)) << error;
    const std::string first = Bytes(file);
    EXPECT_TRUE(IsPng(first));
    // Same size and path, other red: if this write had left the old file in place, the bytes would
    // still equal the first picture's.
    ASSERT_TRUE(PngWriter::Write(file.string(), Pixels(4, 3, 200), 4, 3, error)) << error;
    EXPECT_TRUE(IsPng(Bytes(file)));
    EXPECT_NE(Bytes(file), first) << "the older picture was replaced";
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"shot.png"});

    // A bare file name goes to the current folder.
    const fs::path before = fs::current_path();
    // The current folder belongs to the whole process. The write is checked with EXPECT, not
    // ASSERT, so a failure still reaches the line that puts the folder back.
    fs::current_path(folder.Path());
    EXPECT_TRUE(PngWriter::Write("bare.png", Pixels(2, 2, 1), 2, 2, error)) << error;
    fs::current_path(before);
    EXPECT_TRUE(IsPng(Bytes(fs::path(folder.Path()) / "bare.png")));
}

TEST(PngWriter, RefusesATargetThatIsNotAPictureAndLeavesEverythingAsItWas) {
    TempFolder folder;
    const fs::path dir(folder.Path());
    Put(dir / "passwd", "root:x:0:0:root:/root:/bin/bash\n");
    Put(dir / "empty.png", "");
    fs::create_directory(dir / "folder.png");
    // Opening a FIFO for writing normally waits for a reader, so a writer that opened this target
    // before checking its type would hang here instead of failing.
    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0644), 0);
    fs::create_symlink(dir / "passwd", dir / "link.png");
    Put(dir / "real.png", "\x89PNG\r\n\x1a\nolder");
    // The link leads to a file with a PNG signature, so its refusal shows that the link itself is
    // judged, not what it points to.
    fs::create_symlink(dir / "real.png", dir / "link-to-picture.png");
    const std::set<std::string> names = Names(dir);
    const std::string passwd = Bytes(dir / "passwd");

    const struct {
        fs::path target;
        std::string why;
    } cases[] = {
        {dir / "passwd", "is not a PNG picture"},
        {dir / "empty.png", "is not a PNG picture"},
        {dir / "folder.png", "is not a regular file"},
        {dir / "fifo.png", "is not a regular file"},
        {dir / "link.png", "is not a regular file"},
        {dir / "link-to-picture.png", "is not a regular file"},
        {dir / "no-such-folder" / "x.png", "does not exist"},
        {dir / "passwd" / "x.png", "does not exist"},
        {"", "needs a file name"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case keeps an earlier refusal's message from satisfying this
        // one.
        std::string error;
        EXPECT_FALSE(PngWriter::Write(c.target.string(), Pixels(4, 3, 10), 4, 3, error)) << c.target;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.target << ": " << error;
    }
    EXPECT_EQ(Names(dir), names) << "nothing was written or left behind";
    EXPECT_EQ(Bytes(dir / "passwd"), passwd);
    EXPECT_EQ(Bytes(dir / "real.png"), "\x89PNG\r\n\x1a\nolder");
    // Renaming a new file over the link would keep the name and leave passwd untouched, so neither
    // check above would notice; the entry's type has to be looked at too.
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
}

TEST(PngWriter, AFolderThatCannotBeWrittenToFailsWithNothingWritten) {
    TempFolder folder;
    const fs::path dir = fs::path(folder.Path()) / "locked";
    fs::create_directory(dir);
    // The signature makes this an acceptable target, so the failure must come from the folder's
    // mode and not from the picture check.
    Put(dir / "old.png", "\x89PNG\r\n\x1a\nolder");
    ::chmod(dir.c_str(), 0555);
    // Root passes this check despite mode 0555. The mode is put back before skipping, because
    // entries cannot be removed from a folder without write permission.
    if (::access(dir.c_str(), W_OK) == 0) {
        ::chmod(dir.c_str(), 0755);
        GTEST_SKIP() << "this user writes into read-only folders (root)";
    }
    std::string error;
    EXPECT_FALSE(PngWriter::Write((dir / "old.png").string(), Pixels(4, 3, 10), 4, 3, error));
    EXPECT_NE(error.find("could not be written"), std::string::npos) << error;
    EXPECT_EQ(Bytes(dir / "old.png"), "\x89PNG\r\n\x1a\nolder");
    ::chmod(dir.c_str(), 0755);
}
