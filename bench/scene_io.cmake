citybus_bench(bench_scene_io SOURCES scene_io_bench.cpp)
