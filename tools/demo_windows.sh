#!/bin/bash
# `make demo WINDOWS=1`: the Windows edition under wine against the local sample service, on a
# headless X display with an XEmbed tray: the end-to-end test's road (tests/windows/tray_e2e.sh),
# with its screenshots kept in <build folder>/screenshots. The wine prefix is the build folder's
# own, so the demo never touches ~/.wine.
#
# Settings, from the environment: DEMO_PORT (47614), DEMO_ROTATE (60), DEMO_BUILD_DIR
# (build-demo-windows), JOBS.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
port=${DEMO_PORT:-47614}
rotate=${DEMO_ROTATE:-60}
build=${DEMO_BUILD_DIR:-$root/build-demo-windows}
jobs=${JOBS:-2}

cmake -S "$root" -B "$build" --toolchain "$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DOMBREL_BUILD_TESTS=OFF "-DOMBREL_SERVICE_URL=http://127.0.0.1:$port"
cmake --build "$build" -j "$jobs" --target ombrel-wallpaper-client

session=$build/wine-session
export WINEPREFIX=$session/prefix HOME=$session/home WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
routes=$(mktemp)
echo '{}' >"$routes"
sh "$root/tests/windows/wine_session.sh" start "$session" "$port" "$routes" \
    "$root/tests/support/test_service.py" "${OMBREL_PYTHON:-python3}"
rm -f "$routes"
# The session's service runs for an hour a picture; the demo's rotates as asked.
kill "$(cat "$session/service.pid")"
"${OMBREL_PYTHON:-python3}" "$root/tests/support/test_service.py" --port "$port" --demo --rotate "$rotate" \
    </dev/null >"$session/service.out" 2>"$session/service.err" &
echo $! >"$session/service.pid"
trap 'sh "$root/tests/windows/wine_session.sh" stop "$session"' EXIT
sleep 1
bash "$root/tests/windows/tray_e2e.sh" "$build/ombrel-wallpaper-client.exe" "$build/screenshots"
echo "Screenshots: $build/screenshots/menu.png (the menu), menu-after.png (with the feed's mark)"
