#!/usr/bin/env bash
# Builds and runs the journal benchmark: five recordings at "100ms" for the
# given seconds (default 20), journaled into a folder under the given one
# (default /tmp; pass a folder on the disk the journals would live on).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-journal-bench"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCALDRIX_BENCHMARKS=ON -DBUILD_TESTING=OFF -DCALDRIX_WERROR=ON
cmake --build "$BUILD" --target journal_load -j2
"$BUILD/bench/journal/journal_load" "${1:-20}" "${2:-/tmp}"
