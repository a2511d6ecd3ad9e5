#!/usr/bin/env bash
# Saves a recording of 1,000,000 rows through the shipped template and with
# libxlsxwriter (constant_memory) into a fresh workbook, alternately, each
# save in a process of its own so that peak memory is its own; prints every
# run, the median times and their ratio. Usage: bench/run_workbook.sh [rows] [runs]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-workbook-bench"
ROWS="${1:-1000000}"
RUNS="${2:-3}"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCALDRIX_BENCHMARKS=ON -DBUILD_TESTING=OFF -DCALDRIX_WERROR=ON >/dev/null
cmake --build "$BUILD" --target workbook_save_bench -j2 >/dev/null

OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
BENCH="$BUILD/bench/workbook/workbook_save_bench"
for _ in $(seq "$RUNS"); do
  for writer in template xlsxwriter; do
    "$BENCH" "$writer" "$ROOT/Assets/ExcelTemplate.xlsx" "$OUT/$writer.xlsx" "$ROWS" | tee -a "$OUT/runs"
  done
done
ls -l "$OUT"/*.xlsx | awk '{print $9 ": " $5 " bytes"}'
median() { grep "^$1 " "$OUT/runs" | sort -n -k3 | awk '{ t[NR] = $3 } END { print t[int((NR + 1) / 2)] }'; }
peak() { grep "^$1 " "$OUT/runs" | sort -n -k4 | tail -1 | cut -d' ' -f4; }
for writer in template xlsxwriter; do
  echo "$writer: median $(median "$writer") s, peak $(peak "$writer") MB above the rows"
done
awk -v a="$(median template)" -v b="$(median xlsxwriter)" 'BEGIN { printf "ratio template / xlsxwriter: %.2f\n", a / b }'
