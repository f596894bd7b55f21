#!/usr/bin/env bash
# The file-name cases under another system code page: a Wine prefix of its own whose
# wineserver starts with LC_ALL=en_US.UTF-8 (code page 1252), so that nothing the program does
# with names or its own texts may lean on the Chinese code page the other suites run under.
#   codepage_1252.sh BIN
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$1
work=$(mktemp -d /tmp/tarnwick-cp1252.XXXXXX)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    wineserver -k 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

wine() { env LC_ALL=en_US.UTF-8 /usr/lib/wine/wine64 "$@"; }

if ! locale -a 2>/dev/null | grep -qi '^en_US\.utf-\?8$'; then
    echo "codepage_1252: the en_US.UTF-8 locale is missing (scripts/setup.sh makes it)" >&2
    exit 1
fi
wine wineboot --init >/dev/null 2>&1
wineserver -w
acp=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP 2>/dev/null | tr -d '\r' |
    awk '$1 == "ACP" { print $3 }')
[ "$acp" = 1252 ] || { echo "codepage_1252: the prefix's code page is '$acp', not 1252" >&2; exit 1; }

failures=0
run_cases() {
    local suite=$1 filter=$2
    echo "== $suite under code page 1252: $filter"
    (cd "$bin" && "$root/scripts/with-display.sh" env LC_ALL=en_US.UTF-8 /usr/lib/wine/wine64 "$bin/$suite" \
        --gtest_filter="$filter") || failures=$((failures + 1))
}
run_cases engine_ffmpeg_tests.exe '*NamesInAnyScript*:*SourceNamedOutsideTheCodePage*'
run_cases engine_tests.exe 'PathText*:ImportTest.*'
run_cases app_tests.exe 'Settings*:Log*'
run_cases ui_tests.exe 'MainWindowFiles.Dropped*:MainWindowFiles.FilesAndFolders*:CommandLineFilesTest.*'
[ "$failures" -eq 0 ] || { echo "codepage_1252: $failures suite(s) failed"; exit 1; }
echo "codepage_1252: every case passed under code page 1252"
