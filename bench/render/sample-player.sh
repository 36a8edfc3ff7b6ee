#!/usr/bin/env bash
# dolm-render side by side with a General MIDI sample player (fluidsynth with the FluidR3 GM
# SoundFont, "Choir Aahs", its reverb and chorus on), both rendering the same MIDI file to a
# 48 kHz WAV file as fast as they can, on one core each:
#   big chord      one 24-note chord held ten seconds (two layers a voice: 48 sub-voice pairs)
#   chord passage  a minute of changing eight-note chords
# The runs alternate (dolm, player, dolm, player, ...) so both see the same machine load. For each
# passage it prints the median wall time of the whole process (start-up and file writing
# included, as a user waits for it), the median time per second of rendered audio (the two
# programs end their files at different points of the release) and the ratios dolm / player of
# both medians: below 1 dolm is the faster.
#
# Usage: bench/render/sample-player.sh [build-dir] [runs]   (defaults: build, 7)
# Needs: fluidsynth, fluid-soundfont-gm, sox, bc (`bash scripts/deps.sh bench` installs them).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)" # the data folder variables take absolute paths only
runs="${2:-7}"
soundfont=/usr/share/sounds/sf2/FluidR3_GM.sf2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for tool in fluidsynth soxi bc; do
    command -v "$tool" > /dev/null || { echo "sample-player.sh: $tool is missing (bash scripts/deps.sh bench)" >&2; exit 2; }
done
[[ -f "$soundfont" ]] || { echo "sample-player.sh: $soundfont is missing (bash scripts/deps.sh bench)" >&2; exit 2; }

export DOLM_SHARED_DATA_BASE="$build/content"
export DOLM_USER_DATA_BASE="$work/user"
"$build/tools/demosong/dolm-demosong" --big-chord "$work/big-chord.mid"
"$build/tools/demosong/dolm-demosong" --chord-passage "$work/chord-passage.mid"

render_dolm() { "$build/src/render/dolm-render" --quiet --set "Num Voices=2" "$1" "$2"; }
render_player() { fluidsynth -q -n -i -R 1 -C 1 -r 48000 -T wav -F "$2" "$soundfont" "$1" > /dev/null; }

# Wall time of one run in seconds.
timed() {
    local start end
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    echo "scale=4; ($end - $start) / 1000000000" | bc
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-14s %12s %12s %8s   %14s %14s %8s\n' passage "dolm s" "player s" ratio "dolm s/audio s" "player s/as" ratio
for passage in big-chord chord-passage; do
    midi="$work/$passage.mid"
    : > "$work/dolm.times"
    : > "$work/player.times"
    for ((i = 0; i < runs; ++i)); do
        timed render_dolm "$midi" "$work/dolm.wav" >> "$work/dolm.times"
        timed render_player "$midi" "$work/player.wav" >> "$work/player.times"
    done
    dolm_audio=$(soxi -D "$work/dolm.wav")
    player_audio=$(soxi -D "$work/player.wav")
    dolm=$(median < "$work/dolm.times")
    player=$(median < "$work/player.times")
    awk -v p="$passage" -v d="$dolm" -v f="$player" -v da="$dolm_audio" -v fa="$player_audio" 'BEGIN {
        printf "%-14s %12.3f %12.3f %8.2f   %14.4f %14.4f %8.2f\n", p, d, f, d / f, d / da, f / fa, (d / da) / (f / fa) }'
done
echo "($runs alternating runs each; audio: dolm $(soxi -D "$work/dolm.wav") s, player $(soxi -D "$work/player.wav") s of the chord passage)"
