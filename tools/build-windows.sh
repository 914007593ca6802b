#!/usr/bin/env bash
# Cross-builds the Windows x64 VST3 bundle and orvante-host.exe with Debian's MinGW-w64.
# The image libraries that the framework needs on Windows are built first, as static libraries, from
# Debian's own source packages, and kept in the build folder: later runs reuse them while apt offers
# the same versions.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."

windows_build=${ORVANTE_WINDOWS_BUILD_DIR:-build/windows}
toolchain=$PWD/cmake/MinGW-w64-x86_64.cmake
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

tools/install-deps.sh windows

mkdir -p "$windows_build"
windows_build=$(cd "$windows_build" && pwd)
libraries=$windows_build/libraries

launchers=()
if command -v ccache >/dev/null; then
    launchers=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# The source versions apt offers for a package, newest first.
source_versions() {
    local sorted=() version index
    while read -r version; do
        index=0
        while [[ $index -lt ${#sorted[@]} ]] && dpkg --compare-versions "${sorted[$index]}" gt "$version"; do
            index=$((index + 1))
        done
        sorted=("${sorted[@]:0:index}" "$version" "${sorted[@]:index}")
    done < <(apt-cache showsrc --only-source "$1" | awk '/^Version:/ { print $2 }' | sort -u)
    [[ ${#sorted[@]} -eq 0 ]] || printf '%s\n' "${sorted[@]}"
}

configure_libpng() {
    cmake -S "$1" -B "$2" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$3" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
        -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include \
        "${launchers[@]}"
}

configure_libjpeg_turbo() {
    # No SIMD, which needs the NASM assembler: the plug-in's pictures are PNGs, and the JPEG code is there
    # only because the framework's image loader links it.
    cmake -S "$1" -B "$2" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$3" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
        "${launchers[@]}"
}

finish_libjpeg_turbo() {
    # The framework's JPEG reader uses the library's internal header too, as Debian's -dev package ships it.
    cp "$1/jpegint.h" "$2/include/"
    # It also declares 'boolean' inside a namespace of its own, so the header must declare it even after
    # the Windows headers did (as the same type, unsigned char).
    sed -i '/^#ifndef __RPCNDR_H__/,/^#endif/{/^#/d}' "$2/include/jconfig.h"
    if grep -q __RPCNDR_H__ "$2/include/jconfig.h" || ! grep -q '^typedef unsigned char boolean;' "$2/include/jconfig.h"; then
        echo "libjpeg-turbo: jconfig.h does not have the expected boolean declaration" >&2
        exit 1
    fi
}

# Removes the builds of a package's other versions.
keep_only() {
    local other
    for other in "$libraries/$1"_*; do
        [[ $other == "$2" ]] || rm -rf "$other"
    done
}

# Builds one source package into libraries/SOURCE_VERSION unless it is there already; prints the prefix.
build_library() {
    local source=$1 configure=$2 finish=${3:-} version
    for version in $(source_versions "$source"); do
        local key=${source}_${version#*:}
        local prefix=$libraries/$key
        if [[ -f $prefix/.complete ]]; then
            echo "$source $version: built already" >&2
            keep_only "$source" "$prefix"
            echo "$prefix"
            return
        fi

        local work=$prefix.work
        rm -rf "$work" "$prefix"
        mkdir -p "$work/source"
        if ! (cd "$work/source" && apt-get source --only-source "$source=$version" >&2); then
            echo "$source $version: apt cannot fetch it; trying the next older version" >&2
            rm -rf "$work"
            continue
        fi

        local tree
        tree=$(find "$work/source" -mindepth 1 -maxdepth 1 -type d | head -n 1)
        "$configure" "$tree" "$work/build" "$prefix" >&2
        cmake --build "$work/build" -j "$jobs" >&2
        cmake --install "$work/build" >&2
        [[ -n $finish ]] && "$finish" "$tree" "$prefix"
        echo "$source $version" >"$prefix/.complete"
        rm -rf "$work"
        keep_only "$source" "$prefix"
        echo "$source $version: built" >&2
        echo "$prefix"
        return
    done
    echo "no version of $source could be fetched with apt-get source" >&2
    exit 1
}

png_prefix=$(build_library libpng1.6 configure_libpng)
jpeg_prefix=$(build_library libjpeg-turbo configure_libjpeg_turbo finish_libjpeg_turbo)

cmake -S . -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DORVANTE_BUILD_TESTS=OFF -DORVANTE_WINDOWS_LIBRARIES="$png_prefix;$jpeg_prefix" "${launchers[@]}"
cmake --build "$windows_build" --target Orvante_VST3 orvante-host -j "$jobs"

echo
echo "Built: $windows_build/Orvante_artefacts/Release/VST3/ORVANTE.vst3"
echo "       $windows_build/tools/host/orvante-host.exe"
echo "Install on Windows: copy the ORVANTE.vst3 folder into C:\\Program Files\\Common Files\\VST3"
