#!/bin/bash
# Fresh starts of the app's tray icon on a real GNOME Shell with the AppIndicator extension.
#
# Not part of `make test`: GNOME Shell under Xvfb is heavy (a few seconds of two cores per start).
# Run it by hand, after a build of the Linux edition:
#
#   nice tools/gnome_tray_starts.sh [CLIENT]
#
# CLIENT is the program to start (build/ombrel-wallpaper-client). Each start is fresh: its own
# Xvfb, session bus, settings and GNOME Shell with only the AppIndicator extension switched on,
# then the app with an empty home. A start passes when, within WITHIN seconds of the app's
# start, the watcher lists the item (RegisteredStatusNotifierItems) and the top bar draws it
# (coloured pixels in the bar, where GNOME's own icons are white), the watcher never drops it,
# and both still hold at the end of the start, WATCH seconds after the app's start. The script prints one line per start
# (when the item was listed and drawn, the watcher's StatusNotifierItemUnregistered signals for
# it, the extension's "Argument two may not be null" errors) and a summary: the starts that
# passed, and the starts in which the item was never dropped and was there at the end, of
# STARTS. It ends with status 0 only when every start passed. The times are the machine's as
# much as the app's: on a loaded machine GNOME Shell itself takes seconds to draw the icon.
#
# Debian packages: gnome-shell gnome-shell-extension-appindicator gjs dbus-x11 xvfb x11-utils
# dconf-cli imagemagick (apt-get install --no-install-recommends). Tried with GNOME Shell 43.9 and
# the extension 46 (Debian 12).
#
# Settings, from the environment:
#   STARTS   number of fresh starts (50)
#   WITHIN   seconds from the app's start by which the icon must be listed and drawn (5)
#   WATCH    seconds from the app's start the start lasts (12): drops come after registration
#   OUT      folder for each start's logs and screenshots (a new folder under /tmp); kept
#   KEEP     1: keep the folders of passing starts too (0: only the failures')
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
client=${1:-$root/build/ombrel-wallpaper-client}
starts=${STARTS:-50}
within=${WITHIN:-5}
watch=${WATCH:-12}
out=${OUT:-$(mktemp -d /tmp/gnome-tray-starts.XXXXXX)}
keep=${KEEP:-0}
# The top bar's strip, and how many coloured pixels in it count as the icon (the 16 px icon gives ~100).
width=1280
height=720
bar=28
min_coloured=60

say() { echo "gnome_tray_starts: $*" >&2; }

for program in Xvfb dbus-daemon dbus-send dbus-monitor gnome-shell gsettings import convert; do
    command -v "$program" >/dev/null 2>&1 || {
        say "missing $program (see the packages at the top of $0)"
        exit 2
    }
done
[ -d /usr/share/gnome-shell/extensions/ubuntu-appindicators@ubuntu.com ] || {
    say "missing the AppIndicator extension (gnome-shell-extension-appindicator)"
    exit 2
}
[ -x "$client" ] || {
    say "no program at $client (build it first, or name it as the first argument)"
    exit 2
}
mkdir -p "$out"

pids=()
stop_all() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
    for i in "${pids[@]}"; do wait "$i" 2>/dev/null; done
    pids=()
}
trap stop_all EXIT
trap 'exit 130' INT TERM

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
# wait_for SECONDS COMMAND...: every 0.1 s until COMMAND succeeds; 1 when SECONDS pass first.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

bus_call() {
    DBUS_SESSION_BUS_ADDRESS=$bus dbus-send --session --print-reply=literal --reply-timeout=2000 "$@"
}
watcher_owned() {
    bus_call --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner \
        string:org.kde.StatusNotifierWatcher 2>/dev/null | grep -q true
}
# Whether the watcher lists an item of the app's connection, whatever name it was registered under
# (a well-known name, or the unique name, alone or with its path after "/" or "@").
listed() {
    local entry name pid
    for entry in $(bus_call --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:RegisteredStatusNotifierItems 2>/dev/null); do
        case $entry in variant | array | "[" | "]") continue ;; esac
        name=${entry%%[@/]*}
        pid=$(bus_call --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null | awk '{print $NF}')
        [ "$pid" = "$app_pid" ] && return 0
    done
    return 1
}
# The coloured pixels of the top bar: GNOME's own indicators and the clock are white or grey.
drawn() {
    DISPLAY=$display import -window root -crop "${width}x${bar}+0+0" +repage "$dir/bar.png" 2>/dev/null || return 1
    local coloured
    coloured=$(convert "$dir/bar.png" -colorspace HSL -channel G -separate +channel -threshold 40% \
        -format '%[fx:round(mean*w*h)]' info: 2>/dev/null) || return 1
    [ "${coloured:-0}" -ge "$min_coloured" ]
}
listed_and_drawn() { listed && drawn; }
# Whether the top bar is drawn at all (grey, not the black of a screen not painted yet).
bar_drawn() {
    local mean
    mean=$(DISPLAY=$display import -window root -crop "${width}x${bar}+0+0" +repage png:- 2>/dev/null |
        convert - -format '%[fx:mean]' info: 2>/dev/null) || return 1
    awk -v m="$mean" 'BEGIN { exit !(m > 0.05) }'
}

# One fresh start; prints its line and returns 0 when it passed.
one_start() {
    local n=$1 shell_pid t0 t_listed="-" t_drawn="-" result=pass
    dir=$out/start-$n
    rm -rf "$dir"
    mkdir -p "$dir"/{home,config,data,cache,runtime,app-home}
    chmod 700 "$dir/runtime"
    local -a session_env=(HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data"
        XDG_CACHE_HOME="$dir/cache" XDG_RUNTIME_DIR="$dir/runtime")

    : >"$dir/display"
    Xvfb -displayfd 9 -screen 0 "${width}x${height}x24" -nolisten tcp -noreset +extension GLX \
        9>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    pids+=("$!")
    wait_for 20 grep -q '^[0-9]' "$dir/display" || {
        echo "start $n: Xvfb did not start"
        return 1
    }
    display=:$(head -n 1 "$dir/display")

    bus=unix:path=$dir/bus
    : >"$dir/bus-address"
    # Services the bus starts (dconf) take their settings folders from its environment.
    env "${session_env[@]}" dbus-daemon --session "--address=$bus" --nofork --print-address=9 \
        9>"$dir/bus-address" >"$dir/dbus.log" 2>&1 &
    pids+=("$!")
    wait_for 20 test -s "$dir/bus-address" || {
        echo "start $n: the session bus did not start"
        return 1
    }
    # GNOME Shell will not start without a system bus (it asks for logind there); a private one
    # with no services does.
    system_bus=unix:path=$dir/system-bus
    : >"$dir/system-bus-address"
    dbus-daemon --session "--address=$system_bus" --nofork --print-address=9 \
        9>"$dir/system-bus-address" >"$dir/system-dbus.log" 2>&1 &
    pids+=("$!")
    wait_for 20 test -s "$dir/system-bus-address" || {
        echo "start $n: the system bus did not start"
        return 1
    }
    env "${session_env[@]}" DBUS_SESSION_BUS_ADDRESS="$bus" sh -c "
        gsettings set org.gnome.shell enabled-extensions \"['ubuntu-appindicators@ubuntu.com']\" &&
        gsettings set org.gnome.shell welcome-dialog-last-shown-version '99'" >"$dir/gsettings.log" 2>&1

    env "${session_env[@]}" DISPLAY="$display" DBUS_SESSION_BUS_ADDRESS="$bus" \
        DBUS_SYSTEM_BUS_ADDRESS="$system_bus" XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=x11 NO_AT_BRIDGE=1 gnome-shell --x11 --replace --sm-disable >"$dir/shell.log" 2>&1 &
    shell_pid=$!
    pids+=("$shell_pid")
    shell_up() { kill -0 "$shell_pid" 2>/dev/null || return 0; watcher_owned; }
    # Started: the watcher is there, the shell says so, and the top bar is drawn.
    shell_started() { grep -q 'GNOME Shell started' "$dir/shell.log" && bar_drawn; }
    if ! { wait_for 90 shell_up && kill -0 "$shell_pid" 2>/dev/null && wait_for 60 shell_started; }; then
        echo "start $n: GNOME Shell did not start (see $dir/shell.log)"
        return 1
    fi

    DBUS_SESSION_BUS_ADDRESS=$bus dbus-monitor --session \
        "type='signal',interface='org.kde.StatusNotifierWatcher'" >"$dir/watcher-signals.log" 2>&1 &
    pids+=("$!")
    sleep 0.2

    t0=$(now)
    env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u WAYLAND_DISPLAY HOME="$dir/app-home" \
        XDG_RUNTIME_DIR="$dir/runtime" DISPLAY="$display" DBUS_SESSION_BUS_ADDRESS="$bus" \
        DBUS_SYSTEM_BUS_ADDRESS="$system_bus" XDG_CURRENT_DESKTOP=GNOME \
        "$client" >"$dir/app.out" 2>"$dir/app.log" &
    app_pid=$!
    pids+=("$app_pid")

    # The first moment it is listed, then the first moment it is drawn, up to the end of the start.
    local since
    while :; do
        since=$(elapsed "$t0" "$(now)")
        awk -v a="$since" -v w="$watch" 'BEGIN { exit !(a < w) }' || break
        if [ "$t_listed" = - ]; then
            listed && t_listed=$(elapsed "$t0" "$(now)")
        elif drawn; then
            t_drawn=$(elapsed "$t0" "$(now)")
            break
        fi
        sleep 0.1
    done
    awk -v l="$t_listed" -v d="$t_drawn" -v w="$within" \
        'BEGIN { exit !(l != "-" && d != "-" && l + 0 <= w && d + 0 <= w) }' || result=fail
    # Then until the end of the start: it must still be there.
    local rest
    rest=$(awk -v a="$t0" -v b="$(now)" -v w="$watch" 'BEGIN { l = w - (b - a); print (l > 0 ? l : 0) }')
    sleep "$rest"
    local there=yes
    listed_and_drawn || {
        result=fail
        there=no
    }
    DISPLAY=$display import -window root "$dir/end.png" 2>/dev/null

    local drops errors
    drops=$(grep -c 'member=StatusNotifierItemUnregistered' "$dir/watcher-signals.log")
    errors=$(grep -c 'Argument two may not be null' "$dir/shell.log")
    total_drops=$((total_drops + drops))
    total_errors=$((total_errors + errors))
    # A drop fails the start even when the item came back: the icon was gone meanwhile.
    [ "$drops" -eq 0 ] || result=fail
    [ "$drops" -eq 0 ] && [ "$there" = yes ] && kept=$((kept + 1))
    echo "start $n: $result (listed ${t_listed} s, drawn ${t_drawn} s; drops $drops, null-argument errors $errors;" \
        "there at ${watch} s: $there)"
    stop_all
    [ "$result" = pass ]
}

passed=0 kept=0 total_drops=0 total_errors=0
say "$starts fresh starts of $client; logs in $out"
for ((n = 1; n <= starts; n++)); do
    if one_start "$n"; then
        passed=$((passed + 1))
        [ "$keep" = 1 ] || rm -rf "$out/start-$n"
    fi
done
echo "icon listed and drawn by ${within} s and still there at ${watch} s: $passed of $starts starts;" \
    "never dropped and there at ${watch} s: $kept of $starts; drops $total_drops, null-argument errors $total_errors"
[ "$passed" -eq "$starts" ]
