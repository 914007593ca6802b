#!/usr/bin/env bash
# Installs the Debian 12 packages that building (and, with "test", testing) needs, when they are missing.
# "windows" adds the MinGW-w64 cross compiler, Wine and the source lists that the Windows build fetches
# its image libraries through; "test" includes it, since the tests run the Windows bundle under Wine.
# As root it runs apt-get; otherwise it prints the commands and stops.
set -euo pipefail

# fonts-dejavu-core and fontconfig-config (whose fonts.conf tells the framework where fonts live): the
# window's texts are drawn in the framework's default sans-serif, DejaVu Sans on a fresh Debian 12. The
# host tool reads the screen and moves the pointer through X11 (libx11-dev, libxtst-dev).
build_packages=(g++ cmake make pkg-config juce-modules-source espeak-ng sox fonts-dejavu-core fontconfig-config
                libx11-dev libxtst-dev)
test_packages=(googletest libgtest-dev libbenchmark-dev xvfb xauth clang-format clang-14 libclang-rt-14-dev)
windows_packages=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev wine64 dpkg-dev)

group=${1:-build}
packages=("${build_packages[@]}")
case "$group" in
    build) ;;
    windows) packages+=("${windows_packages[@]}") ;;
    test) packages+=("${test_packages[@]}" "${windows_packages[@]}") ;;
    *)
        echo "usage: $0 [build|windows|test]" >&2
        exit 2
        ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

# apt-get source needs deb-src entries; the Windows build takes them from the same release as the
# binary packages: twins of the entries in Debian's own list files.
source_list=/etc/apt/sources.list.d/orvante-deb-src.sources
needs_source_list=false
if [[ "$group" != build ]] && ! apt-get indextargets --format '$(IDENTIFIER)' 2>/dev/null | grep -qx Sources; then
    needs_source_list=true
fi

[[ ${#missing[@]} -eq 0 && $needs_source_list == false ]] && exit 0

write_source_list() {
    local from
    {
        for from in /etc/apt/sources.list.d/debian.sources; do
            [[ -f $from ]] && sed -E 's/^Types:.*/Types: deb-src/' "$from" && echo
        done
        if [[ -f /etc/apt/sources.list ]]; then
            # One-line entries: "deb [options] URI suite components" becomes a deb822 stanza.
            grep -E '^deb\s' /etc/apt/sources.list | while read -r _ rest; do
                local options=""
                if [[ $rest == \[* ]]; then
                    options=${rest%%]*}
                    options=${options#[}
                    rest=${rest#*] }
                fi
                read -r uri suite components <<<"$rest"
                echo "Types: deb-src"
                echo "URIs: $uri"
                echo "Suites: $suite"
                echo "Components: $components"
                for option in $options; do
                    [[ $option == signed-by=* ]] && echo "Signed-By: ${option#signed-by=}"
                done
                echo
            done
        fi
    } >"$1"
}

command=(apt-get install -y --no-install-recommends "${missing[@]}")
if [[ $(id -u) -ne 0 ]]; then
    if [[ $needs_source_list == true ]]; then
        echo "apt has no source lists (deb-src). Add the deb-src twins of your Debian entries, e.g.:" >&2
        echo "  sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | sudo tee $source_list" >&2
    fi
    if [[ ${#missing[@]} -gt 0 ]]; then
        echo "Missing packages. Install them with:" >&2
        echo "  sudo apt-get update && sudo ${command[*]}" >&2
    fi
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if [[ $needs_source_list == true ]]; then
    write_source_list "$source_list"
    if ! grep -q '^Types: deb-src' "$source_list"; then
        echo "no Debian entries found in /etc/apt to make source lists from" >&2
        rm -f "$source_list"
        exit 1
    fi
fi
apt-get update
[[ ${#missing[@]} -gt 0 ]] && "${command[@]}"
exit 0
