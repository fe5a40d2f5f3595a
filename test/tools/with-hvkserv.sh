#!/bin/sh
# Runs a command next to a stand-in server of its own: a fresh store in a temporary
# directory, port 0; the command sees HVKSERV_PORT, HVKSERV_STORE and HVKSERV (the program).
# The server is stopped and the directory removed afterwards; the command's status is kept.
# usage: with-hvkserv.sh PATH-TO-HVKSERV COMMAND [ARGS...]
set -e
HVKSERV=$1; shift
work=$(mktemp -d "${TMPDIR:-/tmp}/hvkserv-XXXXXX")
pid=""
cleanup() {
    if [ -n "$pid" ]; then
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
mkfifo "$work/out"
"$HVKSERV" run --store "$work/store" --port 0 --verb-log "$work/verbs.log" \
    >"$work/out" 2>"$work/server.log" &
pid=$!
read -r word port <"$work/out"
if [ "$word" != port ]; then
    echo "with-hvkserv: the server did not start:" >&2
    cat "$work/server.log" >&2
    exit 1
fi
HVKSERV_PORT=$port HVKSERV_STORE=$work/store HVKSERV=$HVKSERV
export HVKSERV_PORT HVKSERV_STORE HVKSERV
set +e
"$@"
rc=$?
exit $rc
