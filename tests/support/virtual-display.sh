# Sourced by the scripts that drive the Standalone on a virtual display.
#
# start_virtual_display <width>x<height> <folder>
#   Starts Xvfb (-noreset, so the display outlives the application's last connection) on a display
#   number the server picks itself, so scripts running side by side never share one; waits until it
#   answers, exports DISPLAY and sets virtual_display_pid. Its log goes to <folder>/xvfb.log.
# stop_virtual_display
#   Ends it (safe to call twice, or when it never started).

virtual_display_pid=""

start_virtual_display() {
    local size=$1 folder=$2
    : > "$folder/display"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -noreset 3> "$folder/display" > "$folder/xvfb.log" 2>&1 &
    virtual_display_pid=$!
    for _ in $(seq 100); do
        if [ -s "$folder/display" ]; then
            export DISPLAY=":$(head -1 "$folder/display")"
            xwininfo -root > /dev/null 2>&1 && return 0
        fi
        sleep 0.1
    done
    echo "the virtual display did not start (see $folder/xvfb.log)" >&2
    return 1
}

stop_virtual_display() {
    [ -n "$virtual_display_pid" ] && kill "$virtual_display_pid" 2> /dev/null || true
    virtual_display_pid=""
}
