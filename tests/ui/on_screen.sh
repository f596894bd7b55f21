#!/usr/bin/env bash
# Runs a command on a virtual display of its own, bare or under the openbox window manager:
# what a person sees of stacking and focus depends on the window system, and other suites
# running on the shared display must not move the pointer or the focus under it.
#   on_screen.sh bare|openbox <command> [arguments...]
set -uo pipefail
mode=$1
shift
case "$mode" in
    bare) ;;
    openbox)
        if ! command -v openbox >/dev/null; then
            echo "on_screen: openbox is not installed (scripts/setup.sh installs it)" >&2
            exit 1
        fi
        ;;
    *) echo "usage: on_screen.sh bare|openbox <command>..." >&2; exit 2 ;;
esac
for tool in Xvfb xdotool import xprop; do
    command -v "$tool" >/dev/null || { echo "on_screen: $tool is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/tarnwick-screen.XXXXXX)
xvfb_pid= wm_pid=
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it accepts connections.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.1
done
[ -s "$work/display" ] || { echo "on_screen: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

if [ "$mode" = openbox ]; then
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    # The window manager is ready once it has announced itself on the root window.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
        { echo "on_screen: openbox did not start" >&2; cat "$work/openbox.log" >&2; exit 1; }
fi

export TARNWICK_SCREEN=$mode
"$@"
