#!/bin/bash
# The Windows edition's log file, whatever standard error the program is started with: with the
# NUL device (as a launcher may start it; here cmd's `2>NUL`) every line goes to
# ombrel-wallpaper-client.log in the data folder; with a pipe to the pipe and to the file, the
# file's line naming the run and its version only there. The program runs with --console and
# ends on the menu event `quit` from standard input.
# Usage: log_file_test.sh CLIENT   (WINEPREFIX, HOME, WINEDEBUG from the environment)
set -euo pipefail
client=$1
wine=${OMBREL_WINE:-/usr/lib/wine/wine64}
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
failures=0
fail() {
    echo "log_file_test: FAIL: $*"
    failures=$((failures + 1))
}
unix_path() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
data_dir=$(unix_path "$("$wine" cmd /c 'echo %USERPROFILE%' 2>/dev/null | tr -d '\r')\\.ombrel-wallpaper-client")
log_file="$data_dir/ombrel-wallpaper-client.log"
client_windows=$("$wine" winepath -w "$client" 2>/dev/null | tr -d '\r')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The lines of the file after its last run line; how many run lines it holds.
run_pattern='^INFO - Ombrel Wallpaper [0-9.]* started [0-9-]* [0-9:]* (UTC[+-][0-9:]*)$'
runs_logged() { if [ -f "$log_file" ]; then tr -d '\r' <"$log_file" | grep -c "$run_pattern" || true; else echo 0; fi; }
last_run() {
    local from
    from=$(tr -d '\r' <"$log_file" | grep -n "$run_pattern" | tail -n 1 | cut -d: -f1)
    tr -d '\r' <"$log_file" | tail -n +"${from:-1}"
}

# Standard error on the NUL device.
before=$(runs_logged)
status=0
printf 'quit\n' | timeout 60 "$wine" cmd /c "$client_windows --console 2>NUL" >"$work/nul.out" || status=$?
[ "$status" = 0 ] || fail "the run with standard error on NUL ended with $status"
[ "$(runs_logged)" = $((before + 1)) ] || fail "the run with standard error on NUL logged no run in $log_file"
last_run >"$work/nul-run.txt"
grep -q '^INFO - Using device UUID: ' "$work/nul-run.txt" ||
    fail "the run with standard error on NUL wrote no lines to the log file: $(cat "$work/nul-run.txt")"

# Standard error a pipe: both.
before=$(runs_logged)
status=0
{ printf 'quit\n' | timeout 60 "$wine" "$client" --console 2>&1 >"$work/pipe.out" | tr -d '\r' >"$work/pipe.err"; } ||
    status=$?
[ "$status" = 0 ] || fail "the run with standard error on a pipe ended with $status"
[ "$(runs_logged)" = $((before + 1)) ] || fail "the run with standard error on a pipe logged no run in $log_file"
last_run >"$work/pipe-run.txt"
grep -q '^INFO - Using device UUID: ' "$work/pipe-run.txt" ||
    fail "the run with standard error on a pipe wrote no lines to the log file: $(cat "$work/pipe-run.txt")"
grep -q '^INFO - Using device UUID: ' "$work/pipe.err" ||
    fail "the run with standard error on a pipe wrote nothing there: $(cat "$work/pipe.err")"
grep -q "$run_pattern" "$work/pipe.err" && fail "standard error got the log file's run line"
# The pipe got what the file got after the run line, line for line.
tail -n +2 "$work/pipe-run.txt" | diff - "$work/pipe.err" >/dev/null ||
    fail "the pipe and the file differ: $(tail -n +2 "$work/pipe-run.txt" | diff - "$work/pipe.err" || true)"
exit $((failures > 0))
