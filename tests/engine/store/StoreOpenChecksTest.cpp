// What the store finds at its path when it opens: a file this user may read
// but not write, and things that are not files at all (a FIFO, a device, a
// folder), which are refused before anything opens them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ReadOnlyFile.h"
#include "TempFolder.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

// An unreadable file gives an empty string, so comparisons with `before` rely on the first read
// having worked.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Fails the test (the process ends) instead of hanging when an open waits for ever.
class Watchdog {
  public:
    // When the time runs out SIGALRM arrives, and its default action ends the process even if it
    // is stuck in a blocking open. A process has a single alarm timer, so a second Watchdog would
    // replace the first one's time.
    explicit Watchdog(unsigned seconds) { ::alarm(seconds); }
    // An alarm of 0 seconds cancels the pending one, which could otherwise end a later test.
    ~Watchdog() { ::alarm(0); }
};

}  // namespace

TEST(StoreOpenChecks, AReadOnlyFileIsFoundAtStartAndEveryFailedSaveIsReported) {
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    {
        std::string error;
        auto store = SettingsStore::OpenFile(path, &error);
        ASSERT_TRUE(store) << error;
        store->SetInt("TotalCash", 100);
        store->SetString("UserName", "Ana");
    }
    const std::string before = ReadBytes(path);
    {
        // Declared before the store, so the file stays read-only until the store has closed.
        ReadOnlyFile readOnly(path);
        if (!readOnly.Ok()) GTEST_SKIP() << "cannot make a file read-only here";
        LogCapture log;
        std::string error;
        auto store = SettingsStore::OpenFile(path, &error);
        ASSERT_TRUE(store) << error;
        EXPECT_FALSE(store->Persistent()) << "known at start, not at the first save";
        // Counts instead of just searching, so a warning repeated during the open would fail too.
        EXPECT_EQ(log.Count("cannot be written"), 1) << ::testing::PrintToString(log.Lines());
        EXPECT_TRUE(log.Contains("read-only")) << ::testing::PrintToString(log.Lines());
        EXPECT_EQ(store->GetInt("TotalCash"), 100);
        EXPECT_EQ(store->GetString("UserName"), "Ana");
        // A value loaded from the file counts as saved, even though this store cannot write.
        EXPECT_TRUE(store->Saved("TotalCash"));
        EXPECT_TRUE(store->LastFailure().empty());

        store->SetInt("TotalCash", 250);
        EXPECT_EQ(store->GetInt("TotalCash"), 250) << "the run goes on with the value";
        EXPECT_FALSE(store->Saved("TotalCash"));
        EXPECT_NE(store->LastFailure().find("read-only"), std::string::npos) << store->LastFailure();
        EXPECT_TRUE(store->Saved("UserName")) << "only the key that failed";
        // Goes back to the number that is in the file. The key still counts as unsaved, because
        // its state follows the outcome of the last write and not a comparison with the disk.
        store->SetInt("TotalCash", 100);
        EXPECT_FALSE(store->Saved("TotalCash")) << "still not written, even back to the stored value";
    }
    EXPECT_EQ(ReadBytes(path), before);
    std::string error;
    auto again = SettingsStore::OpenFile(path, &error);
    ASSERT_TRUE(again) << error;
    EXPECT_TRUE(again->Persistent());
    EXPECT_EQ(again->GetInt("TotalCash"), 100);
    // With the guard gone the same path takes writes again, so the read-only state belonged to
    // that one opening and left no mark on the file.
    again->SetInt("TotalCash", 300);
    EXPECT_TRUE(again->Saved("TotalCash"));
}

TEST(StoreOpenChecks, AnythingButARegularFileIsRefusedAndLeftAlone) {
    // Opening a FIFO for reading blocks until some process opens it for writing, and none does
    // here, so a store that tried would hang without this limit.
    Watchdog watchdog(60);
    TempFolder folder;
    const fs::path dir(folder.Path());
    ASSERT_EQ(::mkfifo((dir / "fifo.db").c_str(), 0600), 0);
    fs::create_symlink(dir / "fifo.db", dir / "link-to-fifo.db");
    fs::create_symlink("/dev/null", dir / "link-to-device.db");
    fs::create_directory(dir / "folder.db");
    // A link that points to itself: following it fails with an error, unlike a link whose target
    // is just missing.
    fs::create_symlink(dir / "loop.db", dir / "loop.db");

    // Pairs each path with the words its refusal must contain. Links are judged by what they lead
    // to, so the link to the FIFO gets the same answer as the FIFO.
    const struct {
        fs::path path;
        std::string says;
    } cases[] = {
        {dir / "fifo.db", "is a FIFO"},
        {dir / "link-to-fifo.db", "is a FIFO"},
        {dir / "link-to-device.db", "is a character device"},
        {"/dev/null", "is a character device"},
        {dir / "folder.db", "is a folder"},
        {dir / "loop.db", "cannot be followed"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        std::string error;
        // Calls OpenFile with the path as given, and the same reason has to turn up both in the
        // returned error and in the log.
        EXPECT_FALSE(SettingsStore::OpenFile(c.path.string(), &error)) << c.path;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.path << ": " << error;
        EXPECT_NE(error.find("another store (--store FILE)"), std::string::npos) << error;
        EXPECT_TRUE(log.Contains(c.says)) << "logged too";
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted to match the alphabetical list
    // below.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"fifo.db", "folder.db", "link-to-device.db", "link-to-fifo.db",
                                               "loop.db"}))
        << "nothing moved aside, no lock file, nothing created";
    // The name alone would not reveal a FIFO replaced by a regular file, so its type is checked
    // too.
    EXPECT_TRUE(fs::is_fifo(dir / "fifo.db"));
    EXPECT_TRUE(fs::is_empty(dir / "folder.db"));

    // A link to a file that is not there yet names the store to create.
    fs::create_symlink(dir / "real.db", dir / "link-to-new.db");
    std::string error;
    auto store = SettingsStore::OpenFile((dir / "link-to-new.db").string(), &error);
    ASSERT_TRUE(store) << error;
    EXPECT_TRUE(store->Persistent());
}
