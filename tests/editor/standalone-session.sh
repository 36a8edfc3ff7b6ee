#!/usr/bin/env bash
# A session with the Standalone's editor under a virtual display, driven by xdotool: opens the
# dynamics modulation pop-up and the settings pop-up, saves two presets with Save as… in the
# preset browser, steps between them with the preset bar's arrows, and closes the window.
# Screenshots of each step go to the output folder; the exit status is 0 only when the presets
# were written and the application quit cleanly.
#
# Usage: standalone-session.sh <Standalone executable> <content base folder> <output folder>
# (the content base holds Morvellan/Dolm with the singer material and factory presets, e.g.
# <build>/content). Needs Xvfb, xwininfo, xdotool and ImageMagick's import.
set -euo pipefail

app=$(realpath "$1") content=$(realpath "$2") out=$3
mkdir -p "$out"
work=$(mktemp -d)
source "$(dirname "$0")/../support/virtual-display.sh"
cleanup() { stop_virtual_display; rm -rf "$work"; }
trap cleanup EXIT
start_virtual_display 1280x600 "$work"

export HOME=$work/home DOLM_USER_DATA_BASE=$work/user DOLM_SHARED_DATA_BASE=$content
mkdir -p "$HOME" "$DOLM_USER_DATA_BASE"
"$app" > "$work/app.log" 2>&1 &
appPid=$!

window=$(xdotool search --sync --onlyvisible --name '^Dolm$' | head -1)
sleep 3
eval "$(xdotool getwindowgeometry --shell "$window")"
ox=$((X + 1)) oy=$((Y + HEIGHT - 335 - 80 - 1)) # the editor sits below the title bar, the keyboard strip below it

click() { xdotool mousemove $((ox + $1)) $((oy + $2)) click 1; sleep 0.6; }
shot() { import -window root "$out/$1.png"; }

# Pop-ups: open, look, close with a click outside.
click 418 96;  shot 1-dynamics-popup;  click 100 320
click 184 27;  shot 2-settings-popup;  click 20 320

# Browser: two presets with Save as… (Return saves a new name).
for name in "Session One" "Session Two"; do
    click 884 16                      # the preset name opens the browser
    click 775 42                      # Save as…
    xdotool key ctrl+a; xdotool type --delay 40 "$name"; xdotool key Return; sleep 0.8
    shot "3-saved-${name// /-}"
    click 20 320                      # close the browser
done

click 768 16; shot 4-previous        # ← Session One
click 1001 16; shot 5-next           # → Session Two

xdotool mousemove $((X + WIDTH - 16)) $((Y + 12)) click 1 # the window's close button
for _ in $(seq 50); do kill -0 "$appPid" 2> /dev/null || break; sleep 0.2; done

status=0
wait "$appPid" || status=$?
presets="$DOLM_USER_DATA_BASE/Morvellan/Dolm/User Presets"
ls -l "$presets" || true
[[ -f "$presets/Session One.dolmpreset" && -f "$presets/Session Two.dolmpreset" ]] || { echo "presets missing"; exit 1; }
echo "application exit status $status"
exit "$status"
