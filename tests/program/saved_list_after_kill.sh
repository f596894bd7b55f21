#!/usr/bin/env bash
# The conversion list outlives a crash, shown with the real program started as a person starts
# it: 30 files on its command line, a stand-in converter that takes about a second a file and
# writes a partial output first, one conversion at a time. When the run reaches a file whose
# conversion takes long, the program is killed hard with its converter half-way. Started again,
# it must offer the list back, bring every row back as it stood (converted rows converted, the
# interrupted one waiting, its partial output gone) and then convert only the rows left: 30
# outputs, none converted twice, no numbered copies. Last, the list file of that crash is cut
# in the middle: the copy before it must be offered instead, and the log must name the cut file.
# A Wine prefix, a program folder and a 1280x800 screen of its own.
#   saved_list_after_kill.sh <build bin folder>
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$1
work=$(mktemp -d /tmp/tarnwick-kill.XXXXXX)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
folder="$work/program" sources="$work/sources" outputs="$work/outputs"
rows=30
# The run stops moving at this file: its converter writes its partial output and waits.
stalled=clip08
xvfb_pid= program_pid= session=0

cleanup() {
    [ -n "$program_pid" ] && kill -9 "$program_pid" 2>/dev/null
    wineserver -k 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=screen_helpers.sh
. "$root/tests/program/screen_helpers.sh"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# A failure after which the later steps would only repeat it.
give_up() {
    fail "$*"
    echo "$failures failure(s)"
    exit 1
}
wine() { env LC_ALL=zh_CN.UTF-8 /usr/lib/wine/wine64 "$@"; }
probe() { wine "$bin/screenprobe.exe" "$@" | tr -d '\r'; }
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# A fresh prefix whose settings a person could have made: the update check goes to a port
# where nobody listens (tests reach nothing but loopback), one conversion at a time (so that
# one row is converting when the program dies), and an output folder of its own.
make_prefix() {
    local key='HKCU\Software\Local AppWizard-Generated Applications\Tarnwick\main'
    wine wineboot --init >/dev/null 2>&1
    wine reg add "$key" /v siteurl /t REG_SZ /d http://127.0.0.1:9/ /f >/dev/null 2>&1
    wine reg add "$key" /v maxthread /t REG_DWORD /d 1 /f >/dev/null 2>&1
    wine reg add "$key" /v savepath /t REG_SZ /d "$(windows_path "$outputs")" /f >/dev/null 2>&1
    # Where the program keeps its list, as Windows and as this side name it.
    local local_appdata
    local_appdata=$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
    saved_windows="$local_appdata\\Tarnwick"
    saved="$(wine winepath -u "$local_appdata" 2>/dev/null | tr -d '\r')/Tarnwick"
    [[ "$saved" == "$WINEPREFIX"/* ]] || give_up "the local application-data folder is '$local_appdata'"
}

make_program_folder() {
    mkdir -p "$folder" "$outputs"
    cp "$bin/Tarnwick.exe" "$bin/lua51.dll" "$folder/"
    cp "$bin/fakeffmpeg.exe" "$folder/ffmpeg.exe"
    cp -r "$root/data" "$root/lang" "$folder/"
}

# What the stand-in converter does with a source: a partial output first, then about a second.
converts_in_a_second() { printf 'convert-partial=1000\nconvert-sleep=700\n' >"$sources/$1.mp4.fake"; }

make_sources() {
    mkdir -p "$sources"
    source_paths=()
    for n in $(seq -w 1 "$rows"); do
        echo "fake media $n" >"$sources/clip$n.mp4"
        converts_in_a_second "clip$n"
        source_paths+=("$(windows_path "$sources/clip$n.mp4")")
    done
    printf 'convert-partial=1000\nconvert-sleep=600000\n' >"$sources/$stalled.mp4.fake"
}

# Starts the program from its folder with the given files on its command line; each start
# has a journal of the conversions it runs.
start_program() {
    session=$((session + 1))
    log_start=$(log_lines | wc -l)
    (cd "$folder" && exec env LC_ALL=zh_CN.UTF-8 FAKE_FFMPEG_JOURNAL="$(windows_path "$work/journal$session")" \
        /usr/lib/wine/wine64 "$folder/Tarnwick.exe" "$@") >"$work/program$session.out" 2>&1 &
    program_pid=$!
}

program_gone() { ! kill -0 "$program_pid" 2>/dev/null; }

# Closes the program the way its close command does; no question may stop it.
close_program() {
    probe close 30 || fail "start $session: the program window did not close"
    poll 30 program_gone || give_up "start $session: the program did not exit"
    wait "$program_pid" 2>/dev/null
    program_pid=
}

# A converter of this program folder is running (a zombie has no command line).
converter_running() {
    local converter first
    converter="$(windows_path "$folder")\\ffmpeg.exe"
    for cmdline in /proc/[0-9]*/cmdline; do
        IFS= read -r -d '' first <"$cmdline" 2>/dev/null || continue
        [[ "$first" == "$converter"* ]] && return 0
    done
    return 1
}

# The hard end a crash is: the program's process killed, no window message, no clean-up.
kill_program() {
    converter_running || fail "no converter was running when the program was killed"
    kill -9 "$program_pid"
    wait "$program_pid" 2>/dev/null
    program_pid=
    # Its converters are in a job that ends them when the program goes, however it goes.
    poll 20 eval '! converter_running' || fail "the converter outlived the killed program"
}

# The program's log from the start of the current session, as UTF-8 lines.
log_lines() {
    [ -f "$folder/kelvara.txt" ] || return 0
    iconv -f UTF-16LE -t UTF-8 <(tail -c +3 "$folder/kelvara.txt") | tr -d '\r'
}
session_log() { log_lines | tail -n +"$((log_start + 1))"; }

# "state<tab>source" for each row of a saved list file, in list order.
list_states() { awk -F'\t' '$1 == "row" { print $2 "\t" $5 }' "$1"; }
# A list file with its end line, whose count is its number of rows.
list_whole() {
    [ -f "$1" ] && awk -F'\t' -v rows="$2" '$1 == "row" { n++ } $1 == "end" { end = $2 }
        END { exit !(end == rows && n == rows) }' "$1"
}
unfinished_in() { list_states "$1" | awk -F'\t' '$1 != "converted"' | wc -l; }

# The saved list once the program has saved what it shows after a start: all rows, and none
# converting any more.
list_resaved() { list_whole "$saved/list.txt" "$rows" && ! list_states "$saved/list.txt" | grep -q '^converting'; }

# Outputs the stand-in converter finished, and outputs it only began (its partial bytes).
whole_outputs() { grep -l '^converted from ' "$outputs"/* 2>/dev/null | xargs -r -n1 basename | sort; }
partial_outputs() { grep -L '^converted from ' "$outputs"/* 2>/dev/null | xargs -r -n1 basename | sort; }
output_of() { compgen -G "$outputs/$1.*" | head -n 1; }
stalled_partial() {
    local file
    file=$(output_of "$stalled") && [ -n "$file" ] && ! grep -q '^converted from ' "$file"
}
# The rows of a list that are not waiting, on one line.
rows_under_way() { list_states "$1" | grep -v '^waiting' | tr '\n\t' '; '; }

# The saved list shows the run as the output folder does: the stalled row converting, every
# whole output's row converted.
list_caught_up() {
    list_whole "$saved/list.txt" "$rows" || return 1
    [ "$(list_states "$saved/list.txt" | awk -F'\t' '$1 == "converting"' | cut -f2)" = \
        "$(windows_path "$sources/$stalled.mp4")" ] || return 1
    [ "$(list_states "$saved/list.txt" | grep -c '^converted')" -eq "$(whole_outputs | wc -l)" ]
}

# The question at a start after a crash: its text with the count, 是 the default, and Enter
# pressed on it as a person does.
answer_question() {
    local expected="上次还有 $1 个文件未完成转换，是否恢复列表？" x_window default_button text
    { read -r x_window && read -r default_button && read -r text; } < <(probe question 60) ||
        give_up "start $session: no question came to take the list back"
    [ "$text" = "$expected" ] || fail "start $session: the question says '$text', not '$expected'"
    [[ "$default_button" == 是* ]] || fail "start $session: the default button is '$default_button', not 是"
    [ "$x_window" != 0 ] || give_up "start $session: Wine names no X window for the question"
    xdotool windowfocus --sync "$((16#$x_window))" && xdotool key Return
    probe answered 10 || give_up "start $session: Enter did not answer the question"
}

# A click on 开始转换, where the skin puts it in the window as it lies now; the pointer then
# leaves the window.
press_start() {
    local left top x y
    read -r _ x y < <(probe controls btnStart | awk '{ print $1, int(($2 + $4) / 2), int(($3 + $5) / 2) }')
    read -r left top _ < <(probe main 30) || give_up "start $session: the program window is not showing"
    xdotool mousemove --sync $((left + x)) $((top + y)) click 1 mousemove 1 1
}

# The run has ended once the program opens the output folder, as it does after a run in which
# rows converted; Wine's explorer names its window after the folder.
folder_window_open() { xdotool search --onlyvisible --name "^$(basename "$outputs")\$" >/dev/null 2>&1; }

# The outputs the journal of a session saw converted.
journal_outputs() {
    [ -f "$work/journal$1" ] || return 0
    tr -d '\r' <"$work/journal$1" | awk '$1 == "begin" { sub(/^[^ ]+ [^ ]+ /, ""); print }' | sed 's/.*\\//' | sort
}

require_tools Xvfb xdotool
start_xvfb
echo "screen $DISPLAY, prefix and folders in $work"
make_prefix
make_program_folder
make_sources

# 1. The first run, killed while one file converts.
start_program "${source_paths[@]}"
poll 60 list_whole "$saved/list.txt" "$rows" || give_up "the $rows files given on the command line were never listed"
press_start
poll 60 stalled_partial || give_up "the run never reached $stalled (outputs: $(ls "$outputs" | tr '\n' ' '))"
poll 10 list_caught_up || give_up "the saved list did not catch up with the run: $(rows_under_way "$saved/list.txt")"
kill_program
whole_before=$(whole_outputs)
converted_before=$(echo "$whole_before" | grep -c .)
unfinished=$((rows - converted_before))
[ "$(partial_outputs)" = "$(basename "$(output_of "$stalled")")" ] ||
    fail "after the kill the partial outputs are '$(partial_outputs | tr '\n' ' ')', not only $stalled's"
[ "$unfinished" -gt 1 ] || fail "only $unfinished row was left to convert; the kill came too late to show much"
echo "killed with $converted_before outputs whole and $stalled's partial"
(cd "$outputs" && md5sum $whole_before >"$work/whole.md5" && stat -c '%n %i' $whole_before >"$work/whole.inodes")
cp -r "$saved" "$work/saved-at-kill"
list_states "$saved/list.txt" | sed 's/^converting/waiting/' >"$work/states-expected"
# The next attempt at the stalled file goes through.
converts_in_a_second "$stalled"

# 2. Started again: the list comes back as it stood and the run continues.
start_program
answer_question "$unfinished"
poll 20 eval '[ -z "$(output_of "$stalled")" ]' || fail "the interrupted row's partial output is still there"
poll 10 eval 'session_log | grep -q "|恢复列表：已删除 1 个不完整的输出文件$"' ||
    fail "the log does not say that one partial output was removed"
poll 20 list_resaved || give_up "the program never saved the list it took back"
[ "$(list_states "$saved/list.txt")" = "$(cat "$work/states-expected")" ] ||
    fail "the rows did not come back as they stood: $(rows_under_way "$saved/list.txt")"
press_start
poll 120 folder_window_open || give_up "the continued run did not end (outputs: $(ls "$outputs" | wc -l))"
poll 10 eval '[ "$(list_states "$saved/list.txt" | grep -c "^converted")" -eq "$rows" ]' ||
    fail "after the run the saved list does not show all $rows rows converted"
[ "$(ls "$outputs" | wc -l)" -eq "$rows" ] || fail "the output folder holds $(ls "$outputs" | wc -l) files, not $rows"
[ "$(whole_outputs | wc -l)" -eq "$rows" ] || fail "not every output is whole: $(partial_outputs | tr '\n' ' ')"
! ls "$outputs" | grep -q ' (' || fail "numbered copies: $(ls "$outputs" | grep ' (' | tr '\n' ' ')"
(cd "$outputs" && md5sum --quiet -c "$work/whole.md5") || fail "an output that was whole before the kill changed"
(cd "$outputs" && stat -c '%n %i' $whole_before | cmp -s - "$work/whole.inodes") ||
    fail "an output that was whole before the kill was made anew"
[ "$(journal_outputs 2)" = "$(comm -23 <(ls "$outputs" | sort) <(echo "$whole_before"))" ] ||
    fail "the continued run converted '$(journal_outputs 2 | tr '\n' ' ')', not just the $unfinished rows left"
[ "$(session_log | grep -c '|转换完成：')" -eq "$unfinished" ] ||
    fail "the log names $(session_log | grep -c '|转换完成：') conversions in the continued run, not $unfinished"
close_program
[ ! -e "$saved/list.txt" ] && [ ! -e "$saved/list.previous" ] ||
    fail "a list was left to offer after a normal close with every row converted"
echo "continued: $unfinished rows converted, $converted_before left as they were"

# 3. The list file of the crash cut in the middle: the copy before it is offered.
mkdir -p "$saved"
cp "$work/saved-at-kill"/* "$saved/"
truncate -s $(($(stat -c %s "$saved/list.txt") / 2)) "$saved/list.txt"
list_whole "$saved/list.previous" "$rows" || give_up "the crash left no whole previous list"
previous_unfinished=$(unfinished_in "$saved/list.previous")
start_program
answer_question "$previous_unfinished"
poll 10 eval 'session_log | grep -qF "|$saved_windows\\list.txt："' ||
    fail "the log does not name the cut list file: $(session_log | grep -F 'list.txt' | tr '\n' ' ')"
poll 20 list_resaved || give_up "the program never saved the previous list it took back"
list_states "$work/saved-at-kill/list.previous" | sed 's/^converting/waiting/' >"$work/states-expected"
[ "$(list_states "$saved/list.txt")" = "$(cat "$work/states-expected")" ] ||
    fail "the rows taken back are not those of the previous list"
close_program
echo "cut list: the previous one was offered with $previous_unfinished unfinished rows (the cut one had $unfinished)"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "saved list after a kill: all checks passed"
