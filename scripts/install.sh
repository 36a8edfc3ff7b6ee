#!/usr/bin/env bash
# Builds Dolm, installs the plug-ins, the renderer and the content, and renders the demo song.
#
#   bash scripts/install.sh [prefix]      (default prefix: ~/.local, a per-user install)
#
# Per-user: ~/.vst3/Dolm.vst3, ~/.lv2/Dolm.lv2, ~/.local/bin/{dolm-render,Dolm},
#           content in ~/.local/share/Morvellan/Dolm; the desktop entry, its icon and the manual
#           pages below ~/.local/share (applications, icons/hicolor, man).
# A system prefix such as /usr/local puts the plug-ins in <prefix>/lib/vst3 and <prefix>/lib/lv2.
set -euo pipefail
cd "$(dirname "$0")/.."

prefix="${1:-$HOME/.local}"
build="${DOLM_BUILD_DIR:-build}"
jobs="$(nproc)"

bash scripts/deps.sh

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DDOLM_BUILD_TESTS=OFF -DDOLM_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j"$jobs"
cmake --install "$build"

"$prefix/bin/dolm-render" "$build/content/demo/dolm-demo.mid" dolm-demo.wav
echo "Demo song written to $(pwd)/dolm-demo.wav"
