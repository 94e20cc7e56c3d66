#!/bin/sh
# Runs the Cocoa backend's driver under a virtual X display: once through every
# check (status 0 and the pass line), once ending from inside the loop with a
# chosen status (that status, and the unterminated output line flushed), and
# once asking AppKit to terminate as the system does at logout (status 0, the
# output flushed, and neither exit handlers nor static destructors run).
# Exit status 77 tells CTest the test was skipped.
set -u
driver=$1

if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run not found (Debian: xvfb xauth): the Cocoa driver was built but not run"
    exit 77
fi

# AppKit on GNUstep draws through a separate back-end bundle (Debian: gnustep-back0.29).
library=$(gnustep-config --variable=GNUSTEP_SYSTEM_LIBRARY 2>/dev/null)
if ! ls "$library"/Bundles/libgnustep-*.bundle >/dev/null 2>&1; then
    echo "no GNUstep back-end bundle in $library/Bundles (Debian: gnustep-back0.29): the Cocoa driver was built but not run"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# GNUstep keeps its defaults in the home directory.
mkdir "$work/home"

# Arguments: environment assignments for the driver.
run_driver() {
    env HOME="$work/home" "$@" timeout 60 xvfb-run -a "$driver" >"$work/out" 2>"$work/err"
}

failed=0
show() {
    echo "--- standard output"; cat "$work/out"; echo
    echo "--- standard error (GNUstep's own notices included)"; cat "$work/err"
}

run_driver
status=$?
if [ "$status" -ne 0 ] || ! grep -q "cocoa smoke: all checks passed" "$work/out"; then
    echo "FAIL: the checks of the driver (status $status)"; show; failed=1
else
    cat "$work/out"
fi

run_driver COCOA_SMOKE_EXIT=42
status=$?
if [ "$status" -ne 42 ] || [ "$(cat "$work/out")" != "ending with 42" ]; then
    echo "FAIL: the exit request (status $status, expected 42)"; show; failed=1
else
    echo "the exit request ended the loop with status 42"
fi

run_driver COCOA_SMOKE_TERMINATE=1
status=$?
if [ "$status" -ne 0 ] || [ "$(cat "$work/out")" != "terminating" ]; then
    echo "FAIL: a terminate request (status $status, expected 0 and only \"terminating\")"; show; failed=1
else
    echo "a terminate request ended the process with status 0, without exit handlers or destructors"
fi

exit $failed
