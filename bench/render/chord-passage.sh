#!/usr/bin/env bash
# The renderer's speed on a minute of changing eight-note chords (two layers, the default sound
# otherwise): prints dolm-render's real-time factor at 512- and 64-sample blocks.
#
# Usage: bench/render/chord-passage.sh [build-dir]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)" # the data folder variables take absolute paths only
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

export DOLM_SHARED_DATA_BASE="$build/content"
export DOLM_USER_DATA_BASE="$work/user"
"$build/tools/demosong/dolm-demosong" --chord-passage "$work/chords.mid"
for block in 512 64; do
    printf 'block %-4s ' "$block"
    "$build/src/render/dolm-render" --block "$block" --tail 3 --set "Num Voices=2" "$work/chords.mid" "$work/chords.wav" | grep -o '[0-9.]*x real time'
done
