#!/usr/bin/env bash
# Starts the Standalone on a virtual display, checks that its window shows the editor, takes a
# screenshot of the display and quits the application the way a keyboard break does (SIGINT, which
# the framework turns into an orderly quit). Fails on a missing or undersized window, on a crash
# and on a non-zero exit.
#
#   bash scripts/standalone-check.sh <Standalone executable> <screenshot.png> [content folder]
#
# Uses the X display in DOLM_XVFB_DISPLAY (default :99); when nothing answers there, an Xvfb is
# started for the check (with -noreset) and stopped afterwards. The application's user folders
# (settings, user presets) live in a temporary HOME; the content folder, when given, provides the
# machine-wide content (factory presets, singer material). DOLM_STANDALONE_ZOOM (a percentage)
# stores that zoom first; the window must then be at least the zoomed editor's size.
set -euo pipefail

app="${1:?Standalone executable}"
shot="${2:?screenshot path}"
content="${3:-}"
display="${DOLM_XVFB_DISPLAY:-:99}"

for tool in Xvfb xdotool xwininfo xprop import; do
    command -v "$tool" > /dev/null || { echo "standalone check: $tool is not installed" >&2; exit 1; }
done

scratch="$(mktemp -d)"
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2> /dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

export DISPLAY="$display"
if ! xwininfo -root > /dev/null 2>&1; then
    Xvfb "$display" -noreset -screen 0 1600x900x24 > "$scratch/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do xwininfo -root > /dev/null 2>&1 && break; sleep 0.1; done
    xwininfo -root > /dev/null 2>&1 || { echo "standalone check: Xvfb did not start" >&2; exit 1; }
fi

mkdir -p "$scratch/home" "$scratch/user"
export HOME="$scratch/home" DOLM_USER_DATA_BASE="$scratch/user"
if [ -n "$content" ] && [ -d "$content" ]; then
    export DOLM_SHARED_DATA_BASE="$(cd "$content" && pwd)" # the product accepts absolute paths only
fi

zoom="${DOLM_STANDALONE_ZOOM:-100}"
if [ "$zoom" != 100 ]; then
    mkdir -p "$scratch/user/Morvellan/Dolm"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="Zoom" val="%s"/>\n</PROPERTIES>\n' "$zoom" \
        > "$scratch/user/Morvellan/Dolm/Dolm.settings"
fi

"$app" > "$scratch/app.log" 2>&1 &
app_pid=$!

window=""
for _ in $(seq 200); do
    window="$(xdotool search --onlyvisible --name '^Dolm$' 2> /dev/null | head -1 || true)"
    [ -n "$window" ] && break
    kill -0 "$app_pid" 2> /dev/null || { echo "standalone check: the application exited early" >&2; cat "$scratch/app.log" >&2; exit 1; }
    sleep 0.1
done
[ -n "$window" ] || { echo "standalone check: no window appeared" >&2; exit 1; }

sleep 2 # let the editor paint its first frames
# The icon the window hands to the desktop (task bar, task switcher): width and height first.
icon_size="$(xprop -id "$window" -notype -f _NET_WM_ICON 32c ' $0 $1\n' _NET_WM_ICON 2> /dev/null || true)"
echo "standalone window icon: ${icon_size#_NET_WM_ICON }"
[[ "$icon_size" =~ ^_NET_WM_ICON\ 64\ 64$ ]] || { echo "standalone check: the window has no 64 x 64 icon" >&2; exit 1; }
read -r width height < <(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
echo "standalone window: ${width} x ${height}"
mkdir -p "$(dirname "$shot")"
import -window root "$shot"

kill -INT "$app_pid"
status=0
for _ in $(seq 100); do kill -0 "$app_pid" 2> /dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2> /dev/null; then
    echo "standalone check: the application did not quit" >&2
    exit 1
fi
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || { echo "standalone check: exit status $status" >&2; cat "$scratch/app.log" >&2; exit 1; }

if [ "$width" -lt $((1024 * zoom / 100)) ] || [ "$height" -lt $((335 * zoom / 100)) ]; then
    echo "standalone check: the window is smaller than the editor" >&2
    exit 1
fi
echo "standalone check passed: screenshot in $shot"
