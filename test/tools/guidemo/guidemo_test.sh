#!/bin/sh
# Real input against the demo window: under a window manager on a display of its own, xdotool
# clicks the OK button where the demo says it is, and the demo must end with status 0.
# usage: guidemo_test.sh WITH-XVFB HVKGUIDEMO SCREENSHOT-DIR
set -e
with_xvfb=$1 demo=$2 shots=$3
exec "$with_xvfb" --wm sh -c '
    demo=$1 shots=$2
    work=$(mktemp -d "${TMPDIR:-/tmp}/guidemo-XXXXXX")
    trap "rm -rf \"$work\"" EXIT
    mkfifo "$work/out"
    "$demo" >"$work/out" &
    pid=$!
    read -r word x y <"$work/out" || true
    if [ "$word" != button ]; then
        echo "guidemo: the demo did not show its window" >&2
        kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
        exit 1
    fi
    mkdir -p "$shots"
    xwd -root -silent | convert xwd:- "png:$shots/guidemo.png.$$.tmp" && mv "$shots/guidemo.png.$$.tmp" "$shots/guidemo.png" ||
        { echo "guidemo: screenshot failed" >&2; rm -f "$shots/guidemo.png.$$.tmp"; kill "$pid"; exit 1; }
    window=$(xdotool search --sync --onlyvisible --name "^Backup Client\$" | head -n 1)
    # mwm gives the first click on a window the keyboard focus and keeps it; press until the demo
    # ends (it gives up by itself after a minute).
    while kill -0 "$pid" 2>/dev/null; do
        xdotool mousemove --window "$window" "$x" "$y" click 1 2>/dev/null || true
        sleep 0.5
    done
    wait "$pid"
' guidemo "$demo" "$shots"
