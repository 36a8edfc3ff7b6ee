#!/usr/bin/env bash
# Preset files in and out of the Standalone under a virtual display, driven by xdotool: Export…
# with a typed name (no extension), then Load…, which must list the exported file and load it.
# The dialogues open in the documents folder of a fresh home (XDG user dirs). Screenshots of each
# step go to the output folder (look at them: the Load… dialogue must open in Documents and list
# the file, and the bar must show "exported" at the end); the exit status is 0 only when the file
# was written with its extension and the application quit cleanly.
#
# Usage: standalone-preset-files.sh <Standalone executable> <content base folder> <output folder>
# Needs Xvfb, xwininfo, xdotool and ImageMagick's import.
set -euo pipefail

app=$(realpath "$1") content=$(realpath "$2") out=$3
mkdir -p "$out"
work=$(mktemp -d)
source "$(dirname "$0")/../support/virtual-display.sh"
cleanup() { stop_virtual_display; rm -rf "$work"; }
trap cleanup EXIT
start_virtual_display 1280x720 "$work"

export HOME=$work/home DOLM_USER_DATA_BASE=$work/user DOLM_SHARED_DATA_BASE=$content
mkdir -p "$HOME/Documents" "$HOME/.config" "$DOLM_USER_DATA_BASE"
printf 'XDG_DOCUMENTS_DIR="$HOME/Documents"\n' > "$HOME/.config/user-dirs.dirs"
cd "$work" # the process's own folder is not where the dialogues open
"$app" > "$work/app.log" 2>&1 &
appPid=$!

window=$(xdotool search --sync --onlyvisible --name '^Dolm$' | head -1)
sleep 3
eval "$(xdotool getwindowgeometry --shell "$window")"
ox=$((X + 1)) oy=$((Y + HEIGHT - 335 - 1)) # the editor sits below the title bar

click() { xdotool mousemove $((ox + $1)) $((oy + $2)) click 1; sleep 0.8; }
shot() { import -window root "$out/$1.png"; }
dialogue() { xdotool search --sync --name "$1" | head -1; }
# Types into the file-name field at the bottom of a file dialogue (replacing its text).
typeName() {
    eval "$(xdotool getwindowgeometry --shell "$1" | sed 's/^/D/')"
    xdotool mousemove $((DX + DWIDTH / 2 + 10)) $((DY + DHEIGHT - 63)) click 1; sleep 0.3
    xdotool key ctrl+a; xdotool type --delay 40 "$2"; sleep 0.3
}

click 884 16                                # the preset name opens the browser
click 969 42                                # Export…
exportWindow=$(dialogue '^Export Preset$'); sleep 1
shot 1-export-dialogue
typeName "$exportWindow" "exported"
shot 2-export-typed
xdotool key Return; sleep 1

click 897 42                                # Load…
importWindow=$(dialogue '^Import Preset$'); sleep 1
shot 3-load-lists-the-file
typeName "$importWindow" "exported.dolmpreset"; xdotool key Return; sleep 1
shot 4-loaded

kill -INT "$appPid"
for _ in $(seq 50); do kill -0 "$appPid" 2> /dev/null || break; sleep 0.2; done
status=0
wait "$appPid" || status=$?

ls -la "$HOME/Documents"
[[ -f "$HOME/Documents/exported.dolmpreset" && ! -e "$HOME/Documents/exported" ]] || { echo "export missing"; exit 1; }
[[ $(stat -c %s "$HOME/Documents/exported.dolmpreset") == 316 ]] || { echo "export has the wrong size"; exit 1; }
echo "application exit status $status"
exit "$status"
