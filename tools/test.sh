#!/usr/bin/env bash
# Builds everything into build/ and runs every test, the Windows bundle's under Wine included.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DORVANTE_BUILD_TESTS=ON
cmake --build build -j "$(nproc)"
# The Windows bundle and orvante-host.exe, cross-built into their own folder, which the tests find.
tools/build-windows.sh

# The window's tests need a display; xvfb-run provides one when there is none.
cd build
if [[ -n "${DISPLAY:-}" ]]; then
    ctest --output-on-failure --no-tests=error -j "$(nproc)"
else
    xvfb-run -a ctest --output-on-failure --no-tests=error -j "$(nproc)"
fi
