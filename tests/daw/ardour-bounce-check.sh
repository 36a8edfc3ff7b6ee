#!/usr/bin/env bash
# Dolm in a real DAW: Ardour, headless, through its Lua session interpreter (ardour7-lua).
#
#   bash tests/daw/ardour-bounce-check.sh [build-dir]      (default: build)
#
# For each of the VST3 and the LV2 bundle of the build (found through VST3_PATH / LV2_PATH, which
# this script points at the build): a session with one MIDI track, a MIDI region of a few notes and
# Dolm with its default sound (reverb and room on), exported as 32-bit float WAV
#   fresh                    right after the session is set up (then it is saved),
#   reloaded                 after the session was loaded again (a new instance whose state comes
#                            from the session),
#   after-playing            loaded, then the transport played a stretch past the song,
#   after-stopping-mid-note  loaded, then the transport was stopped in the middle of the notes,
# (each in an Ardour process of its own: Ardour 7.3's interpreter crashes on a second export)
# and every export compared with "fresh" sample by sample: a bounce must not depend on what was
# played before, so the largest difference must be at most DOLM_DAW_LIMIT (default 1e-6); the
# export right after a stop mid-note also holds the tail that was still ringing (at most
# DOLM_DAW_TAIL_LIMIT, default 1e-4, -80 dBFS).
# It also prints the presets Ardour lists for each format (LV2 presets from the bundle's
# manifest, VST3 programs), loads "General/Mixed Voices" from that list through Ardour and
# compares that export with dolm-render --preset "General/Mixed Voices" on the same notes.
#
# Needs Debian's ardour package (bash scripts/deps.sh daw) and a build with the plug-ins and
# dolm-render. DOLM_DAW_KEEP=1 keeps the scratch folder (sessions, exports, logs).
# Exit code 0 when every comparison holds, 1 when one does not, 2 when something could not run.
set -uo pipefail
cd "$(dirname "$0")/../.."

build="$(cd "${1:-build}" && pwd)" || exit 2
limit="${DOLM_DAW_LIMIT:-1e-6}"
tail_limit="${DOLM_DAW_TAIL_LIMIT:-1e-4}"
artefacts="$build/src/plugin/Dolm_artefacts/Release"
render="$build/src/render/dolm-render"
here="$(pwd)/tests/daw"

lua=""
for candidate in ardour8-lua ardour7-lua ardour-lua; do
    command -v "$candidate" > /dev/null && { lua="$candidate"; break; }
done
[ -n "$lua" ] || { echo "ardour bounce check: Ardour's Lua interpreter is missing (bash scripts/deps.sh daw)" >&2; exit 2; }
libdir="$(sed -n 's/^export ARDOUR_DLL_PATH=//p' "$(command -v "$lua")")"
for f in "$artefacts/LV2/Dolm.lv2/manifest.ttl" "$artefacts/VST3/Dolm.vst3" "$render" "$build/content/Morvellan"; do
    [ -e "$f" ] || { echo "ardour bounce check: $f is missing (build Dolm_VST3 Dolm_LV2 dolm-render)" >&2; exit 2; }
done

scratch="$(mktemp -d /tmp/dolm-daw.XXXXXX)"
cleanup() { [ "${DOLM_DAW_KEEP:-0}" = 1 ] && echo "kept $scratch" || rm -rf "$scratch"; }
trap cleanup EXIT

# Ardour's settings, caches and Dolm's user data all live in the scratch folder; the factory
# content is the build's.
mkdir -p "$scratch/config/ardour7/export" "$scratch/cache" "$scratch/user" "$scratch/home"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
export DOLM_USER_DATA_BASE="$scratch/user" DOLM_SHARED_DATA_BASE="$build/content"
export LV2_PATH="$artefacts/LV2" VST3_PATH="$artefacts/VST3"

# An export preset for Ardour's "BWAV 32float Export" format (shipped with Ardour): float samples
# at the session's rate, no dither, no normalising.
export_preset=6d2f1c9a-3b1e-4c55-9a7e-d01d0c0ffee1
cat > "$scratch/config/ardour7/export/dolm-check.preset" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="$export_preset" name="Dolm check: WAV 32-bit float">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
</ExportPreset>
EOF

# The notes, in beats at Ardour's default 120 BPM ("start:length:key:velocity"): a chord, two
# single notes, a last one that ends at 2 s. The same notes go into a MIDI file for dolm-render.
notes="0:2:60:100,0:2:64:90,0:2:67:80,2:1:69:100,3:1:72:110"
seconds=4
python3 - "$notes" "$scratch/notes.mid" <<'EOF'
import struct, sys
events = []
for item in sys.argv[1].split(","):
    start, length, key, velocity = item.split(":")
    on, off = round(float(start) * 480), round((float(start) + float(length)) * 480)
    events += [(on, 1, bytes([0x90, int(key), int(velocity)])), (off, 0, bytes([0x80, int(key), 0]))]
events.sort(key=lambda e: (e[0], e[1]))
def vlq(n):
    out = [n & 0x7F]
    while n > 127:
        n >>= 7
        out.insert(0, (n & 0x7F) | 0x80)
    return bytes(out)
track, now = b"\x00\xff\x51\x03\x07\xa1\x20", 0      # 120 BPM
for tick, _, message in events:
    track += vlq(tick - now) + message
    now = tick
track += b"\x00\xff\x2f\x00"
with open(sys.argv[2], "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(track)) + track)
EOF

# Ardour reads VST3 plug-ins from its scan cache; its scanner fills the cache for the bundle.
if [ -x "$libdir/ardour-vst3-scanner" ]; then
    LD_LIBRARY_PATH="$libdir" "$libdir/ardour-vst3-scanner" -q -f "$artefacts/VST3/Dolm.vst3" > "$scratch/vst3-scan.log" 2>&1 \
        || { echo "ardour bounce check: Ardour's VST3 scanner failed on Dolm.vst3:"; tail -n 20 "$scratch/vst3-scan.log"; }
fi

# The factory presets' names, as the renderer lists them.
labels="$("$render" --list-presets | sed -n 's/^  //p')"

# Runs one step of the Lua script and waits for its "dolm: done" line. Ardour 7.3's interpreter can
# hang or crash while it tears down after the script, so once that line is there the process gets
# a few seconds and is then ended (by its own process id).
run_step() {
    # Ardour 7.3's interpreter now and then crashes before the script is through (also with
    # Ardour's own synthesiser): a step gets a second try.
    try_step "$@" || { echo "   trying $1 $2 again"; try_step "$@"; }
}

try_step() {
    local format="$1" step="$2" dir="$3" preset="${4:-}" log="$3/$2.log" pid waited=0
    : > "$log"
    # The subshell reaps the interpreter, so that a crash at teardown does not print a notice here.
    ( DOLM_DAW_FORMAT="$format" DOLM_DAW_STEP="$step" DOLM_DAW_DIR="$dir" DOLM_DAW_NOTES="$notes" \
      DOLM_DAW_SECONDS="$seconds" DOLM_DAW_EXPORT_PRESET="$export_preset" DOLM_DAW_PRESET="$preset" \
      DOLM_DAW_LABELS="$labels" \
          "$lua" "$here/ardour-bounce-check.lua" > "$log" 2>&1 &
      echo $! > "$log.pid"
      wait $! ) 2> /dev/null &
    local shell=$!
    while [ ! -s "$log.pid" ]; do sleep 0.05; done
    pid="$(cat "$log.pid")"
    while kill -0 "$pid" 2> /dev/null && ! grep -q '^dolm: done' "$log" && [ $waited -lt 1200 ]; do
        sleep 0.1; waited=$((waited + 1))
    done
    for _ in $(seq 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2> /dev/null && kill -KILL "$pid" 2> /dev/null
    wait "$shell"
    grep '^dolm: ' "$log" | grep -v '^dolm: preset ' | sed "s|$dir/||; s/^dolm:/   /"
    if ! grep -q '^dolm: done' "$log"; then
        echo "   $format $step did not finish; the end of Ardour's output:"
        grep -v 'WARNING\|Ignored format' "$log" | tail -n 15 | sed 's/^/     /'
        return 1
    fi
}

failures=0 broken=0
summary=()
compare() {
    local what="$1" a="$2" b="$3" figure; shift 3
    figure="$(python3 "$here/wavdiff.py" "$@" "$a" "$b")"
    local status=$?
    if [ $status -eq 0 ]; then summary+=("ok      $what: $figure"); else summary+=("DIFFERS $what: $figure"); failures=$((failures + 1)); fi
}

for format in VST3 LV2; do
    echo "== Ardour ($lua), Dolm as $format"
    dir="$scratch/$format"
    mkdir -p "$dir"
    run_step "$format" create "$dir" || { broken=$((broken + 1)); continue; }
    echo "   presets Ardour lists for $format: $(grep -c '^dolm: preset ' "$dir/create.log")"
    grep '^dolm: preset ' "$dir/create.log" | sed 's/^dolm: preset /     /'
    for take in reloaded after-playing after-stopping-mid-note; do
        run_step "$format" "$take" "$dir" || broken=$((broken + 1))
        [ -f "$dir/exports/$take.wav" ] || { summary+=("MISSING $format $take export"); continue; }
        # Stopped mid-note and exported at once, the reverb tail of the notes still rings when
        # the export starts; it rings on (a cut would click) and fades under the new notes.
        take_limit="$limit"
        [ "$take" = after-stopping-mid-note ] && take_limit="$tail_limit"
        compare "$format fresh vs $take" "$dir/exports/fresh.wav" "$dir/exports/$take.wav" --limit "$take_limit"
    done

    # The factory preset "General/Mixed Voices" as Ardour lists it (LV2 preset / VST3 program),
    # loaded through Ardour, against dolm-render --preset on the same notes.
    preset="$(sed -n 's|^dolm: preset \([^ ]*\) General/Mixed Voices$|\1|p' "$dir/create.log" | head -n 1)"
    if [ -z "$preset" ]; then
        summary+=("MISSING $format: Ardour lists no preset named General/Mixed Voices"); failures=$((failures + 1))
        continue
    fi
    run_step "$format" preset "$dir" "$preset" || broken=$((broken + 1))
    if [ ! -f "$scratch/render.wav" ]; then
        "$render" --quiet --preset "General/Mixed Voices" --format float32 --tail "$((seconds - 2))" \
            "$scratch/notes.mid" "$scratch/render.wav" > "$scratch/render.log" 2>&1 \
            || { summary+=("FAILED  dolm-render: $(tail -n 3 "$scratch/render.log")"); broken=$((broken + 1)); }
    fi
    [ -f "$dir/exports/preset.wav" ] && [ -f "$scratch/render.wav" ] && \
        compare "$format preset General/Mixed Voices vs dolm-render --preset" \
            "$dir/exports/preset.wav" "$scratch/render.wav" --limit "$limit" --frames $((seconds * 48000))
done

echo "== Exports compared sample by sample (limit $limit)"
printf '   %s\n' "${summary[@]}"
[ $broken -eq 0 ] || { echo "ardour bounce check: $broken step(s) could not run"; exit 2; }
[ $failures -eq 0 ] || { echo "ardour bounce check: $failures comparison(s) above the limit"; exit 1; }
echo "ardour bounce check: every export matches"
