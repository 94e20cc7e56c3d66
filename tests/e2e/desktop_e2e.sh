#!/bin/bash
# End to end on a headless X11 desktop: the Linux edition's tray icon in xfce4-panel,
# a right click on it, "每日壁纸刷新(国际)" chosen from the menu the panel shows, and the
# day's picture of the sample service on the root window. Then, with the settings file
# made unwritable, "每日壁纸刷新(中国)" chosen: the notice that says so, drawn by dunst.
#
# Usage: desktop_e2e.sh CLIENT PORT WORK
#   CLIENT  the Linux edition built against http://127.0.0.1:PORT
#   WORK    a folder for this run (emptied first); the screenshots stay there
# Exits 77 (skipped) when a program the desktop needs is missing.
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 CLIENT PORT WORK" >&2
    exit 2
fi
client=$1
port=$2
HD_WORK=$3
HD_NAME=desktop_e2e
# shellcheck source=tests/e2e/headless_desktop.sh
. "$(dirname "$0")/headless_desktop.sh"

missing=$(hd_missing_programs)
for program in dunst dunstctl; do
    command -v "$program" >/dev/null 2>&1 || missing="$missing $program"
done
if [ -n "$missing" ]; then
    hd_say "skipped: missing $missing (tools/install-deps.sh e2e installs them)"
    exit 77
fi

rm -rf "$HD_WORK"
mkdir -p "$HD_WORK"
trap hd_stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

started=$SECONDS
hd_start_desktop
hd_start_service "${OMBREL_PYTHON:-python3}" "$port" 3600
hd_start_app "$client"
hd_wait_icon
hd_open_menu
hd_highlight_item "每日壁纸刷新(国际)"
hd_activate_item
hd_wait_log 20 "Wallpaper set successfully with xwallpaper"

failures=0
fail() {
    hd_say "FAIL: $*"
    failures=$((failures + 1))
}

# The feed the menu item stands for was saved.
mode=$("$HD_SYSTEM_PYTHON" -c 'import json, sys; print(json.load(open(sys.argv[1]))["refresh_mode"])' \
    "$HD_APP_HOME/.ombrel-wallpaper-client/config.json" 2>&1) || true
[ "$mode" = global ] || fail "config.json's refresh_mode is '$mode', not 'global'"

# The picture the app downloaded is a Global one, and it covers the root window below the
# panel as xwallpaper --zoom lays it (scaling filters differ a little: a tolerance).
name=$(sed -n 's/^INFO - Downloaded wallpaper: //p' "$HD_APP_LOG" | tail -n 1)
picture=$HD_APP_HOME/.ombrel-wallpaper-client/$name
case $name in
    global-*.png) ;;
    *) fail "downloaded '$name', not a Global picture" ;;
esac
desktop=$HD_WORK/desktop.png
if [ ! -f "$picture" ]; then
    fail "no downloaded picture '$name' in $HD_APP_HOME/.ombrel-wallpaper-client"
    hd_shot "$desktop"
elif ! hd_root_shows "$picture" "$desktop" 3; then
    # xwallpaper has finished when the app logs its success: 3 s is the server's margin.
    fail "the root window differs from $name (RMSE $HD_RMSE, tolerance 0.05; see $desktop)"
fi

# The icon is still drawn in the panel strip, and it is ours: the box of non-background
# pixels matches icons/32x32.png scaled to it.
if hd_find_icon "$desktop"; then
    if [ "$HD_ICON_W" -lt 12 ] || [ "$HD_ICON_W" -gt "$HD_PANEL" ] || [ "$HD_ICON_H" -lt 12 ] ||
        [ "$HD_ICON_H" -gt "$HD_PANEL" ]; then
        fail "the panel strip holds a ${HD_ICON_W}x${HD_ICON_H} shape, not an icon (see $desktop)"
    else
        box=${HD_ICON_W}x${HD_ICON_H}+${HD_ICON_X}+${HD_ICON_Y}
        convert "$HD_HERE/../../icons/32x32.png" -resize "${HD_ICON_W}x${HD_ICON_H}!" \
            -background "$(hd_panel_background "$desktop")" -flatten "$HD_WORK/expected-icon.png"
        convert "$desktop" -crop "$box" +repage "$HD_WORK/icon.png"
        icon_rmse=$(hd_rmse "$HD_WORK/icon.png" "$HD_WORK/expected-icon.png" "${HD_ICON_W}x${HD_ICON_H}+0+0")
        hd_below "$icon_rmse" 0.1 ||
            fail "the shape at $box in the panel is not the app's icon (RMSE $icon_rmse; see $HD_WORK/icon.png)"
    fi
else
    fail "no icon in the panel strip (see $desktop)"
fi

# A notice: the settings file cannot be written any more (a folder in its place), so choosing
# the China feed tells the user, through the notification server on the session bus.
notices_started=$SECONDS
DISPLAY=$HD_DISPLAY DBUS_SESSION_BUS_ADDRESS=$HD_BUS dunst -config "$HD_HERE/dunstrc" >"$HD_WORK/dunst.log" 2>&1 &
hd_pids+=("$!")
hd_wait 10 "dunst on the session bus (see $HD_WORK/dunst.log)" hd_name_has_owner org.freedesktop.Notifications
config=$HD_APP_HOME/.ombrel-wallpaper-client/config.json
rm -f "$config"
mkdir "$config"
hd_open_menu
hd_highlight_item "每日壁纸刷新(中国)"
hd_activate_item
hd_wait_log 20 "Failed to save config"
notices_shown() { [ "$(DBUS_SESSION_BUS_ADDRESS=$HD_BUS dunstctl count displayed 2>/dev/null)" = 1 ]; }
if ! hd_wait_quietly 10 notices_shown; then
    fail "dunst shows no notice ($(DBUS_SESSION_BUS_ADDRESS=$HD_BUS dunstctl count displayed 2>&1) displayed)"
fi
# dunst draws it in the top right corner, magenta with black text (tests/e2e/dunstrc).
notice=$HD_WORK/notice.png
box=400x60+$((HD_WIDTH - 20 - 410))+57
magenta=0
text=0
for _ in $(seq 30); do
    hd_shot "$notice"
    magenta=$(convert "$notice" -crop "$box" +repage -fill black +opaque '#ff00ff' -fill white -opaque '#ff00ff' \
        -format '%[fx:mean]' info:)
    text=$(convert "$notice" -crop "$box" +repage -fill white -opaque black -fill black +opaque white \
        -format '%[fx:mean]' info:)
    hd_below 0.5 "$magenta" && hd_below 0.01 "$text" && break
    sleep 0.1
done
hd_below 0.5 "$magenta" || fail "no notice drawn at $box (magenta share $magenta; see $notice)"
hd_below 0.01 "$text" || fail "the notice at $box holds no text (black share $text; see $notice)"
[ "$(grep -c 'Failed to save config' "$HD_APP_LOG")" = 1 ] || fail "the log's failure line is not there once"

hd_say "$((SECONDS - started)) s (the notice $((SECONDS - notices_started)) s); root window RMSE ${HD_RMSE:-?}, icon ${HD_ICON_W:-?}x${HD_ICON_H:-?} RMSE ${icon_rmse:-?}; screenshots in $HD_WORK"
if [ "$failures" -gt 0 ]; then
    hd_say "app log:"
    cat "$HD_APP_LOG" >&2
    exit 1
fi
echo "desktop_e2e: passed"
