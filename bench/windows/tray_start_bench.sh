#!/bin/bash
# Start to icon docked, under wine on a headless X display with trayer: the Windows edition
# against a trivial static Win32 program that shows one icon (bench/windows/trivial_tray.cpp).
# Each run starts the program and polls the X tree until the icon's window sits in the tray.
# Usage: tray_start_bench.sh APP.exe TRIVIAL.exe [RUNS]   (WINEPREFIX from the environment)
set -euo pipefail
app=$1 trivial=$2 runs=${3:-7}
wine=${OMBREL_WINE:-/usr/lib/wine/wine64}
wineserver=${OMBREL_WINESERVER:-/usr/lib/wine/wineserver64}
export WINEDEBUG=-all
display_number=$((150 + RANDOM % 50))
export DISPLAY=:$display_number
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
trayer --edge top --align right --widthtype pixel --width 200 --height 32 >/dev/null 2>&1 &
tray=$!
trap 'kill $xvfb $tray 2>/dev/null || true; "$wineserver" -k 2>/dev/null || true' EXIT
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
"$wineserver" -p </dev/null >/dev/null 2>&1
"$wine" wineboot >/dev/null 2>&1
docked() { xwininfo -root -tree | grep '"explorer.exe" "explorer.exe"' | grep -v ' 1x1+' | grep -qv ' 200x32+'; }
# Milliseconds from the start of the program to its icon in the tray.
measure() {
    local start end pid
    start=$(date +%s%N)
    "$wine" "$1" >/dev/null 2>&1 &
    pid=$!
    until docked; do sleep 0.005; done
    end=$(date +%s%N)
    kill "$pid" 2>/dev/null || true
    "$wine" taskkill /f /im "$(basename "$1")" >/dev/null 2>&1 || true
    while docked; do sleep 0.05; done
    echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
measure "$trivial" >/dev/null  # warm the caches
app_runs=() trivial_runs=()
for _ in $(seq "$runs"); do
    app_runs+=("$(measure "$app")")
    trivial_runs+=("$(measure "$trivial")")
done
app_ms=$(printf '%s\n' "${app_runs[@]}" | median)
trivial_ms=$(printf '%s\n' "${trivial_runs[@]}" | median)
echo "start to icon docked, median of $runs: edition ${app_ms} ms, trivial Win32 program ${trivial_ms} ms" \
    "($(awk "BEGIN {printf \"%.2f\", $app_ms / $trivial_ms}")x)"
