#!/usr/bin/env python3
# Unchanged incremental of 100,000 files in 10,000 directories: hvkc against hvkserv (store on
# tmpfs) beside the stat-walk floor (find -printf), rsync to a loopback rsync daemon and restic,
# all on the same tree in one run, with hvkc's peak memory per tracked object. Prints figures only.
#
#   bench/incr_bench.py [BUILD_DIR] [--dirs N --files-per-dir M]
#
# restic and rsync are installed from the distribution's packages when missing (needs root).
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import Bench, peak_kb, timed  # noqa: E402


def make_tree(root, dirs, per_dir):
    for d in range(dirs):
        sub = os.path.join(root, "d%02d" % (d % 100), "s%05d" % d)
        os.makedirs(sub)
        for f in range(per_dir):
            with open(os.path.join(sub, "f%02d" % f), "wb") as out:
                out.write(b"x" * (64 + f))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default="build")
    ap.add_argument("--dirs", type=int, default=10000)
    ap.add_argument("--files-per-dir", type=int, default=10)
    a = ap.parse_args()
    b = Bench(a.build, "hvincr.")
    try:
        tree = os.path.join(b.work, "tree")
        make_tree(tree, a.dirs, a.files_per_dir)
        files = a.dirs * a.files_per_dir
        objects = files + a.dirs + min(100, a.dirs) + 1
        print("tree: %d files in %d directories (%d objects) on %s" % (files, a.dirs, objects, b.work))
        # The tree is a file space of its own, so the whole-file-space inventory is used.
        b.start_server("VIRTUALMOUNTPOINT %s\n" % tree)
        print("hvkc first incremental: %.1f s" % b.client("incremental", tree))
        secs = b.client("incremental", tree)
        idle = peak_kb([b.hvkc, "query", "session"], b.env, b.work)
        peak = peak_kb([b.hvkc, "incremental", tree], b.env, b.work)

        fsecs, _ = timed(["find", tree, "-printf", "%s %T@ %m %U %G\n"])
        url = b.rsync_daemon(os.path.join(b.work, "rsyncdst"))
        timed(["rsync", "-a", tree + "/", url])
        rsecs, _ = timed(["rsync", "-a", tree + "/", url])
        renv = b.restic_env()
        timed(["restic", "init"], env=renv)
        timed(["restic", "backup", "-q", tree], env=renv)
        csecs, _ = timed(["restic", "backup", "-q", tree], env=renv)

        print()
        print("unchanged incremental of %d objects" % objects)
        print("  %-26s %8.2f s %10.0f objects/s" % ("stat walk (find -printf)", fsecs, objects / fsecs))
        print("  %-26s %8.2f s %10.0f objects/s  (%.2fx the floor's time)" %
              ("hvkc incremental", secs, objects / secs, secs / fsecs))
        print("  %-26s %8.2f s %10.0f objects/s" % ("rsync to loopback daemon", rsecs, objects / rsecs))
        print("  %-26s %8.2f s %10.0f objects/s" % ("restic backup", csecs, objects / csecs))
        print("  hvkc peak memory %d KB (idle %d KB): %.0f bytes per tracked object" %
              (peak, idle, (peak - idle) * 1024.0 / objects))
        print("targets: within 2x of the floor's time; at most 100 bytes per tracked object")
    finally:
        b.close()


if __name__ == "__main__":
    main()
