#!/usr/bin/env python3
# The find dialog's search over the restore tree of 100,000 files of 1 KB in 1,000 directories
# backed up by hvkc: the search from the file-space root with every file matching (in process, with
# a counting progress callback) and the results' collection and sort, beside hvkc's query of the
# same objects in one stream; seconds, directories loaded, queries, the fill time and the peak
# memory growth per loaded object, each beside its target, in one run. Asserts nothing.
#
#   bench/find_bench.py [BUILD_DIR] [--files N --dirs D]
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import figures, make_files, timed, tree_bench_start  # noqa: E402


def main():
    a, b, prog = tree_bench_start("hvfind.", "find_bench")
    try:
        tree = os.path.join(b.work, "tree")
        make_files(tree, a.files, a.dirs, "d%02d", lambda: 1024)
        b.start_server("VIRTUALMOUNTPOINT %s\nCOMPRESSION NO\n" % tree)
        b.client("incremental", tree + "/", "-subdir=yes")
        ref_s, _ = timed(["sh", "-c", "'%s' query backup '%s/*' -subdir=yes >/dev/null" % (b.hvkc, tree)],
                         env=b.env, cwd=b.work)
        _, text = timed([prog, str(b.port), tree], env=b.env, cwd=b.work)
        f = figures(text)
        if "seconds" not in f:
            raise SystemExit("find_bench failed:\n" + text)
        print("find bench: %d files of 1 KB in %d directories, every file matching" % (a.files, a.dirs))
        print()
        print("%-46s %9s  %s" % ("figure", "value", "target"))
        print("%-46s %9.2f" % ("hvkc query backup DIR/* -subdir=yes (seconds)", ref_s))
        print("%-46s %9.2f  <= 3x the query: %.2fx %s" % (
            "search from the file-space root (seconds)", f["seconds"], f["seconds"] / ref_s,
            "MET" if f["seconds"] <= 3 * ref_s else "MISSED"))
        print("%-46s %9d" % ("directories loaded", f["dirs"]))
        print("%-46s %9d  (%.1f per directory)" % ("queries sent", f["queries"], f["queries"] / max(f["dirs"], 1)))
        print("%-46s %9d  of %d files" % ("matched", f["matched"], f["files"]))
        print("%-46s %9.3f  <= 10%% of the search: %.1f%% %s" % (
            "results fill, collected and sorted (seconds)", f["fill_seconds"],
            100 * f["fill_seconds"] / f["seconds"], "MET" if f["fill_seconds"] <= 0.1 * f["seconds"] else "MISSED"))
        print("%-46s %9.0f  <= 512: %s" % ("peak memory growth per loaded object (bytes)", f["bytes_per_object"],
                                          "MET" if f["bytes_per_object"] <= 512 else "MISSED"))
        print("(the fill is measured in process without drawing; hvk's own fill under Xvfb is not measured here)")
    finally:
        b.close()


if __name__ == "__main__":
    main()
