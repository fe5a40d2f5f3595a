#!/bin/sh
# The shared library exports exactly the names its version script lists.
# usage: exports.sh LIBRARY MAPFILE
set -e
lib=$1 map=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
nm -D --defined-only "$lib" | awk '{print $3}' | grep -v '^$' | sort -u > "$tmp/exported"
sed -n '/global:/,/local:/p' "$map" | grep -E '^[[:space:]]*[A-Za-z_][A-Za-z0-9_]*;' |
    sed 's/[[:space:];]//g' | sort -u > "$tmp/listed"
if ! diff -u "$tmp/listed" "$tmp/exported"; then
    echo "libApiHV exports differ from $map (- listed only, + exported only)" >&2
    exit 1
fi
test -s "$tmp/listed"
