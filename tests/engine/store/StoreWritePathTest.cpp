// The progress store's write path: what the game thread's commits cost the
// disk. A file-system shim below SQLite counts the syncs each thread makes.
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "TempFolder.h"
#include "engine/store/SqliteStoreBackend.h"
#include "engine/store/StoreCheckpointer.h"

namespace {

// Counts xSync calls of the thread that makes them, then forwards every call
// to the system's own file system layer.
thread_local int t_syncs = 0;
// Atomic because syncs may come from a thread other than the one that reads the total. With the
// calling thread's own count at zero, growth here can only come from other threads.
std::atomic<int> g_allSyncs{0};
// Null until CountingVfs is constructed, which has to happen before any database is opened, since
// Open forwards through it.
sqlite3_vfs* g_base = nullptr;

// SQLite allocates one block per open file and passes it around as a sqlite3_file pointer. base
// must stay the first member, so that this pointer and the CountingFile pointer are the same
// address.
struct CountingFile {
    sqlite3_file base;   // our methods
    sqlite3_file* real;  // the wrapped file, allocated right after this header
};

// Valid only for files that went through Open below, which is what fills in the real pointer.
sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<CountingFile*>(f)->real;
}

// Nothing is freed here: the wrapped file lives in the block that SQLite allocated for both, and
// SQLite releases it.
int Close(sqlite3_file* f) {
    return Real(f)->pMethods->xClose(Real(f));
}
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
    return Real(f)->pMethods->xRead(Real(f), b, n, o);
}
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 s) {
    return Real(f)->pMethods->xTruncate(Real(f), s);
}
// Counted before forwarding, so a sync that fails is counted too. The thread-local count goes up
// for whichever thread runs the call, the atomic one for all of them.
int Sync(sqlite3_file* f, int flags) {
    ++t_syncs;
    ++g_allSyncs;
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* s) {
    return Real(f)->pMethods->xFileSize(Real(f), s);
}
int Lock(sqlite3_file* f, int l) {
    return Real(f)->pMethods->xLock(Real(f), l);
}
int Unlock(sqlite3_file* f, int l) {
    return Real(f)->pMethods->xUnlock(Real(f), l);
}
int CheckReserved(sqlite3_file* f, int* r) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), r);
}
int FileControl(sqlite3_file* f, int op, void* a) {
    return Real(f)->pMethods->xFileControl(Real(f), op, a);
}
int SectorSize(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int r, int sz, int e, void volatile** p) {
    return Real(f)->pMethods->xShmMap(Real(f), r, sz, e, p);
}
int ShmLock(sqlite3_file* f, int o, int n, int fl) {
    return Real(f)->pMethods->xShmLock(Real(f), o, n, fl);
}
void ShmBarrier(sqlite3_file* f) {
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int d) {
    return Real(f)->pMethods->xShmUnmap(Real(f), d);
}
int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
    return Real(f)->pMethods->xFetch(Real(f), o, n, p);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) {
    return Real(f)->pMethods->xUnfetch(Real(f), o, p);
}

// The entries are positional and must keep the order of sqlite3_io_methods. Version 3 tells SQLite
// that the shared-memory entries, which a write-ahead log uses, and the Fetch pair are present, so
// the base layer's files must provide them as well.
const sqlite3_io_methods kMethods = {3,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReserved,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     ShmMap,
                                     ShmLock,
                                     ShmBarrier,
                                     ShmUnmap,
                                     Fetch,
                                     Unfetch};

// The base layer gets g_base rather than our own vfs, so it sees its own fields. SQLite calls
// xClose after a failed open if pMethods is set, so ours is set exactly when the wrapped file's
// is; otherwise Close would call through a null table.
int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<CountingFile*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    int rc = g_base->xOpen(g_base, name, file->real, flags, outFlags);
    file->base.pMethods = file->real->pMethods ? &kMethods : nullptr;
    return rc;
}

// Installs the counting layer as SQLite's default for the test's lifetime.
struct CountingVfs {
    sqlite3_vfs vfs{};
    CountingVfs() {
        // Comes before sqlite3_vfs_find, which initialises the library; most sqlite3_config
        // settings are refused after that.
        SqliteStoreBackend::ConfigureProcess();
        g_base = sqlite3_vfs_find(nullptr);
        // The copy keeps the base's other entries, such as deleting files and checking that they
        // exist; just opening is replaced.
        vfs = *g_base;
        // Room for our header plus whatever the base layer needs for its own file, which Open
        // places right behind the header.
        vfs.szOsFile = static_cast<int>(sizeof(CountingFile)) + g_base->szOsFile;
        vfs.zName = "citybus-counting";
        vfs.xOpen = Open;
        vfs.pAppData = nullptr;
        // The 1 makes this layer the default, so connections that name no file system go through
        // it.
        sqlite3_vfs_register(&vfs, 1);
    }
    // The base becomes the default again before this layer goes. Connections opened through it
    // must be closed by then, because vfs dies with this object.
    ~CountingVfs() {
        sqlite3_vfs_register(g_base, 1);
        sqlite3_vfs_unregister(&vfs);
    }
};

// A path that cannot be queried counts as not being tmpfs.
bool OnTmpfs(const std::string& path) {
    struct statfs fs {};
    return ::statfs(path.c_str(), &fs) == 0 && fs.f_type == TMPFS_MAGIC;
}

}  // namespace

TEST(StoreWritePath, TheGameThreadsCommitsNeverSync) {
    // Declared first so that it is destroyed last, after both backends have closed their files.
    CountingVfs counting;
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    std::map<std::string, StoreValue> values;
    std::string error;
    StoreOptions options;
    // The shortest burst below is 40 commits, so each burst passes this threshold at least once.
    options.commitsPerCheckpoint = 32;
    auto backend = SqliteStoreBackend::Open(path, options, &values, &error);
    ASSERT_TRUE(backend) << error;
    auto* sqlite = dynamic_cast<SqliteStoreBackend*>(backend.get());
    ASSERT_NE(sqlite, nullptr);
    // Long bursts, short pauses and no pauses at all: whichever side starts the
    // log over, the game thread's commits make no sync.
    const int before = t_syncs;
    // Both counts are taken after Open, so the syncs of creating the database are left out.
    const int allBefore = g_allSyncs.load();
    int n = 0;
    std::string lastKey;
    for (int burst = 0; burst < 12; ++burst) {
        // Bursts of 40, 70 and 100 writes in turn, 840 in all.
        for (int i = 0; i < 40 + 30 * (burst % 3); ++i) {
            lastKey = "Key" + std::to_string(i % 7);
            ASSERT_TRUE(backend->Write(lastKey, StoreValue(n++), &error)) << error;
        }
        // Even bursts wait up to three seconds for one more checkpoint, while odd ones run
        // straight into the next burst. Running out of time is no failure in itself.
        const unsigned round = sqlite->CheckpointsCompleted();
        if (burst % 2 == 0)
            for (int wait = 0; wait < 300 && sqlite->CheckpointsCompleted() == round; ++wait) usleep(10000);
    }
    EXPECT_EQ(t_syncs - before, 0) << "syncs made by the game thread's commits";
    EXPECT_GT(g_allSyncs.load() - allBefore, 0) << "the worker's checkpoints sync";
    EXPECT_GE(sqlite->CheckpointsCompleted(), 3u);
    // Closing folds the log back into the file with its syncs, and nothing is lost.
    const int beforeClose = t_syncs;
    backend.reset();
    EXPECT_GT(t_syncs - beforeClose, 0) << "the last checkpoint, on close, syncs";
    // SQLite deletes the log when the last connection closes cleanly, so a leftover would mean
    // that the close was incomplete.
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    auto reopened = SqliteStoreBackend::Open(path, options, &values, &error);
    ASSERT_TRUE(reopened) << error;
    EXPECT_EQ(values.size(), 7u);
    // The last burst ends at i = 99, so lastKey is Key1 and holds 839, the last value written.
    EXPECT_EQ(std::get<int32_t>(values.at(lastKey)), n - 1);
}

TEST(StoreWritePath, ALogInMemoryIsNotReservedAhead) {
    // Reserving in tmpfs zeroes pages while holding the file's lock, which the
    // game's commits would wait for.
    std::string pattern = "/dev/shm/citybus-store-XXXXXX";
    // The folder is made only if the tmpfs check passes. mkdtemp writes the final name into
    // pattern, so dir is copied afterwards.
    if (!OnTmpfs("/dev/shm") || !::mkdtemp(pattern.data())) GTEST_SKIP() << "no tmpfs at /dev/shm";
    const std::string dir = pattern;
    {
        // The inner block closes the backend before the folder is removed.
        const std::string path = dir + "/progress.db";
        std::map<std::string, StoreValue> values;
        std::string error;
        StoreOptions options;
        options.commitsPerCheckpoint = 16;
        auto backend = SqliteStoreBackend::Open(path, options, &values, &error);
        ASSERT_TRUE(backend) << error;
        auto* sqlite = dynamic_cast<SqliteStoreBackend*>(backend.get());
        // Exactly as many commits as commitsPerCheckpoint, enough for one checkpoint, which is
        // then awaited for up to five seconds.
        for (int i = 0; i < 16; ++i) ASSERT_TRUE(backend->Write("Counter", StoreValue(i), &error)) << error;
        for (int wait = 0; wait < 500 && sqlite->CheckpointsCompleted() < 1; ++wait) usleep(10000);
        ASSERT_GE(sqlite->CheckpointsCompleted(), 1u);
        EXPECT_LT(StoreCheckpointer::ReservedPastLogEnd(path), 1LL << 20);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
