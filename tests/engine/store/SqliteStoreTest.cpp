// The store's file: persistence, where it lives, a second game, damaged and
// newer files, a full disk and a read-only folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <set>

#include "ReadOnlyFile.h"
#include "TempFolder.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/SqliteStoreBackend.h"
#include "engine/store/StoreCheckpointer.h"
#include "support/ScopedEnv.h"

namespace fs = std::filesystem;

namespace {

// Reads raw bytes through stream buffer iterators, so whitespace, NUL bytes and line ends come
// back unchanged. A file that cannot be opened gives an empty string, not an error.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates first, so a longer old file leaves no tail behind the new bytes.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Matches `part` against the file name alone, not the folder's path, and returns full paths.
// Directory order is unspecified; sorting makes the result repeatable.
std::vector<std::string> FilesWith(const std::string& folder, const std::string& part) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.find(part) != std::string::npos) out.push_back(entry.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Records a failed open with EXPECT, because gtest's ASSERT macros need a function returning void.
// The caller then gets a null pointer, so a test that should stop there has to assert on the store
// itself. Tests that expect a refusal call SettingsStore::OpenFile directly.
std::unique_ptr<SettingsStore> Open(const std::string& path, const StoreOptions& options = StoreOptions()) {
    std::string error;
    auto store = SettingsStore::OpenFile(path, &error, options);
    EXPECT_TRUE(store) << error;
    return store;
}

// Runs one statement of fixed text on a plain SQLite connection to `path`.
std::string QueryText(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    // Stays in place when the open, the prepare or the step fails, so a failure cannot pass for an
    // empty result.
    std::string out = "<error>";
    // Without SQLITE_OPEN_CREATE a missing file is an error here instead of a new empty database.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            // SQL NULL arrives as a null pointer and becomes "". The text belongs to the
            // statement, so it is copied before the finalize below.
            out = text ? reinterpret_cast<const char*>(text) : "";
        }
        sqlite3_finalize(stmt);
    }
    // SQLite hands out a handle even when opening fails, so the close belongs outside the success
    // branch. Closing a null handle does nothing.
    sqlite3_close(db);
    return out;
}

TEST(SqliteStore, ValuesOfEveryTypeSurviveReopening) {
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    // The explicit length of 8 keeps the leading NUL: three control bytes, a space and four
    // letters. Built from the pointer alone, the string would be empty.
    const std::string bytes("\0\xff\x01 text", 8);
    {
        auto store = Open(path);
        store->SetInt("TotalCash", 1250);
        store->SetInt("Min", std::numeric_limits<int32_t>::min());
        store->SetFloat("Volume", 0.1f);
        store->SetFloat("NegZero", -0.0f);
        store->SetFloat("NaN", std::numeric_limits<float>::quiet_NaN());
        store->SetFloat("Inf", std::numeric_limits<float>::infinity());
        store->SetString("UserName", "Zoë");
        store->SetString("Bytes", bytes);
        store->SetString("Empty", "");
        store->SetString("Long", std::string(100000, 'x'));
        // Writes one key with two types; the second write has to replace both the value and its
        // type, not add a row.
        store->SetInt("Changed", 1);
        store->SetString("Changed", "now a string");
        EXPECT_TRUE(store->Persistent());
    }
    auto store = Open(path);
    // Twelve setter calls ran, but "Changed" was written twice, which leaves 11 keys.
    EXPECT_EQ(store->All().size(), 11u);
    EXPECT_EQ(store->GetInt("TotalCash"), 1250);
    EXPECT_EQ(store->GetInt("Min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store->GetFloat("Volume"), 0.1f) << "floats come back bit for bit";
    // -0.0f compares equal to 0.0f, so the sign bit is checked instead. The default of 1.0f has a
    // clear sign bit, so a lost key fails as well.
    EXPECT_TRUE(std::signbit(store->GetFloat("NegZero", 1.0f)));
    // NaN is unequal to itself, so EXPECT_EQ could not pass even for the right value.
    EXPECT_TRUE(std::isnan(store->GetFloat("NaN")));
    EXPECT_EQ(store->GetFloat("Inf"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(store->GetString("UserName"), "Zoë");
    EXPECT_EQ(store->GetString("Bytes"), bytes);
    EXPECT_TRUE(store->HasKey("Empty"));
    EXPECT_EQ(store->GetString("Long").size(), 100000u);
    EXPECT_EQ(store->GetString("Changed"), "now a string");
    // The key now holds a string, so reading it as an integer gives the caller's default and not
    // the earlier 1.
    EXPECT_EQ(store->GetInt("Changed", -1), -1);
}

TEST(SqliteStore, TheFileIsInWriteAheadLogModeAndCarriesItsVersion) {
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    // The temporary store is destroyed at the end of this statement, so it has closed the file
    // before the plain connections below open it.
    Open(path)->SetInt("TotalCash", 1);
    // WAL mode is recorded in the database file itself, so a separate connection sees it without
    // setting it.
    EXPECT_EQ(QueryText(path, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(QueryText(path, "PRAGMA user_version"), "1");
    EXPECT_EQ(QueryText(path, "PRAGMA integrity_check"), "ok");
}

TEST(SqliteStore, ANewFileHasSmallPagesAndAnOlderFileIsRewrittenWithThemOnce) {
    // Each commit writes its changed page to the log: small pages, small commits.
    TempFolder folder;
    const std::string fresh = folder.File("fresh.db");
    Open(fresh)->SetInt("TotalCash", 1);
    EXPECT_EQ(QueryText(fresh, "PRAGMA page_size"), "1024");

    // A store made with SQLite's usual pages keeps its values and gets the small pages.
    const std::string older = folder.File("older.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(older.c_str(), &db), SQLITE_OK);
    // The page size comes first because SQLite fixes it once the file has content and cannot
    // change it in WAL mode. The row's type 0 is read back below through GetInt, and user_version
    // 1 is the version a new store carries, so the file counts as the store's own.
    ASSERT_EQ(sqlite3_exec(
                  db,
                  "PRAGMA page_size = 4096; PRAGMA journal_mode = WAL;"
                  "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
                  "WITHOUT ROWID; INSERT INTO settings VALUES('TotalCash', 0, 7); PRAGMA user_version = 1;",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    {
        auto store = Open(older);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("TotalCash"), 7);
        // Writes after the rewrite as well, to show that the converted file takes commits and does
        // not just read correctly.
        store->SetInt("TotalCash", 8);
        EXPECT_EQ(store->FailedWriteCount(), 0u);
    }
    EXPECT_EQ(QueryText(older, "PRAGMA page_size"), "1024");
    // SQLite cannot change the page size of a file in WAL mode, so a rewrite has to leave that
    // mode; this checks that the file ended up in it again.
    EXPECT_EQ(QueryText(older, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(Open(older)->GetInt("TotalCash"), 8);
}

TEST(SqliteStore, CheckpointsRunInTheBackgroundAndKeepTheLogSmall) {
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    StoreOptions options;
    options.commitsPerCheckpoint = 64;
    auto store = Open(path, options);
    // Bursts of writes with the pauses a game has between them (scene
    // loads, menus); each commit adds a page of about 4 kB to the log.
    for (int burst = 0; burst < 20; ++burst) {
        // Gives every commit a different value, running from 0 to 19 * 64 + 63 = 1279, the number
        // expected after reopening.
        for (int i = 0; i < 64; ++i) store->SetInt("Counter", burst * 64 + i);
        usleep(100000);
    }
    // Without checkpoints 1280 commits would leave a log of over 5 MB; a busy
    // machine may delay the last restart of the log a little.
    EXPECT_LT(fs::file_size(path + "-wal"), 3u * 1024 * 1024);
    // The store has to be closed before the check below, since the log file exists while a
    // connection is using it.
    store.reset();
    EXPECT_FALSE(fs::exists(path + "-wal")) << "the last connection folds the log back on close";
    EXPECT_EQ(Open(path)->GetInt("Counter"), 1279);
}

TEST(SqliteStore, TheWorkerStartsTheLogOverSoTheGameThreadNeverSyncs) {
    TempFolder folder;
    std::map<std::string, StoreValue> values;
    std::string error;
    StoreOptions options;
    options.commitsPerCheckpoint = 32;
    // Opens the backend without SettingsStore around it, because the checkpoint and restart
    // counters read below belong to SqliteStoreBackend.
    auto backend = SqliteStoreBackend::Open(folder.File("progress.db"), options, &values, &error);
    ASSERT_TRUE(backend) << error;
    auto* sqlite = dynamic_cast<SqliteStoreBackend*>(backend.get());
    ASSERT_NE(sqlite, nullptr);
    // Bursts of writes with pauses between them; each pause lasts until the
    // worker has finished the round the burst asked for (or 5 s on a busy machine).
    for (unsigned burst = 0; burst < 10; ++burst) {
        for (int i = 0; i < 32; ++i)
            ASSERT_TRUE(backend->Write("Counter", StoreValue(static_cast<int>(burst) * 32 + i), &error))
                << error;
        // Bursts count from 0, so after burst 3 the loop waits until four rounds are complete. The
        // 500 sleeps of 10 ms bound the wait; running out of time does not fail the test here.
        for (int wait = 0; wait < 500 && sqlite->CheckpointsCompleted() <= burst; ++wait) usleep(10000);
    }
    // Ten bursts ran, but the limits of 5 rounds and 3 restarts leave room for a slow machine that
    // merges or delays some of them.
    EXPECT_GE(sqlite->CheckpointsCompleted(), 5u);
    EXPECT_GE(sqlite->LogRestarts(), 3u);
}

TEST(SqliteStore, TheLogStartsOverWhileTheGameKeepsWritingEveryFewMilliseconds) {
    // No long pause ever comes, yet the worker finds the short gaps between
    // commits to copy the rest of the log and start it over, so the log does
    // not grow with every write.
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    std::map<std::string, StoreValue> values;
    std::string error;
    StoreOptions options;
    options.commitsPerCheckpoint = 50;
    auto backend = SqliteStoreBackend::Open(path, options, &values, &error);
    ASSERT_TRUE(backend) << error;
    auto* sqlite = dynamic_cast<SqliteStoreBackend*>(backend.get());
    ASSERT_NE(sqlite, nullptr);
    constexpr int kWrites = 600;
    for (int i = 0; i < kWrites; ++i) {
        ASSERT_TRUE(backend->Write("Odometer", StoreValue(i), &error)) << error;
        // Pauses 1.5 ms after each commit, so the 600 writes take at least 0.9 s and the worker
        // gets many short gaps but no long one.
        usleep(1500);
    }
    EXPECT_GE(sqlite->LogRestarts(), 3u);
    // Without restarts the log would hold a page for each of the writes.
    EXPECT_LT(fs::file_size(path + "-wal"), static_cast<uintmax_t>(kWrites / 2) * 1024);
}

TEST(SqliteStore, TheFolderIsCreatedOnFirstUse) {
    TempFolder folder;
    // None of the three folders below the temporary one exists yet, so opening has to create the
    // whole chain.
    const std::string path = folder.File("a/b/citybus/progress.db");
    Open(path)->SetInt("TotalCash", 3);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(Open(path)->GetInt("TotalCash"), 3);
}

TEST(SqliteStore, ASecondGameOnTheSameFileIsRefusedAtStart) {
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    auto first = Open(path);
    first->SetInt("TotalCash", 10);

    std::string error;
    // Both stores live in this one process, so the lock has to hold between two opens of the same
    // process; plain POSIX record locks would not conflict here.
    EXPECT_EQ(SettingsStore::OpenFile(path, &error), nullptr);
    EXPECT_NE(error.find("in use by another running game"), std::string::npos) << error;
    EXPECT_NE(error.find(path), std::string::npos) << error;

    // The first game carries on; once it has closed, the file opens again.
    first->SetInt("TotalCash", 11);
    // Closing the first store is what releases the file; the next open would be refused without
    // it.
    first.reset();
    EXPECT_EQ(Open(path)->GetInt("TotalCash"), 11);
}

TEST(SqliteStore, AStoreOfANewerVersionIsRefusedAndLeftUntouched) {
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // Version 7 is above the 1 that this store writes, and the columns differ too, so the file
        // cannot be read as the current layout.
        sqlite3_exec(
            db, "CREATE TABLE settings(key TEXT PRIMARY KEY, kind TEXT, data BLOB); PRAGMA user_version = 7;",
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const std::string before = ReadBytes(path);

    LogCapture log;
    std::string error;
    EXPECT_EQ(SettingsStore::OpenFile(path, &error), nullptr);
    EXPECT_NE(error.find("newer version"), std::string::npos) << error;
    EXPECT_NE(error.find("left untouched"), std::string::npos) << error;
    EXPECT_TRUE(log.Contains("newer version"));
    // Comparing all bytes also catches a switch to WAL mode during the version check, since that
    // alone changes the file's header.
    EXPECT_EQ(ReadBytes(path), before);
    // A newer store is not damage, so it must not be renamed like a broken one.
    EXPECT_TRUE(FilesWith(folder.Path(), ".bad-").empty());
}

// One way of breaking a store. `make` takes the bytes of a good file and returns the broken ones;
// it is a plain function pointer, so the lambdas below cannot capture anything. `name` becomes the
// end of the test's name.
struct Damage {
    const char* name;
    std::string (*make)(const std::string& good);
};

// The cases differ in how early the damage shows. A cut at 50 bytes falls inside SQLite's 100-byte
// header, while the scrambled range leaves the header intact, so that damage lies deeper in the
// file.
const Damage kDamages[] = {
    {"ZeroFilled", [](const std::string& good) { return std::string(good.size(), '\0'); }},
    {"TruncatedToHalf", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
    {"TruncatedInTheHeader", [](const std::string& good) { return good.substr(0, 50); }},
    {"RandomBytes",
     [](const std::string& good) {
         // The fixed seed produces the same bytes in every run, so a failure can be repeated.
         std::mt19937 random(1234);
         std::string bytes(good.size(), '\0');
         for (char& c : bytes) c = static_cast<char>(random());
         return bytes;
     }},
    {"OnePageScrambled",
     [](const std::string& good) {
         std::string bytes = good;
         // Overwrites bytes 8192 to 12287, or up to the end of a shorter file. With the 1024-byte
         // pages of a new store that covers pages 9 to 12.
         for (size_t i = 4096 * 2; i < 4096 * 3 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
         return bytes;
     }},
    {"ATextFile", [](const std::string&) { return std::string("TotalCash=100\nCurrentLevel=2\n"); }},
};

class DamagedStore : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedStore, IsMovedAsideAndAFreshStoreStarts) {
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    {
        // The 400 values of 200 characters come to 80000 bytes, far past the range that the
        // scrambling case overwrites. Closing the store folds the log back, so the main file holds
        // them all when it is read below.
        auto store = Open(path);
        // Enough values to fill many pages.
        for (int i = 0; i < 400; ++i)
            store->SetString("Key" + std::to_string(i), std::string(200, 'a' + i % 26));
    }
    const std::string damaged = GetParam().make(ReadBytes(path));
    // The store is closed and its log is gone by now. With a log left beside it, SQLite could read
    // good pages from there and hide the damage.
    WriteBytes(path, damaged);

    LogCapture log;
    std::string error;
    auto store = SettingsStore::OpenFile(path, &error);
    ASSERT_TRUE(store) << error;
    // The fresh store starts empty: nothing is rescued from the damaged file, even where part of
    // it is still readable.
    EXPECT_TRUE(store->All().empty());
    EXPECT_TRUE(store->Persistent());

    std::vector<std::string> aside = FilesWith(folder.Path(), ".bad-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0]), damaged) << "the bad file is kept as it was";
    EXPECT_TRUE(log.Contains("moved it aside to " + aside[0])) << ::testing::PrintToString(log.Lines());

    store->SetInt("TotalCash", 5);
    store.reset();
    EXPECT_EQ(Open(path)->GetInt("TotalCash"), 5);
    EXPECT_EQ(ReadBytes(aside[0]), damaged) << "nor written to later";
}

// The generator turns each case's name into the test's suffix, so names have to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Damages, DamagedStore, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteStore, ADamagedStoreFoundTwiceInOneSecondKeepsBothCopies) {
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    WriteBytes(path, "first broken file");
    // This open moves the first file aside and puts a new store at the path, which the next
    // WriteBytes replaces with other broken content.
    Open(path).reset();
    WriteBytes(path, "second broken file");
    Open(path).reset();
    std::vector<std::string> aside = FilesWith(folder.Path(), ".bad-");
    ASSERT_EQ(aside.size(), 2u);
    // Compares the contents as a set, because the sorted order of the two names need not be the
    // order in which the files were found.
    std::set<std::string> contents = {ReadBytes(aside[0]), ReadBytes(aside[1])};
    EXPECT_EQ(contents, (std::set<std::string>{"first broken file", "second broken file"}));
}

TEST(SqliteStore, AnotherProgramsDatabaseIsMovedAsideNotAdopted) {
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // This is a healthy SQLite file, so an integrity check alone would accept it; the missing
        // settings table and the user_version of 0 are what set it apart.
        sqlite3_exec(db, "CREATE TABLE photos(id INTEGER);", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    auto store = Open(path);
    EXPECT_TRUE(store->All().empty());
    EXPECT_EQ(FilesWith(folder.Path(), ".bad-").size(), 1u);
}

TEST(SqliteStore, TheLogKeepsBlocksAllocatedAheadOfItsEnd) {
    // Appending to the log then never waits for the file system to allocate
    // blocks while the checkpoint worker syncs the file.
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    // This variable has the same name as the namespace alias, but fs::exists below still works:
    // lookup before `::` considers namespaces and types, not variables.
    struct statvfs fs {};
    ASSERT_EQ(statvfs(folder.Path().c_str(), &fs), 0);
    // f_bavail counts blocks of f_frsize bytes that an ordinary user may still take; the product
    // is compared with 512 MiB.
    if (static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < (512ULL << 20))
        GTEST_SKIP() << "too little free space for the reserve";
    StoreOptions options;
    options.commitsPerCheckpoint = 16;
    std::map<std::string, StoreValue> values;
    std::string error;
    auto backend = SqliteStoreBackend::Open(path, options, &values, &error);
    ASSERT_TRUE(backend) << error;
    auto* sqlite = dynamic_cast<SqliteStoreBackend*>(backend.get());
    ASSERT_NE(sqlite, nullptr);
    // Two checkpoint rounds, one after the other (requests that arrive while the
    // worker is busy are served by one round).
    for (unsigned round = 1; round <= 2; ++round) {
        for (int i = 0; i < options.commitsPerCheckpoint; ++i)
            ASSERT_TRUE(backend->Write("Counter", StoreValue(static_cast<int>(round) * 100 + i), &error))
                << error;
        // Waits up to 10 s for this round before the next burst starts, so that the two requests
        // cannot merge into one round.
        for (int wait = 0; wait < 1000 && sqlite->CheckpointsCompleted() < round; ++wait) usleep(10000);
        ASSERT_GE(sqlite->CheckpointsCompleted(), round);
    }
    // Tries a reservation on a file in the same folder, hence on the same file system as the log,
    // so a lack of support there skips the test instead of failing it.
    const int probe = ::open(folder.File("probe").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(probe, 0);
    const bool canReserve = ::fallocate(probe, FALLOC_FL_KEEP_SIZE, 0, 4096) == 0;
    ::close(probe);
    if (!canReserve) GTEST_SKIP() << "the file system cannot reserve blocks";
    // Blocks reserved with FALLOC_FL_KEEP_SIZE do not change the file's size, so the reserve past
    // the end is asked for separately. At least 4 MiB is expected.
    EXPECT_GE(StoreCheckpointer::ReservedPastLogEnd(path), 4LL << 20);
    backend.reset();
    EXPECT_FALSE(fs::exists(path + "-wal")) << "the reserve goes with the log on close";
}

TEST(SqliteStore, AFullDiskFailsTheWriteKeepsTheValueAndLosesNothingEarlier) {
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    // Saved without a page limit, so this value is on disk before the cramped store opens.
    Open(path)->SetInt("TotalCash", 100);

    StoreOptions cramped;
    // The page limit stands in for a full disk. Eight pages of 1024 bytes make 8 KiB, and each
    // value below takes about 3 KB.
    cramped.maxPageCount = 8;
    LogCapture log;
    int saved = 0;
    {
        auto store = Open(path, cramped);
        const std::string big(3000, 'x');
        for (int i = 0; i < 40 && store->FailedWriteCount() == 0; ++i) {
            store->SetString("Big" + std::to_string(i), big);
            // Counts the saved values and so is also the index of the one that failed: if Big0 and
            // Big1 fit and Big2 does not, `saved` is 2.
            if (store->FailedWriteCount() == 0) saved = i + 1;
        }
        ASSERT_EQ(store->FailedWriteCount(), 1u) << "the store never filled up";
        EXPECT_TRUE(log.Contains("saving \"Big" + std::to_string(saved) + "\" failed"))
            << ::testing::PrintToString(log.Lines());
        // The value that could not be saved is still there for this run.
        EXPECT_EQ(store->GetString("Big" + std::to_string(saved)), big);
        store->SetInt("TotalCash", 100);  // unchanged: nothing to commit
        EXPECT_EQ(store->GetInt("TotalCash"), 100);
    }
    // Opened again without the limit, so the checks below see what reached the disk and not what
    // the earlier run held in memory.
    auto store = Open(path);
    EXPECT_EQ(store->GetInt("TotalCash"), 100);
    for (int i = 0; i < saved; ++i) EXPECT_TRUE(store->HasKey("Big" + std::to_string(i))) << i;
    EXPECT_FALSE(store->HasKey("Big" + std::to_string(saved)));
    EXPECT_EQ(QueryText(path, "PRAGMA integrity_check"), "ok");
}

TEST(SqliteStore, AValueThatFailedToSaveIsRetriedWhenWrittenAgain) {
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    StoreOptions cramped;
    cramped.maxPageCount = 6;
    auto store = Open(path, cramped);
    std::string big(3000, 'y');
    int failedAt = -1;
    for (int i = 0; i < 40 && failedAt < 0; ++i) {
        store->SetString("Big" + std::to_string(i), big);
        if (store->FailedWriteCount() > 0) failedAt = i;
    }
    ASSERT_GE(failedAt, 0);
    const uint64_t commits = store->CommitCount();
    // Memory already holds this very value from the failed attempt. Comparing with memory alone
    // would skip the write, so the store has to remember that the key is unsaved.
    store->SetString("Big" + std::to_string(failedAt), big);
    EXPECT_EQ(store->CommitCount(), commits + 1) << "the same value is committed again, not skipped";
}

// Makes a folder immutable, so that nothing in it can be created, renamed or
// removed (even by root); undone when the guard goes.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(const std::string& path) : path_(path) { ok_ = SetFlag(true); }
    // Clears the flag only if this guard managed to set it.
    ~ReadOnlyFolder() {
        if (ok_) SetFlag(false);
    }
    bool Ok() const { return ok_; }

  private:
    bool SetFlag(bool on) { return SetImmutableFlag(path_, on); }

    std::string path_;
    bool ok_ = false;
};

TEST(SqliteStore, AReadOnlyFolderServesTheStoredValuesAndKeepsChangesInMemory) {
    TempFolder folder;
    const std::string dir = folder.File("citybus");
    const std::string path = dir + "/progress.db";
    Open(path)->SetInt("TotalCash", 100);
    const std::string before = ReadBytes(path);
    {
        // Declared before the store, so it is destroyed after it and the store also closes while
        // the folder is immutable. The flag stops new files such as the log from being created; it
        // does not change the permissions of progress.db.
        ReadOnlyFolder readOnly(dir);
        if (!readOnly.Ok()) GTEST_SKIP() << "cannot make a folder read-only here";
        LogCapture log;
        auto store = Open(path);
        ASSERT_TRUE(store);
        EXPECT_FALSE(store->Persistent());
        EXPECT_TRUE(log.Contains("cannot be written")) << ::testing::PrintToString(log.Lines());
        EXPECT_EQ(store->GetInt("TotalCash"), 100);
        store->SetInt("TotalCash", 250);
        EXPECT_EQ(store->GetInt("TotalCash"), 250);
        // The change reached memory but not the file, and it counts as a failed write.
        EXPECT_EQ(store->FailedWriteCount(), 1u);
        EXPECT_TRUE(log.Contains("saving \"TotalCash\" failed"));
    }
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(Open(path)->GetInt("TotalCash"), 100);
}

TEST(SqliteStore, ANewStoreInAReadOnlyFolderRunsInMemory) {
    TempFolder folder;
    // Declared after the TempFolder and so destroyed before it, which lifts the flag before the
    // folder's own destructor runs.
    ReadOnlyFolder readOnly(folder.Path());
    if (!readOnly.Ok()) GTEST_SKIP() << "cannot make a folder read-only here";
    auto store = Open(folder.File("progress.db"));
    ASSERT_TRUE(store);
    store->SetInt("TotalCash", 5);
    EXPECT_EQ(store->GetInt("TotalCash"), 5);
    EXPECT_FALSE(store->Persistent());
}

TEST(SqliteStore, TheDefaultPathFollowsTheDataFolderConvention) {
    {
        // The trailing slash must not be doubled in the resulting path.
        ScopedEnv xdg("XDG_DATA_HOME", "/data/home/");
        EXPECT_EQ(SettingsStore::DefaultPath(), "/data/home/citybus/progress.db");
    }
    ScopedEnv home("HOME", "/home/driver");
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // let the compiler deduce it. Unset, empty and relative values all lead to the fallback under
    // HOME.
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        ScopedEnv xdg("XDG_DATA_HOME", unusable);
        EXPECT_EQ(SettingsStore::DefaultPath(), "/home/driver/.local/share/citybus/progress.db")
            << (unusable ? unusable : "(unset)");
    }
}

TEST(SqliteStore, TheStoreOptionBeatsTheEnvironmentWhichBeatsTheDefault) {
    ScopedEnv xdg("XDG_DATA_HOME", "/data");
    {
        // Unsets the variable for this block, so a value from the surrounding environment cannot
        // decide the result.
        ScopedEnv env("CITYBUS_STORE", nullptr);
        EXPECT_EQ(SettingsStore::ResolvePath(""), "/data/citybus/progress.db");
        EXPECT_EQ(SettingsStore::ResolvePath("/tmp/mine.db"), "/tmp/mine.db");
    }
    ScopedEnv env("CITYBUS_STORE", "/srv/test.db");
    EXPECT_EQ(SettingsStore::ResolvePath(""), "/srv/test.db");
    EXPECT_EQ(SettingsStore::ResolvePath("/tmp/mine.db"), "/tmp/mine.db");

    TempFolder folder;
    // Overrides the same variable a second time. The guards are destroyed in reverse order, so the
    // outer one is the last to put its saved value back.
    ScopedEnv here("CITYBUS_STORE", folder.File("from-env.db").c_str());
    std::string error;
    // Open resolves the empty path as ResolvePath does, so this checks that the environment's
    // choice reaches the store that is really opened.
    auto store = SettingsStore::Open("", &error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->Location(), folder.File("from-env.db"));
}

}  // namespace
