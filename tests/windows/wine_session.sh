#!/bin/sh
# One wine session for a CTest run of the Windows tests.
#   wine_session.sh start DIR PORT ROUTES SERVICE_SCRIPT PYTHON
#   wine_session.sh stop DIR
# start: makes the prefix (WINEPREFIX, under DIR) on first use, keeps one wineserver alive for
# the run, and starts the test service on PORT with the routes file (its @PORT@ filled in) and
# the logging proxy beside the service script (logging_proxy.py) on PORT + 1.
# stop: ends them all. HOME, WINEPREFIX and WINEDEBUG come from the test's environment.
set -eu
action=$1
dir=$2
wine=${OMBREL_WINE:-/usr/lib/wine/wine64}
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
wineserver=${OMBREL_WINESERVER:-/usr/lib/wine/wineserver64}
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

case $action in
start)
    port=$3 routes=$4 service=$5 python=$6
    mkdir -p "$dir" "$HOME"
    sh "$0" stop "$dir" >/dev/null 2>&1 || true
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "creating the wine prefix $WINEPREFIX (once)"
        "$wine" wineboot -i </dev/null >/dev/null 2>&1
        # The server that made it lingers for a few seconds, and -p below refuses to start while
        # one runs (exit 2).
        "$wineserver" -w
    fi
    # Persistent: the tests' processes come and go without each paying for a server start.
    "$wineserver" -p </dev/null >/dev/null 2>&1
    "$wine" wineboot </dev/null >/dev/null 2>&1
    sed "s/@PORT@/$port/g" "$routes" > "$dir/routes.json"
    "$python" "$service" --port "$port" --routes "$dir/routes.json" --demo --rotate 3600 \
        </dev/null >"$dir/service.out" 2>"$dir/service.err" &
    echo $! > "$dir/service.pid"
    "$python" "$(dirname "$service")/logging_proxy.py" --port $((port + 1)) \
        </dev/null >"$dir/proxy.out" 2>"$dir/proxy.err" &
    echo $! > "$dir/proxy.pid"
    for _ in $(seq 300); do
        [ -s "$dir/service.out" ] && [ -s "$dir/proxy.out" ] && exit 0
        sleep 0.1
    done
    echo "the test service or the logging proxy did not start:" >&2
    cat "$dir/service.err" "$dir/proxy.err" >&2
    exit 1
    ;;
stop)
    for helper in service proxy; do
        if [ -f "$dir/$helper.pid" ]; then
            kill "$(cat "$dir/$helper.pid")" 2>/dev/null || true
            rm -f "$dir/$helper.pid"
        fi
    done
    "$wineserver" -k 2>/dev/null || true
    ;;
*)
    echo "usage: $0 start DIR PORT ROUTES SERVICE PYTHON | stop DIR" >&2
    exit 2
    ;;
esac
