#!/usr/bin/env bash
# Runs every benchmark program of a build under Wine and prints their figures.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
shopt -s nullglob
benches=("$build"/bin/bench_*.exe)
[ ${#benches[@]} -gt 0 ] || { echo "no benchmarks built"; exit 0; }
status=0
for bench in "${benches[@]}"; do
    echo "== $(basename "$bench" .exe)"
    "$root/scripts/with-display.sh" "$root/scripts/wine-run.sh" "$bench" || status=1
done
exit $status
