#!/usr/bin/env bash
# Start-up of Caldrix against a bare QMainWindow program, five live windows
# at the full line rate, and closing five windows. Usage: bench/run_app.sh [runs] [seconds]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build-bench"
RUNS="${1:-40}"
SECONDS_LIVE="${2:-20}"
export QT_QPA_PLATFORM=offscreen

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCALDRIX_BENCHMARKS=ON -DBUILD_TESTING=OFF > /dev/null
cmake --build "$BUILD" --target startup_bare startup_caldrix display_latency shutdown -j "$(nproc)" > /dev/null

# Microseconds from starting the program to its window's first paint (the
# program prints the wall-clock time of that paint and ends there).
run_us() {
  local start painted
  start=$(date +%s%N)
  painted=$("$1" 2>/dev/null)
  echo $(( (painted - start) / 1000 ))
}

bare=(); caldrix=()
for _ in $(seq "$RUNS"); do  # alternate, so both see the same machine
  bare+=("$(run_us "$BUILD/bench/app/startup_bare")")
  caldrix+=("$(run_us "$BUILD/bench/app/startup_caldrix")")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
mb=$(median "${bare[@]}"); mc=$(median "${caldrix[@]}")
awk -v b="$mb" -v c="$mc" -v n="$RUNS" 'BEGIN {
  printf "start-up to first paint, median of %d runs: bare QMainWindow %.1f ms, Caldrix %.1f ms, ratio %.2f\n", n, b/1000, c/1000, c/b }'

"$BUILD/bench/app/display_latency" "$SECONDS_LIVE" 2>/dev/null
"$BUILD/bench/app/shutdown" "$RUNS" 2>/dev/null
