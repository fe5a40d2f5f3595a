#!/usr/bin/env python3
# Restore throughput: 1 GiB of random data, then 100,000 files of 4 KB, backed up by hvkc to
# hvkserv (store on tmpfs) and restored by hvkc without query and by the classic path, beside
# restic restoring its own backup and rsync copying back from a loopback daemon, all in one run.
# Prints MB/s and files/s; asserts nothing.
#
#   bench/restore_bench.py [BUILD_DIR] [--big-mib N --small-files M]
#
# restic and rsync are installed from the distribution's packages when missing (needs root).
import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import Bench, timed  # noqa: E402


def make_data(work, big_mib, small_files):
    big = os.path.join(work, "big")
    os.makedirs(big)
    part = 64
    for i in range((big_mib + part - 1) // part):
        with open(os.path.join(big, "part%02d" % i), "wb") as f:
            for _ in range(min(part, big_mib - i * part)):
                f.write(os.urandom(1 << 20))
    small = os.path.join(work, "small")
    for d in range((small_files + 999) // 1000):
        sub = os.path.join(small, "dir%03d" % d)
        os.makedirs(sub)
        for n in range(min(1000, small_files - d * 1000)):
            with open(os.path.join(sub, "f%04d" % n), "wb") as f:
                f.write(os.urandom(4096))
    return {"big": big, "small": small}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default="build")
    ap.add_argument("--big-mib", type=int, default=1024)
    ap.add_argument("--small-files", type=int, default=100000)
    a = ap.parse_args()
    b = Bench(a.build, "hvrestore.")
    try:
        sets = make_data(b.work, a.big_mib, a.small_files)
        b.start_server("TCPWINDOWSIZE 2047\nLARGECOMMBUFFERS YES\nCOMPRESSION NO\n")
        b.ctl("knob", "large-buffers", "on")
        renv = b.restic_env()
        timed(["restic", "init"], env=renv)
        url = b.rsync_daemon(os.path.join(b.work, "rsyncdst"))
        rows = []
        for name, path in sets.items():
            b.client("incremental", path + "/", "-subdir=yes")
            timed(["restic", "backup", "-q", path], env=renv)
            timed(["rsync", "-a", path + "/", url + name + "/"])
            size = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(path) for f in fs)
            count = sum(len(fs) for _, _, fs in os.walk(path))
            figures = {}
            out = os.path.join(b.work, "out")
            for label, extra in (("hvkc restore (no query)", ()),
                                 ("hvkc restore (classic)", ("classic",))):
                shutil.rmtree(out, ignore_errors=True)
                os.makedirs(out)
                if extra:
                    b.ctl("knob", "function-map-bit6", "off")
                figures[label] = b.client("restore", path + "/*", out + "/", "-subdir=yes",
                                          "-replace=all")
                if extra:
                    b.ctl("knob", "function-map-bit6", "on")
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            figures["restic restore"], _ = timed(["restic", "restore", "latest", "--target", out,
                                                   "--include", path], env=renv)
            shutil.rmtree(out, ignore_errors=True)
            figures["rsync from loopback daemon"], _ = timed(["rsync", "-a", url + name + "/", out + "/"])
            rows.append((name, size, count, figures))
        print()
        for name, size, count, figures in rows:
            print("%s: %d files, %.1f MiB" % (name, count, size / 1048576.0))
            for label, secs in figures.items():
                print("  %-28s %8.2f s %9.1f MB/s %9.0f files/s" %
                      (label, secs, size / 1e6 / secs, count / secs))
            print("  hvkc (no query) / restic: %.2fx" %
                  (figures["restic restore"] / figures["hvkc restore (no query)"]))
        print("target: at least 1.5x restic's MB/s")
    finally:
        b.close()


if __name__ == "__main__":
    main()
