#!/usr/bin/env bash
# fuzz/run.sh SECONDS [TARGET...]: builds the fuzz targets through CMake (the
# fuzz preset: clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer over the whole build) and runs each for SECONDS
# seconds (60 when not given). The targets are scene_loader_fuzzer (scene,
# prefab and manifest files; corpus seeded from tests/fixtures) and
# protocol_fuzzer (automation protocol requests; corpus seeded from
# fuzz/protocol_seeds); without TARGET both run, one after the other. Fails on
# any crash, leak, time-out or sanitizer report; the reproducer is left in
# build/fuzz/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
RUN_SECONDS=${1:-60}
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=(scene_loader_fuzzer protocol_fuzzer)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"${FUZZ_JOBS:-4}" --target "${TARGETS[@]}"

for target in "${TARGETS[@]}"; do
    case "$target" in
        scene_loader_fuzzer) seeds=("$ROOT/tests/fixtures") dict="$ROOT/fuzz/scene.dict" ;;
        protocol_fuzzer) seeds=("$ROOT/fuzz/protocol_seeds") dict="$ROOT/fuzz/protocol.dict" ;;
        *) echo "fuzz/run.sh: no fuzz target named $target" >&2; exit 2 ;;
    esac
    out="$ROOT/build/fuzz/$target"
    mkdir -p "$out/corpus"
    echo "== $target ($RUN_SECONDS s)"
    (cd "$out" && "$ROOT/build/fuzz/fuzz/$target" -max_total_time="$RUN_SECONDS" -max_len=16384 -timeout=20 \
        -rss_limit_mb=2560 -dict="$dict" -print_final_stats=1 corpus "${seeds[@]}")
done
