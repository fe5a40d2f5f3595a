#!/bin/sh
# Runs a command on a virtual display of its own: Xvfb on a free display number (found through
# -displayfd), optionally the mwm window manager. The command sees DISPLAY. Only the processes
# started here are stopped afterwards; the command's status is kept.
# usage: with-xvfb.sh [--depth N] [--wm] COMMAND [ARGS...]
set -e
depth=24
wm=no
while [ $# -gt 0 ]; do
    case $1 in
        --depth) depth=$2; shift 2 ;;
        --wm) wm=yes; shift ;;
        *) break ;;
    esac
done
[ $# -gt 0 ] || { echo "usage: with-xvfb.sh [--depth N] [--wm] COMMAND [ARGS...]" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/xvfb-XXXXXX")
xpid=""
wpid=""
cleanup() {
    # mwm may linger on SIGTERM while it tidies its clients' frames; it keeps nothing worth that.
    if [ -n "$wpid" ]; then
        kill -KILL "$wpid" 2>/dev/null || true
        wait "$wpid" 2>/dev/null || true
    fi
    if [ -n "$xpid" ]; then
        kill -TERM "$xpid" 2>/dev/null || true
        wait "$xpid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
mkfifo "$work/displayfd"
# The fifo is held open on descriptor 3 by Xvfb, which writes the display number there.
Xvfb -displayfd 3 -nolisten tcp -screen 0 "1280x1024x$depth" -noreset 3>"$work/displayfd" \
    2>"$work/xvfb.log" &
xpid=$!
read -r number <"$work/displayfd" || true
if [ -z "$number" ]; then
    echo "with-xvfb: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
DISPLAY=:$number
export DISPLAY
if [ "$wm" = yes ]; then
    mwm >"$work/mwm.log" 2>&1 &
    wpid=$!
    # No wait: mwm adopts windows mapped before it is ready, and drivers address windows by
    # their own coordinates, which its frame does not change.
fi
set +e
"$@"
rc=$?
exit $rc
