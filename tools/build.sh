#!/usr/bin/env bash
# Builds the ORVANTE VST3 bundle and the host tool into build/release/, then renders a spoken example through it.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh build
cmake --preset release
cmake --build --preset release -j "$(nproc)"

echo
echo "Built: build/release/Orvante_artefacts/Release/VST3/ORVANTE.vst3"
echo "Install it for your DAW (into ~/.vst3): cmake --install build/release"

tools/render-example.sh
