# shellcheck shell=bash
# Sourced by the on-screen checks of the real program: waiting for an event with a time limit,
# the tools a check needs, and a screen of the check's own. start_xvfb needs $work (the
# check's temporary folder) and sets xvfb_pid, for the check's clean-up to end it.

now_ms() { date +%s%3N; }

# Polls a command until it succeeds, every 0.1 s, for at most $1 seconds.
poll() {
    local seconds=$1
    shift
    local deadline=$(($(now_ms) + seconds * 1000))
    until "$@"; do
        [ "$(now_ms)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

require_tools() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/setup.sh installs it)"; exit 1; }
    done
}

# A 1280x800 screen on a free display, exported as DISPLAY.
start_xvfb() {
    # Xvfb picks a free display itself and writes its number once it accepts connections.
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    poll 10 test -s "$work/display" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
    export DISPLAY=":$(head -n 1 "$work/display")"
}
