#!/usr/bin/env bash
# Builds and runs the recording benchmarks: peak memory per recorded reading,
# then save_data_to_list and compressGraphData, then reading a week-long
# recording (extra arguments go to Google Benchmark).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-logic-bench"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCALDRIX_BENCHMARKS=ON -DBUILD_TESTING=OFF -DCALDRIX_WERROR=ON
cmake --build "$BUILD" --target recording_memory recording_bench view_bench -j2
export QT_QPA_PLATFORM=offscreen
"$BUILD/bench/logic/recording_memory" 1000000
"$BUILD/bench/logic/recording_bench" "$@"
"$BUILD/bench/logic/view_bench" "$@"
