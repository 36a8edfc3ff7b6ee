#!/usr/bin/env bash
# Dolm's LV2 presets in jalv (the console host), on a JACK server with the dummy driver.
#
#   bash tests/daw/jalv-preset-check.sh [build-dir]      (default: build)
#
# 1. jalv lists the presets of the build's LV2 bundle (its "presets" command): every factory
#    preset must be there, by URI and label.
# 2. jalv loads "General/Male Choir" by URI (its "preset URI" command) while jack_midiseq plays
#    one note (C4, 1 s, every 4 s) into it and jack_rec records its output; the recording, from the
#    note's start, is compared with dolm-render --preset "General/Male Choir" and with the default
#    sound ("General/Mixed Voices") on the same note. The preset took effect when the recording is
#    closer to the Male Choir render. JACK runs in real time, so the note does not start at the same
#    place in a processing block as in dolm-render and the figures are not expected to be zero;
#    they are printed for the record.
#
# Needs jalv and jackd2 (bash scripts/deps.sh daw). Exit code 0 when both hold, 1 when one does
# not, 2 when something could not run.
set -uo pipefail
cd "$(dirname "$0")/../.."

build="$(cd "${1:-build}" && pwd)" || exit 2
bundle="$build/src/plugin/Dolm_artefacts/Release/LV2"
render="$build/src/render/dolm-render"
here="$(pwd)/tests/daw"
uri="https://morvellan.com/plugins/dolm"
for tool in jalv stdbuf jackd jack_midiseq jack_rec jack_connect jack_wait python3; do
    command -v "$tool" > /dev/null || { echo "jalv check: $tool is missing (bash scripts/deps.sh daw)" >&2; exit 2; }
done
for f in "$bundle/Dolm.lv2/manifest.ttl" "$render" "$build/content/Morvellan"; do
    [ -e "$f" ] || { echo "jalv check: $f is missing (build Dolm_LV2 dolm-render)" >&2; exit 2; }
done

scratch="$(mktemp -d /tmp/dolm-jalv.XXXXXX)"
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2> /dev/null; done
    wait 2> /dev/null
    [ "${DOLM_DAW_KEEP:-0}" = 1 ] && echo "kept $scratch" || rm -rf "$scratch"
}
trap cleanup EXIT

mkdir -p "$scratch/home" "$scratch/user"
export HOME="$scratch/home" DOLM_USER_DATA_BASE="$scratch/user" DOLM_SHARED_DATA_BASE="$build/content"
export LV2_PATH="$bundle" JACK_DEFAULT_SERVER="dolm-check-$$" JACK_NO_START_SERVER=1

jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$scratch/jackd.log" 2>&1 &
pids+=($!)
jack_wait -w -t 10 > /dev/null 2>&1 || { echo "jalv check: the JACK dummy server did not start"; tail "$scratch/jackd.log"; exit 2; }

# jalv reads its commands from standard input, through a FIFO that stays open while it runs.
mkfifo "$scratch/commands"
stdbuf -oL jalv -x -n dolm "$uri" < "$scratch/commands" > "$scratch/jalv.log" 2>&1 &
pids+=($!)
exec 3> "$scratch/commands"
for _ in $(seq 100); do jack_lsp 2> /dev/null | grep -q '^dolm:in' && break; sleep 0.1; done
jack_lsp 2> /dev/null | grep -q '^dolm:in' || { echo "jalv check: jalv did not start"; tail "$scratch/jalv.log"; exit 2; }

failures=0
echo "presets" >&3
sleep 1
listed="$(grep -oE "$uri:preset-[a-z0-9-]+ \(.*\)" "$scratch/jalv.log" | sort -u)"
echo "== Presets jalv lists: $(printf '%s\n' "$listed" | grep -c .)"
printf '%s\n' "$listed" | sed 's/^/   /'
missing=0
while IFS= read -r name; do
    printf '%s\n' "$listed" | grep -qF "($name)" || { echo "   MISSING $name"; missing=$((missing + 1)); }
done < <("$render" --list-presets 2> /dev/null | sed -n 's|^ *\(.*/.*\)$|\1|p')
[ $missing -eq 0 ] || failures=$((failures + 1))

# Audio: the preset loaded by URI, one note played into jalv, the output recorded.
echo "preset $uri:preset-general-male-choir" >&3
sleep 1
jack_midiseq seq 192000 0 60 48000 > /dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do jack_lsp 2> /dev/null | grep -q '^seq:out' && break; sleep 0.1; done
jack_connect seq:out dolm:in
jack_rec -f "$scratch/jalv.wav" -d 9 -b 32 dolm:audio_out_1 dolm:audio_out_2 > "$scratch/jack_rec.log" 2>&1
exec 3>&-

printf 'MThd\0\0\0\6\0\0\0\1\1\340MTrk\0\0\0\24\0\377\121\3\7\241\40\0\220\74\144\203\140\200\74\0\0\377\57\0' > "$scratch/note.mid"
for preset in "General/Male Choir" "General/Mixed Voices"; do
    "$render" --quiet --preset "$preset" --format float32 --tail 1 "$scratch/note.mid" "$scratch/$(echo "$preset" | tr -c 'A-Za-z\n' _).wav" \
        > "$scratch/render.log" 2>&1 || { echo "jalv check: dolm-render failed"; cat "$scratch/render.log"; exit 2; }
done
echo "== jalv with General/Male Choir loaded by URI, one note, against dolm-render (2 s from the note's start)"
male="$(python3 "$here/wavdiff.py" --align --quiet-before 2 --frames 96000 "$scratch/jalv.wav" "$scratch/General_Male_Choir.wav")"
male_status=$?
mixed="$(python3 "$here/wavdiff.py" --align --quiet-before 2 --frames 96000 "$scratch/jalv.wav" "$scratch/General_Mixed_Voices.wav")"
echo "   vs --preset \"General/Male Choir\":   $male"
echo "   vs --preset \"General/Mixed Voices\": $mixed"
figure() { sed -n 's/^max abs diff \([^ ]*\) .*/\1/p' <<< "$1"; }
if [ $male_status -ne 0 ] || ! python3 -c "import sys; sys.exit(0 if float('$(figure "$male")') < float('$(figure "$mixed")') else 1)" 2> /dev/null; then
    echo "   the recording is not closer to the Male Choir render: the preset did not take effect"
    failures=$((failures + 1))
fi

[ $failures -eq 0 ] || { echo "jalv check: $failures check(s) failed"; exit 1; }
echo "jalv check: the presets are listed and the loaded one sounds as dolm-render's"
