# The app: start-up to the first frame, a headless frame, protocol requests.
citybus_bench(bench_app SOURCES app_bench.cpp LIBS citybus_app)
target_compile_definitions(bench_app PRIVATE
  CITYBUS_BENCH_FIXTURE_ASSETS="${PROJECT_SOURCE_DIR}/tests/fixtures/app/assets")
