#!/bin/sh
# Runs the app against the local sample service, with its menu on this terminal.
#
# Builds the app in its own folder pointed at http://127.0.0.1:$DEMO_PORT, starts
# the sample service (tests/support/test_service.py --demo) on that port, runs the
# app in the foreground and stops the service when the app ends.
#
# Settings, from the environment:
#   DEMO_PORT         loopback port of the sample service (47614)
#   DEMO_ROTATE       seconds between two pictures of the service (60)
#   DEMO_FAKE_SETTER  1: a fake `osascript` first on PATH that shows the picture
#                     it was given instead of setting it (0)
#   DEMO_BUILD_DIR    build folder (build-demo)
#   DEMO_HOME         home of the app while it runs (<build folder>/home), so the
#                     demo never touches your own ~/.ombrel-wallpaper-client
#   JOBS              parallel build jobs
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
port=${DEMO_PORT:-47614}
rotate=${DEMO_ROTATE:-60}
fake_setter=${DEMO_FAKE_SETTER:-0}
build=${DEMO_BUILD_DIR:-$root/build-demo}
jobs=${JOBS:-2}

case $port in
    ''|*[!0-9]*) echo "demo: DEMO_PORT must be a port number, not '$port'" >&2; exit 2 ;;
esac

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMBREL_BUILD_TESTS=OFF \
      "-DOMBREL_SERVICE_URL=http://127.0.0.1:$port" >/dev/null
cmake --build "$build" -j "$jobs" --target ombrel-wallpaper-client
app=$build/ombrel-wallpaper-client
home=${DEMO_HOME:-$build/home}
work=$build/demo
mkdir -p "$home" "$work"

service=""
stop_service() {
    if [ -n "$service" ]; then
        kill "$service" 2>/dev/null || true
        wait "$service" 2>/dev/null || true
        service=""
    fi
}
trap stop_service EXIT
# Ctrl-C reaches the app, which quits by itself; the script then cleans up.
trap 'echo >&2' INT
trap 'stop_service; exit 143' TERM

rm -f "$work/service.out"
python3 "$root/tests/support/test_service.py" --demo --rotate "$rotate" --port "$port" >"$work/service.out" &
service=$!
# The service prints its port once it listens.
tries=0
until [ -s "$work/service.out" ]; do
    if ! kill -0 "$service" 2>/dev/null; then
        echo "demo: the sample service did not start (is port $port in use? pick another with DEMO_PORT=...)" >&2
        exit 1
    fi
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
        echo "demo: the sample service did not answer within 10 seconds" >&2
        exit 1
    fi
    sleep 0.1
done

if [ "$fake_setter" = 1 ]; then
    bin=$work/fake-bin
    mkdir -p "$bin"
    # Called as: osascript -e 'tell application "System Events" to ... set picture to "PATH"'
    cat >"$bin/osascript" <<'EOF'
#!/bin/sh
# Demo stand-in for macOS's osascript: shows which picture would become the desktop picture.
script=$2
picture=${script#*set picture to \"}
picture=${picture%\"}
line="fake osascript: desktop picture would now be $picture"
echo "$line" >>"${DEMO_SETTER_LOG:-/dev/null}"
{ echo "$line" >/dev/tty; } 2>/dev/null || true
exit 0
EOF
    chmod 755 "$bin/osascript"
    PATH=$bin:$PATH
    DEMO_SETTER_LOG=$work/fake-setter.log
    export PATH DEMO_SETTER_LOG
fi

cat >&2 <<EOF
demo: sample service on http://127.0.0.1:$port (new picture every $rotate s), app home $home
demo: type a menu id and Enter: daily_global, daily_china, autostart, open_website, quit
EOF

status=0
HOME=$home "$app" || status=$?
stop_service
exit "$status"
