#!/usr/bin/env bash
# Installs the Debian 12 packages that building (and, with "test", testing) needs, when they are missing.
# As root it runs apt-get; otherwise it prints the apt-get line and stops.
set -euo pipefail

build_packages=(g++ cmake make pkg-config juce-modules-source espeak-ng sox)
test_packages=(googletest libgtest-dev libbenchmark-dev xvfb xauth clang-format clang-14 libclang-rt-14-dev)

packages=("${build_packages[@]}")
if [[ "${1:-build}" == "test" ]]; then
    packages+=("${test_packages[@]}")
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

command=(apt-get install -y --no-install-recommends "${missing[@]}")
if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo ${command[*]}" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
"${command[@]}"
