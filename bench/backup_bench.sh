#!/bin/sh
# Backup throughput: 1 GiB of random data, then 100,000 files of 4 KB, sent by txndriver through
# the transaction list to hvkserv (store on tmpfs), beside restic and rsync backing up the same
# data in the same run. Prints MB/s and files/s; asserts nothing.
#
#   bench/backup_bench.sh [BUILD_DIR]      (default: build)
#
# restic and rsync are installed from the distribution's packages when missing (needs root).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build=$top/$build ;; esac
hvkserv=$build/server/hvkserv
driver=$build/test/tools/txndriver/txndriver
[ -x "$hvkserv" ] && [ -x "$driver" ] || {
    echo "build hvkserv and txndriver first: ninja -C $build hvkserv txndriver" >&2
    exit 2
}

need=""
command -v restic >/dev/null 2>&1 || need="$need restic"
command -v rsync >/dev/null 2>&1 || need="$need rsync"
if [ -n "$need" ]; then
    echo "installing$need" >&2
    apt-get install -y -q $need >/dev/null || { apt-get update -q >/dev/null && apt-get install -y -q $need >/dev/null; }
fi

shm=/dev/shm
work=$(mktemp -d "$shm/hvbackup.XXXXXX")
srvpid=""
cleanup() {
    [ -n "$srvpid" ] && kill "$srvpid" 2>/dev/null && wait "$srvpid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

now() { date +%s.%N; }
rate() { awk -v n="$1" -v a="$2" -v b="$3" 'BEGIN { t = b - a; if (t <= 0) t = 1e-9; printf "%.1f", n / t }'; }
secs() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

echo "preparing data in $work" >&2
mkdir -p "$work/big/data" "$work/small/data"
i=0
while [ $i -lt 16 ]; do
    head -c 67108864 /dev/urandom > "$work/big/data/part$i"
    i=$((i + 1))
done
python3 - "$work/small/data" <<'EOF'
import os, sys
root = sys.argv[1]
for d in range(100):
    sub = os.path.join(root, "dir%03d" % d)
    os.mkdir(sub)
    for f in range(1000):
        with open(os.path.join(sub, "f%04d" % f), "wb") as out:
            out.write(os.urandom(4096))
EOF
bigbytes=$((16 * 67108864))
smallfiles=100000
mb=$(awk -v b=$bigbytes 'BEGIN { print b / 1048576 }')

# hvkserv with its store on tmpfs.
"$hvkserv" run --store "$work/store" --port 0 > "$work/port" 2> "$work/server.log" &
srvpid=$!
for _ in 1 2 3 4 5 6 7 8 9 10; do
    [ -s "$work/port" ] && break
    sleep 0.2
done
port=$(sed -n 's/^port //p' "$work/port")
"$hvkserv" ctl --store "$work/store" node add BENCH secret >/dev/null
"$hvkserv" ctl --store "$work/store" knob large-buffers on >/dev/null

runDriver() {  # data set, TCPWINDOWSIZE in KB: prints the start and end times
    a=$(now)
    "$driver" --port "$port" --node BENCH --password secret --large --summary-only \
        --tcp-window-kb "$2" --fs "$work/$1" data > "$work/driver-$1.out"
    b=$(now)
    tail -1 "$work/driver-$1.out" >&2
    echo "$a $b"
}

runRestic() {
    export RESTIC_PASSWORD=bench RESTIC_REPOSITORY="$work/restic-$1"
    restic init -q >/dev/null
    comp=""
    restic backup --help 2>/dev/null | grep -q -- '--compression' && comp="--compression off"
    a=$(now)
    # shellcheck disable=SC2086
    (cd "$work/$1" && restic backup -q $comp data >/dev/null)
    b=$(now)
    rm -rf "$RESTIC_REPOSITORY"
    echo "$a $b"
}

runRsync() {
    a=$(now)
    rsync -a "$work/$1/data" "$work/rsync-$1/"
    b=$(now)
    rm -rf "$work/rsync-$1"
    echo "$a $b"
}

echo
echo "backup of 1 GiB of random data (16 files of 64 MiB), uncompressed"
set -- $(runDriver big 32); echo "  txndriver -> hvkserv  $(secs $1 $2) s  $(rate $mb $1 $2) MB/s  (TCPWINDOWSIZE 32, the default)"
set -- $(runDriver big 2047); echo "  txndriver -> hvkserv  $(secs $1 $2) s  $(rate $mb $1 $2) MB/s  (TCPWINDOWSIZE 2047)"
hv=$(rate $mb $1 $2)
set -- $(runRestic big); echo "  restic                $(secs $1 $2) s  $(rate $mb $1 $2) MB/s"
rs=$(rate $mb $1 $2)
set -- $(runRsync big);  echo "  rsync                 $(secs $1 $2) s  $(rate $mb $1 $2) MB/s"
awk -v h="$hv" -v r="$rs" 'BEGIN { printf "  txndriver / restic    %.2fx with TCPWINDOWSIZE 2047 (target 1.5x)\n", h / r }'

echo
echo "backup of 100,000 files of 4 KB (100 directories)"
set -- $(runDriver small 2047); echo "  txndriver -> hvkserv  $(secs $1 $2) s  $(rate $smallfiles $1 $2) files/s"
set -- $(runRestic small); echo "  restic                $(secs $1 $2) s  $(rate $smallfiles $1 $2) files/s"
set -- $(runRsync small);  echo "  rsync                 $(secs $1 $2) s  $(rate $smallfiles $1 $2) files/s"
