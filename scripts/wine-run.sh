#!/usr/bin/env bash
# Runs a Windows program of ours under 64-bit Wine in the project's own prefix, with the
# Chinese locale so that the ANSI code page is 936. ctest uses it as the emulator.
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Set through env so that bash does not complain about a glibc locale Wine does not need.
exec env LC_ALL=zh_CN.UTF-8 /usr/lib/wine/wine64 "$@"
