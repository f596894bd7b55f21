#!/usr/bin/env bash
# Starts the program from its program folder under Wine. With a display it simply runs.
# Without one it runs on a virtual display: a sample clip is made and dropped on the window,
# a screenshot is saved (its path is printed) and the program is closed again.
#   scripts/run.sh <program folder> [<build folder with run_driver.exe>]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=$(cd "$1" && pwd)
build=$(cd "${2:-$root/build/x64}" 2>/dev/null && pwd || echo "${2:-$root/build/x64}")
cd "$folder"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    "$root/scripts/wine-run.sh" "$folder/Tarnwick.exe"
    code=$?
else
    shot="$folder/screenshot.png"
    echo "run: no display; the program runs on a virtual one, a sample clip is dropped on it."
    export RUN_ROOT="$root" RUN_FOLDER="$folder" RUN_BUILD="$build" RUN_SHOT="$shot"
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
        wine="$RUN_ROOT/scripts/wine-run.sh"
        "$wine" "$RUN_FOLDER/Tarnwick.exe" & program=$!
        mkdir -p "$RUN_FOLDER/sample"
        "$wine" "$RUN_FOLDER/ffmpeg.exe" -v error -f lavfi -i testsrc=duration=3:size=640x360:rate=25 \
            -f lavfi -i sine=duration=3 -pix_fmt yuv420p -shortest "sample\\sample.mp4" -y </dev/null
        clip="Z:$(echo "$RUN_FOLDER/sample/sample.mp4" | tr / "\\\\")"
        if [ -x "$RUN_BUILD/bin/run_driver.exe" ]; then
            "$wine" "$RUN_BUILD/bin/run_driver.exe" drop "$clip"
            sleep 12
        else
            echo "run: $RUN_BUILD/bin/run_driver.exe is missing; no clip dropped."
            sleep 8
        fi
        import -window root "$RUN_SHOT"
        if [ -x "$RUN_BUILD/bin/run_driver.exe" ]; then
            "$wine" "$RUN_BUILD/bin/run_driver.exe" close
        else
            kill $program
        fi
        wait $program
    '
    code=$?
    [ -f "$shot" ] && echo "run: screenshot saved to $shot"
fi
echo "run: Tarnwick exited with code $code; its log is $folder/kelvara.txt"
[ -f kelvara.txt ] && iconv -f UTF-16 -t UTF-8 kelvara.txt | tail -n 5
exit $code
