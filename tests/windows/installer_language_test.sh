#!/bin/bash
# The installer's language under wine on a headless X display: its window opens in Simplified
# Chinese, with the product's Chinese name, where the user's language is Chinese (wine takes it
# from LC_ALL), and in English where it is anything else. The installer is started as a user
# starts it (not silent), its first page screenshot, and then ended: it installs nothing.
# Usage: installer_language_test.sh SETUP.exe WORK   (WINEPREFIX, HOME, WINEDEBUG from the environment)
# Exits 77 (skipped) when a program the display needs is missing.
set -euo pipefail
setup=$1
work=$2
wine=${OMBREL_WINE:-/usr/lib/wine/wine64}
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
wineserver=${OMBREL_WINESERVER:-/usr/lib/wine/wineserver64}
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
missing=""
for program in Xvfb xdotool xwininfo import; do
    command -v "$program" >/dev/null 2>&1 || missing="$missing $program"
done
if [ -n "$missing" ]; then
    echo "installer_language_test: skipped: missing$missing (tools/install-deps.sh windows installs them)"
    exit 77
fi
failures=0
fail() {
    echo "installer_language_test: FAIL: $*"
    failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work"
pids=()
restart_wine() {
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    "$wineserver" -p </dev/null >/dev/null 2>&1
    "$wine" wineboot >/dev/null 2>&1
}
stop_all() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap stop_all EXIT

display_number=$((90 + RANDOM % 100))
while [ -e "/tmp/.X${display_number}-lock" ]; do display_number=$((display_number + 1)); done
export DISPLAY=:$display_number
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
# The session's wine processes started without this display.
restart_wine
# Chinese text needs a CJK font in place of the dialogs' font (for the screenshot).
"$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Tahoma /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1

# LC_ALL, the window's title expected, and the screenshot's name. Both titles hold "Ombrel"; the
# title read as UTF-8 (_NET_WM_NAME), without the blank NSIS puts at its end.
title_now() {
    local window
    window=$(xdotool search --name Ombrel 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && LC_ALL=C.UTF-8 xdotool getwindowname "$window" 2>/dev/null | sed 's/ *$//'
}
check() {
    local locale=$1 title=$2 shot=$3 installer found=""
    LC_ALL=$locale "$wine" "$setup" >/dev/null 2>&1 &
    installer=$!
    for _ in $(seq 100); do
        found=$(title_now) || true
        [ -n "$found" ] && break
        sleep 0.2
    done
    sleep 1
    import -window root "$work/$shot.png"
    kill "$installer" 2>/dev/null || true
    wait "$installer" 2>/dev/null || true
    for _ in $(seq 50); do [ -z "$(title_now)" ] && break; sleep 0.1; done
    [ "$found" = "$title" ] || fail "with LC_ALL=$locale the installer's window is '$found', not '$title'"
}
check zh_CN.UTF-8 "Ombrel壁纸 安装" chinese
check zh_TW.UTF-8 "Ombrel壁纸 安装" chinese-traditional
check en_US.UTF-8 "Ombrel Wallpaper Setup" english
check de_DE.UTF-8 "Ombrel Wallpaper Setup" german
exit $((failures > 0))
