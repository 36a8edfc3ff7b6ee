#!/usr/bin/env bash
# Builds the Debian package: the plug-ins, the application, the renderer and the content, with the
# prefix /usr, in build-deb/ (DOLM_BUILD_DIR replaces "build"). Prints the package's path.
#
#   bash scripts/package.sh            ->  build-deb/dolm_<version>_<arch>.deb
#   sudo apt-get install ./build-deb/dolm_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."

dir="${DOLM_BUILD_DIR:-build}-deb"
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1

bash scripts/deps.sh
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DDOLM_SANITIZE= -DCMAKE_INSTALL_PREFIX=/usr \
      -DDOLM_BUILD_TESTS=OFF -DDOLM_BUILD_PLUGIN=ON -DDOLM_BUILD_BENCHMARKS=OFF > /dev/null
rm -f "$dir"/dolm_*.deb
cmake --build "$dir" -j"$(nproc)" --target package > "$dir/package.log" 2>&1 || { tail -n 40 "$dir/package.log" >&2; exit 1; }
ls "$dir"/dolm_*.deb
