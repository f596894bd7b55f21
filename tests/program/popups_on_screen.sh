#!/usr/bin/env bash
# The real program's two popups as a person meets them right after a first start: a program
# folder and a Wine prefix of its own, a 1280x800 screen of its own (bare, or under openbox),
# and a real click on the output format chooser or the main menu within 2 s of the window's
# first showing, with the file list empty. Where the popup lies, the screen must show what it
# draws, not a blank white panel (its shadow window stacked above it). Ten starts; each opens
# one popup first and the other after it, closing each with Escape.
#   popups_on_screen.sh bare|openbox <build bin folder> [<folder of the Tarnwick.exe to test>]
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
mode=$1 bin=$2 program_bin=${3:-$2}
starts=${TARNWICK_POPUP_STARTS:-10}
work=$(mktemp -d /tmp/tarnwick-popups.XXXXXX)
shots="$bin/renders/program-popups-$mode"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid= wm_pid= program_pid=

# Both popups are mostly white; what tells their drawing from a blank panel is its text, rows
# and icons: dozens of colours (a blank panel has under 20) and a few percent of pixels darker
# than 80% grey (a blank panel has under 1%, the main menu's ten short rows about 8%, the
# chooser about 20%).
min_colours=40
min_dark_percent=3

cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    wineserver -k 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=screen_helpers.sh
. "$root/tests/program/screen_helpers.sh"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
wine() { env LC_ALL=zh_CN.UTF-8 /usr/lib/wine/wine64 "$@"; }
probe() { wine "$bin/screenprobe.exe" "$@" | tr -d '\r'; }

start_display() {
    require_tools Xvfb xdotool import convert xprop
    start_xvfb
    [ "$mode" = openbox ] || return 0
    require_tools openbox
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    # The window manager is ready once it has announced itself on the root window.
    wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    poll 10 wm_ready || { echo "openbox did not start"; cat "$work/openbox.log"; exit 1; }
}

make_prefix() {
    wine wineboot --init >/dev/null 2>&1
    wineserver -w
    # Nothing leaves loopback: the update check goes to a port where nobody listens.
    wine reg add 'HKCU\Software\Local AppWizard-Generated Applications\Tarnwick\main' /v siteurl /t REG_SZ \
        /d http://127.0.0.1:9/ /f >/dev/null 2>&1
}

make_program_folder() {
    mkdir -p "$1"
    cp "$program_bin/Tarnwick.exe" "$program_bin/lua51.dll" "$root/.deps/ffmpeg/x64/ffmpeg.exe" "$1/"
    cp -r "$root/data" "$root/lang" "$1/"
}

# "name x y" for the centre of each control, in the client area of the 800 x 500 main window.
read_control_centres() {
    probe controls cmbConverTo menubtn >"$work/controls" || { echo "the skin's layout could not be read"; exit 1; }
    awk '{ print $1, int(($2 + $4) / 2), int(($3 + $5) / 2) }' "$work/controls" >"$work/centres"
    cat "$work/controls"
}

# Starts the program as a person does, from its folder; sets shown_ms (when the window was
# first seen showing).
start_program() {
    # Each start is a first one: no list that the start before kept is offered back.
    rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Local/Tarnwick
    (cd "$folder" && exec env LC_ALL=zh_CN.UTF-8 /usr/lib/wine/wine64 "$folder/Tarnwick.exe") &
    program_pid=$!
    local where
    where=$(probe main 60) || { fail "start $1: the window never showed"; return 1; }
    shown_ms=$(now_ms)
    read -r _ _ width height <<<"$where"
    [ "$width" = 800 ] && [ "$height" = 500 ] || fail "start $1: the window's client area is ${width}x$height, not 800x500"
    # The keyboard focus, for Escape: set directly when nobody manages windows.
    local xid
    xid=$(xdotool search --sync --onlyvisible --name '^Tarnwick$' | head -n 1)
    if [ "$mode" = openbox ]; then xdotool windowactivate --sync "$xid"; else xdotool windowfocus --sync "$xid"; fi
}

stop_program() {
    probe close 30 || fail "start $1: the program window did not close"
    poll 30 eval '! kill -0 "$program_pid" 2>/dev/null' || fail "start $1: the program did not exit"
    wait "$program_pid" 2>/dev/null
    program_pid=
}

# The window's place is asked anew before each click: a window manager may move a window
# after it first showed.
click_control() {
    local x y left top
    read -r left top _ < <(probe main 5)
    read -r x y < <(awk -v name="$1" '$1 == name { print $2, $3 }' "$work/centres")
    x=$((left + x)) y=$((top + y))
    # A synchronous move waits for the pointer to move: not when it already is there.
    xdotool getmouselocation | grep -q "^x:$x y:$y " || xdotool mousemove --sync "$x" "$y"
    xdotool click 1
}

# The share of pixels darker than 80% grey (percent, rounded down) and the number of distinct
# colours of a picture.
measure() {
    local dark colours
    dark=$(convert "$1" -colorspace gray -threshold 80% -negate -format '%[fx:int(100 * mean)]' info:)
    colours=$(convert "$1" -format '%k' info:)
    echo "$dark $colours"
}

shows_drawing() { [ "$2" -ge "$min_colours" ] && [ "$1" -ge "$min_dark_percent" ]; }

# Waits (at most 1.5 s from the popup's showing, which no person takes for a flicker) until the
# screen inside the popup's content shows its drawing; the last screenshot is kept when it
# never does. The content lies 8 px inside the popup's rectangle;
# 4 more keep the rounded corners out.
popup_shows_content() {
    local name=$1 left=$2 top=$3 right=$4 bottom=$5
    local inset=12 shot="$work/shot.png" crop="$work/crop.png" dark colours
    local geometry="$((right - left - 2 * inset))x$((bottom - top - 2 * inset))+$((left + inset))+$((top + inset))"
    local deadline=$(($(now_ms) + 1500)) blank=0
    while :; do
        import -window root "$shot" && convert "$shot" -crop "$geometry" +repage "$crop" || return 1
        read -r dark colours < <(measure "$crop")
        shows_drawing "$dark" "$colours" && break
        blank=$((blank + 1))
        [ -z "${TARNWICK_POPUP_KEEP:-}" ] || { mkdir -p "$shots" && cp "$shot" "$shots/$name-blank$blank.png"; }
        [ "$(now_ms)" -lt "$deadline" ] || break
    done
    echo "  $name at $left,$top-$right,$bottom: $colours colours, $dark% dark, $(($(now_ms) - clicked)) ms after the click, $blank blank before"
    [ -z "${TARNWICK_POPUP_KEEP:-}" ] || { mkdir -p "$shots" && cp "$shot" "$shots/$name-seen.png"; }
    shows_drawing "$dark" "$colours" && return 0
    mkdir -p "$shots"
    cp "$shot" "$shots/$name.png" && cp "$crop" "$shots/$name-content.png"
    echo "  screenshot: $shots/$name.png (content: $shots/$name-content.png)"
    return 1
}

keep_screen() {
    mkdir -p "$shots" && import -window root "$shots/$1.png" && echo "  screenshot: $shots/$1.png"
}

# Opens a popup with a click on its control, checks the screen, closes it with Escape.
check_popup() {
    local start=$1 control=$2 first=$3 rect clicked
    click_control "$control"
    clicked=$(now_ms)
    if [ "$first" = first ] && [ $((clicked - shown_ms)) -gt 2000 ]; then
        fail "start $start: the click on $control came $((clicked - shown_ms)) ms after the window showed"
    fi
    rect=$(probe popup 10) || {
        fail "start $start: no popup opened on a click on $control"
        keep_screen "start$start-$control-none"
        return
    }
    # shellcheck disable=SC2086
    popup_shows_content "start$start-$control" $rect ||
        fail "start $start: the screen does not show the popup of $control (a blank panel over it)"
    xdotool key Escape
    probe gone 10 || { fail "start $start: Escape did not close the popup of $control"; keep_screen "start$start-$control-open"; }
}

start_display
echo "screen $DISPLAY (1280x800, $mode), program from $program_bin"
make_prefix
folder="$work/program"
make_program_folder "$folder"
read_control_centres
for start in $(seq "$starts"); do
    start_program "$start" || continue
    # Each popup comes first in every other start, right after the window showed.
    if [ $((start % 2)) -eq 1 ]; then order="cmbConverTo menubtn"; else order="menubtn cmbConverTo"; fi
    read -r one two <<<"$order"
    echo "start $start: $one first, $(($(now_ms) - shown_ms)) ms after the window showed"
    check_popup "$start" "$one" first
    check_popup "$start" "$two" second
    stop_program "$start"
done

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "popups on screen ($mode): $starts starts, every popup showed its content"
