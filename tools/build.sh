#!/usr/bin/env bash
# Builds the ORVANTE VST3 bundle and the host tool into build/, then renders a spoken example through it.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh build
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DORVANTE_BUILD_TESTS=OFF
cmake --build build --target Orvante_VST3 orvante-host -j "$(nproc)"

echo
echo "Built: build/Orvante_artefacts/Release/VST3/ORVANTE.vst3"
echo "Install for your DAW: cp -r build/Orvante_artefacts/Release/VST3/ORVANTE.vst3 ~/.vst3/"

tools/render-example.sh
