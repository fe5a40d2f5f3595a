#!/usr/bin/env python3
# An unchanged incremental of a tree as a file space of its own and as a directory operand
# (DIR/ -subdir=yes), alone and under load (two runs of the same mode at once, each on its own
# node and copy of the tree), with the client's CPU seconds: best of N, the modes taking
# turns. Prints figures and ratios beside their targets; asserts nothing.
#
#   bench/dirop_bench.py [BUILD_DIR] [--trees nested,include] [--reps N] [--dir DIR]
#
# nested: 10,000 directories of 10 files (110,101 objects); include: a copy of /usr/include.
import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import throughput_bench as tb  # noqa: E402

MAKERS = {
    "nested": lambda r: tb.make_nested(r, 10000, 10),
    "include": lambda r: tb.copy_tree("/usr/include", r),
}


def child_cpu():
    ru = resource.getrusage(resource.RUSAGE_CHILDREN)
    return ru.ru_utime + ru.ru_stime


def runs_at_once(srv, jobs):
    """Starts every (env, args) at once; the seconds until the last one ended and the client
    CPU seconds of all of them."""
    cpu0 = child_cpu()
    t0 = time.monotonic()
    procs = [subprocess.Popen([srv.hvkc] + args, env=env, cwd=srv.base,
                              stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
             for env, args in jobs]
    for p in procs:
        if p.wait() != 0:
            raise SystemExit("hvkc failed with %d" % p.returncode)
    return time.monotonic() - t0, child_cpu() - cpu0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default="build")
    ap.add_argument("--trees", default="nested,include")
    ap.add_argument("--reps", type=int, default=5)
    ap.add_argument("--dir", default="/var/tmp", help="where the trees and the store go")
    a = ap.parse_args()
    base = tempfile.mkdtemp(prefix="hvdirop.", dir=a.dir)
    srv = tb.Server(os.path.abspath(a.build), base)
    try:
        srv.start()
        for name in a.trees.split(","):
            paths = []
            for i in range(2):
                p = os.path.join(base, "%s%d" % (name, i))
                MAKERS[name](p)
                paths.append(p)
            objects, _ = tb.count(paths[0])
            print("%s: %d objects, store and trees in %s (%s)" %
                  (name, objects, a.dir, tb.fs_type(base)))
            jobs = {}
            for mode in ("file space", "directory"):
                jobs[mode] = []
                for i, p in enumerate(paths):
                    fs = mode == "file space"
                    env = srv.client_env("%s%s%d" % ("FS" if fs else "DIR", name.upper(), i),
                                         p if fs else None)
                    jobs[mode].append((env, ["incremental", p] if fs else
                                       ["incremental", p + "/", "-subdir=yes"]))
                for job in jobs[mode]:
                    runs_at_once(srv, [job])        # the first backup
            # The modes take turns, so that a change in the machine's load meets both.
            runs = {(mode, n): [] for mode in jobs for n in (1, 2)}
            for _ in range(a.reps):
                for mode in jobs:
                    for n in (1, 2):
                        runs[(mode, n)].append(runs_at_once(srv, jobs[mode][:n]))
            res = {}
            for mode in jobs:
                alone = min(runs[(mode, 1)], key=lambda x: x[0])
                loaded = min(runs[(mode, 2)], key=lambda x: x[0])
                res[mode] = (alone, loaded)
                print("  %-11s alone %.3f s (client CPU %.3f s)   two at once %.3f s "
                      "(client CPU %.3f s)   load factor %.2f" %
                      (mode, alone[0], alone[1], loaded[0], loaded[1], loaded[0] / alone[0]))
            fa, fl = res["file space"]
            da, dl = res["directory"]
            print("  directory / file space, alone (time)   %.2f  target <= 1.0" % (da[0] / fa[0]))
            print("  directory / file space, alone (CPU)    %.2f" % (da[1] / fa[1]))
            print("  directory / file space, two at once    %.2f  target <= 1.0" % (dl[0] / fl[0]))
            print("  load factor, directory / file space    %.2f  target <= 1.0" %
                  ((dl[0] / da[0]) / (fl[0] / fa[0])))
    finally:
        srv.stop()
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    main()
