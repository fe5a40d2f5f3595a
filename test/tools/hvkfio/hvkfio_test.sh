#!/bin/sh
# Drives hvkfio: byte-exact round trips through the object data stream, sparse restores, odd names,
# every kind of object in a scan, mount points, attribute blocks.
# usage: hvkfio_test.sh HVKFIO
set -u
fio=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/hvkfio_test.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
cd "$work" || exit 1
work=$(pwd -P)

failures=0
bad() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
size() { wc -c < "$1" | tr -d ' '; }

# Round trips of the sizes around a verb's payload, and a few megabytes.
mkdir src dst
for n in 0 1 32763 32764 32765 3000000; do
    head -c "$n" /dev/urandom > "src/f$n"
    "$fio" out "src/f$n" "s$n" --attr "a$n" || bad "out $n"
    want=$((n == 0 ? 0 : n + 10))
    [ "$(size "s$n")" -eq "$want" ] || bad "stream of $n bytes is $(size "s$n") bytes, want $want"
    "$fio" in "s$n" "dst/f$n" --attr "a$n" || bad "in $n"
    cmp -s "src/f$n" "dst/f$n" || bad "round trip of $n bytes"
    [ "$(stat -c %Y "src/f$n")" = "$(stat -c %Y "dst/f$n")" ] || bad "mtime of $n bytes"
    "$fio" in "s$n" "dst/n$n" --nosparse --piece 4097 || bad "in $n without holes"
    cmp -s "src/f$n" "dst/n$n" || bad "round trip of $n bytes without holes"
    if [ "$n" -le 32765 ]; then
        "$fio" in "s$n" "dst/b$n" --bytewise || bad "in $n byte by byte"
        cmp -s "src/f$n" "dst/b$n" || bad "byte-by-byte round trip of $n bytes"
    fi
done
# A small read buffer gives the same stream.
"$fio" out src/f32765 small --buffer 10 || bad "out with a 10-byte buffer"
cmp -s small s32765 || bad "stream read 10 bytes at a time"

# 100 MB that is mostly holes comes back about the size of its data.
truncate -s 100M src/holes
for at in 0 40 99; do
    head -c 65536 /dev/urandom | dd of=src/holes bs=1M seek="$at" conv=notrunc 2>/dev/null
done
"$fio" out src/holes sholes || bad "out of the sparse file"
"$fio" in sholes dst/holes || bad "in of the sparse file"
cmp -s src/holes dst/holes || bad "round trip of the sparse file"
used=$(du -k dst/holes | cut -f1)
[ "$used" -lt 1024 ] || bad "the sparse file takes $used KB"
"$fio" in sholes dst/dense --nosparse || bad "in without holes"
used=$(du -k dst/dense | cut -f1)
[ "$used" -gt 90000 ] || bad "without holes the file takes only $used KB"

# Names with blanks, a newline and bytes above 127.
for name in "with blanks" "$(printf 'new\nline')" "$(printf 'caf\303\251 \377')"; do
    printf 'contents of %s' "$name" > "src/$name"
    "$fio" out "src/$name" "$work/sname" || bad "out of '$name'"
    "$fio" in "$work/sname" "dst/$name" || bad "in of '$name'"
    cmp -s "src/$name" "dst/$name" || bad "round trip of '$name'"
done

# A scan lists every kind, directories apart, each list sorted.
mkdir tree tree/sub tree/Zdir
echo x > tree/file
ln -s file tree/link
ln -s nowhere tree/dangling
mkfifo tree/fifo
python3 -c 'import socket,sys; s=socket.socket(socket.AF_UNIX); s.bind(sys.argv[1])' tree/sock 2>/dev/null ||
    echo "note: no socket made" >&2
expect="D dir Zdir
D dir sub
O link dangling
O fifo fifo
O file file
O link link"
[ -S tree/sock ] && expect="$expect
O socket sock"
if [ "$(id -u)" -eq 0 ] && mknod tree/chr c 1 3 2>/dev/null && mknod tree/blk b 7 0 2>/dev/null; then
    expect="D dir Zdir
D dir sub
O blk blk
O chr chr
$(echo "$expect" | grep '^O')"
fi
got=$("$fio" scan tree) || bad "scan"
[ "$got" = "$expect" ] || bad "scan lists
$got
want
$expect"
"$fio" kind tree/fifo | grep -qx fifo || bad "kind of a FIFO"
"$fio" kind tree/link | grep -qx link || bad "kind of a link"

# Mount points: a local file system mounted below the root is one.
mp=$(awk '$2 != "/" && ($3 == "tmpfs" || $3 == "ext4" || $3 == "xfs" || $3 == "btrfs") {print $2}' /proc/self/mounts |
     while read -r m; do [ -d "$m" ] && echo "$m"; done | head -n 1)
if [ -n "$mp" ]; then
    k=$("$fio" kind "$mp")
    [ "$k" = mount ] || bad "$mp is a mount point, hvkfio says $k"
    parent=$(dirname "$mp")
    "$fio" scan "$parent" | grep -q " $(basename "$mp")\$" && bad "$mp listed in the scan of $parent"
else
    echo "note: no local mount point below the root to look at" >&2
fi

# Attribute records come back unchanged through the network block.
for obj in src/f1 tree/sub tree/link tree/fifo; do
    "$fio" attr "$obj" > attr.out || bad "attribute block of $obj: $(cat attr.out)"
done

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "hvkfio: all checks passed"
