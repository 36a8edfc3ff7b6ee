#!/usr/bin/env bash
# Installs the Debian packages needed to build and test Dolm (Debian 12).
# With "bench", also what bench/render/sample-player.sh compares against (a General MIDI sample
# player and its SoundFont) and measures with. With "daw", the hosts that tests/daw/ drives
# (scripts/test.sh daw): Ardour (headless, through its Lua interpreter), jalv and a JACK server.
set -euo pipefail

packages=(
    build-essential cmake pkg-config ccache
    python3                             # the fault campaign tool and its own tests
    juce-modules-source
    libfftw3-dev
    libebur128-dev                      # loudness and true peak of the factory presets (EBU R128)
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb
    lilv-utils liblilv-dev lv2-dev      # the LV2 bundle is tested through lilv and its tools
    clang-14 libclang-rt-14-dev         # the fuzz targets (libFuzzer, sanitizer runtimes)
    go-md2man                           # the manual pages, from Markdown
    dpkg-dev file                       # the Debian package: dpkg-shlibdeps computes its dependencies
    lintian desktop-file-utils appstream man-db  # ... and checks it, its desktop files, its manual pages
    xdotool x11-utils imagemagick openbox  # the Standalone's window on a virtual display, pictured
)
if [ "${1:-}" = bench ]; then
    packages+=(fluidsynth fluid-soundfont-gm sox bc)
fi
if [ "${1:-}" = daw ]; then
    packages+=(ardour jalv jackd2)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
