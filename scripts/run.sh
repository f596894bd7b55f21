#!/usr/bin/env bash
# Starts the program from its program folder under Wine. Without a display it gets a
# virtual one; a screenshot of it can be taken with `import -window root shot.png`.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=$(cd "$1" && pwd)
cd "$folder"
if [ -z "${DISPLAY:-}" ]; then
    echo "run: no display; starting the program on a virtual one (xvfb-run)."
fi
"$root/scripts/with-display.sh" "$root/scripts/wine-run.sh" "$folder/Tarnwick.exe"
code=$?
echo "run: Tarnwick exited with code $code; its log is $folder/kelvara.txt"
[ -f kelvara.txt ] && iconv -f UTF-16 -t UTF-8 kelvara.txt | tail -n 5
exit $code
