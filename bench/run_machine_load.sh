#!/usr/bin/env bash
# The whole program's load on the machine, on a private Xvfb display: CPU of
# the process (utime + stime from /proc/<pid>/stat, as a share of one core,
# and the threads' on-CPU nanoseconds from their schedstat beside it)
# over a window after a warm-up, the cases alternating with their peers in
# each round; then start-up to the first window against a bare QMainWindow
# and CuteCom. Sensors are caldrix-sensor-emulator processes on
# pseudo-terminals, shown to the program by caldrix_on_ptys (the program's
# own start with a port list naming them). CuteCom is installed for the
# comparison only (it is no dependency of Caldrix).
# The publishing cases run the same program with the settings' [mqtt] group
# on, against a mosquitto of their own on a free port. The idle peers are a
# bare window and the same with an empty timer every 2000 ms (the floor of a
# program that looks for sensors that often), that again loading no OpenGL
# driver (as the program starts), and CuteCom.
# With CALDRIX_BEFORE=<another tree's build-bench folder, built the same way>,
# the cases ending in _before run that tree's program on the same sensors,
# alternating with this one's (the peer "the tree before").
# Usage: bench/run_machine_load.sh [seconds per window, 60] [rounds, 2] [start-up runs, 20] [cases]
# where cases, if given, is a space-separated subset of the load cases below
# (start-up runs may then be 0).
# The sensors send a drifting temperature whose last digit moves on nearly
# every line, as a real sensor's does; CALDRIX_SENSOR_READINGS=constant makes
# them send "23.00" on every line instead (what repeated readings cost).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-bench"
SECONDS_WINDOW="${1:-60}"
ROUNDS="${2:-2}"
STARTUP_RUNS="${3:-20}"
CASES="${4:-idle_caldrix idle_bare idle_bare_poll idle_bare_poll_nogl idle_cutecom sensor10_caldrix full_caldrix full_alarms_caldrix five_recording_caldrix five_recording_compare_caldrix five_publishing_caldrix five_recording_alarms_caldrix five_everything_caldrix idle_publishing_caldrix}"
WARM_UP=5
READINGS="${CALDRIX_SENSOR_READINGS:-changing}"
case "$READINGS" in
  changing) READINGS_OPTION=() ;;
  constant) READINGS_OPTION=(--constant-reading) ;;
  *) echo "CALDRIX_SENSOR_READINGS is changing or constant" >&2; exit 2 ;;
esac

# shellcheck source=../scripts/common.sh
source "$ROOT/scripts/common.sh"
ensure_packages cutecom

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCALDRIX_BENCHMARKS=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD" -j2 --target caldrix caldrix_on_ptys startup_bare startup_bare_linked startup_caldrix first_window \
  caldrix-sensor-emulator >/dev/null
CALDRIX="$BUILD/src/caldrix"
ON_PTYS="$BUILD/bench/app/caldrix_on_ptys"
BARE="$BUILD/bench/app/startup_bare"
BARE_LINKED="$BUILD/bench/app/startup_bare_linked"
FIRST_PAINT="$BUILD/bench/app/startup_caldrix"
FIRST_WINDOW="$BUILD/bench/app/first_window"
EMULATOR="$BUILD/tools/sensor_emulator/caldrix-sensor-emulator"
ON_PTYS_BEFORE="${CALDRIX_BEFORE:-$BUILD}/bench/app/caldrix_on_ptys"

WORK="$(mktemp -d)"
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# Own home and XDG folders, so nothing here reads or writes the user's.
export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" XDG_CONFIG_HOME="$WORK/config" \
  XDG_DATA_HOME="$WORK/data" XDG_CACHE_HOME="$WORK/cache"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"

DISPLAY_NUMBER=$((90 + RANDOM % 400))
Xvfb ":$DISPLAY_NUMBER" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
PIDS+=($!)
export DISPLAY=":$DISPLAY_NUMBER" QT_QPA_PLATFORM=xcb
for _ in $(seq 100); do [ -S "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] && break; sleep 0.1; done

# start_sensor <variable> <rate option...>: a sensor at the given rate
# (--rate N or --full-rate); its pty goes into the variable. Not run in a
# subshell, so the sensor is on the list cleanup ends.
start_sensor() {
  local out="$WORK/sensor.$RANDOM"
  "$EMULATOR" "${@:2}" "${READINGS_OPTION[@]}" >"$out" &
  PIDS+=($!)
  until [ -s "$out" ]; do sleep 0.05; done
  printf -v "$1" '%s' "$(head -1 "$out")"
}
start_sensor SLOW --rate 10
start_sensor FULL --full-rate
FIVE=()
for _ in 1 2 3 4 5; do
  start_sensor pty --full-rate
  FIVE+=("$pty")
done

# A broker, and the settings that publish to it at "100ms".
BROKER_PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'listener %s 127.0.0.1\nallow_anonymous true\n' "$BROKER_PORT" >"$WORK/mosquitto.conf"
/usr/sbin/mosquitto -c "$WORK/mosquitto.conf" >/dev/null 2>&1 &
PIDS+=($!)
PUBLISHING_CONFIG="$WORK/config-publishing"
mkdir -p "$PUBLISHING_CONFIG/caldrix"
printf '[mqtt]\nenabled=true\nhost=127.0.0.1\nport=%s\ninterval=100ms\n' "$BROKER_PORT" \
  >"$PUBLISHING_CONFIG/caldrix/caldrix.conf"
# Alarm limits that readings around 23 °C never cross, for every sensor the
# runs below name (caldrix_on_ptys numbers them by their place in its arguments).
alarm_limits() {
  printf '[sensors]\n'
  for i in $(seq 8); do printf 'PTY%s\\alarm_low_c=5\nPTY%s\\alarm_high_c=40\n' "$i" "$i"; done
}
ALARMS_CONFIG="$WORK/config-alarms"
mkdir -p "$ALARMS_CONFIG/caldrix"
alarm_limits >"$ALARMS_CONFIG/caldrix/caldrix.conf"
EVERYTHING_CONFIG="$WORK/config-everything"
mkdir -p "$EVERYTHING_CONFIG/caldrix"
{ cat "$PUBLISHING_CONFIG/caldrix/caldrix.conf"; alarm_limits; } >"$EVERYTHING_CONFIG/caldrix/caldrix.conf"
# env runs the program in its own process, so measure watches the program itself.
PUBLISHING=(env XDG_CONFIG_HOME="$PUBLISHING_CONFIG")
ALARMS=(env XDG_CONFIG_HOME="$ALARMS_CONFIG")
EVERYTHING=(env XDG_CONFIG_HOME="$EVERYTHING_CONFIG")

HZ=$(getconf CLK_TCK)
# utime + stime of a process, in clock ticks (fields 14 and 15; the name in
# field 2 may hold spaces, so counting starts after its closing parenthesis).
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
# The same to the nanosecond: the on-CPU time of the process's live threads
# (the first field of each thread's schedstat). An idle program uses less
# than a clock tick in a window, so only this figure can tell 0.01 % from
# 0.03 %; a thread that ends within the window drops out of it.
cpu_ns() { cat "/proc/$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }

# thread_times <pid>: a line per live thread: its name ("GUI" for the main
# thread), on-CPU nanoseconds and the times it was run (schedstat).
thread_times() {
  local task
  for task in "/proc/$1"/task/*; do
    local name
    name=$(tr ' ' _ <"$task/comm" 2>/dev/null) || continue
    [ "${task##*/}" = "$1" ] && name=GUI
    echo "${task##*/} $name $(cat "$task/schedstat" 2>/dev/null)"
  done
}

# measure <case> <program...>: starts it, lets it warm up, then the share of
# one core it takes over the window; one line "case percent" per run. With
# CALDRIX_THREADS=1, each thread's share and runs a second beside it,
# threads of one name together.
measure() {
  local name=$1
  shift
  [[ " $CASES " == *" $name "* ]] || return 0
  # A data folder of its own: the journals a killed run leaves would open
  # the recovery dialog over the next run's windows.
  XDG_DATA_HOME="$(mktemp -d -p "$WORK")" "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$WARM_UP"
  local ticks0 ns0 wall0 ticks1 ns1 wall1
  thread_times "$pid" >"$WORK/threads0"
  ticks0=$(cpu_ticks "$pid")
  ns0=$(cpu_ns "$pid")
  wall0=$(date +%s%N)
  sleep "$SECONDS_WINDOW"
  ticks1=$(cpu_ticks "$pid")
  ns1=$(cpu_ns "$pid")
  wall1=$(date +%s%N)
  thread_times "$pid" >"$WORK/threads1"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v n="$name" -v t="$((ticks1 - ticks0))" -v hz="$HZ" -v ns="$((ns1 - ns0))" -v w="$((wall1 - wall0))" -v r="$round" \
    'BEGIN { printf "%s %.4f %.4f %s\n", n, 100 * t / hz / (w / 1e9), 100 * ns / w, r }' | tee -a "$WORK/load"
  [ "${CALDRIX_THREADS:-0}" = 1 ] || return 0
  join <(sort "$WORK/threads0") <(sort "$WORK/threads1") | awk -v w="$((wall1 - wall0))" '
    { ns[$2] += $7 - $3; runs[$2] += $9 - $5 }
    END { for (t in ns) printf "    %-16s %6.3f %%  %6.1f runs/s\n", t, 100 * ns[t] / w, runs[t] / (w / 1e9) }' | sort
}

echo "sensors' readings: $READINGS"
for round in $(seq "$ROUNDS"); do
  echo "round $round of $ROUNDS (${SECONDS_WINDOW} s windows)"
  measure idle_caldrix "$CALDRIX"
  measure idle_bare "$BARE" --stay
  measure idle_bare_poll "$BARE" --poll
  measure idle_bare_poll_nogl "$BARE" --poll --no-gl
  measure idle_cutecom cutecom
  measure sensor10_caldrix "$ON_PTYS" "$SLOW"
  measure full_caldrix "$ON_PTYS" "$FULL"
  measure full_before "$ON_PTYS_BEFORE" "$FULL"
  measure sensor10_before "$ON_PTYS_BEFORE" "$SLOW"
  measure full_alarms_caldrix "${ALARMS[@]}" "$ON_PTYS" "$FULL"
  measure five_recording_caldrix "$ON_PTYS" --record "${FIVE[@]}"
  measure five_recording_before "$ON_PTYS_BEFORE" --record "${FIVE[@]}"
  measure five_recording_compare_caldrix "$ON_PTYS" --record --compare "${FIVE[@]}"
  measure five_recording_compare_before "$ON_PTYS_BEFORE" --record --compare "${FIVE[@]}"
  measure five_publishing_caldrix "${PUBLISHING[@]}" "$ON_PTYS" --record "${FIVE[@]}"
  measure five_publishing_before "${PUBLISHING[@]}" "$ON_PTYS_BEFORE" --record "${FIVE[@]}"
  measure five_recording_alarms_caldrix "${ALARMS[@]}" "$ON_PTYS" --record "${FIVE[@]}"
  measure five_everything_caldrix "${EVERYTHING[@]}" "$ON_PTYS" --record --compare "${FIVE[@]}"
  measure idle_publishing_caldrix "${PUBLISHING[@]}" "$CALDRIX"
done

# range <case> <column>: the smallest and largest figure of the case's runs.
range() {
  grep "^$1 " "$WORK/load" | sort -n -k"$2" | awk -v c="$2" '{ v[NR] = $c } END {
    if (NR == 0) print "-"; else if (NR == 1) printf "%.3f %%\n", v[1]; else printf "%.3f – %.3f %%\n", v[1], v[NR] }'
}
echo
echo "CPU, share of one core over ${SECONDS_WINDOW} s, range over $ROUNDS rounds: from clock ticks ($((1000 / HZ)) ms each); to the nanosecond"
for name in $CASES; do
  echo "  $name: $(range "$name" 2); $(range "$name" 3)"
done
# Each add-on against five recording windows alone in the same round, the
# goal's measure: the host's load moves every case of a round together.
if grep -q "^five_recording_caldrix " "$WORK/load"; then
  echo "Against five recording windows alone in the same round (per round; median):"
  for name in $CASES; do
    [[ "$name" == five_* && "$name" != five_recording_caldrix ]] || continue
    awk -v n="$name" -v rounds="$ROUNDS" '$1 == "five_recording_caldrix" { base[$4] = $3 } $1 == n { mine[$4] = $3 }
      END {
        k = 0
        for (r = 1; r <= rounds; ++r)
          if ((r in mine) && (r in base)) { v[++k] = mine[r] / base[r]; line = line sprintf(" %.2f", v[k]) }
        if (k == 0) exit
        for (i = 2; i <= k; ++i) for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        printf "  %s:%s; median %.2f\n", n, line, (k % 2) ? v[(k + 1) / 2] : (v[k / 2] + v[k / 2 + 1]) / 2 }' "$WORK/load"
  done
fi
[ "$STARTUP_RUNS" -gt 0 ] || exit 0

# Start-up, alternating: to the first paint (bare window, the same loading
# the program's libraries, the same again with the shared OpenGL context the
# program's start must ask for, the same loading no OpenGL driver as the
# program starts, and the program as its entry starts it, each
# printing the paint's wall-clock time), and to the
# first window the X server maps (the same two and CuteCom).
paint_us() {
  local start painted
  start=$(date +%s%N)
  painted=$("$@" 2>/dev/null)
  echo $(((painted - start) / 1000))
}
for _ in $(seq "$STARTUP_RUNS"); do
  echo "paint_bare $(paint_us "$BARE")" >>"$WORK/startup"
  echo "paint_bare_linked $(paint_us "$BARE_LINKED")" >>"$WORK/startup"
  echo "paint_bare_linked_gl $(paint_us "$BARE_LINKED" --shared-gl)" >>"$WORK/startup"
  echo "paint_bare_linked_nogl $(paint_us "$BARE_LINKED" --no-gl)" >>"$WORK/startup"
  echo "paint_caldrix $(paint_us "$FIRST_PAINT")" >>"$WORK/startup"
  echo "window_bare $("$FIRST_WINDOW" "$BARE" --stay 2>/dev/null)" >>"$WORK/startup"
  echo "window_caldrix $("$FIRST_WINDOW" "$CALDRIX" 2>/dev/null)" >>"$WORK/startup"
  echo "window_cutecom $("$FIRST_WINDOW" cutecom 2>/dev/null)" >>"$WORK/startup"
done
quartiles() {
  grep "^$1 " "$WORK/startup" | sort -n -k2 | awk '{ v[NR] = $2 } END {
    printf "%.1f ms (quartiles %.1f – %.1f)", v[int((NR + 1) / 2)] / 1000, v[int((NR + 3) / 4)] / 1000, v[int((3 * NR + 3) / 4)] / 1000 }'
}
median_of() { grep "^$1 " "$WORK/startup" | sort -n -k2 | awk '{ v[NR] = $2 } END { print v[int((NR + 1) / 2)] }'; }
echo
echo "Start-up, median of $STARTUP_RUNS alternating runs:"
for name in paint_bare paint_bare_linked paint_bare_linked_gl paint_bare_linked_nogl paint_caldrix window_bare window_caldrix window_cutecom; do
  echo "  $name: $(quartiles "$name")"
done
awk -v b="$(median_of paint_bare)" -v l="$(median_of paint_bare_linked)" -v g="$(median_of paint_bare_linked_gl)" -v n="$(median_of paint_bare_linked_nogl)" -v c="$(median_of paint_caldrix)" \
  -v wb="$(median_of window_bare)" \
  -v wc="$(median_of window_caldrix)" -v cc="$(median_of window_cutecom)" 'BEGIN {
  printf "  first paint Caldrix / bare: %.2f, bare with the libraries / bare: %.2f, Caldrix / bare with the libraries: %.2f, Caldrix / bare with the libraries and the shared OpenGL context: %.2f, Caldrix / bare with the libraries and no OpenGL driver: %.2f\n", c / b, l / b, c / l, c / g, c / n
  printf "  first window Caldrix / bare: %.2f, CuteCom / bare: %.2f, Caldrix / CuteCom: %.2f\n", wc / wb, cc / wb, wc / cc }'
