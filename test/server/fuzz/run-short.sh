#!/bin/sh
# A short libFuzzer run of the server's verb decoder; new inputs and any crash file go to a
# temporary directory that is removed afterwards (the seeds are only read).
set -e
bin=$1; seeds=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/hvkserv-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
"$bin" -runs=40000 -max_len=4096 -seed=7 -max_total_time=60 \
    -artifact_prefix="$work/" "$work/corpus" "$seeds"
