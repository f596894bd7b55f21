#!/usr/bin/env bash
# Runs every benchmark program of a build under Wine and prints their figures.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
shopt -s nullglob
benches=("$build"/bin/bench_*.exe)
[ ${#benches[@]} -gt 0 ] || { echo "no benchmarks built"; exit 0; }
# The 2018 converter the one we build replaced, for the converter benchmark's baseline: the npm
# registry's build, fetched once into the build folder (benchmarks only; nothing ships it).
old="$build/bin/ffmpeg-2018/ffmpeg.exe"
if [ ! -f "$old" ] && command -v npm >/dev/null; then
    tmp=$(mktemp -d)
    if (cd "$tmp" && npm pack --silent @ffmpeg-installer/win32-x64 >/dev/null 2>&1 && tar xzf ./*.tgz); then
        mkdir -p "$(dirname "$old")" && mv "$tmp/package/ffmpeg.exe" "$old"
    fi
    rm -rf "$tmp"
fi
status=0
for bench in "${benches[@]}"; do
    echo "== $(basename "$bench" .exe)"
    "$root/scripts/with-display.sh" "$root/scripts/wine-run.sh" "$bench" || status=1
done
exit $status
