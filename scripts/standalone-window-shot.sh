#!/usr/bin/env bash
# Pictures the Standalone's window as a desktop shows it: on a virtual display with a window
# manager (openbox), the window with its title bar, and beside it the icon the window hands to the
# window manager (its _NET_WM_ICON property, read back with xprop and drawn pixel for pixel at
# four times its size). Fails when the window carries no icon.
#
#   bash scripts/standalone-window-shot.sh <Standalone executable> <picture.png> [content folder]
#
# The build target dolm_docs_standalone runs it into docs/standalone-window.png.
set -euo pipefail

app="${1:?Standalone executable}"
shot="${2:?picture path}"
content="${3:-}"

for tool in Xvfb openbox xdotool xwininfo xprop import convert; do
    command -v "$tool" > /dev/null || { echo "window picture: $tool is not installed" >&2; exit 1; }
done

scratch="$(mktemp -d)"
source "$(dirname "$0")/../tests/support/virtual-display.sh"
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    stop_virtual_display
    rm -rf "$scratch"
}
trap cleanup EXIT

# A display of our own, so that a display in use (tests, a colleague) is left alone.
start_virtual_display 1280x560 "$scratch"
openbox --sm-disable > "$scratch/openbox.log" 2>&1 &
pids+=($!)
sleep 1

mkdir -p "$scratch/home" "$scratch/user"
export HOME="$scratch/home" DOLM_USER_DATA_BASE="$scratch/user"
if [ -n "$content" ] && [ -d "$content" ]; then
    export DOLM_SHARED_DATA_BASE="$(cd "$content" && pwd)"
fi
"$app" > "$scratch/app.log" 2>&1 &
pids+=($!)

window=""
for _ in $(seq 200); do
    window="$(xdotool search --onlyvisible --name '^Dolm$' 2> /dev/null | head -1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "window picture: no window appeared" >&2; cat "$scratch/app.log" >&2; exit 1; }
xdotool windowmove "$window" 24 24
sleep 2 # let the editor paint its first frames

# The icon property as numbers: width, height, then one ARGB value per pixel, row by row.
xprop -id "$window" -notype -f _NET_WM_ICON 32c ' $0+\n' _NET_WM_ICON > "$scratch/icon.txt"
read -r icon_w icon_h < <(tr -d ',' < "$scratch/icon.txt" | awk '{print $2, $3}')
case "$icon_w" in ''|*[!0-9]*) echo "window picture: the window has no icon" >&2; exit 1 ;; esac
echo "window icon: ${icon_w} x ${icon_h}"
# Drawn over the desktop's colour, as a plain PPM.
tr -d ',' < "$scratch/icon.txt" | awk -v w="$icon_w" -v h="$icon_h" '{
    printf "P3\n%d %d\n255\n", w, h
    for (i = 4; i < 4 + w * h; i++) {
        v = $i; a = int(v / 16777216) % 256; r = int(v / 65536) % 256; g = int(v / 256) % 256; b = v % 256
        printf "%d %d %d\n", (r * a + 91 * (255 - a)) / 255, (g * a + 103 * (255 - a)) / 255, (b * a + 112 * (255 - a)) / 255
    }
}' > "$scratch/icon.ppm"

read -r x y width height < <(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
import -window root "$scratch/desktop.png"
convert \( "$scratch/desktop.png" -crop "${width}x${height}+${x}+${y}" +repage -bordercolor '#5b6770' -border 24 \) \
    \( "$scratch/icon.ppm" -scale 400% -bordercolor '#5b6770' -border 24 \) \
    -background '#5b6770' -gravity north +append "$scratch/picture.png"
mkdir -p "$(dirname "$shot")"
# No time stamps or other text chunks: the same window gives the same file.
convert "$scratch/picture.png" -strip -define png:exclude-chunks=date,time "$shot"
echo "window picture: $shot"
