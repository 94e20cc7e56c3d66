#!/bin/bash
# End to end for the Windows edition under wine on a headless X display: the program's
# notification-area icon docks in an XEmbed tray (trayer), a right click opens the menu (its
# rows found by id in the item table), 每日壁纸刷新(国际) saves the feed, downloads the day's
# picture from the local sample service and sets it (HKCU\Control Panel\Desktop\Wallpaper
# names it), a resume from sleep (WM_POWERBROADCAST) asks the service again, the mark shows when the menu opens again, 每日壁纸刷新(中国) with the settings
# file unwritable shows the icon's balloon, a second start of the program hands over to the
# running copy (whose icon says in a balloon that it runs) and ends with 0, 开机自启动 writes
# the Run value, the icon survives
# Explorer's restart announcements (TaskbarCreated, with the icon kept and with it gone), Enter on the icon
# (NIN_KEYSELECT) opens the menu, 退出 ends the process and takes the icon with it, and a
# real login (wineboot) starts the program from the Run value.
#
# Usage: tray_e2e.sh CLIENT WORK TOOL
#   CLIENT  the Windows edition built against the wine session's test service
#   WORK    a folder for this run (emptied first); the screenshots stay there
#   TOOL    taskbar_tool.exe (tests/windows/taskbar_tool.cpp)
# WINEPREFIX, HOME and WINEDEBUG come from the environment (the wine session of the tests).
# Exits 77 (skipped) when a program the desktop needs is missing.
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 CLIENT WORK TOOL" >&2
    exit 2
fi
client=$1
work=$2
tool=$3
wine=${OMBREL_WINE:-/usr/lib/wine/wine64}
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
wineserver=${OMBREL_WINESERVER:-/usr/lib/wine/wineserver64}
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

say() { echo "tray_e2e: $*"; }
missing=""
for program in Xvfb trayer xdotool xwininfo import compare; do
    command -v "$program" >/dev/null 2>&1 || missing="$missing $program"
done
if [ -n "$missing" ]; then
    say "skipped: missing$missing (tools/install-deps.sh windows installs them)"
    exit 77
fi

# The menu's items in order, as the item table lists them; rows are found by id.
table="$(dirname "$0")/../../tray_app/menu_items.cpp"
mapfile -t menu_ids < <(grep -o '\.id = "[a-z0-9_]*"' "$table" | sed 's/^\.id = "//; s/"$//')
row_count=${#menu_ids[@]}
if [ "$row_count" -eq 0 ]; then
    say "no menu items found in $table"
    exit 1
fi
row_of() {
    local i
    for i in "${!menu_ids[@]}"; do
        [ "${menu_ids[$i]}" = "$1" ] && { echo $((i + 1)); return 0; }
    done
    say "no menu item $1 in $table" >&2
    return 1
}
china_row=$(row_of daily_china)
global_row=$(row_of daily_global)
autostart_row=$(row_of autostart)
quit_row=$(row_of quit)

rm -rf "$work"
mkdir -p "$work"
pids=()
stop_all() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    "$wine" reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v 'Ombrel Wallpaper' /f \
        >/dev/null 2>&1 || true
}
trap stop_all EXIT

display_number=$((90 + RANDOM % 100))
while [ -e "/tmp/.X${display_number}-lock" ]; do display_number=$((display_number + 1)); done
export DISPLAY=:$display_number
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

# The panel: the top right corner of the 1024x768 screen, 200x32.
panel_left=$((1024 - 200)) panel_height=32
trayer --edge top --align right --widthtype pixel --width 200 --height "$panel_height" --transparent false \
    >"$work/trayer.log" 2>&1 &
pids+=($!)
sleep 1

# The session's wine processes started without this display: its explorer, which hosts the
# notification area, must start again on it.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
"$wineserver" -p </dev/null >/dev/null 2>&1
"$wine" wineboot >/dev/null 2>&1

# Chinese labels need a CJK font in place of the menu font.
"$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Tahoma /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1
profile=$("$wine" cmd /c 'echo %USERPROFILE%' 2>/dev/null | tr -d '\r')
data_dir=$WINEPREFIX/drive_c/users/$(basename "${profile//\\//}")/.ombrel-wallpaper-client
rm -rf "$data_dir"
"$wine" reg delete 'HKCU\Control Panel\Desktop' /v Wallpaper /f >/dev/null 2>&1 || true


failures=0
fail() {
    say "FAIL: $*"
    failures=$((failures + 1))
}

exe_name=$(basename "$client")
start_client() {
    "$wine" "$client" >"$work/client-$1.out" 2>"$work/client-$1.log" &
    pids+=($!)
}
# The docked icon: a window of explorer's inside trayer's panel, neither a point nor the panel.
# Before trayer has taken it in, the icon's window sits at the screen's top left corner for a
# moment, the same size: a click there reaches nothing, so only a window within the panel counts.
icon_center() {
    local w h x y
    while read -r w h x y; do
        if [ "$x" -ge "$panel_left" ] && [ "$((y + h))" -le "$panel_height" ]; then
            echo "$((x + w / 2)) $((y + h / 2))"
            return 0
        fi
    done < <(xwininfo -root -tree | grep '"explorer.exe" "explorer.exe"' |
        grep -o '[0-9]*x[0-9]* *+[0-9-]*+[0-9-]* *+[0-9-]*+[0-9-]*' | grep -v '^1x1+' | grep -v '^200x32+' |
        # "20x30+0+0  +1003+1": size, place in the parent, place on the screen.
        sed 's/^\([0-9]*\)x\([0-9]*\)+[0-9-]*+[0-9-]* *+\([0-9-]*\)+\([0-9-]*\)$/\1 \2 \3 \4/')
    return 1
}
menu_geometry=""
# The menu is the program's only window larger than a point.
wait_menu() {
    for _ in $(seq 80); do
        menu_geometry=$(xwininfo -root -tree | grep "\"$exe_name\"" | grep -o '[0-9]*x[0-9]*+[0-9]*+[0-9]*' |
            grep -v '^1x1+' | head -n 1) || true
        [ -n "$menu_geometry" ] && return 0
        sleep 0.1
    done
    return 1
}
open_menu() {
    local center attempt
    # A click right after the icon docked may reach the tray before the icon listens: try again,
    # each time where the icon is then.
    for attempt in 1 2 3; do
        center=""
        for _ in $(seq 150); do center=$(icon_center) && break; sleep 0.2; done
        [ -n "$center" ] || { xwininfo -root -tree >"$work/tree.txt"; return 1; }
        sleep 1
        # shellcheck disable=SC2086
        xdotool mousemove $center click 3
        wait_menu && return 0
        say "no menu after right click $attempt at $center"
    done
    xwininfo -root -tree >"$work/tree.txt"
    return 1
}
# The menu opened from the keyboard: Enter on the focused icon, anchored at its centre.
open_menu_by_key() {
    local center=""
    for _ in $(seq 150); do center=$(icon_center) && break; sleep 0.2; done
    [ -n "$center" ] || return 1
    # shellcheck disable=SC2086
    "$wine" "$tool" key $center >/dev/null 2>&1 || return 1
    wait_menu
}
# Centre of row N (from 1) of the open menu: rows of equal height inside a 3-pixel frame.
row_point() {
    local w=${menu_geometry%%x*} rest=${menu_geometry#*x}
    local h=${rest%%+*} pos=${rest#*+}
    local x=${pos%%+*} y=${pos#*+}
    local row_h=$(((h - 6) / row_count))
    echo "$((x + w / 2)) $((y + 3 + row_h * ($1 - 1) + row_h / 2))"
}
# Row N of the menu in a screenshot, WIDTH pixels from the menu's left edge.
row_crop() {
    local w=$4 rest=${menu_geometry#*x}
    local h=${rest%%+*} pos=${rest#*+}
    local x=${pos%%+*} y=${pos#*+}
    local row_h=$(((h - 6) / row_count))
    convert "$2" -crop "${w}x${row_h}+${x}+$((y + 3 + row_h * ($1 - 1)))" +repage "$3"
}
choose_row() {
    # shellcheck disable=SC2046
    xdotool mousemove $(row_point "$1") sleep 0.3 click 1
}
wait_log() {
    local file=$1 text=$2
    for _ in $(seq 100); do
        grep -qF -- "$text" "$file" 2>/dev/null && return 0
        sleep 0.2
    done
    return 1
}
# Its hidden window is there while it runs (the script's own command line names the program too).
running() { xwininfo -root -tree | grep -q "(\"$exe_name\" \"$exe_name\")"; }

started=$SECONDS
start_client first
open_menu || { fail "no icon docked, or no menu opened"; exit 1; }
import -window root "$work/menu.png"
width=$((${menu_geometry%%x*} - 6))  # without the right frame, which moves when the menu grows
row_crop "$china_row" "$work/menu.png" "$work/row1-before.png" "$width"
row_crop "$global_row" "$work/menu.png" "$work/row2-before.png" "$width"
choose_row "$global_row"
wait_log "$work/client-first.log" "Wallpaper set successfully with" || fail "the picture was not set"

grep -q '"refresh_mode": *"global"' "$data_dir/config.json" 2>/dev/null || fail "config.json does not hold global"
name=$(sed -n 's/^INFO - Downloaded wallpaper: //p' "$work/client-first.log" | tr -d '\r' | tail -n 1)
[ -n "$name" ] && [ -s "$data_dir/$name" ] || fail "the picture '$name' was not downloaded"
value=$("$wine" reg query 'HKCU\Control Panel\Desktop' /v Wallpaper 2>/dev/null | tr -d '\r' |
    sed -n 's/.*REG_SZ *//p')
case $value in
    *"\\.ombrel-wallpaper-client\\$name") ;;
    *) fail "HKCU\\Control Panel\\Desktop\\Wallpaper is '$value', not the downloaded $name" ;;
esac

# A wake from sleep: the power broadcast asks the service for the day's picture again, which is
# stored already and not downloaded twice.
"$wine" "$tool" resume >/dev/null 2>&1 || fail "the resume broadcast could not be sent"
wait_log "$work/client-first.log" "already exists, skipping download" || fail "a resume did not ask for the picture"
[ "$(grep -c '^INFO - Downloaded wallpaper: ' "$work/client-first.log")" = 1 ] ||
    fail "a resume downloaded the stored picture again"

# The mark: row 2 now reads differently, row 1 does not (the menu may have grown wider).
open_menu || fail "the menu did not open again"
import -window root "$work/menu-after.png"
row_crop "$china_row" "$work/menu-after.png" "$work/row1-after.png" "$width"
row_crop "$global_row" "$work/menu-after.png" "$work/row2-after.png" "$width"
[ "$(compare -metric AE "$work/row1-before.png" "$work/row1-after.png" null: 2>&1 || true)" = 0 ] ||
    fail "row 1 changed although its feed is not chosen"
[ "$(compare -metric AE "$work/row2-before.png" "$work/row2-after.png" null: 2>&1 || true)" != 0 ] ||
    fail "row 2 shows no mark after its feed was chosen"

# A notice: with a folder where config.json goes, choosing the China feed cannot save it, and
# the icon's balloon says so (the call succeeds: no warning in the log). The screenshot shows it.
rm -f "$data_dir/config.json"
mkdir "$data_dir/config.json"
balloon_started=$SECONDS
open_menu || fail "the menu did not open for the China feed"
choose_row "$china_row"
wait_log "$work/client-first.log" "Failed to save config" || fail "the failed save was not logged"
# Wine draws the balloon a moment later below the tray, on the bare (black) root window.
balloon_area=500x200+$((1024 - 500))+$((panel_height + 2))
# The share of the balloon area drawn (not black) in a screenshot, $work/balloon.png unless named.
balloon_share() {
    convert "${1:-$work/balloon.png}" -crop "$balloon_area" +repage -fill white +opaque black \
        -format '%[fx:mean]' info:
}
share=0
for _ in $(seq 40); do
    import -window root "$work/balloon.png"
    share=$(balloon_share)
    awk -v a="$share" 'BEGIN { exit !(a > 0.05) }' && break
    sleep 0.2
done
awk -v a="$share" 'BEGIN { exit !(a > 0.05) }' ||
    fail "no balloon below the tray (share drawn $share; see $work/balloon.png)"
grep -q "did not show the notice" "$work/client-first.log" && fail "the notification area refused the balloon"
rmdir "$data_dir/config.json"
say "the balloon: $((SECONDS - balloon_started)) s"

# A second start while the program runs: it finds the running copy's window, posts it the
# registered message and ends with 0; the running copy's icon says in a balloon (another than the
# one above, which may still show) that the program is already running.
second_started=$SECONDS
second_status=0
timeout 30 "$wine" "$client" >"$work/client-second.out" 2>"$work/client-second.log" || second_status=$?
[ "$second_status" = 0 ] || fail "the second start ended with $second_status"
grep -q "^INFO - Ombrel Wallpaper is already running" "$work/client-second.log" ||
    fail "the second start did not say that the program runs: $(tr -d '\r' <"$work/client-second.log")"
grep -q "was not told" "$work/client-second.log" && fail "the second start did not reach the running copy"
grep -q "Using device UUID" "$work/client-second.log" && fail "the second start went on to run"
say "the second start ended in $((SECONDS - second_started)) s"
wait_log "$work/client-first.log" "Started again: the icon says" || fail "the running copy did not answer the second start"
grep -q "did not show the notice" "$work/client-first.log" && fail "the notification area refused the balloon"
convert "$work/balloon.png" -crop "$balloon_area" +repage "$work/balloon-area-before.png"
changed=0
for _ in $(seq 40); do
    import -window root "$work/already-running.png"
    convert "$work/already-running.png" -crop "$balloon_area" +repage "$work/balloon-area-after.png"
    changed=$(compare -metric AE "$work/balloon-area-before.png" "$work/balloon-area-after.png" null: 2>&1 || true)
    share=$(balloon_share "$work/already-running.png")
    [ "${changed%% *}" != 0 ] && awk -v a="$share" 'BEGIN { exit !(a > 0.05) }' && break
    sleep 0.2
done
[ "${changed%% *}" != 0 ] && awk -v a="$share" 'BEGIN { exit !(a > 0.05) }' ||
    fail "no new balloon below the tray after the second start (see $work/already-running.png)"
rm -f "$work/balloon-area-before.png" "$work/balloon-area-after.png"
say "the second start's balloon: $((SECONDS - second_started)) s"

# Launch at login on, then quit.
open_menu || fail "the menu did not open for launch at login"
choose_row "$autostart_row"
wait_log "$work/client-first.log" "Autostart enabled" || fail "autostart was not enabled"
exported=$("$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v 'Ombrel Wallpaper' 2>/dev/null |
    tr -d '\r' | sed -n 's/.*REG_SZ *//p')
case $exported in
    \"*"$exe_name"\") ;;
    *) fail "the Run value is '$exported', not the quoted program path" ;;
esac

# Explorer's restart announcements: the icon is kept, then deleted and shown again within 3 s.
restart_started=$SECONDS
"$wine" "$tool" restart >"$work/taskbar.out" 2>/dev/null || fail "the icon did not come back after TaskbarCreated"
tr -d '\r' <"$work/taskbar.out"
say "the restart announcements took $((SECONDS - restart_started)) s"

# Enter on the icon opens the menu (at the icon shown again), whose 退出 ends the program.
open_menu_by_key || fail "Enter on the icon (NIN_KEYSELECT) opened no menu"
quit_started=$SECONDS
choose_row "$quit_row"
for _ in $(seq 100); do running || break; sleep 0.1; done
running && fail "退出 did not end the program"
say "quit took $((SECONDS - quit_started)) s"
# The icon leaves the panel with the program.
for _ in $(seq 20); do icon_center >/dev/null || break; sleep 0.1; done
icon_center >/dev/null && fail "the icon outlived the program"

# A real login: a fresh wine session runs the Run entries, and the program starts with its icon.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
"$wineserver" -p </dev/null >/dev/null 2>&1
"$wine" wineboot >/dev/null 2>&1
for _ in $(seq 100); do running && break; sleep 0.2; done
if running; then
    open_menu || fail "the program started at login has no icon"
    import -window root "$work/after-login.png"
    choose_row "$quit_row"
    for _ in $(seq 100); do running || break; sleep 0.1; done
else
    fail "wineboot did not start the program from the Run value"
fi
say "done in $((SECONDS - started)) s, screenshots in $work"
exit $((failures > 0))
