# The window front end: frames of a scene under the software renderer at
# 1280 x 720 on a private Xvfb, with the time split between the engine's
# update and the drawing.
if(TARGET citybus_frontend)
  citybus_bench(bench_frontend SOURCES frontend_bench.cpp LIBS citybus_app citybus_frontend)
  target_compile_definitions(bench_frontend PRIVATE
    CITYBUS_BENCH_FRONTEND_ASSETS="${PROJECT_SOURCE_DIR}/tests/frontend/fixtures/assets")
endif()
