#!/usr/bin/env bash
# MinGW's runtime runs a thread_local's destructor at thread exit on storage it has already
# freed; the crash is swallowed, but the lock the cleanup held stays taken, and the program's
# exit then waits for it for ever. The linker pulls the runtime's registration of such
# destructors in only when some thread_local has one, so the program must not contain it.
#   no_thread_exit_destructors.sh <nm> <program.exe>
set -uo pipefail
nm=$1 program=$2
symbols=$("$nm" "$program") || { echo "FAIL: the symbols of $program cannot be read"; exit 1; }
[ -n "$symbols" ] || { echo "FAIL: $program has no symbol table to check"; exit 1; }
if grep -q ' __cxa_thread_atexit$' <<<"$symbols"; then
    echo "FAIL: $program registers a thread_local destructor (__cxa_thread_atexit is linked in)"
    exit 1
fi
echo "no thread_local destructors in $program"
