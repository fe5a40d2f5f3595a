#!/bin/sh
# Drives hvklzw: round trips at every chunk size and width, and clean refusal of bad streams.
# usage: hvklzw_test.sh HVKLZW HVKDES   (hvkdes makes reproducible pseudo-random data)
set -u
lzw=$1
des=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/hvklzw_test.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
cd "$work" || exit 1

failures=0
bad() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

size() { wc -c < "$1" | tr -d ' '; }

# Pseudo-random bytes that are the same on every run: DES-CBC of zeros.
pseudo() { head -c "$1" /dev/zero | "$des" -e -k 0123456789ABCDEF -i 0000000000000000; }

# Writes the byte value $3 (0..255) at offset $2 of file $1.
poke() { printf "$(printf '\\%03o' "$3")" | dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null; }
peek() { od -An -tu1 -j "$2" -N 1 "$1" | tr -d ' '; }

# A run that refused its input must say why and must not be a sanitizer's or a signal's end.
refused() { # what status-wanted stderr-file status-got
    if [ "$4" -ne "$2" ]; then
        bad "$1: exit status $4, want $2"
    elif ! grep -q '^hvklzw: ' "$3" || grep -q -e 'Sanitizer' -e 'runtime error' "$3"; then
        bad "$1: no clean message: $(head -c 300 "$3")"
    fi
}

: > empty
printf 'x' > one
pseudo 150000 > random            # fills and clears the table many times at every width
yes abcabcabd | head -c 300000 > repetitive
head -c 200000 /dev/zero > zeros
# 3 MB of text (a hex dump) around a stretch of noise: width changes, clears, long runs.
pseudo 1048576 > noise
od -An -v -tx1 noise > dump
head -c 1048576 dump > big
cat noise >> big
tail -c +1048577 dump | head -c 1048576 >> big
[ "$(size big)" -eq 3145728 ] || bad "big corpus is $(size big) bytes"

for f in empty one random repetitive zeros big; do
    for b in 9 10 11 12 13 14 15 16; do
        for s in 1 7 4096 1048576; do
            if ! "$lzw" -c -b "$b" -s "$s" < "$f" > "$f.z" 2> err; then
                bad "$f -b $b -s $s: compress failed: $(cat err)"
                continue
            fi
            # Buffer sizes must not change the stream.
            if [ "$s" -eq 1 ]; then
                cp "$f.z" "$f.z1"
            elif ! cmp -s "$f.z" "$f.z1"; then
                bad "$f -b $b: stream with -s $s differs from -s 1"
            fi
            if ! "$lzw" -d -s "$s" < "$f.z" > "$f.out" 2> err; then
                bad "$f -b $b -s $s: expand failed: $(cat err)"
            elif ! cmp -s "$f" "$f.out"; then
                bad "$f -b $b -s $s: round trip differs"
            fi
        done
        # The writer stops at 12 bits and says so in the header.
        if [ "$f" = empty ]; then
            [ "$(size "$f.z")" -eq 0 ] || bad "empty input gave a non-empty stream"
        else
            want=$((0xC0 + (b < 12 ? b : 12)))
            [ "$(peek "$f.z" 2)" -eq "$want" ] || bad "$f -b $b: flags byte $(peek "$f.z" 2), want $want"
        fi
    done
    [ "$f" = empty ] || [ "$(size "$f.z")" -gt 3 ] || bad "$f: stream too short"
done
[ "$(size repetitive.z)" -lt 20000 ] || bad "repetitive data did not compress: $(size repetitive.z) bytes"

# Damaged headers and streams cut before their first code.
"$lzw" -c -b 12 < big > big12.z
"$lzw" -c -b 9 < random > random9.z
check_refused() { # what file message-pattern [expand options]
    what=$1 file=$2 pattern=$3
    shift 3
    "$lzw" -d "$@" < "$file" > out 2> err
    refused "$what" 1 err $?
    grep -q "$pattern" err || bad "$what: message \"$(cat err)\" lacks \"$pattern\""
}
cp big12.z m; poke m 0 $(($(peek m 0) ^ 0x04))
check_refused "flipped first magic byte" m "not an LZW stream"
cp big12.z m; poke m 1 $(($(peek m 1) ^ 0x80))
check_refused "flipped second magic byte" m "not an LZW stream"
cp big12.z m; poke m 2 $((0xC8))
check_refused "width 8" m "not an LZW stream"
cp big12.z m; poke m 2 $(($(peek m 2) ^ 0x10))
check_refused "width 28" m "wider"
check_refused "12-bit stream into an 11-bit expander" big12.z "wider" -b 11
for n in 1 2 3 4; do
    head -c "$n" random9.z > m
    check_refused "stream cut to $n bytes" m "stream"
done

# Cuts anywhere: the format has no end mark, so a cut at a group boundary reads as a shorter
# stream. Each cut must fail cleanly or give a prefix of the data, and some must fail.
cutfails=0
zsize=$(size random9.z)
for cut in 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 100 1001 4099 77777 $((zsize - 2)) $((zsize - 1)); do
    head -c "$cut" random9.z > m
    "$lzw" -d -s 7 < m > out 2> err
    rc=$?
    if [ "$rc" -ne 0 ]; then
        refused "cut at $cut" 1 err "$rc"
        cutfails=$((cutfails + 1))
    elif [ "$(size out)" -gt "$(size random)" ] || ! cmp -s -n "$(size out)" out random; then
        bad "cut at $cut: output is not a prefix of the data"
    fi
done
[ "$cutfails" -gt 0 ] || bad "no cut stream was refused"

# Flipped bits in the body: LZW has no check value, so the output may just differ, but the
# expander must stay within its tables and end with a status of its own.
for pos in 3 4 5 9 17 40 333 5000 65536 100001 $(( $(size big12.z) - 1 )); do
    for bit in 1 16 128; do
        cp big12.z m
        poke m "$pos" $(($(peek m "$pos") ^ bit))
        "$lzw" -d -s 4093 < m > out 2> err
        rc=$?
        [ "$rc" -eq 0 ] || refused "bit $bit flipped at $pos" 1 err "$rc"
    done
done

# Command lines that make no sense.
for args in "" "-c -d" "-c -s 0" "-c -s 1048577" "-c -s 12x" "-d -s" "-c -b 8" "-c -b 17" "-x" "-c extra"; do
    # shellcheck disable=SC2086
    "$lzw" $args < one > out 2> err
    refused "arguments \"$args\"" 2 err $?
    [ "$(size out)" -eq 0 ] || bad "arguments \"$args\": wrote output"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "hvklzw: all checks passed"
