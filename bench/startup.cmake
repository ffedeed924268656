# Start-up as a process: `citybus --version`, and a headless run to its first frame.
if(TARGET citybus)
  citybus_bench(bench_startup SOURCES startup_bench.cpp)
  target_compile_definitions(bench_startup PRIVATE
    CITYBUS_BENCH_CITYBUS="$<TARGET_FILE:citybus>"
    CITYBUS_BENCH_ASSETS="${PROJECT_SOURCE_DIR}/assets")
  add_dependencies(bench_startup citybus)
endif()
