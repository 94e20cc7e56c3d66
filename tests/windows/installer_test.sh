#!/bin/bash
# The NSIS installer under wine: a silent per-user install puts the program, its uninstaller, a
# Start-menu link and an Uninstall entry in place; the program installed runs; installing again
# (an upgrade) and the silent uninstall both close the running program first; the uninstall
# removes the program, its folder, the link, the entry and the launch-at-login value, and leaves
# the data directory. A silent install starts the program only when given /LAUNCH; the
# uninstaller never starts it.
# Usage: installer_test.sh SETUP.exe   (WINEPREFIX, HOME, WINEDEBUG from the environment)
set -euo pipefail
setup=$1
wine=${OMBREL_WINE:-/usr/lib/wine/wine64}
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
failures=0
fail() {
    echo "installer_test: FAIL: $*"
    failures=$((failures + 1))
}
unix_path() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
value_of() { "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_[A-Z_]* *//p'; }

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.tarnwick.ombrel.app'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
local_appdata=$("$wine" cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
appdata=$("$wine" cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')
install_dir=$(unix_path "$local_appdata\\Programs\\Ombrel Wallpaper")
link=$(unix_path "$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\Ombrel Wallpaper.lnk")
data_dir=$(unix_path "$("$wine" cmd /c 'echo %USERPROFILE%' 2>/dev/null | tr -d '\r')\\.ombrel-wallpaper-client")
work=$(mktemp -d)
program=""
cleanup() {
    if [ -n "$program" ]; then kill "$program" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
# The installed program as a user starts it: its tray icon and hidden window (no --console).
start_program() {
    "$wine" "$install_dir/ombrel-wallpaper-client.exe" >/dev/null 2>"$work/program.log" &
    program=$!
    for _ in $(seq 100); do grep -q "Using device UUID" "$work/program.log" && return 0; sleep 0.1; done
    fail "the installed program did not start: $(cat "$work/program.log")"
}
# Runs of the program without a standard error (as the installer starts it) each open the log
# file with one line naming the version and the time.
log_file="$data_dir/ombrel-wallpaper-client.log"
runs_logged() {
    if [ -f "$log_file" ]; then grep -c '^INFO - Ombrel Wallpaper .* started ' "$log_file" || true; else echo 0; fi
}
# Whether the installer started the program: a new run in the log within `wait` tenths of a second.
started_since() {
    local before=$1 wait=$2
    for _ in $(seq "$wait"); do
        [ "$(runs_logged)" -gt "$before" ] && grep -q "Using device UUID" "$log_file" && return 0
        sleep 0.1
    done
    return 1
}
# The wine process of the copy the installer started, in this prefix (the newest).
installed_copy() {
    local pid
    for pid in $(pgrep -f 'Programs.Ombrel Wallpaper.ombrel-wallpaper-client\.exe' || true); do
        tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
    done | tail -1
}
# Its wine process ends with it; the closing is done before the installer or uninstaller returns.
program_ended() {
    for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || return 0; sleep 0.1; done
    return 1
}

runs_before=$(runs_logged)
"$wine" "$setup" /S
# A silent install without /LAUNCH leaves the program to the user (a deployment tool's choice).
started_since "$runs_before" 20 && fail "the silent install without /LAUNCH started the program"
for file in "$install_dir/ombrel-wallpaper-client.exe" "$install_dir/uninstall.exe" "$link"; do
    [ -f "$file" ] || fail "$file was not installed"
done
[ "$(value_of "$uninstall_key" DisplayName)" = "Ombrel Wallpaper" ] || fail "no Uninstall entry"
[ "$(value_of "$uninstall_key" QuietUninstallString)" = "\"$local_appdata\\Programs\\Ombrel Wallpaper\\uninstall.exe\" /S" ] ||
    fail "QuietUninstallString is '$(value_of "$uninstall_key" QuietUninstallString)'"
# The installed program runs (and answers its usage).
usage=$("$wine" "$install_dir/ombrel-wallpaper-client.exe" --help 2>/dev/null | tr -d '\r')
[ "$usage" = "Usage: ombrel-wallpaper-client [--console]" ] || fail "the installed program printed '$usage'"

# An upgrade while the program runs: the installer closes it, replaces the file and, asked to
# with /LAUNCH, starts the new one.
start_program
upgrade_started=$SECONDS
runs_before=$(runs_logged)
"$wine" "$setup" /S /LAUNCH || fail "the upgrade over the running program failed"
program_ended || fail "the upgrade left the running program running"
[ -f "$install_dir/ombrel-wallpaper-client.exe" ] || fail "the upgrade removed the program"
echo "installer_test: the upgrade closed the program in $((SECONDS - upgrade_started)) s"
started_since "$runs_before" 100 || fail "the upgrade with /LAUNCH did not start the program: $(tail -3 "$log_file" 2>&1)"
# Without a display its window cannot be made and it ends by itself; with one it runs on.
program=$(installed_copy)

# Launch at login as the program would write it, then a silent uninstall while it runs.
# The copy running now is the one the upgrade started: the uninstaller closes it (or, failing
# that, stops before removing anything) and starts nothing.
"$wine" reg add "$run_key" /v 'Ombrel Wallpaper' /d "\"$local_appdata\\Programs\\Ombrel Wallpaper\\ombrel-wallpaper-client.exe\"" /f >/dev/null
uninstall_started=$SECONDS
runs_before=$(runs_logged)
"$wine" "$install_dir/uninstall.exe" /S
# The uninstaller runs from a copy of itself and returns at once: wait for it.
for _ in $(seq 150); do [ -e "$install_dir" ] || break; sleep 0.1; done
[ -z "$program" ] || program_ended || fail "the uninstaller left the program running"
echo "installer_test: the uninstall closed the program in $((SECONDS - uninstall_started)) s"
[ "$(runs_logged)" = "$runs_before" ] || fail "the uninstaller started the program"
[ -e "$install_dir" ] && fail "$install_dir is still there"
[ -s "$data_dir/device_uuid.txt" ] || fail "the data directory $data_dir went with the program"
[ -e "$link" ] && fail "the Start-menu link is still there"
[ -n "$(value_of "$uninstall_key" DisplayName)" ] && fail "the Uninstall entry is still there"
[ -n "$(value_of "$run_key" 'Ombrel Wallpaper')" ] && fail "the Run value is still there"
exit $((failures > 0))
