#!/bin/bash
# Every system resource is given back by its owner in src/base/UniqueHandle.h and nowhere
# else: a raw close call elsewhere is a handle with two owners, or none.
set -euo pipefail
source_root=${1:?usage: check_handles.sh <src folder>}
pattern='\b(CloseHandle|DeleteObject|DeleteDC|FindClose|RegCloseKey|ReleaseDC|DestroyIcon|InternetCloseHandle)[[:space:]]*\('
found=$(grep -rnE "$pattern" "$source_root" --include='*.cpp' --include='*.h' | grep -v '/base/UniqueHandle\.h:' || true)
if [ -n "$found" ]; then
    echo "raw close calls outside src/base/UniqueHandle.h:"
    echo "$found"
    exit 1
fi
echo "every close call is in src/base/UniqueHandle.h"
