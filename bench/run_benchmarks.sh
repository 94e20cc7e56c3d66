#!/bin/sh
# Runs every benchmark of a build folder and prints its figures.
# Usage: bench/run_benchmarks.sh BUILD_DIR
# Settings, from the environment: BENCH_RUNS (timed runs per figure, default as
# each program has it), BENCH_IDLE_SECONDS (30), BENCH_IDLE_APPS (3).
set -eu
build=${1:?usage: run_benchmarks.sh BUILD_DIR}
runs=${BENCH_RUNS:-}

echo "== start-up"
"$build/startup_bench" $runs
echo
echo "== idle footprint and size"
"$build/idle_bench" "${BENCH_IDLE_APPS:-3}" "${BENCH_IDLE_SECONDS:-30}"
echo
echo "== feed command end to end"
"$build/refresh_mode_bench" $runs
echo
echo "== memory after updates; clicks while a picture trickles in"
"$build/click_bench" $runs
echo
echo "== one update in process (update_wallpaper)"
"$build/update_bench" $runs
if [ -x "$build/tray_bench" ]; then
    echo
    echo "== Linux tray against the console shell"
    "$build/tray_bench" ${runs:-20} "${BENCH_IDLE_SECONDS:-30}"
fi
if [ -x "$build/events_bench" ]; then
    echo
    echo "== offline start and wake (Linux system bus)"
    "$build/events_bench" ${runs:-5}
fi
