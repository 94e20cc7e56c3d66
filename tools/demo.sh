#!/bin/bash
# Runs the app against the local sample service.
#
# Builds the app in its own folder pointed at http://127.0.0.1:$DEMO_PORT and starts the
# sample service (tests/support/test_service.py --demo) on that port. Then:
#   on Linux, by default: a headless X11 desktop with the app's icon in a panel (the
#     desktop of the end-to-end test, tests/e2e/headless_desktop.sh). The menu is opened
#     with a right click on the icon, a feed is chosen from it, and two screenshots are
#     written: the menu open over the desktop, and the desktop after the choice.
#     Everything started is stopped at the end.
#   with DEMO_CONSOLE=1, and on macOS: the app in the foreground with its menu on this
#     terminal (in the menu bar on macOS); the service stops when the app ends.
#
# Settings, from the environment:
#   DEMO_PORT         loopback port of the sample service (47614)
#   DEMO_ROTATE       seconds between two pictures of the service (60)
#   DEMO_CONSOLE      1: the terminal demo on Linux (0)
#   DEMO_FEED         the feed the desktop demo chooses: global or china (global)
#   DEMO_SHOTS        folder of the desktop demo's screenshots (<build folder>/screenshots)
#   DEMO_FAKE_SETTER  1: the terminal demo hands the picture to a fake setter first on
#                     PATH (`osascript` for the macOS build, `xwallpaper` for the Linux
#                     one) that shows the picture it was given instead of setting it (0)
#   DEMO_BUILD_DIR    build folder (build-demo)
#   DEMO_HOME         home of the app in the terminal demo (<build folder>/home), so the
#                     demo never touches your own ~/.ombrel-wallpaper-client
#   JOBS              parallel build jobs
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
port=${DEMO_PORT:-47614}
rotate=${DEMO_ROTATE:-60}
console=${DEMO_CONSOLE:-0}
feed=${DEMO_FEED:-global}
fake_setter=${DEMO_FAKE_SETTER:-0}
build=${DEMO_BUILD_DIR:-$root/build-demo}
shots=${DEMO_SHOTS:-$build/screenshots}
jobs=${JOBS:-2}
linux=1
[ "$(uname -s)" = Darwin ] && linux=0

case $port in
    ''|*[!0-9]*) echo "demo: DEMO_PORT must be a port number, not '$port'" >&2; exit 2 ;;
esac
case $feed in
    global) label="每日壁纸刷新(国际)" ;;
    china) label="每日壁纸刷新(中国)" ;;
    *) echo "demo: DEMO_FEED must be global or china, not '$feed'" >&2; exit 2 ;;
esac

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMBREL_BUILD_TESTS=OFF \
      "-DOMBREL_SERVICE_URL=http://127.0.0.1:$port" >/dev/null
cmake --build "$build" -j "$jobs" --target ombrel-wallpaper-client
app=$build/ombrel-wallpaper-client

# The headless desktop, driven as the end-to-end test drives it.
desktop_demo() {
    HD_WORK=$build/desktop
    HD_NAME=demo
    # shellcheck source=tests/e2e/headless_desktop.sh
    . "$root/tests/e2e/headless_desktop.sh"
    local missing name
    missing=$(hd_missing_programs)
    if [ -n "$missing" ]; then
        echo "demo: the headless desktop needs $missing: tools/install-deps.sh e2e installs them" >&2
        echo "demo: (DEMO_CONSOLE=1 runs the terminal demo instead)" >&2
        exit 1
    fi
    rm -rf "$HD_WORK"
    mkdir -p "$HD_WORK" "$shots"
    rm -f "$shots/menu-open.png" "$shots/desktop-after-feed.png" "$shots/menu-after-feed.png"
    trap hd_stop_all EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM

    hd_start_desktop
    hd_start_service python3 "$port" "$rotate"
    hd_start_app "$app"
    hd_say "Xvfb $HD_DISPLAY with xfce4-panel, the sample service on http://127.0.0.1:$port, the app's icon in the panel"
    hd_wait_icon
    hd_open_menu
    hd_highlight_item "$label"
    # Time for the highlight to be drawn before the screenshot.
    sleep 0.3
    hd_shot "$shots/menu-open.png"
    hd_say "right click on the icon, \"$label\" highlighted: $shots/menu-open.png"
    hd_activate_item
    hd_wait_log 20 "Wallpaper set successfully with xwallpaper"
    name=$(sed -n 's/^INFO - Downloaded wallpaper: //p' "$HD_APP_LOG" | tail -n 1)
    hd_root_shows "$HD_APP_HOME/.ombrel-wallpaper-client/$name" "$HD_WORK/desktop.png" 3 ||
        hd_say "the root window does not show $name yet (RMSE $HD_RMSE)"
    cp "$HD_WORK/desktop.png" "$shots/desktop-after-feed.png"
    hd_say "Return: the app saved the feed and set $name with xwallpaper: $shots/desktop-after-feed.png"
    # The menu again, now with the feed's mark, over the new picture.
    hd_open_menu
    sleep 0.3
    hd_shot "$shots/menu-after-feed.png"
    hd_xdotool key Escape
    hd_say "the menu again, the chosen feed marked: $shots/menu-after-feed.png"
    hd_say "the app's log (the rest is in $HD_WORK):"
    sed 's/^/    /' "$HD_APP_LOG" >&2
}

if [ "$linux" = 1 ] && [ "$console" != 1 ]; then
    desktop_demo
    exit 0
fi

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
    # Called as: xwallpaper --zoom PATH
    cat >"$bin/xwallpaper" <<'EOF'
#!/bin/sh
# Demo stand-in for xwallpaper: shows which picture would become the desktop picture.
line="fake xwallpaper: desktop picture would now be $2"
echo "$line" >>"${DEMO_SETTER_LOG:-/dev/null}"
{ echo "$line" >/dev/tty; } 2>/dev/null || true
exit 0
EOF
    chmod 755 "$bin/osascript" "$bin/xwallpaper"
    if [ "$linux" = 1 ]; then
        # The Linux build uses xwallpaper on a bare X server: no desktop named and no
        # Wayland. DISPLAY only has to be set; the terminal demo connects to no server.
        unset XDG_CURRENT_DESKTOP WAYLAND_DISPLAY SWAYSOCK
        DISPLAY=${DISPLAY:-:0}
        export DISPLAY
    fi
    PATH=$bin:$PATH
    DEMO_SETTER_LOG=$work/fake-setter.log
    export PATH DEMO_SETTER_LOG
fi

cat >&2 <<EOF
demo: sample service on http://127.0.0.1:$port (new picture every $rotate s), app home $home
demo: type a menu id and Enter: daily_global, daily_china, autostart, open_website, quit
EOF

# The Linux build shows its menu in a tray when it finds a desktop session: ask for the terminal.
console_flag=""
[ "$linux" = 1 ] && console_flag=--console
status=0
# shellcheck disable=SC2086 # the flag is one word or none
HOME=$home "$app" $console_flag || status=$?
stop_service
exit "$status"
