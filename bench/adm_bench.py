#!/usr/bin/env python3
# Administrator answers: hvkadmc lists a catalogue of 1,000 and then 10,000 seeded nodes from
# hvkserv (store on tmpfs) as comma-delimited values into /dev/null. Prints the seconds (median of
# the runs) and the client's peak resident memory for both counts, their differences beside the
# targets, and the same listing as a table into a pipe and with answer verbs cut into 64-byte
# pieces, and the system calls the client makes per row it writes into a pipe (by strace -c, when
# strace is installed). Asserts nothing.
#
#   bench/adm_bench.py [BUILD_DIR] [--runs N]
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import peak_kb  # noqa: E402

COUNTS = (1000, 10000)
TARGET_SECONDS = 1.0        # at 10,000 nodes
TARGET_GROWTH_KB = 1024     # peak at 10,000 nodes above the peak at 1,000
TARGET_CALLS_PER_ROW = 0.1  # writes and status look-ups of the client per row into a pipe


def seconds(args, env, cwd, runs):
    """Median seconds of runs of args with standard output to /dev/null; a failure ends the bench."""
    times = []
    for _ in range(runs):
        t0 = time.monotonic()
        p = subprocess.run(args, env=env, cwd=cwd, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE)
        times.append(time.monotonic() - t0)
        if p.returncode != 0:
            sys.stderr.write(p.stderr.decode(errors="replace")[-3000:])
            raise SystemExit("%s failed with %d" % (args[0], p.returncode))
    return statistics.median(times)


# The name prefixes of the two seeds: the first 1,000 nodes, then those up to 10,000.
PREFIXES = ("BA", "BB")


def rows(args, env, cwd):
    """Lines of one run's output that begin with a seeded node's name: the rows it listed."""
    p = subprocess.run(args, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return sum(1 for line in p.stdout.decode(errors="replace").splitlines()
               if line.startswith(PREFIXES))


def syscalls(args, env, cwd):
    """Calls by name of one run of args (its standard output into a pipe), counted by strace."""
    fd, out = tempfile.mkstemp(prefix="adm-strace-")
    os.close(fd)
    try:
        p = subprocess.run(["strace", "-f", "-c", "-U", "name,calls", "-o", out] + args, env=env,
                           cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if p.returncode != 0:
            raise SystemExit("strace %s failed with %d" % (args[0], p.returncode))
        calls = {}
        for line in open(out):
            f = line.split()
            if len(f) == 2 and f[1].isdigit():
                calls[f[0]] = int(f[1])
        return calls
    finally:
        os.unlink(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default="build")
    ap.add_argument("--runs", type=int, default=5)
    a = ap.parse_args()
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = a.build if os.path.isabs(a.build) else os.path.join(top, a.build)
    hvkadmc = os.path.join(build, "client/adm/hvkadmc")
    hvkserv = os.path.join(build, "server/hvkserv")
    for f in (hvkadmc, hvkserv):
        if not os.access(f, os.X_OK):
            raise SystemExit("build first: ninja -C %s hvkadmc hvkserv" % build)
    base = "/dev/shm" if os.path.isdir("/dev/shm") else None
    work = tempfile.mkdtemp(prefix="adm-bench-", dir=base)
    srv = None
    try:
        store = os.path.join(work, "store")

        def ctl(*args):
            subprocess.run([hvkserv, "ctl", "--store", store] + list(args),
                           stdout=subprocess.DEVNULL, check=True)

        ctl("node", "add", "ADMIN", "secret", "--admin")
        port = random.randint(20000, 32000)
        srv = subprocess.Popen([hvkserv, "run", "--store", store, "--port", str(port)],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if not srv.stdout.readline().startswith(b"port "):
            raise SystemExit("hvkserv did not start")
        os.symlink(os.path.join(build, "holv", "en_US"), os.path.join(work, "en_US"))
        with open(os.path.join(work, "hvk.sys"), "w") as f:
            f.write("SERVERNAME B\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT %d\n" % port)
        with open(os.path.join(work, "hvk.opt"), "w") as f:
            f.write("SERVERNAME B\n")
        env = dict(os.environ, HVK_DIR=work, LANG="C", HVK_CONFIG=os.path.join(work, "hvk.opt"))
        comma = [hvkadmc, "-id=admin", "-password=secret", "-commadelimited", "query", "node"]

        print("hvkadmc -id=admin -password=secret -commadelimited query node > /dev/null")
        print("(seconds: median of %d runs; peak: the client's maximum resident set)" % a.runs)
        print("%7s  %12s  %8s  %8s  %8s" % ("nodes", "seeded in s", "rows", "seconds", "peak KB"))
        seeded = 0
        figures = {}
        for count, prefix in zip(COUNTS, PREFIXES):
            t0 = time.monotonic()
            ctl("node", "seed", str(count - seeded), "--prefix", prefix)
            seed_secs = time.monotonic() - t0
            seeded = count
            listed = rows(comma, env, work)
            secs = seconds(comma, env, work, a.runs)
            kb = peak_kb(comma, env, work)
            figures[count] = (secs, kb)
            print("%7d  %12.2f  %8d  %8.3f  %8d" % (count, seed_secs, listed, secs, kb))
            if listed != count:
                print("        (listed %d rows of %d nodes)" % (listed, count))
        (s1, k1), (s2, k2) = figures[COUNTS[0]], figures[COUNTS[1]]
        print("%7s  %12s  %8s  %+8.3f  %+8d" % ("diff", "", "", s2 - s1, k2 - k1))
        print()
        print("target: under %.1f s at %d nodes: %.3f s, %s"
              % (TARGET_SECONDS, COUNTS[1], s2, "met" if s2 < TARGET_SECONDS else "MISSED"))
        print("target: peak at %d nodes at most %d KB above that at %d: %+d KB, %s"
              % (COUNTS[1], TARGET_GROWTH_KB, COUNTS[0], k2 - k1,
                 "met" if k2 - k1 <= TARGET_GROWTH_KB else "MISSED"))

        print()
        print("Other forms at %d nodes:" % COUNTS[1])
        table = [hvkadmc, "-id=admin", "-password=secret", "q", "node"]
        for split in ("off", "64"):
            if split == "off":
                ctl("knob", "clear")
            else:
                ctl("knob", "adm-split", split)
            for form, args in (("table into a pipe", table), ("comma-delimited", comma)):
                n = rows(args, env, work)
                secs = seconds(args, env, work, a.runs)
                kb = peak_kb(args, env, work)
                print("  %-17s answer verbs %-9s: %6d rows in %.3f s, %8.0f rows/s, peak %d KB"
                      % (form, "full" if split == "off" else split + " bytes", n, secs,
                         n / secs if secs else 0, kb))
        ctl("knob", "clear")

        if shutil.which("strace") is None:
            print("\n(strace not installed: no system-call counts)")
            return
        print()
        print("System calls of the client at %d nodes, output into a pipe (strace -c):" % COUNTS[1])
        print("  %-17s  %7s  %9s  %7s  %7s  %9s" % ("form", "rows", "all calls", "writes", "fstats",
                                                   "w+f / row"))
        worst = 0.0
        for form, args in (("table", table), ("comma-delimited", comma)):
            n = rows(args, env, work)
            c = syscalls(args, env, work)
            writes = c.get("write", 0) + c.get("writev", 0)
            fstats = c.get("fstat", 0) + c.get("newfstatat", 0) + c.get("statx", 0)
            per = (writes + fstats) / n if n else 0.0
            worst = max(worst, per)
            print("  %-17s  %7d  %9d  %7d  %7d  %9.3f" % (form, n, sum(c.values()), writes, fstats, per))
        print("target: at most %.1f writes and status look-ups per row: %.3f, %s"
              % (TARGET_CALLS_PER_ROW, worst, "met" if worst <= TARGET_CALLS_PER_ROW else "MISSED"))
    finally:
        if srv is not None:
            srv.terminate()
            srv.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
