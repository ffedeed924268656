// Tuning of a file-backed progress store. The defaults are the game's.
#pragma once

#include <cstdint>

struct StoreOptions {
    // The largest the database may grow, in pages; 0 means no limit. A write
    // that needs more space fails as on a full disk (tests use this).
    int64_t maxPageCount = 0;
    // Commits between two background checkpoints of the write-ahead log.
    int commitsPerCheckpoint = 64;
};
