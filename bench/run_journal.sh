#!/usr/bin/env bash
# Builds and runs the journal benchmarks.
#   bench/run_journal.sh [seconds] [folder] [runs]
# 1. Five recordings at "100ms" for the given seconds (default 20), journaled
#    into a folder under the given one (default /tmp; pass a folder on the
#    disk the journals would live on).
# 2. Start-up with a week-long journal left behind (6,048,000 rows), against
#    start-up with none, alternating, runs times each (default 5).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-journal-bench"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCALDRIX_BENCHMARKS=ON -DBUILD_TESTING=OFF -DCALDRIX_WERROR=ON
cmake --build "$BUILD" --target journal_load week_journal recovery_startup -j2
"$BUILD/bench/journal/journal_load" "${1:-20}" "${2:-/tmp}"

scratch="$(mktemp -d "${2:-/tmp}/journal-startup-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/empty"
"$BUILD/bench/journal/week_journal" "$scratch/week/recovery_startup/recordings"
start() {  # data folder
  HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$1" \
    QT_QPA_PLATFORM=offscreen "$BUILD/bench/journal/recovery_startup" 2>/dev/null
}
for _ in $(seq "${3:-5}"); do
  # The offer is never answered, so the week's journal stays for the next run.
  echo "week-long journal: $(start "$scratch/week")"
  echo "no journal:        $(start "$scratch/empty")"
done
