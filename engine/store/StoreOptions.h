// Tuning of a file-backed progress store. The defaults are the game's.
#pragma once

#include <cstdint>

struct StoreOptions {
    // The largest the database may grow, in pages; 0 means no limit. A write
    // that needs more space fails as on a full disk (tests use this).
    int64_t maxPageCount = 0;
    // Commits between two background checkpoints of the write-ahead log:
    // SQLite's own interval, so the log stays at the usual few megabytes while
    // the worker's disk syncs stay as rare as SQLite's own.
    int commitsPerCheckpoint = 1000;
};
