#!/usr/bin/env bash
# Runs a command (ctest) inside one Wine session of the prefix, on the display it is given:
# a holder program, started first with its output going nowhere, starts the prefix's server,
# services and desktop, and is ended after the command. Started by the first test instead,
# they inherit that test's output pipe and outlive it, and ctest waits for the pipe until
# they end (up to its time limit) although the test has long passed.
#   wine-session.sh HOLDER.exe COMMAND [ARGUMENTS...]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
holder=$1
shift
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
work=$(mktemp -d /tmp/tarnwick-session.XXXXXX)
holder_pid=
end_session() {
    if [ -n "$holder_pid" ]; then
        kill "$holder_pid" 2>/dev/null
        wait "$holder_pid" 2>/dev/null
    fi
    # What the holder started ends once nobody uses the session any more.
    wineserver -w 2>/dev/null
    rm -rf "$work"
}
trap end_session EXIT

"$root/scripts/wine-run.sh" "$holder" "Z:${work//\//\\}\\ready" </dev/null >/dev/null 2>&1 &
holder_pid=$!
for _ in $(seq 600); do
    [ -e "$work/ready" ] && break
    kill -0 "$holder_pid" 2>/dev/null || { echo "wine-session: the holder ended before the session was up" >&2; exit 1; }
    sleep 0.1
done
[ -e "$work/ready" ] || { echo "wine-session: the session did not come up within 60 s" >&2; exit 1; }
"$@"
