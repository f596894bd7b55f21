#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian machine:
# the cross compilers, Wine, a virtual display, the dependency sources and ffmpeg.exe (built from
# source, see scripts/ffmpeg/).
# Safe to run again: each step checks first and stays quiet when nothing is missing.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/.deps"
mkdir -p "$deps"

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

packages=(
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools binutils-mingw-w64
    libz-mingw-w64-dev cmake make dpkg-dev
    wine wine64 xvfb xauth x11-utils fonts-wqy-microhei fonts-dejavu-core fonts-dejavu-extra imagemagick
    python3 zip unzip locales openbox xdotool
    # what the converter's libraries need to build
    nasm autoconf automake libtool pkg-config meson ninja-build
)

missing=()
for p in "${packages[@]}"; do
    if [ "$p" = python3 ] && command -v python3 >/dev/null; then continue; fi
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

src_list=/etc/apt/sources.list.d/tarnwick-src.sources
if [ ! -f "$src_list" ]; then
    echo "setup: enabling Debian source lists"
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | sudo_if_needed tee "$src_list" >/dev/null
    need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ -n "${need_update:-}" ]; then
    echo "setup: installing ${missing[*]:-(source lists)}"
    sudo_if_needed apt-get update -qq
    [ ${#missing[@]} -eq 0 ] || sudo_if_needed apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine takes its code page from LC_ALL (zh_CN: 936, the systems the program is made for;
# en_US: 1252, where the tests check that nothing depends on it), but it creates files with
# names outside ASCII only when the glibc locale itself exists.
for locale_name in zh_CN en_US; do
    if ! locale -a 2>/dev/null | grep -qi "^${locale_name}\.utf-\?8$"; then
        echo "setup: generating the ${locale_name}.UTF-8 locale"
        sudo_if_needed localedef -i "$locale_name" -f UTF-8 "$locale_name.UTF-8"
    fi
done

# Lua 5.1 and TinyXML come from Debian's source packages so that Debian's fixes travel with them.
fetch_source() {
    local pkg=$1 dir=$2
    [ -d "$deps/$dir" ] && return 0
    echo "setup: fetching the $pkg source package"
    local tmp; tmp=$(mktemp -d)
    (cd "$tmp" && apt-get source -qq "$pkg" >/dev/null 2>&1) || {
        sudo_if_needed apt-get update -qq
        (cd "$tmp" && apt-get source -qq "$pkg" >/dev/null)
    }
    local unpacked; unpacked=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    mv "$unpacked" "$deps/$dir"
    rm -rf "$tmp"
}
fetch_source lua5.1 lua5.1
fetch_source tinyxml tinyxml

# The converter the program drives, for the 64-bit program the tests run; the 32-bit one is built
# by `make dist`. It is cached per machine, so this is quick after the first time.
bash "$root/scripts/ffmpeg/build.sh" x64

exit 0
