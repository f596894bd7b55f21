#!/usr/bin/env bash
# Runs the window suite in a Wine session and on an X screen of its own. The foreground is one
# per Wine session and the focus one per X screen: a window that another suite shows meanwhile
# takes them from the popup under test, which then closes as a popup should, and the case
# fails for a reason of the test run's making.
#   suite_alone.sh PREFIX HOLDER.exe COMMAND [ARGUMENTS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
export WINEPREFIX=$1
holder=$2
shift 2
bash "$root/scripts/wine-prefix.sh"
# The screen is bare like the shared one; the cases meant for a screen of their own stay skipped.
exec bash "$here/on_screen.sh" bare env -u TARNWICK_SCREEN \
    bash "$root/scripts/wine-session.sh" "$holder" "$@"
