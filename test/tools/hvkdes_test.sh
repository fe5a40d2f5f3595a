#!/bin/sh
# Drives hvkdes: published CBC answers, the tail rule at every short length, chaining across
# its buffers, password keys, and refusal of malformed hex.
# usage: hvkdes_test.sh HVKDES
set -u
des=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/hvkdes_test.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
cd "$work" || exit 1

failures=0
bad() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

size() { wc -c < "$1" | tr -d ' '; }
hex() { od -An -v -tx1 "$1" | tr -d ' \n'; }

K=0123456789ABCDEF
IV=1234567890ABCDEF

# The FIPS 81 CBC example, and its first 13 bytes: one whole block, then five bytes XORed
# with the encipherment of that block.
printf 'Now is the time for all ' > fips
"$des" -e -k "$K" -i "$IV" < fips > fips.e
[ "$(hex fips.e)" = e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6 ] || bad "FIPS 81 vector: $(hex fips.e)"
"$des" -d -k "$K" -i "$IV" < fips.e > fips.d
cmp -s fips fips.d || bad "FIPS 81 vector does not decipher"
head -c 13 fips > t13
"$des" -e -k "$K" -i "$IV" < t13 > t13.e
[ "$(hex t13.e)" = e5c7cdde872bf27c492ddde5b1 ] || bad "13-byte tail: $(hex t13.e)"
[ "$(cmp -l t13 t13.e | wc -l)" -eq 13 ] || bad "13-byte input: not exactly 13 bytes changed"
"$des" -d -k "$K" -i "$IV" < t13.e > t13.d
cmp -s t13 t13.d || bad "13-byte input does not decipher"

# Every length 0..40, with the given vector and with the default one.
head -c 4096 /dev/zero | "$des" -e -k FEDCBA9876543210 -i 0000000000000000 > noise
n=0
while [ "$n" -le 40 ]; do
    head -c "$n" noise > p
    for iv in "-i $IV" ""; do
        # shellcheck disable=SC2086
        "$des" -e -k "$K" $iv < p > p.e && "$des" -d -k "$K" $iv < p.e > p.d || bad "length $n: exit status"
        [ "$(size p.e)" -eq "$n" ] || bad "length $n: enciphered to $(size p.e) bytes"
        cmp -s p p.d || bad "length $n ($iv): decipher does not restore"
        [ "$n" -eq 0 ] || ! cmp -s p p.e || bad "length $n: enciphering changed nothing"
    done
    n=$((n + 1))
done
# The default vector is a vector of its own, not zeros.
head -c 16 noise > p
"$des" -e -k "$K" < p > a
"$des" -e -k "$K" -i 0000000000000000 < p > b
! cmp -s a b || bad "default vector is all zeros"

# CBC continues across the tool's buffers: the cipher text of a whole is that of its first
# part followed by that of the rest chained from the first part's last block.
head -c 300000 /dev/zero | "$des" -e -k 1111111111111111 -i 0000000000000000 | head -c 200003 > long
"$des" -e -k "$K" -i "$IV" < long > long.e
for split in 8 1000 65536 65544 131072; do
    head -c "$split" long > part1
    tail -c +$((split + 1)) long > part2
    "$des" -e -k "$K" -i "$IV" < part1 > part1.e
    last=$(tail -c 8 part1.e | od -An -v -tx1 | tr -d ' \n')
    "$des" -e -k "$K" -i "$last" < part2 > part2.e
    cat part1.e part2.e | cmp -s - long.e || bad "chaining split at $split differs"
done
"$des" -d -k "$K" -i "$IV" < long.e > long.d
cmp -s long long.d || bad "long input does not decipher"

# Password keys: 16 hex digits, the same every time, case sensitive, usable as -k.
k1=$("$des" -p secret) || bad "-p secret failed"
k2=$("$des" -p secret)
k3=$("$des" -p Secret)
echo "$k1" | grep -q '^[0-9A-F]\{16\}$' || bad "-p printed \"$k1\""
[ "$k1" = "$k2" ] || bad "-p is not deterministic"
[ "$k1" != "$k3" ] || bad "-p folds case"
"$des" -e -k "$k1" < fips > f1 && "$des" -d -k "$k1" < f1 > f2 && cmp -s fips f2 || bad "derived key does not round trip"
"$des" -p "" > out 2> err
[ $? -eq 1 ] && grep -q '^hvkdes: .*empty' err || bad "empty password: $(cat err)"

# Malformed hex and command lines that make no sense: status 2, a message, no output.
for args in "-e -k 0123" "-e -k 0123456789ABCDEG" "-e -k 0123456789ABCDEF0" "-e -k 0x23456789ABCDEF" \
            "-d -k 0123456789ABCDEF -i 12345678" "-d -k 0123456789ABCDEF -i zz34567890ABCDEF" \
            "-e" "-e -d -k 0123456789ABCDEF" "-k 0123456789ABCDEF" "-p x -e" "-e -k" "-q" ""; do
    # shellcheck disable=SC2086
    "$des" $args < fips > out 2> err
    rc=$?
    [ "$rc" -eq 2 ] || bad "arguments \"$args\": exit status $rc"
    grep -q '^hvkdes: ' err || bad "arguments \"$args\": no message"
    [ "$(size out)" -eq 0 ] || bad "arguments \"$args\": wrote output"
done
"$des" -e -k " 123456789ABCDEF" < fips > out 2> err
[ $? -eq 2 ] || bad "key with a space accepted"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "hvkdes: all checks passed"
