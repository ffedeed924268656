#include "engine/store/SqliteStoreBackend.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/Log.h"
#include "engine/store/StoreCheckpointer.h"
#include "engine/store/StoreFileLock.h"
#include "engine/store/UnwritableStoreBackend.h"

namespace {

// Type tags of the "type" column.
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

// A commit held up by the checkpoint worker's short write yields for this
// long, then sleeps in small steps; after kMaxBusyWait it fails (logged, the
// value kept in memory) rather than freeze the game. Neither happens unless
// the machine is badly overloaded: the worker holds the lock for one write.
constexpr auto kBusySpin = std::chrono::milliseconds(1);
constexpr auto kBusyStep = std::chrono::microseconds(100);
constexpr auto kMaxBusyWait = std::chrono::seconds(5);

constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
constexpr const char* kPageSize = "PRAGMA page_size = 1024";
constexpr const char* kSelectAll = "SELECT key, type, value FROM settings";
constexpr const char* kUpsert =
    "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

using Values = std::map<std::string, StoreValue>;

// What an attempt to open the file found.
enum class Found {
    Ok,          // a valid store (or a new one)
    Missing,     // no file (read-only attempts only)
    Corrupt,     // not a readable store: move it aside
    Newer,       // written by a newer version: refuse, leave it alone
    Unwritable,  // cannot be opened for writing (read-only folder, full disk, I/O error)
};

struct Outcome {
    Found found = Found::Ok;
    std::string why;
    int version = 0;
};

Outcome Make(Found f, std::string why, int version = 0) {
    return Outcome{f, std::move(why), version};
}

// Primary result codes that mean the bytes are not a valid store. The rest
// (read-only, cannot open, full, I/O) say nothing yet about the file itself.
bool MeansCorrupt(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
        case SQLITE_MISMATCH:
        case SQLITE_SCHEMA:
        case SQLITE_ERROR:
            return true;
        default:
            return false;
    }
}

Outcome FromError(sqlite3* db, int rc, const char* doing) {
    std::string why = std::string(doing) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return Make(MeansCorrupt(rc) ? Found::Corrupt : Found::Unwritable, std::move(why));
}

// Runs a statement of fixed text that yields one integer or text value.
int QueryInt(sqlite3* db, const char* sql, int64_t* out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Stmt stmt(raw);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(raw);
    if (rc == SQLITE_ROW) {
        *out = sqlite3_column_int64(raw, 0);
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
}

int QueryText(sqlite3* db, const char* sql, std::string* out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Stmt stmt(raw);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(raw);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(raw, 0);
        out->assign(text ? reinterpret_cast<const char*>(text) : "",
                    static_cast<size_t>(sqlite3_column_bytes(raw, 0)));
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// What is at `path` when it is there and is not a regular file (followed
// through symbolic links): "a folder", "a FIFO", ...; empty otherwise. Such a
// path is never opened: opening a FIFO waits for a writer for ever, a device
// or a folder is not a store, and moving one aside is not the game's to do.
std::string NotARegularFile(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        const int err = errno;
        struct stat link;
        // A link to nowhere names the file to create; a loop names nothing.
        if (err != ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return "a symbolic link that cannot be followed";
        return "";
    }
    if (S_ISREG(st.st_mode)) return "";
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISFIFO(st.st_mode)) return "a FIFO (named pipe)";
    if (S_ISCHR(st.st_mode)) return "a character device";
    if (S_ISBLK(st.st_mode)) return "a block device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "not a regular file";
}

// The schema version recorded in the file's header, read without SQLite so a
// newer game's file is refused before anything opens it. Empty when the file
// is missing or not an SQLite database.
std::optional<uint32_t> PeekVersion(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    unsigned char header[100];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    static const char kMagic[16] = "SQLite format 3";  // with its terminating zero
    if (std::memcmp(header, kMagic, 16) != 0) return std::nullopt;
    return (uint32_t{header[60]} << 24) | (uint32_t{header[61]} << 16) | (uint32_t{header[62]} << 8) |
           uint32_t{header[63]};
}

std::string NewerMessage(const std::string& path, int64_t version) {
    return fmt::format(
        "The progress store {} was written by a newer version of the game (store version {}, this game "
        "reads up to {}). It was left untouched; update the game or start it with another store "
        "(--store FILE).",
        path, version, SqliteStoreBackend::kSchemaVersion);
}

// Checks the version and integrity of an open connection; on a new or empty
// file `empty` is set.
// A store made with SQLite's usual 4 kB pages is rewritten once with the
// small pages (its few kilobytes of values take milliseconds). The rewrite is
// one transaction under a rollback journal: a crash or a full disk halfway
// leaves the file as it was, and it then keeps its pages.
void MoveToSmallPages(sqlite3* db, const std::string& path) {
    int64_t pageSize = 0;
    if (QueryInt(db, "PRAGMA page_size", &pageSize) != SQLITE_OK || pageSize <= 1024) return;
    std::string mode;
    if (QueryText(db, "PRAGMA journal_mode = DELETE", &mode) != SQLITE_OK || mode != "delete") return;
    sqlite3_exec(db, kPageSize, nullptr, nullptr, nullptr);
    if (sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr) == SQLITE_OK)
        Log::Infof("Progress store {}: rewritten with 1 kB pages (it had {} bytes)", path, pageSize);
    else
        Log::Infof("Progress store {}: keeps its {}-byte pages ({})", path, pageSize, sqlite3_errmsg(db));
}

Outcome Validate(sqlite3* db, bool* empty) {
    int64_t version = 0;
    int rc = QueryInt(db, "PRAGMA user_version", &version);
    if (rc != SQLITE_OK) return FromError(db, rc, "reading the store version");
    if (version > SqliteStoreBackend::kSchemaVersion)
        return Make(Found::Newer, "", static_cast<int>(version));
    if (version < 0) return Make(Found::Corrupt, "invalid store version " + std::to_string(version));

    std::string check;
    rc = QueryText(db, "PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) return FromError(db, rc, "checking the store");
    if (check != "ok") return Make(Found::Corrupt, "integrity check failed: " + check);

    if (version == 0) {
        int64_t tables = 0;
        rc = QueryInt(db, "SELECT count(*) FROM sqlite_schema", &tables);
        if (rc != SQLITE_OK) return FromError(db, rc, "reading the store's tables");
        if (tables != 0)
            return Make(Found::Corrupt, "the file is an SQLite database but not a progress store");
    }
    *empty = version == 0;
    return Make(Found::Ok, "");
}

// Reads every row. Rows of an unknown shape are skipped with a warning; a
// failing read is corruption.
Outcome LoadValues(sqlite3* db, Values* values) {
    values->clear();
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &raw, nullptr);
    Stmt stmt(raw);
    if (rc != SQLITE_OK)
        return Make(Found::Corrupt, std::string("reading the values: ") + sqlite3_errmsg(db));
    int skipped = 0;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const unsigned char* keyText = sqlite3_column_text(raw, 0);
        std::string key(keyText ? reinterpret_cast<const char*>(keyText) : "",
                        static_cast<size_t>(sqlite3_column_bytes(raw, 0)));
        int64_t type = sqlite3_column_int64(raw, 1);
        int valueType = sqlite3_column_type(raw, 2);
        if (type == kTypeInt && valueType == SQLITE_INTEGER) {
            int64_t v = sqlite3_column_int64(raw, 2);
            if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
                values->emplace(std::move(key), static_cast<int32_t>(v));
                continue;
            }
        } else if (type == kTypeFloat && (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)) {
            values->emplace(std::move(key), static_cast<float>(sqlite3_column_double(raw, 2)));
            continue;
        } else if (type == kTypeFloat && valueType == SQLITE_NULL) {
            // SQLite keeps a NaN as NULL.
            values->emplace(std::move(key), std::numeric_limits<float>::quiet_NaN());
            continue;
        } else if (type == kTypeString && (valueType == SQLITE_TEXT || valueType == SQLITE_BLOB)) {
            const void* bytes = valueType == SQLITE_TEXT
                                    ? static_cast<const void*>(sqlite3_column_text(raw, 2))
                                    : sqlite3_column_blob(raw, 2);
            int n = sqlite3_column_bytes(raw, 2);
            values->emplace(std::move(key), std::string(bytes ? static_cast<const char*>(bytes) : "",
                                                        static_cast<size_t>(n)));
            continue;
        }
        ++skipped;
    }
    if (rc != SQLITE_DONE) return FromError(db, rc, "reading the values");
    if (skipped > 0) Log::Warningf("Progress store: skipped {} stored values of an unknown form", skipped);
    return Make(Found::Ok, "");
}

// A "file:" URI for `path` that opens it read-only without locks or a
// write-ahead log, for folders where nothing can be created.
std::string ImmutableUri(const std::string& path) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += fmt::format("%{:02X}", c);
        }
    }
    return uri + "?immutable=1";
}

// Reads the store when it cannot be opened for writing.
Outcome LoadReadOnly(const std::string& path, Values* values) {
    values->clear();
    if (!FileExists(path)) return Make(Found::Missing, "");
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(ImmutableUri(path).c_str(), &raw,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
        return Make(Found::Corrupt, std::string("the file cannot be read: ") +
                                        (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
    }
    sqlite3_extended_result_codes(raw, 1);
    bool empty = false;
    Outcome v = Validate(raw, &empty);
    if (v.found == Found::Unwritable) return Make(Found::Corrupt, "the file cannot be read: " + v.why);
    if (v.found != Found::Ok || empty) return v;
    return LoadValues(raw, values);
}

std::string LocalStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Renames `from` to `to` unless `to` exists.
bool RenameNoReplace(const std::string& from, const std::string& to, int* err) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    *err = errno;
    if (*err != EINVAL && *err != ENOSYS) return false;
    // The file system cannot rename without replacing: check first.
    if (FileExists(to)) {
        *err = EEXIST;
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    *err = errno;
    return false;
}

// Moves a broken store and its companion files to "<path>.bad-<time>[-n]".
bool MoveAside(const std::string& path, std::string* aside, std::string* error) {
    const std::string stamp = LocalStamp();
    int err = 0;
    for (int n = 0; n < 100; ++n) {
        std::string candidate = path + ".bad-" + stamp + (n ? "-" + std::to_string(n) : "");
        if (FileExists(candidate + "-wal") || FileExists(candidate + "-shm")) continue;
        if (RenameNoReplace(path, candidate, &err)) {
            *aside = candidate;
            break;
        }
        if (err != EEXIST) break;
    }
    if (aside->empty()) {
        *error = std::string("cannot move it aside: ") + std::strerror(err);
        return false;
    }
    // A log left beside a fresh file would be replayed into it, so it goes
    // too; an empty one and the shared-memory index hold nothing and are
    // removed.
    for (const char* suffix : {"-wal", "-journal", "-shm"}) {
        std::string from = path + suffix;
        struct stat st;
        if (::stat(from.c_str(), &st) != 0) continue;
        const bool holdsNothing = std::string(suffix) == "-shm" || st.st_size == 0;
        if (holdsNothing && ::unlink(from.c_str()) == 0) continue;
        if (!RenameNoReplace(from, *aside + suffix, &err)) {
            *error = "cannot move " + from + " aside: " + std::strerror(err);
            return false;
        }
    }
    return true;
}

}  // namespace

void SqliteStoreBackend::ConfigureProcess() {
    // SQLite's allocation statistics take one process-wide mutex on every
    // allocation, which the game thread's commits and the checkpoint worker
    // would contend for; the store reads no statistics. After SQLite's first
    // use the call is refused and nothing changes.
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

std::unique_ptr<StoreBackend> SqliteStoreBackend::Open(const std::string& path, const StoreOptions& options,
                                                       Values* values, std::string* error) {
    ConfigureProcess();
    values->clear();
    auto refuse = [&](std::string message) -> std::unique_ptr<StoreBackend> {
        values->clear();
        if (error) *error = message;
        Log::Error(message);
        return nullptr;
    };
    auto unwritable = [&](std::string reason, std::unique_ptr<StoreFileLock> lock) {
        Log::Errorf("Progress store {} cannot be written ({}); changes in this run are kept in memory only",
                    path, reason);
        return std::make_unique<UnwritableStoreBackend>(path, std::move(reason), std::move(lock));
    };

    if (const std::string kind = NotARegularFile(path); !kind.empty()) {
        return refuse("The progress store " + path + " is " + kind +
                      ", not a file; it was left untouched. Remove it or start the game with another store "
                      "(--store FILE).");
    }

    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);

    StoreFileLock::Outcome lockOutcome = StoreFileLock::Outcome::Unavailable;
    std::string lockError;
    std::unique_ptr<StoreFileLock> lock = StoreFileLock::Acquire(path + ".lock", &lockOutcome, &lockError);
    if (lockOutcome == StoreFileLock::Outcome::HeldByOther) {
        return refuse("The progress store " + path +
                      " is in use by another running game. Close the other game or start this one with "
                      "another store (--store FILE).");
    }
    if (!lock) Log::Warningf("Progress store: {}", lockError);

    for (int attempt = 0; attempt < 2; ++attempt) {
        if (auto peeked = PeekVersion(path); peeked && *peeked > static_cast<uint32_t>(kSchemaVersion)) {
            return refuse(NewerMessage(path, *peeked));
        }

        // Open for writing and check what is there.
        const bool existed = FileExists(path);
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &raw,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        Db db(raw);
        Outcome outcome;
        bool empty = false;
        if (rc != SQLITE_OK) {
            outcome = Make(Found::Unwritable, std::string("cannot open the file: ") +
                                                  (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
        } else {
            sqlite3_extended_result_codes(raw, 1);
            // Until the file is known to be ours, closing must not write to it.
            sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_busy_timeout(raw, 200);
            outcome = Validate(raw, &empty);
            // A file this user may read but not write (left by a run under
            // another user, say) opens read-only without a word: every save
            // would fail. Its values are read here, where its log is seen.
            if (outcome.found == Found::Ok && sqlite3_db_readonly(raw, "main") == 1) {
                const std::string reason = "the file is read-only for this user";
                if (empty) return unwritable(reason, std::move(lock));
                if (LoadValues(raw, values).found == Found::Ok) return unwritable(reason, std::move(lock));
                outcome = Make(Found::Unwritable, reason);
            }
        }
        if (outcome.found == Found::Ok) {
            // A new file gets small pages: a commit writes the page it changed
            // (and a header) to the log, and the store's values are a few bytes
            // each, so 1 kB pages write a quarter of what SQLite's usual 4 kB do.
            // It has to be set before the switch to write-ahead logging; a file
            // made before with larger pages is rewritten with them once.
            if (empty)
                sqlite3_exec(raw, kPageSize, nullptr, nullptr, nullptr);
            else
                MoveToSmallPages(raw, path);
            std::string mode;
            rc = QueryText(raw, "PRAGMA journal_mode = WAL", &mode);
            if (rc != SQLITE_OK) {
                outcome = FromError(raw, rc, "switching to write-ahead logging");
            } else if (mode != "wal") {
                outcome = Make(Found::Unwritable, "cannot switch to write-ahead logging");
            }
        }
        if (outcome.found == Found::Ok && empty) {
            char* msg = nullptr;
            rc = sqlite3_exec(raw, kCreateSchema, nullptr, nullptr, &msg);
            if (rc != SQLITE_OK) {
                std::string why = std::string("creating the store: ") + (msg ? msg : sqlite3_errstr(rc));
                sqlite3_free(msg);
                sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
                outcome = Make(MeansCorrupt(rc) ? Found::Corrupt : Found::Unwritable, why);
            }
        }
        if (outcome.found == Found::Ok) outcome = LoadValues(raw, values);

        if (outcome.found == Found::Ok) {
            std::unique_ptr<SqliteStoreBackend> backend(new SqliteStoreBackend());
            sqlite3_exec(raw, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
            // After a long burst of writes the log is cut back to this size
            // the next time it starts over.
            sqlite3_exec(raw, "PRAGMA journal_size_limit = 4194304", nullptr, nullptr, nullptr);
            if (options.maxPageCount > 0) {
                std::string sql = fmt::format("PRAGMA max_page_count = {}", options.maxPageCount);
                sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr);
            }
            rc = sqlite3_prepare_v3(raw, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &backend->upsert_, nullptr);
            if (rc != SQLITE_OK) {
                outcome = FromError(raw, rc, "preparing writes");
            } else {
                std::string why;
                backend->checkpointer_ =
                    StoreCheckpointer::Start(path, options.commitsPerCheckpoint,
                                             fmt::format("PRAGMA user_version = {}", kSchemaVersion), &why);
                if (backend->checkpointer_) {
                    // Checkpoints happen on the worker, never inside a game-thread commit.
                    sqlite3_exec(raw, "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr);
                    backend->checkpointer_->WatchLog(raw);
                    UseWorkerDurability(raw);
                    // The worker's own short writes make a commit wait now and then:
                    // wait by yielding, not by SQLite's sleeps of a millisecond and more.
                    sqlite3_busy_handler(raw, &SqliteStoreBackend::YieldWhileBusy, backend.get());
                } else {
                    Log::Warningf(
                        "Progress store: no background checkpoints ({}); SQLite checkpoints inside commits",
                        why);
                }
                sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
                backend->path_ = path;
                backend->db_ = db.release();
                backend->lock_ = std::move(lock);
                Log::Infof("Progress store {}: {} values", path, values->size());
                return backend;
            }
        }

        if (outcome.found == Found::Newer) return refuse(NewerMessage(path, outcome.version));

        if (outcome.found == Found::Unwritable) {
            db.reset();
            const std::string dir = folder.empty() ? std::string(".") : folder.string();
            if (::access(dir.c_str(), W_OK) != 0) {
                outcome.why = "the folder " + dir + " is read-only (" + outcome.why + ")";
            }
            Outcome readOnly = LoadReadOnly(path, values);
            if (readOnly.found == Found::Newer) return refuse(NewerMessage(path, readOnly.version));
            if (readOnly.found == Found::Ok || readOnly.found == Found::Missing) {
                return unwritable(outcome.why, std::move(lock));
            }
            if (!existed && readOnly.found == Found::Corrupt) return unwritable(outcome.why, std::move(lock));
            outcome = readOnly;
        }

        // Corrupt or unreadable: keep the bytes under another name, start afresh.
        db.reset();
        values->clear();
        std::string aside, moveError;
        if (!MoveAside(path, &aside, &moveError)) {
            Log::Errorf("Progress store {} is unreadable ({}) and {}", path, outcome.why, moveError);
            return unwritable("the unreadable file could not be moved aside", std::move(lock));
        }
        Log::Errorf("Progress store {} was unreadable ({}); moved it aside to {} and started a fresh store",
                    path, outcome.why, aside);
    }
    return unwritable("a fresh store could not be created", std::move(lock));
}

void SqliteStoreBackend::UseWorkerDurability(sqlite3* db) {
    // With the worker running, the game's connection never checkpoints, so
    // the only syncs its commits would make are of a new log header when a
    // commit happens to start the log over (about four a thousand writes on a
    // busy run). That sync protects nothing the worker does not already:
    // a checkpoint syncs the log before it copies it and the database file
    // before it marks the log as copied, and the log starts over only after
    // that. A header lost in a power cut loses the last commits, which
    // synchronous=NORMAL allows anyway; it cannot corrupt the file, as frames
    // of a log whose header did not reach the disk fail their checksums. So
    // the game's commits make no sync at all. Nor do they cut the log back
    // (a truncate while the worker's sync holds the file's block map, and the
    // end of the worker's reservation): the log keeps its largest size until
    // the store closes, which the game's own writes keep small.
    sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA journal_size_limit = -1", nullptr, nullptr, nullptr);
}

SqliteStoreBackend::~SqliteStoreBackend() {
    // The worker's connection closes first, so the game's connection is the
    // last one and folds the log back into the file as it closes; that
    // checkpoint syncs as any other.
    if (db_ && checkpointer_) sqlite3_wal_hook(db_, nullptr, nullptr);
    checkpointer_.reset();
    if (db_) sqlite3_exec(db_, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);
}

bool SqliteStoreBackend::Write(const std::string& key, const StoreValue& value, std::string* error) {
    if (key.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        if (error) *error = "key too long";
        return false;
    }
    sqlite3_stmt* s = upsert_;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = SQLITE_OK;
    if (const auto* i = std::get_if<int32_t>(&value)) {
        sqlite3_bind_int(s, 2, kTypeInt);
        rc = sqlite3_bind_int(s, 3, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_int(s, 2, kTypeFloat);
        rc = std::isnan(*f) ? sqlite3_bind_null(s, 3) : sqlite3_bind_double(s, 3, static_cast<double>(*f));
    } else {
        const std::string& text = std::get<std::string>(value);
        sqlite3_bind_int(s, 2, kTypeString);
        rc = text.size() > static_cast<size_t>(std::numeric_limits<int>::max())
                 ? SQLITE_TOOBIG
                 : sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) {
        if (error) *error = rc == SQLITE_TOOBIG ? "value too long" : sqlite3_errmsg(db_);
        return false;
    }
    if (checkpointer_) checkpointer_->CommitDone();
    return true;
}

void SqliteStoreBackend::QuietMoment() {
    if (checkpointer_) checkpointer_->Request();
}

uint32_t SqliteStoreBackend::CheckpointsCompleted() const {
    return checkpointer_ ? checkpointer_->Completed() : 0;
}

int SqliteStoreBackend::YieldWhileBusy(void* self, int attempt) {
    auto* backend = static_cast<SqliteStoreBackend*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (attempt == 0) backend->busySince_ = now;
    const auto waited = now - backend->busySince_;
    if (waited > kMaxBusyWait) return 0;
    if (waited < kBusySpin) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(kBusyStep);
    }
    return 1;
}

uint32_t SqliteStoreBackend::LogRestarts() const {
    return checkpointer_ ? checkpointer_->Restarts() : 0;
}
