#!/usr/bin/env bash
# Cross-builds the converter, ffmpeg.exe, from Debian's source packages (recipe.sh) for one
# target, static, so that it needs only Windows' own DLLs; then puts it where the build and the
# tests take it from (.deps/ffmpeg/<arch>/).
#
#   build.sh x64|x86 [--cache-only]
#
# The result is built once per machine: it is cached under
# ${XDG_CACHE_HOME:-~/.cache}/tarnwick/ffmpeg/<key>/<arch>/, the key being the hash of the recipe
# and of this script, so other clones, CI on the same machine and `make clean` reuse it.
# --cache-only fills the cache and leaves .deps alone. JOBS sets the parallel jobs (default: all
# cores). The build's output goes to a log beside the result; on failure its end is shown.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
arch=${1:-}
install=1
[ "${2:-}" = --cache-only ] && install=

case $arch in
    x64) host=x86_64-w64-mingw32 cpu=x86_64 vpx_target=x86_64-win64-gcc ;;
    x86) host=i686-w64-mingw32 cpu=x86 vpx_target=x86-win32-gcc ;;
    *) echo "usage: $0 x64|x86 [--cache-only]" >&2; exit 2 ;;
esac

# shellcheck source=recipe.sh
source "$here/recipe.sh"
key=$(cat "$here/recipe.sh" "$here/build.sh" | sha256sum | cut -c1-16)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tarnwick/ffmpeg
out=$cache/$key/$arch
deps=$root/.deps/ffmpeg/$arch

# The converter, its licence texts and the list of its sources, copied only when they differ so
# that nothing downstream sees a change that is none.
install_into_deps() {
    mkdir -p "$deps"
    cmp -s "$out/ffmpeg.exe" "$deps/ffmpeg.exe" || cp "$out/ffmpeg.exe" "$deps/ffmpeg.exe"
    rm -rf "$deps/licenses"
    cp -r "$out/licenses" "$deps/licenses"
}

take_from_cache() {
    [ -z "$install" ] || install_into_deps
    echo "ffmpeg: $arch converter taken from the cache ($out)"
    exit 0
}
if [ -f "$out/ffmpeg.exe" ]; then take_from_cache; fi

# One build per key at a time: a second clone that starts meanwhile waits and takes its result.
mkdir -p "$cache/$key"
exec 9>"$cache/$key/$arch.lock"
flock 9
if [ -f "$out/ffmpeg.exe" ]; then take_from_cache; fi

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
jobs=${JOBS:-$(nproc)}
work=$cache/$key/$arch.work
log=$cache/$key/$arch.log
prefix=$work/prefix
mkdir -p "$cache/sources" "$cache/$key"
rm -rf "$work" "$out.tmp"
mkdir -p "$work" "$prefix/lib/pkgconfig" "$prefix/include"
: >"$log"

step_name=
on_exit() {
    local status=$?
    [ "$status" -eq 0 ] && return
    echo "ffmpeg: the $arch build failed${step_name:+ while $step_name}; the end of $log:" >&2
    tail -n 40 "$log" >&2
    exit "$status"
}
trap on_exit EXIT

# Runs one step with its output in the log. The step is called plainly (never in an && or ||
# chain, where set -e would not stop it).
step() {
    step_name=$1; shift
    echo "== $step_name" >>"$log"
    "$@" >>"$log" 2>&1
}

version_of() { local entry=$1; echo "${entry#*=}"; }
name_of() { local entry=$1; echo "${entry%%=*}"; }
# A .dsc file name carries the version without its epoch.
dsc_of() { local v; v=$(version_of "$1"); echo "$cache/sources/$(name_of "$1")_${v#*:}.dsc"; }

apt_get_in_sources() {
    (cd "$cache/sources" && apt-get "$@" -qq) && return 0
    sudo_if_needed apt-get update -qq
    (cd "$cache/sources" && apt-get "$@" -qq)
}

fetch() {
    local entry
    for entry in "${sources[@]}"; do
        [ -f "$(dsc_of "$entry")" ] || apt_get_in_sources source --download-only "$entry"
    done
    local deb; deb=$cache/sources/$(name_of "$nvenc_headers")_$(version_of "$nvenc_headers")_all.deb
    [ -f "$deb" ] || apt_get_in_sources download "$nvenc_headers"
    # dpkg-source applies Debian's patches while it unpacks.
    for entry in "${sources[@]}"; do
        dpkg-source -x "$(dsc_of "$entry")" "$work/$(name_of "$entry")"
    done
    dpkg-deb -x "$deb" "$work/nvenc"
}

export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib
export STRIP=$host-strip NM=$host-nm WINDRES=$host-windres RC=$host-windres
export CFLAGS="-O2 -I$prefix/include" CXXFLAGS="-O2 -I$prefix/include" LDFLAGS="-L$prefix/lib"
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
autotools_options=(--host="$host" --prefix="$prefix" --enable-static --disable-shared)

build_nvenc() {
    cp -r "$work/nvenc/usr/include/ffnvcodec" "$prefix/include/"
    sed "s|^prefix=.*|prefix=$prefix|" "$work/nvenc/usr/share/pkgconfig/ffnvcodec.pc" \
        >"$prefix/lib/pkgconfig/ffnvcodec.pc"
}

build_x264() {
    cd "$work/x264"
    ./configure --host="$host" --cross-prefix="$host-" --prefix="$prefix" --enable-static \
        --disable-cli --disable-opencl
    make -j"$jobs"
    make install
}

build_x265() {
    local asm=ON
    # x265's 32-bit assembly does not build for Windows.
    [ "$cpu" = x86 ] && asm=OFF
    cmake -S "$work/x265/source" -B "$work/x265/out" -DCMAKE_SYSTEM_NAME=Windows \
        -DCMAKE_SYSTEM_PROCESSOR="$cpu" -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" \
        -DCMAKE_RC_COMPILER="$WINDRES" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DENABLE_SHARED=OFF -DENABLE_CLI=OFF -DENABLE_ASSEMBLY=$asm
    make -C "$work/x265/out" -j"$jobs"
    make -C "$work/x265/out" install
    # Linked statically, the C++ runtime comes from -static; there is no libgcc_s to name.
    sed -i 's/-lgcc_s//g' "$prefix/lib/pkgconfig/x265.pc"
}

build_lame() {
    cd "$work/lame"
    ./configure "${autotools_options[@]}" --disable-frontend --disable-gtktest --disable-decoder
    make -j"$jobs"
    make install
}

build_libvpx() {
    cd "$work/libvpx"
    CROSS=$host- ./configure --target="$vpx_target" --prefix="$prefix" --as=nasm \
        --enable-static --disable-shared --disable-examples --disable-tools --disable-docs \
        --disable-unit-tests
    make -j"$jobs"
    make install
}

build_opus() {
    cd "$work/opus"
    ./configure "${autotools_options[@]}" --disable-doc --disable-extra-programs
    make -j"$jobs"
    make install
}

build_libogg() {
    cd "$work/libogg"
    ./configure "${autotools_options[@]}"
    make -j"$jobs"
    make install
}

build_libvorbis() {
    cd "$work/libvorbis"
    ./configure "${autotools_options[@]}" --disable-oggtest --disable-docs --disable-examples
    make -j"$jobs"
    make install
}

# Debian's patches touch configure.ac and Makefile.am; the generated files are made newer so that
# make does not want automake, and only the library and its headers are built (the examples and
# docs need more than MinGW has).
build_libtheora() {
    cd "$work/libtheora"
    touch aclocal.m4 configure config.h.in
    find . -name Makefile.in -exec touch {} +
    ./configure "${autotools_options[@]}" --disable-examples --disable-oggtest \
        --disable-vorbistest --disable-sdltest --disable-spec --disable-doc
    make -C lib -j"$jobs"
    make -C lib install
    make -C include install
}

build_opencore_amr() {
    cd "$work/opencore-amr"
    ./configure "${autotools_options[@]}"
    make -j"$jobs"
    make install
}

build_dav1d() {
    local cross=$work/dav1d/cross.ini meson_cpu=$cpu
    [ "$cpu" = x86 ] && meson_cpu=i686
    cat >"$cross" <<EOF
[binaries]
c = '$CC'
ar = '$AR'
strip = '$STRIP'
windres = '$WINDRES'
pkg-config = 'pkg-config'
[host_machine]
system = 'windows'
cpu_family = '$cpu'
cpu = '$meson_cpu'
endian = 'little'
EOF
    meson setup "$work/dav1d/out" "$work/dav1d" --cross-file "$cross" --prefix="$prefix" \
        --libdir=lib --buildtype=release --default-library=static \
        -Denable_tools=false -Denable_tests=false -Denable_examples=false
    ninja -C "$work/dav1d/out" -j"$jobs" install
}

build_ffmpeg() {
    cd "$work/ffmpeg"
    # opus is built with fortify, whose checks live in libssp on MinGW; opencore-amr is C++.
    ./configure --enable-cross-compile --arch="$cpu" --target-os=mingw32 \
        --cross-prefix="$host-" --cc="$CC" --cxx="$CXX" --pkg-config=pkg-config \
        --pkg-config-flags=--static --enable-static --disable-shared \
        --extra-cflags="-I$prefix/include" --extra-ldflags="-static -L$prefix/lib" \
        --extra-libs="-lstdc++ -lssp" "${configure_options[@]}"
    # The configuration line that ffmpeg prints names the libraries' folder neutrally, not this
    # machine's temporary folder (the converter is the same wherever it was built).
    sed -i "/FFMPEG_CONFIGURATION/s|$prefix|libraries|g" config.h
    make -j"$jobs"
    mkdir -p "$out.tmp"
    cp ffmpeg.exe "$out.tmp/ffmpeg.exe"
}

# Only Windows' own DLLs may be named: the converter is one file.
check_imports() {
    local dll bad=
    for dll in $("$host-objdump" -p "$out.tmp/ffmpeg.exe" | sed -n 's/.*DLL Name: //p'); do
        case ${dll,,} in
            kernel32.dll|user32.dll|gdi32.dll|advapi32.dll|shell32.dll|ole32.dll|oleaut32.dll|\
            ws2_32.dll|bcrypt.dll|secur32.dll|psapi.dll|shlwapi.dll|mfplat.dll|mf.dll|\
            mfuuid.dll|strmiids.dll|msvcrt.dll|api-ms-win-*) ;;
            *) bad="$bad $dll" ;;
        esac
    done
    [ -z "$bad" ] || { echo "ffmpeg.exe needs DLLs that Windows does not have:$bad"; return 1; }
}

# The licence texts of every part linked in, and where each part's source comes from.
collect_licences() {
    local dir=$out.tmp/licenses entry name
    mkdir -p "$dir"
    {
        echo "ffmpeg.exe ($arch) was built from these Debian source packages (with Debian's patches),"
        echo "available from https://deb.debian.org/debian/pool/ and https://snapshot.debian.org/:"
        for entry in "${sources[@]}"; do echo "  $(name_of "$entry") $(version_of "$entry")"; done
        echo "and the headers of the binary package $(name_of "$nvenc_headers") $(version_of "$nvenc_headers")."
        echo "It is linked statically with the MinGW-w64 runtime and the GCC runtime libraries of"
        echo "the cross compiler $("$CC" --version | head -n 1), and with zlib (libz-mingw-w64)."
        echo
        echo "ffmpeg's configuration (ffmpeg.exe -version prints it too):"
        sed -n 's/^#define FFMPEG_CONFIGURATION //p' "$work/ffmpeg/config.h"
    } >"$dir/SOURCES.txt"
    for entry in "${sources[@]}"; do
        name=$(name_of "$entry")
        mkdir -p "$dir/$name"
        cp "$work/$name/debian/copyright" "$dir/$name/copyright"
        find "$work/$name" -maxdepth 1 -type f \( -name 'COPYING*' -o -name 'LICENSE*' \
            -o -name 'PATENTS*' \) -exec cp {} "$dir/$name/" \;
    done
    mkdir -p "$dir/nv-codec-headers" "$dir/mingw-w64" "$dir/gcc" "$dir/zlib"
    cp "$work/nvenc/usr/share/doc/$(name_of "$nvenc_headers")/copyright" "$dir/nv-codec-headers/"
    cp /usr/share/doc/mingw-w64-common/copyright "$dir/mingw-w64/"
    cp /usr/share/doc/gcc-mingw-w64-base/copyright "$dir/gcc/"
    cp /usr/share/doc/libz-mingw-w64-dev/copyright "$dir/zlib/"
}

started=$(date +%s)
echo "ffmpeg: building the $arch converter from source (log: $log)"
step "fetching the sources" fetch
step "installing the NVIDIA headers" build_nvenc
for entry in "${sources[@]:1}"; do
    name=$(name_of "$entry")
    step "building $name" "build_${name//-/_}"
done
step "building ffmpeg" build_ffmpeg
step "checking the DLLs it needs" check_imports
step "collecting the licence texts" collect_licences
mv "$out.tmp" "$out"
rm -rf "$work"
[ -z "$install" ] || install_into_deps
echo "ffmpeg: $arch converter built in $(( $(date +%s) - started )) s ($out)"
