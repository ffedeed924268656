// Progress store: write latency against raw SQLite, and cached reads.
//
// BM_WriteLatency writes the same 10,000 rows twice in one run: once as raw
// SQLite upserts on a connection of its own (WAL, synchronous=NORMAL, SQLite's
// automatic checkpoint and its usual 4 kB pages), once through SettingsStore (the same upsert, with
// checkpoints on its worker thread); which side goes first alternates between
// repetitions. Every write is timed on its own; the median, p99 and maximum of
// each side are reported as counters, in microseconds, and printed as a table,
// with the slowest write that the scheduler did not interrupt (on a shared
// machine the plain maximum mostly measures other programs) and the number of
// writes that waited inside the kernel.
// The rows cycle through 64 keys of the game's three value types, and every
// write changes its row's value. Argument 0 writes back to back; 1000 leaves
// a millisecond between writes, nearer the game's one write per physics step
// (which leaves 20 ms).
//
// The files live in a fresh folder under $CITYBUS_BENCH_DIR, else the system's
// temporary folder: point it at the disk the game will use.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/SqliteStoreBackend.h"

namespace {

constexpr int kWrites = 10000;
constexpr int kKeys = 64;

struct Row {
    int key;
    int kind;  // 0 integer, 1 float, 2 string
    int32_t number;
    float real;
    std::string text;
};

std::vector<Row> MakeRows() {
    std::vector<Row> rows;
    rows.reserve(kWrites);
    for (int i = 0; i < kWrites; ++i) {
        Row r;
        r.key = i % kKeys;
        r.kind = r.key % 3;
        r.number = i;
        r.real = static_cast<float>(i) * 0.25f;
        r.text = "{\"lastTime\":\"12/24/26, 10:00:00 AM\",\"currDay\":" + std::to_string(i) + "}";
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<std::string> MakeKeys() {
    std::vector<std::string> keys;
    for (int k = 0; k < kKeys; ++k) keys.push_back("BenchKey" + std::to_string(k));
    return keys;
}

std::string FreshFolder() {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    if (const char* dir = std::getenv("CITYBUS_BENCH_DIR"); dir && *dir) base = dir;
    std::string pattern = (base / "citybus-store-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return std::string();
    return pattern;
}

struct Stats {
    double median = 0, p99 = 0, max = 0;
    double maxUnpreempted = 0;  // the slowest write the scheduler did not interrupt
    int preempted = 0;          // writes during which another program took the CPU
    int blocked = 0;            // writes that waited (on a disk sync, a lock, a sleep)
};

// One timed write: its latency and what the scheduler did meanwhile.
struct Sample {
    double micros;
    bool preempted;
    bool blocked;
};

Stats Summarize(const std::vector<Sample>& samples) {
    Stats s;
    if (samples.empty()) return s;
    std::vector<double> micros;
    micros.reserve(samples.size());
    for (const Sample& x : samples) {
        micros.push_back(x.micros);
        s.preempted += x.preempted;
        s.blocked += x.blocked;
        if (!x.preempted) s.maxUnpreempted = std::max(s.maxUnpreempted, x.micros);
    }
    std::sort(micros.begin(), micros.end());
    s.median = micros[micros.size() / 2];
    s.p99 = micros[(micros.size() * 99 + 99) / 100 - 1];
    s.max = micros.back();
    return s;
}

// The plain way to keep the same rows: one connection, SQLite's defaults for
// checkpoints, the same table and upsert as the store.
class RawSqlite {
  public:
    explicit RawSqlite(const std::string& path) {
        // Both sides run with the process settings the game uses.
        SqliteStoreBackend::ConfigureProcess();
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr);
        sqlite3_exec(db_,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                     "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
                     "WITHOUT ROWID;",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v3(db_,
                           "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
                           "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                           -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    }
    ~RawSqlite() {
        sqlite3_finalize(upsert_);
        sqlite3_close(db_);
    }
    bool Write(const std::string& key, const Row& r) {
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, r.kind);
        switch (r.kind) {
            case 0:
                sqlite3_bind_int(upsert_, 3, r.number);
                break;
            case 1:
                sqlite3_bind_double(upsert_, 3, r.real);
                break;
            default:
                sqlite3_bind_text(upsert_, 3, r.text.data(), static_cast<int>(r.text.size()), SQLITE_STATIC);
                break;
        }
        int rc = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
        return rc == SQLITE_DONE;
    }

  private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

void StoreWrite(SettingsStore& store, const std::string& key, const Row& r) {
    switch (r.kind) {
        case 0:
            store.SetInt(key, r.number);
            break;
        case 1:
            store.SetFloat(key, r.real);
            break;
        default:
            store.SetString(key, r.text);
            break;
    }
}

double Micros(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// Times each of `rows` written by `write`, sleeping `pace` between writes.
// The thread's context switches are read around each write (outside the
// timed part): an involuntary one means the machine gave the CPU to another
// program, a voluntary one that the write itself waited.
template <class Write>
std::vector<Sample> TimeWrites(const std::vector<Row>& rows, std::chrono::microseconds pace, Write&& write) {
    std::vector<Sample> samples;
    samples.reserve(rows.size());
    rusage before{}, after{};
    for (const Row& r : rows) {
        getrusage(RUSAGE_THREAD, &before);
        auto t0 = std::chrono::steady_clock::now();
        write(r);
        auto t1 = std::chrono::steady_clock::now();
        getrusage(RUSAGE_THREAD, &after);
        samples.push_back(
            {Micros(t1 - t0), after.ru_nivcsw != before.ru_nivcsw, after.ru_nvcsw != before.ru_nvcsw});
        if (pace.count() > 0) std::this_thread::sleep_for(pace);
    }
    return samples;
}

// state.range(0): microseconds between writes (0: back to back).
void BM_WriteLatency(benchmark::State& state) {
    Log::ToNowhere();
    const std::vector<Row> rows = MakeRows();
    const std::vector<std::string> keys = MakeKeys();
    const std::chrono::microseconds pace(state.range(0));
    static int runs = 0;
    Stats raw, store;
    std::string folder;
    for (auto _ : state) {
        folder = FreshFolder();
        if (folder.empty()) {
            state.SkipWithError("cannot create a folder for the benchmark");
            return;
        }
        std::string error;
        auto runRaw = [&] {
            RawSqlite db(folder + "/raw.db");
            return TimeWrites(rows, pace,
                              [&](const Row& r) { benchmark::DoNotOptimize(db.Write(keys[r.key], r)); });
        };
        auto runStore = [&] {
            auto s = SettingsStore::OpenFile(folder + "/store.db", &error);
            if (!s) return std::vector<Sample>();
            auto micros = TimeWrites(rows, pace, [&](const Row& r) { StoreWrite(*s, keys[r.key], r); });
            if (s->FailedWriteCount() != 0) error = "store writes failed";
            return micros;
        };
        // Alternate which side goes first, so drift on a busy machine hits both.
        std::vector<Sample> rawTimes, storeTimes;
        if (runs++ % 2 == 0) {
            rawTimes = runRaw();
            storeTimes = runStore();
        } else {
            storeTimes = runStore();
            rawTimes = runRaw();
        }
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        if (storeTimes.empty() || !error.empty()) {
            state.SkipWithError(error.empty() ? "the store did not open" : error.c_str());
            return;
        }
        raw = Summarize(rawTimes);
        store = Summarize(storeTimes);
    }
    state.counters["raw_median_us"] = raw.median;
    state.counters["raw_p99_us"] = raw.p99;
    state.counters["raw_max_us"] = raw.max;
    state.counters["raw_max_unpreempted_us"] = raw.maxUnpreempted;
    state.counters["raw_blocked"] = raw.blocked;
    state.counters["store_median_us"] = store.median;
    state.counters["store_p99_us"] = store.p99;
    state.counters["store_max_us"] = store.max;
    state.counters["store_max_unpreempted_us"] = store.maxUnpreempted;
    state.counters["store_blocked"] = store.blocked;
    std::printf(
        "\nWrite latency over %d writes, %lld us apart (microseconds), folder %s\n"
        "              median      p99      max  max unpreempted  preempted  blocked\n"
        "  raw SQLite %8.1f %8.1f %8.1f %16.1f %10d %8d\n"
        "  store      %8.1f %8.1f %8.1f %16.1f %10d %8d\n"
        "  ratio      %8.2f %8.2f\n\n",
        kWrites, static_cast<long long>(pace.count()), std::filesystem::path(folder).parent_path().c_str(),
        raw.median, raw.p99, raw.max, raw.maxUnpreempted, raw.preempted, raw.blocked, store.median, store.p99,
        store.max, store.maxUnpreempted, store.preempted, store.blocked, store.median / raw.median,
        store.p99 / raw.p99);
}
BENCHMARK(BM_WriteLatency)->Arg(0)->Iterations(1)->Repetitions(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLatency)->Arg(1000)->Iterations(1)->Repetitions(2)->Unit(benchmark::kMillisecond);

void BM_CachedRead(benchmark::State& state) {
    Log::ToNowhere();
    const std::string folder = FreshFolder();
    std::string error;
    auto store = SettingsStore::OpenFile(folder + "/store.db", &error);
    if (!store) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<std::string> keys = MakeKeys();
    for (int k = 0; k < kKeys; ++k) store->SetInt(keys[k], k);
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->GetInt(keys[k]));
        k = (k + 1) & (kKeys - 1);
    }
    state.SetItemsProcessed(state.iterations());
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_CachedRead);

void BM_UnchangedWrite(benchmark::State& state) {
    auto store = SettingsStore::OpenMemory();
    const std::vector<std::string> keys = MakeKeys();
    for (int k = 0; k < kKeys; ++k) store->SetInt(keys[k], 1);
    int k = 0;
    for (auto _ : state) {
        store->SetInt(keys[k], 1);
        k = (k + 1) & (kKeys - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnchangedWrite);

}  // namespace
