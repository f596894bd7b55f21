#!/usr/bin/env bash
# Starts the real program under Wine the way a user's first start looks: an empty registry
# (a Wine prefix of its own) and a program folder of its own; a small Windows program closes
# its window the way the close command does. It must run its start-up and shutdown, exit 0
# and leave its log; a legacy ini is migrated; a read-only folder still exits 0.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$1
work=$(mktemp -d /tmp/tarnwick-program.XXXXXX)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
readonly_mount="$work/readonly"

cleanup() {
    mountpoint -q "$readonly_mount" 2>/dev/null && umount "$readonly_mount"
    chattr -i "$work/locked" 2>/dev/null
    WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

make_program_folder() {
    mkdir -p "$1"
    cp "$bin/Tarnwick.exe" "$bin/lua51.dll" "$1/"
    cp -r "$root/data" "$root/lang" "$1/"
}

wine() { env LC_ALL=zh_CN.UTF-8 /usr/lib/wine/wine64 "$@"; }

run_program() {
    wine "$bin/windowcloser.exe" Tarnwick 90 &
    local closer=$!
    (cd "$1" && timeout 120 env LC_ALL=zh_CN.UTF-8 /usr/lib/wine/wine64 "$1/Tarnwick.exe")
    local code=$?
    wait "$closer" || fail "the window never appeared in $1"
    return $code
}

log_lines() { iconv -f UTF-16LE -t UTF-8 <(tail -c +3 "$1/kelvara.txt") | tr -d '\r'; }

reg_value() {
    wine reg query \
        'HKCU\Software\Local AppWizard-Generated Applications\Tarnwick\main' /v "$1" 2>/dev/null | tr -d '\r' |
        awk -v key="$1" '$1 == key { print $3 }'
}

echo "creating a fresh Wine prefix"
wine wineboot --init >/dev/null 2>&1
wineserver -w
# Tests reach nothing but loopback: the update check goes to a port where nobody listens.
wine reg add 'HKCU\Software\Local AppWizard-Generated Applications\Tarnwick\main' /v siteurl /t REG_SZ \
    /d http://127.0.0.1:9/ /f >/dev/null 2>&1

# 1. A first start in a writable folder, with a legacy ini beside the program and the preview
# pictures a crashed copy left in the program's own temporary folder.
folder="$work/program"
make_program_folder "$folder"
printf '[main]\r\nmaxthread=5\r\n' > "$folder/kelvara.ini"
temp=$(find "$WINEPREFIX/drive_c/users" -maxdepth 4 -type d -name Temp | head -n 1)
leftover="$temp/Tarnwick/1-0/0"
mkdir -p "$leftover" && echo x > "$leftover/PRE1.jpg"
run_program "$folder"
code=$?
[ "$code" -eq 0 ] || fail "exit code $code in a writable folder"
[ ! -e "$temp/Tarnwick/1-0" ] || fail "the pictures a crashed copy left were not removed at the start"
[ -z "$(find "$temp/Tarnwick" -mindepth 1 -maxdepth 1 2>/dev/null)" ] || fail "the session's picture folder stayed after the exit"
if [ -f "$folder/kelvara.txt" ]; then
    [ "$(head -c 2 "$folder/kelvara.txt" | od -An -tx1 | tr -d ' ')" = "fffe" ] || fail "log does not start with FF FE"
    first=$(log_lines "$folder" | head -n 1)
    last=$(log_lines "$folder" | tail -n 1)
    [[ "$first" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}\|init\ appver:\ 2018\ vercode:\ 10001\ compiled:\ [A-Z][a-z]{2}\ [\ 0-9][0-9]\ [0-9]{4}$ ]] ||
        fail "start line: $first"
    [[ "$last" =~ ^[0-9_-]{19}\|exit$ ]] || fail "last line: $last"
else
    fail "no kelvara.txt"
fi
[ ! -e "$folder/kelvara.ini" ] || fail "the legacy ini was not deleted"
[ "$(reg_value maxthread)" = "0x5" ] || fail "maxthread in the registry is '$(reg_value maxthread)', not 0x5"

# 2. A second start appends to the same log.
run_program "$folder" || fail "second start exit code $?"
[ "$(log_lines "$folder" | grep -c 'init appver')" -eq 2 ] || fail "second start did not append its start line"

# 3. A read-only program folder: no log, still exit 0.
tried=0
ro_source="$work/ro-source"
make_program_folder "$ro_source"
mkdir -p "$readonly_mount"
if mount --bind "$ro_source" "$readonly_mount" 2>/dev/null && mount -o remount,bind,ro "$readonly_mount" 2>/dev/null; then
    tried=1
    run_program "$readonly_mount"
    code=$?
    [ "$code" -eq 0 ] || fail "exit code $code in a read-only bind mount"
    [ ! -e "$readonly_mount/kelvara.txt" ] || fail "a log appeared in a read-only folder"
fi
locked="$work/locked"
make_program_folder "$locked"
if chattr +i "$locked" 2>/dev/null; then
    tried=1
    run_program "$locked"
    code=$?
    [ "$code" -eq 0 ] || fail "exit code $code in an immutable folder"
    [ ! -e "$locked/kelvara.txt" ] || fail "a log appeared in an immutable folder"
fi
[ "$tried" -eq 1 ] || echo "note: could not make a read-only folder here (needs root); that case was not run"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "program start-up and shutdown: all checks passed"
