#!/usr/bin/env bash
# Makes the project's Wine prefix ready. With --fresh-server it also stops the prefix's
# wineserver, so that the next Wine process starts one with our locale (a wineserver keeps
# the locale, and so the code page 936, of the process that started it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$(dirname "$WINEPREFIX")"
if [ "${1:-}" = "--fresh-server" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: creating the prefix $WINEPREFIX"
    env LC_ALL=zh_CN.UTF-8 /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
    wineserver -w
fi
# A crashing child must end at once: Wine's debugger would otherwise show its crash dialog
# and keep the child (and whoever waits for it) until someone clicks it away.
if ! grep -q '"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg" 2>/dev/null; then
    env LC_ALL=zh_CN.UTF-8 /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog \
        /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
fi
# Nothing started here may outlive the script: a wineserver begun without a display would give
# every later window of the test run a desktop that cannot open windows.
wineserver -w 2>/dev/null || true
