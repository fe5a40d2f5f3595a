#!/usr/bin/env python3
# Backup through libApiHV beside hvkc selective of the same tree, against one hvkserv with its store
# on tmpfs: 1 GiB of random data in 16 files of 64 MiB, then 100,000 files of 4 KB; then the restore
# of the same data through libApiHV (api_get_bench: lists of 4080 ids, 1 MiB buffers, files written
# to tmpfs) beside hvkc restore into tmpfs, the best of three turns each. Prints MB/s and objects/s
# of both sides and their ratio.
# Prints figures only.
#
#   bench/api_bench.py [BUILD_DIR] [--big-files N --big-mib M --small-files K]
import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import Bench, timed  # noqa: E402


def make_tree(root, count, size, per_dir):
    for i in range(count):
        sub = os.path.join(root, "d%04d" % (i // per_dir))
        os.makedirs(sub, exist_ok=True)
        with open(os.path.join(sub, "f%06d" % i), "wb") as out:
            left = size
            while left > 0:
                n = min(left, 1 << 20)
                out.write(os.urandom(n))
                left -= n


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default="build")
    ap.add_argument("--big-files", type=int, default=16)
    ap.add_argument("--big-mib", type=int, default=64)
    ap.add_argument("--small-files", type=int, default=100000)
    a = ap.parse_args()
    b = Bench(a.build, "hvapi.", tools=False)
    sender = os.path.join(b.build, "bench", "api_send_bench")
    getter = os.path.join(b.build, "bench", "api_get_bench")
    for tool in (sender, getter):
        if not os.access(tool, os.X_OK):
            raise SystemExit("build first: ninja -C %s api_send_bench api_get_bench" % b.build)
    try:
        b.start_server()
        # A file space per set: the restore of one set must not find the other's objects.
        b.ctl("filespace", "add", "BENCH", "/apibig", "API:T")
        b.ctl("filespace", "add", "BENCH", "/apismall", "API:T")
        pwfile = os.path.join(b.work, "pw")
        with open(os.open(pwfile, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
            f.write("secret\n")
        env = dict(b.env, HVKI_DIR=b.work, HVKI_CONFIG=os.path.join(b.work, "hvk.opt"),
                   HVKI_LOG=b.work)
        sets = [("%d MiB in %d files" % (a.big_files * a.big_mib, a.big_files), a.big_files, a.big_mib << 20, 4,
                 "/apibig"),
                ("%d files of 4 KB" % a.small_files, a.small_files, 4096, 1000, "/apismall")]
        for label, count, size, per_dir, fs in sets:
            tree = os.path.join(b.work, "tree%d" % size)
            make_tree(tree, count, size, per_dir)
            secs_api, out = timed([sender, pwfile, fs, tree], env=env, cwd=b.work)
            fields = out.split()
            api_bytes = int(fields[fields.index("bytes") + 1])
            api_objs = int(fields[fields.index("objects") + 1])
            api_secs = float(fields[fields.index("seconds") + 1])
            hvkc_secs = b.client("selective", tree + "/", "-subdir=yes")
            mb = count * size / 1e6
            print()
            print(label)
            print("  %-22s %8.2f s %9.1f MB/s %9.0f objects/s" %
                  ("libApiHV", api_secs, api_bytes / 1e6 / api_secs, api_objs / api_secs))
            print("  %-22s %8.2f s %9.1f MB/s %9.0f objects/s" %
                  ("hvkc selective", hvkc_secs, mb / hvkc_secs, count / hvkc_secs))
            print("  %-22s %8.2fx MB/s, %.2fx objects/s  (target: at least 0.9x)" %
                  ("API / hvkc", (api_bytes / api_secs) / (count * size / hvkc_secs),
                   (api_objs / api_secs) / (count / hvkc_secs)))
            print("  (the API run took %.2f s with its sign-on)" % secs_api)

            # The two restores take turns, three times each, and the best of each counts: the
            # machine's other work moves single runs by a fifth.
            out = os.path.join(b.work, "out")
            get_secs = rest_secs = None
            for _ in range(3):
                shutil.rmtree(out, ignore_errors=True)
                secs_get, got = timed([getter, pwfile, fs, out], env=env, cwd=b.work)
                fields = got.split()
                get_bytes = int(fields[fields.index("bytes") + 1])
                get_objs = int(fields[fields.index("objects") + 1])
                one = float(fields[fields.index("seconds") + 1])
                get_secs = one if get_secs is None else min(get_secs, one)
                shutil.rmtree(out, ignore_errors=True)
                os.makedirs(out)
                one = b.client("restore", tree + "/*", out + "/", "-subdir=yes", "-replace=all")
                rest_secs = one if rest_secs is None else min(rest_secs, one)
            shutil.rmtree(out, ignore_errors=True)
            print("  %-22s %8.2f s %9.1f MB/s %9.0f objects/s" %
                  ("libApiHV restore", get_secs, get_bytes / 1e6 / get_secs, get_objs / get_secs))
            print("  %-22s %8.2f s %9.1f MB/s %9.0f objects/s" %
                  ("hvkc restore", rest_secs, mb / rest_secs, count / rest_secs))
            print("  %-22s %8.2fx MB/s, %.2fx objects/s  (target: at least 0.9x)" %
                  ("API / hvkc restore", (get_bytes / get_secs) / (count * size / rest_secs),
                   (get_objs / get_secs) / (count / rest_secs)))
            print("  (best of three runs each; the last API restore took %.2f s with its sign-on)" %
                  secs_get)
            if get_bytes != count * size or get_objs != count:
                print("  the API restore got %d bytes in %d objects of %d in %d" %
                      (get_bytes, get_objs, count * size, count))
            shutil.rmtree(tree, ignore_errors=True)
    finally:
        b.close()


if __name__ == "__main__":
    main()
