# shellcheck shell=bash
# A headless X11 desktop with a tray, for the end-to-end test and the demo: sourced by
# tests/e2e/desktop_e2e.sh and tools/demo.sh.
#
# Xvfb on a free display, a private session bus, xfce4-panel with only its notification
# area (which hosts StatusNotifierItems), the sample service and the app. Every process
# started here is a child of the calling shell, remembered by its id and ended by
# hd_stop_all, which the caller puts in its EXIT trap.
#
# Set before calling hd_start_desktop:
#   HD_WORK     an empty folder for sockets, settings, logs and screenshots
#   HD_NAME     the prefix of messages ("desktop_e2e", "demo")
# Results of the calls: HD_DISPLAY, HD_BUS, HD_APP_HOME, HD_APP_LOG, HD_ICON_{X,Y,W,H}.

HD_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
HD_WIDTH=1280
HD_HEIGHT=720
# The panel's height in xfce4-panel.xml: the strip the icon is looked for in.
HD_PANEL=32
# Debian's python3, which has the D-Bus module (another python3 may come first on PATH).
HD_SYSTEM_PYTHON=${OMBREL_SYSTEM_PYTHON:-/usr/bin/python3}
HD_PROGRAMS="Xvfb dbus-daemon dbus-send xfce4-panel xdotool import convert compare xwallpaper"

hd_pids=()
# Started by the bus on demand (xfconfd), so not a child of ours; ended by its id too.
hd_activated=()

hd_say() { echo "$HD_NAME: $*" >&2; }
hd_die() {
    hd_say "$*"
    exit 1
}

# Prints the programs the desktop needs that this machine lacks; nothing when all are there.
hd_missing_programs() {
    local program missing=""
    for program in $HD_PROGRAMS; do
        command -v "$program" >/dev/null 2>&1 || missing="$missing $program"
    done
    "$HD_SYSTEM_PYTHON" -c 'import dbus' >/dev/null 2>&1 || missing="$missing $HD_SYSTEM_PYTHON(dbus)"
    echo "${missing# }"
}

# hd_wait SECONDS WHAT COMMAND...: runs COMMAND every 0.1 s until it succeeds; gives up
# after SECONDS of wall time.
hd_wait() {
    local deadline=$((SECONDS + $1)) what=$2
    shift 2
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || hd_die "timed out waiting for $what"
        sleep 0.1
    done
}

# hd_wait_quietly SECONDS COMMAND...: like hd_wait, but returns 1 instead of ending the test.
hd_wait_quietly() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

hd_alive() { kill -0 "$1" 2>/dev/null; }

hd_stop_all() {
    local i pid
    for pid in "${hd_activated[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for ((i = ${#hd_pids[@]} - 1; i >= 0; i--)); do
        kill "${hd_pids[i]}" 2>/dev/null || true
    done
    for pid in "${hd_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    hd_pids=()
    hd_activated=()
}

hd_start_x() {
    : >"$HD_WORK/display"
    # -displayfd: the server picks a free display and writes its number once it accepts
    # clients. -noreset keeps the root picture when the last client leaves.
    Xvfb -displayfd 9 -screen 0 "${HD_WIDTH}x${HD_HEIGHT}x24" -nolisten tcp -noreset \
        9>"$HD_WORK/display" >"$HD_WORK/xvfb.log" 2>&1 &
    local pid=$!
    hd_pids+=("$pid")
    hd_wait 10 "Xvfb (see $HD_WORK/xvfb.log)" grep -q '^[0-9]' "$HD_WORK/display"
    hd_alive "$pid" || hd_die "Xvfb ended (see $HD_WORK/xvfb.log)"
    HD_DISPLAY=:$(head -n 1 "$HD_WORK/display")
}

hd_start_bus() {
    mkdir -p "$HD_WORK/config/xfce4/xfconf/xfce-perchannel-xml"
    cp "$HD_HERE/xfce4-panel.xml" "$HD_WORK/config/xfce4/xfconf/xfce-perchannel-xml/"
    HD_BUS=unix:path=$HD_WORK/bus
    : >"$HD_WORK/bus-address"
    # xfconfd, started by the bus when the panel asks for its settings, takes
    # XDG_CONFIG_HOME from the bus daemon's environment.
    env XDG_CONFIG_HOME="$HD_WORK/config" XDG_DATA_HOME="$HD_WORK/data" XDG_CACHE_HOME="$HD_WORK/cache" \
        dbus-daemon --session "--address=$HD_BUS" --nofork --print-address=9 \
        9>"$HD_WORK/bus-address" >"$HD_WORK/dbus.log" 2>&1 &
    hd_pids+=("$!")
    hd_wait 10 "the session bus (see $HD_WORK/dbus.log)" test -s "$HD_WORK/bus-address"
}

# hd_bus_call DEST PATH METHOD ARGS...: a D-Bus call on the private bus, the reply on stdout.
hd_bus_call() {
    local dest=$1 path=$2 method=$3
    shift 3
    DBUS_SESSION_BUS_ADDRESS=$HD_BUS dbus-send --session --print-reply=literal --reply-timeout=2000 \
        "--dest=$dest" "$path" "$method" "$@"
}

hd_name_has_owner() {
    hd_bus_call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner \
        "string:$1" 2>/dev/null | grep -q true
}

hd_start_panel() {
    mkdir -p "$HD_WORK/panel-home"
    env -u SESSION_MANAGER HOME="$HD_WORK/panel-home" XDG_CONFIG_HOME="$HD_WORK/config" \
        XDG_DATA_HOME="$HD_WORK/data" XDG_CACHE_HOME="$HD_WORK/cache" NO_AT_BRIDGE=1 \
        DISPLAY="$HD_DISPLAY" DBUS_SESSION_BUS_ADDRESS="$HD_BUS" \
        xfce4-panel --disable-wm-check >"$HD_WORK/panel.log" 2>&1 &
    local pid=$!
    hd_pids+=("$pid")
    # The notification area owns the watcher name once the panel has read its settings.
    hd_wait 20 "xfce4-panel's StatusNotifierWatcher (see $HD_WORK/panel.log)" \
        hd_name_has_owner org.kde.StatusNotifierWatcher
    local owner
    owner=$(hd_bus_call org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.xfce.Xfconf 2>/dev/null |
        awk '{print $NF}')
    [ -n "$owner" ] && [ "$owner" != "$pid" ] && hd_activated+=("$owner")
    return 0
}

hd_start_desktop() {
    mkdir -p "$HD_WORK"
    hd_start_x
    hd_start_bus
    hd_start_panel
}

# hd_start_service PYTHON PORT ROTATE: the sample service in demo mode.
hd_start_service() {
    local python=$1 port=$2 rotate=$3
    : >"$HD_WORK/service.out"
    "$python" "$HD_HERE/../support/test_service.py" --demo --rotate "$rotate" --port "$port" \
        >"$HD_WORK/service.out" 2>"$HD_WORK/service.log" &
    local pid=$!
    hd_pids+=("$pid")
    # It prints its port once it listens.
    hd_wait 10 "the sample service on port $port (see $HD_WORK/service.log)" test -s "$HD_WORK/service.out"
    hd_alive "$pid" || hd_die "the sample service ended (is port $port in use? see $HD_WORK/service.log)"
}

# hd_start_app CLIENT: the app with a home of its own, seeing a bare X server (no desktop
# named, no Wayland), so the picture is set with xwallpaper.
hd_start_app() {
    HD_APP_HOME=$HD_WORK/home
    HD_APP_LOG=$HD_WORK/app.log
    mkdir -p "$HD_APP_HOME"
    env -u XDG_CURRENT_DESKTOP -u WAYLAND_DISPLAY -u SWAYSOCK -u XDG_CONFIG_HOME -u XDG_DATA_HOME \
        HOME="$HD_APP_HOME" DISPLAY="$HD_DISPLAY" DBUS_SESSION_BUS_ADDRESS="$HD_BUS" \
        "$1" >"$HD_WORK/app.out" 2>"$HD_APP_LOG" &
    local pid=$!
    hd_pids+=("$pid")
    hd_wait 10 "the app's tray item to register (see $HD_APP_LOG)" hd_item_registered "$pid"
}

hd_item_registered() {
    hd_alive "$1" || hd_die "the app ended (see $HD_APP_LOG)"
    hd_bus_call org.kde.StatusNotifierWatcher /StatusNotifierWatcher org.freedesktop.DBus.Properties.Get \
        string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems 2>/dev/null |
        grep -qE '(^|[[:space:]]):[0-9]|StatusNotifierItem'  # the item's unique name, or a path
}

hd_xdotool() { DISPLAY=$HD_DISPLAY xdotool "$@"; }

hd_shot() { DISPLAY=$HD_DISPLAY import -window root "$1"; }

# The panel strip of a screenshot, and its background: the colour at its far right,
# where no plug-in is.
hd_panel_background() {
    convert "$1" -format "%[pixel:p{$((HD_WIDTH - 1)),$((HD_PANEL / 2))}]" info:
}

# hd_find_icon SHOT: the box around the pixels of the panel strip that differ from the
# panel's background, in HD_ICON_{X,Y,W,H}. Fails when the strip is bare.
hd_find_icon() {
    local background box
    background=$(hd_panel_background "$1")
    # %@ is the box -trim would keep; the 1-pixel border of background makes sure
    # -trim compares against the panel's colour, not against a corner of the icon.
    box=$(convert "$1" -crop "${HD_WIDTH}x${HD_PANEL}+0+0" +repage -bordercolor "$background" -border 1 \
        -fuzz 10% -format '%@' info:)
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    HD_ICON_W=${BASH_REMATCH[1]}
    HD_ICON_H=${BASH_REMATCH[2]}
    HD_ICON_X=$((BASH_REMATCH[3] - 1))
    HD_ICON_Y=$((BASH_REMATCH[4] - 1))
    # A whole untouched strip gives its own size (or 0x0): no icon there.
    [ "$HD_ICON_W" -gt 0 ] && [ "$HD_ICON_W" -lt "$HD_WIDTH" ] && [ "$HD_ICON_H" -gt 0 ]
}

hd_icon_drawn() { hd_shot "$HD_WORK/panel.png" && hd_find_icon "$HD_WORK/panel.png"; }

# Waits until the panel draws something in its strip, then finds it (after a screenshot
# in HD_WORK/panel.png).
hd_wait_icon() {
    hd_wait 10 "the icon in the panel (see $HD_WORK/panel.png)" hd_icon_drawn
}

# hd_differs A B GEOMETRY: whether the two screenshots differ in more than 1000 pixels
# of the region.
hd_differs() {
    local changed
    changed=$(compare -metric AE -fuzz 5% "$1[$3]" "$2[$3]" null: 2>&1 >/dev/null) || true
    [ "${changed%% *}" -gt 1000 ] 2>/dev/null
}

# hd_menu_shown BEFORE: whether a new screenshot (HD_WORK/menu.png) differs from BEFORE
# below the left end of the panel, where the menu drops down.
hd_menu_shown() {
    hd_shot "$HD_WORK/menu.png" && hd_differs "$1" "$HD_WORK/menu.png" "400x300+0+$((HD_PANEL + 1))"
}

# Right click on the icon (the notification area opens the item's menu on the right
# button), then wait until the menu shows below the panel.
hd_open_menu() {
    hd_shot "$HD_WORK/before-menu.png"
    hd_xdotool mousemove $((HD_ICON_X + HD_ICON_W / 2)) $((HD_ICON_Y + HD_ICON_H / 2)) click 3
    hd_wait 10 "the menu to open (see $HD_WORK/menu.png)" hd_menu_shown "$HD_WORK/before-menu.png"
}

# hd_highlight_item LABEL: Down until the item is highlighted; the menu holds the
# keyboard while it is open.
hd_highlight_item() {
    local steps
    steps=$(DBUS_SESSION_BUS_ADDRESS=$HD_BUS "$HD_SYSTEM_PYTHON" "$HD_HERE/menu_key_steps.py" "$1") ||
        hd_die "cannot find \"$1\" in the tray menu"
    for ((; steps > 0; steps--)); do
        hd_xdotool key Down
    done
}

hd_activate_item() {
    hd_xdotool key Return
    # Away from the panel, so no button is drawn hovered in later screenshots.
    hd_xdotool mousemove $((HD_WIDTH / 2)) $((HD_HEIGHT / 2))
}

# hd_wait_log SECONDS TEXT: until the app's log has the line.
hd_wait_log() {
    hd_wait "$1" "\"$2\" in $HD_APP_LOG" grep -qF -- "$2" "$HD_APP_LOG"
}

# hd_zoomed PICTURE OUT: the picture as `xwallpaper --zoom` lays it on the screen:
# scaled to cover it, centred, the overflow cut.
hd_zoomed() {
    convert "$1" -resize "${HD_WIDTH}x${HD_HEIGHT}^" -gravity center -extent "${HD_WIDTH}x${HD_HEIGHT}" "$2"
}

# hd_root_shows PICTURE SHOT SECONDS: waits until a screenshot (SHOT) of the root window below
# the panel matches PICTURE as xwallpaper --zoom lays it, within a normalised RMSE of 0.05
# (scaling filters differ a little). Sets HD_RMSE to the last difference measured.
hd_root_shows() {
    local expected=${2%.png}-expected.png deadline=$((SECONDS + $3))
    local region=${HD_WIDTH}x$((HD_HEIGHT - HD_PANEL - 8))+0+$((HD_PANEL + 8))
    hd_zoomed "$1" "$expected"
    while :; do
        hd_shot "$2"
        HD_RMSE=$(hd_rmse "$2" "$expected" "$region")
        hd_below "$HD_RMSE" 0.05 && return 0
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

# hd_rmse A B GEOMETRY: the normalised root-mean-square difference (0..1) of a region.
hd_rmse() {
    local out
    out=$(compare -metric RMSE "$1[$3]" "$2[$3]" null: 2>&1 >/dev/null) || true
    out=${out#*(}
    echo "${out%)*}"
}

# hd_below A LIMIT: whether the number A is below LIMIT.
hd_below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "" && a + 0 == a && a < b) }'; }
