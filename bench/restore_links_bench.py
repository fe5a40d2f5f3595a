#!/usr/bin/env python3
# Restoring hard links and the system calls of a small restored file: trees of N small files
# (10k, 20k, 40k), plain and with a second name for every file, backed up by hvkc to hvkserv and
# restored by hvkc (best of R runs); then one plain restore under strace -f -c, its file calls
# counted per restored file. Prints seconds, the linked/plain ratio and the calls; asserts
# nothing.
#
#   bench/restore_links_bench.py [BUILD_DIR] [--sizes 10000,20000,40000] [--runs R]
#                                [--bytes B] [--disk DIR] [--no-strace]
#
# The store and the trees are on tmpfs unless --disk names a directory to work in.
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import Bench  # noqa: E402

# Calls on files and directories; the session's socket calls are not the file's.
FILE_CALLS = {"openat", "open", "openat2", "creat", "close", "write", "pwrite64", "writev",
              "linkat", "link", "renameat", "renameat2", "rename", "unlinkat", "unlink",
              "stat", "lstat", "fstat", "newfstatat", "statx", "access", "faccessat",
              "faccessat2", "fchown", "fchownat", "lchown", "chown", "fchmod", "fchmodat",
              "chmod", "utimensat", "futimesat", "utimes", "geteuid", "getegid", "getuid",
              "getgid", "mkdir", "mkdirat", "fsync", "fdatasync", "ftruncate", "lseek",
              "fgetxattr", "fsetxattr", "getxattr", "setxattr", "lgetxattr", "lsetxattr",
              "umask", "fcntl"}


def make_tree(top, files, linked, size):
    per = 1000
    payload = b"x" * size
    for d in range((files + per - 1) // per):
        sub = os.path.join(top, "d%03d" % d)
        os.makedirs(sub)
        for n in range(min(per, files - d * per)):
            p = os.path.join(sub, "f%04d" % n)
            with open(p, "wb") as f:
                f.write(payload)
            if linked:
                os.link(p, os.path.join(sub, "g%04d" % n))


def restore(b, src, out):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    return b.client("restore", src + "/*", out + "/", "-subdir=yes", "-replace=all")


def strace_counts(b, src, out):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    log = os.path.join(b.work, "strace.txt")
    p = subprocess.run(["strace", "-f", "-c", "-o", log, b.hvkc, "restore", src + "/*",
                        out + "/", "-subdir=yes", "-replace=all"], env=b.env, cwd=b.work,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if p.returncode != 0:
        raise SystemExit("restore under strace failed with %d" % p.returncode)
    calls = {}
    with open(log) as f:
        for line in f:
            m = re.match(r"^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?(\w+)\s*$", line)
            if m:
                calls[m.group(2)] = int(m.group(1))
    return calls


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default="build")
    ap.add_argument("--sizes", default="10000,20000,40000")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--bytes", type=int, default=100, help="bytes per file")
    ap.add_argument("--disk", help="work here instead of on tmpfs")
    ap.add_argument("--no-strace", action="store_true")
    a = ap.parse_args()
    sizes = [int(s) for s in a.sizes.split(",")]
    b = Bench(a.build, "hvlinks.", tools=False)
    if a.disk:
        shutil.rmtree(b.work, ignore_errors=True)
        b.work = tempfile.mkdtemp(prefix="hvlinks.", dir=a.disk)
    try:
        b.start_server("COMPRESSION NO\n")
        out = os.path.join(b.work, "out")
        rows = []
        for n in sizes:
            times = {}
            for kind in ("plain", "linked"):
                src = os.path.join(b.work, "%s%d" % (kind, n))
                make_tree(src, n, kind == "linked", a.bytes)
                b.client("incremental", src + "/", "-subdir=yes")
                times[kind] = min(restore(b, src, out) for _ in range(a.runs))
            rows.append((n, times))
        print()
        print("%8s %10s %10s %8s" % ("files", "plain s", "linked s", "ratio"))
        for n, t in rows:
            print("%8d %10.2f %10.2f %7.2fx" % (n, t["plain"], t["linked"],
                                                t["linked"] / t["plain"]))
        if len(rows) > 1:
            (n0, t0), (n1, t1) = rows[0], rows[-1]
            print("growth %dk -> %dk: plain %.2fx, linked %.2fx (files %.1fx)" %
                  (n0 // 1000, n1 // 1000, t1["plain"] / t0["plain"],
                   t1["linked"] / t0["linked"], n1 / n0))
        print("target: linked within 1.5x of plain at the largest size, linear growth")
        if not a.no_strace and shutil.which("strace"):
            n = sizes[-1]
            calls = strace_counts(b, os.path.join(b.work, "plain%d" % n), out)
            dirs = (n + 999) // 1000
            files = sum(v for k, v in calls.items() if k in FILE_CALLS)
            top = sorted(((v, k) for k, v in calls.items() if k in FILE_CALLS), reverse=True)
            print()
            print("strace -f -c, plain restore of %d files in %d directories:" % (n, dirs))
            print("  file calls %d: %.2f per file (%s)" %
                  (files, files / n, ", ".join("%s %.2f" % (k, v / n) for v, k in top[:12])))
            print("  all calls %d: %.2f per file" % (sum(calls.values()),
                                                     sum(calls.values()) / n))
            print("target: at most 6 file calls per small file")
    finally:
        b.close()


if __name__ == "__main__":
    main()
