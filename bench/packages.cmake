# The platform packages: a driving bus per frame, and the wheel ray.
citybus_bench(bench_packages SOURCES packages_bench.cpp)
