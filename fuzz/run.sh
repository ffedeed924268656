#!/usr/bin/env bash
# fuzz/run.sh SECONDS: builds the scene loader fuzzer with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) and runs it for SECONDS
# seconds (60 when not given) on a corpus seeded from tests/fixtures. Fails on
# any crash, leak or sanitizer report; the reproducer is left in build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
RUN_SECONDS=${1:-60}
OUT=$ROOT/build/fuzz
mkdir -p "$OUT/obj" "$OUT/corpus"

CXX=${FUZZ_CXX:-clang++}
FLAGS=(-std=c++20 -O1 -g -fno-omit-frame-pointer
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$ROOT" -DGLM_FORCE_SILENT_WARNINGS=1 -DSPDLOG_FMT_EXTERNAL=1
       $(pkg-config --cflags spdlog fmt sqlite3))
LIBS=($(pkg-config --libs spdlog fmt sqlite3) -pthread)

# The engine core and the store (the engine owns one), the registry, the
# scene loader with the render settings it reads, the test types that hold
# every field type, and the target.
SOURCES=(engine/core/*.cpp engine/store/*.cpp engine/reflect/*.cpp engine/scene_io/*.cpp
         engine/render/RenderSettings.cpp engine/render/Material.cpp engine/render/Texture.cpp
         tests/engine/reflect/AllFieldTypes.cpp fuzz/SceneLoaderFuzzer.cpp)

# Each source compiles on its own, several at a time.
export CXX OUT
export FLAGS_STR="${FLAGS[*]} -I$ROOT/tests"
printf '%s\n' "${SOURCES[@]}" | xargs -P "${FUZZ_JOBS:-8}" -I{} \
    bash -c '$CXX $FLAGS_STR -c "$1" -o "$OUT/obj/$(echo "$1" | tr / _).o"' _ {}
OBJECTS=()
for src in "${SOURCES[@]}"; do OBJECTS+=("$OUT/obj/$(echo "$src" | tr '/' '_').o"); done
"$CXX" "${FLAGS[@]}" "${OBJECTS[@]}" "${LIBS[@]}" -o "$OUT/scene_loader_fuzzer"

cd "$OUT"
./scene_loader_fuzzer -max_total_time="$RUN_SECONDS" -max_len=16384 -timeout=20 -rss_limit_mb=2560 \
    -dict="$ROOT/fuzz/scene.dict" -print_final_stats=1 corpus "$ROOT/tests/fixtures"
