#!/usr/bin/env bash
# Assembles a program folder from a build: everything the program needs beside itself.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1 arch=$2 out=$3
mkdir -p "$out/data" "$out/lang"
cp "$build/bin/Tarnwick.exe" "$build/bin/lua51.dll" "$out/"
# Copied whenever it differs, not when newer: a converter taken from the cache may be older than
# the one it replaces.
cmp -s "$root/.deps/ffmpeg/$arch/ffmpeg.exe" "$out/ffmpeg.exe" || cp "$root/.deps/ffmpeg/$arch/ffmpeg.exe" "$out/"
for dir in data lang; do
    [ -z "$(ls -A "$root/$dir" 2>/dev/null)" ] || cp -r "$root/$dir/." "$out/$dir/"
done
