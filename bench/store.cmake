# Progress store: write latency against raw SQLite, cached reads.
citybus_bench(bench_store SOURCES store_bench.cpp LIBS SQLite::SQLite3)
