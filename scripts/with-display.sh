#!/usr/bin/env bash
# Runs a command with an X display: the one there is, or a virtual one started for it.
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then exec "$@"; fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
