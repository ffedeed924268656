# Progress store: write latency against raw SQLite, cached reads.
find_package(SQLite3 REQUIRED)
citybus_bench(bench_store SOURCES store_bench.cpp LIBS SQLite::SQLite3)
