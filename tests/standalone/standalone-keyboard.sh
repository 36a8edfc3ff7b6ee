#!/usr/bin/env bash
# The Standalone's keyboard strip on a virtual display, at 100 % and 150 %: the window must be
# taller with the strip than without it by the strip's zoomed height, a mouse press on a key and a
# computer key must light their keys (the key's pixels turn amber), keys must still play after a
# click on a knob but not while a preset name is typed in Save as…, and the application must quit
# cleanly. Screenshots of the window with both keys and the pedal held go to the output folder as
# standalone-keyboard-<zoom>.png.
#
# Usage: standalone-keyboard.sh <Standalone executable> <content base folder> <output folder>
# Needs Xvfb, xdotool, xwininfo and ImageMagick (import, convert).
set -euo pipefail

app=$(realpath "$1") content=$(realpath "$2") out=$3
mkdir -p "$out"
scratch=$(mktemp -d)
source "$(dirname "$0")/../support/virtual-display.sh"
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2> /dev/null || true
    stop_virtual_display
    rm -rf "$scratch"
}
trap cleanup EXIT
start_virtual_display 1700x1000 "$scratch"

# The strip's design (KeyboardStrip): 80 px high, keys from x 116 over 902 px, 50 white keys from C1,
# key tops at y 9, 66 px long. The content sits in the window 1 px from the left and bottom edges.
strip_height=80 keys_x=116 keys_top=9 key_length=66 white_key_width=18.04
accent="srgb(232,145,58)"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Starts the application with a zoom and the strip shown or hidden; sets window, X, Y, WIDTH, HEIGHT.
start() {
    local zoom=$1 shown=$2 # shown: 1 or 0
    rm -rf "$scratch/home" "$scratch/user"
    mkdir -p "$scratch/home/.config" "$scratch/user/Morvellan/Dolm"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="Zoom" val="%s"/>\n</PROPERTIES>\n' "$zoom" \
        > "$scratch/user/Morvellan/Dolm/Dolm.settings"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="keyboardShown" val="%s"/>\n</PROPERTIES>\n' "$shown" \
        > "$scratch/home/.config/Dolm.settings"
    HOME=$scratch/home DOLM_USER_DATA_BASE=$scratch/user DOLM_SHARED_DATA_BASE=$content "$app" > "$scratch/app.log" 2>&1 &
    app_pid=$!
    window=$(xdotool search --sync --onlyvisible --name '^Dolm$' | head -1)
    sleep 3
    eval "$(xdotool getwindowgeometry --shell "$window")"
}

quit() {
    kill -INT "$app_pid"
    local status=0
    for _ in $(seq 100); do kill -0 "$app_pid" 2> /dev/null || break; sleep 0.1; done
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "exit status $status"
}

# The colour of the white key `index` (counted from C1) at 85 % of its length, in screen pixels.
key_pixel() {
    local index=$1 zoom=$2
    local x y
    x=$(awk -v k="$index" -v z="$zoom" -v kx=$keys_x -v w=$white_key_width -v X="$X" \
        'BEGIN { printf "%d", X + 1 + (kx + (k + 0.5) * w) * z / 100 }')
    y=$(awk -v z="$zoom" -v t=$keys_top -v l=$key_length -v s=$strip_height -v Y="$Y" -v H="$HEIGHT" \
        'BEGIN { printf "%d", Y + H - 1 - s * z / 100 + (t + 0.85 * l) * z / 100 }')
    echo "$x $y"
}

colour_at() {
    import -window root "$scratch/shot.png"
    convert "$scratch/shot.png" -format "%[pixel:p{$1,$2}]" info:
}

for zoom in 100 150; do
    start "$zoom" 0
    hidden_height=$HEIGHT
    quit

    start "$zoom" 1
    expected=$(( (strip_height * zoom + 50) / 100 ))
    echo "zoom $zoom %: window ${WIDTH} x ${HEIGHT}, without the strip ${hidden_height}"
    [ $((HEIGHT - hidden_height)) -eq "$expected" ] || fail "zoom $zoom: the strip adds $((HEIGHT - hidden_height)) px, not $expected"

    read -r cx cy < <(key_pixel 15 "$zoom")   # D3, played with the mouse
    read -r ex ey < <(key_pixel 23 "$zoom")   # E4, the computer key D at the first octave
    before_c=$(colour_at "$cx" "$cy") before_e=$(colour_at "$ex" "$ey")

    xdotool mousemove "$cx" "$cy" mousedown 1; sleep 0.5
    lit_c=$(colour_at "$cx" "$cy")
    xdotool keydown d keydown space; sleep 0.5 # the space bar holds the pedal (the panel shows it)
    lit_e=$(colour_at "$ex" "$ey")
    import -window "$window" "$out/standalone-keyboard-$zoom.png"
    xdotool keyup space keyup d mouseup 1; sleep 0.5
    after_c=$(colour_at "$cx" "$cy") after_e=$(colour_at "$ex" "$ey")
    echo "  D3 under the mouse: $before_c -> $lit_c -> $after_c"
    echo "  E4 under the D key: $before_e -> $lit_e -> $after_e"
    [ "$lit_c" = "$accent" ] && [ "$before_c" != "$accent" ] || fail "zoom $zoom: the clicked key did not light"
    [ "$lit_e" = "$accent" ] && [ "$before_e" != "$accent" ] || fail "zoom $zoom: the computer key did not light its key"
    [ "$after_e" != "$accent" ] || fail "zoom $zoom: the released computer key stays lit"

    if [ "$zoom" = 100 ]; then
        # Keys still play after a click on a knob; typed into Save as… they only write the name.
        ox=$((X + 1)) oy=$((Y + HEIGHT - 1 - strip_height - 335))
        xdotool mousemove $((ox + 40)) $((oy + 135)) click 1; sleep 0.5 # the Fluctuation knob
        xdotool keydown d; sleep 0.4
        after_knob=$(colour_at "$ex" "$ey")
        xdotool keyup d; sleep 0.3
        xdotool mousemove $((ox + 884)) $((oy + 16)) click 1; sleep 0.6 # the preset name opens the browser
        xdotool mousemove $((ox + 775)) $((oy + 42)) click 1; sleep 0.6 # Save as…
        xdotool keydown d; sleep 0.4
        in_name=$(colour_at "$ex" "$ey")
        xdotool keyup d; sleep 0.3
        echo "  E4 under the D key after a knob click: $after_knob, while typing a preset name: $in_name"
        [ "$after_knob" = "$accent" ] || fail "a click on a knob took the computer keys away"
        [ "$in_name" != "$accent" ] || fail "typing a preset name played a note"
        xdotool key Escape; sleep 0.3
    fi
    quit
done

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "standalone keyboard: passed; screenshots in $out"
