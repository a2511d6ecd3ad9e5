#!/usr/bin/env bash
# Builds and runs the sensor link benchmarks: the reader thread's CPU at the
# full line rate, silent and unplugged (next to a bare poll()/read() thread),
# then one search_for_connected_devices with the real port list.
# Usage: bench/run_link.sh [seconds per reader case, default 20]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-link-bench"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCALDRIX_BENCHMARKS=ON -DBUILD_TESTING=OFF -DCALDRIX_WERROR=ON
cmake --build "$BUILD" --target link_reader_load link_search_bench -j2
export QT_QPA_PLATFORM=offscreen
"$BUILD/bench/link/link_reader_load" "${1:-20}"
"$BUILD/bench/link/link_search_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
