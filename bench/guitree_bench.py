#!/usr/bin/env python3
# The GUI's tree models over 100,000 files of 0-8 KB in 1,000 directories on tmpfs: the client
# tree's full load beside the stat walk of find, the server backup tree's full load beside hvkc's
# query of the same objects, and the whole-file-space archive build beside hvkc's archive query;
# seconds, nodes per second, queries and bytes per node, each beside its target, in one run.
# Asserts nothing.
#
#   bench/guitree_bench.py [BUILD_DIR] [--files N --dirs D]
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import figures, make_files, timed, tree_bench_start  # noqa: E402


def main():
    a, b, prog = tree_bench_start("hvguitree.", "guitree_bench")
    try:
        tree = os.path.join(b.work, "tree")
        rng = random.Random(7)
        make_files(tree, a.files, a.dirs, "d%03d", lambda: rng.randint(0, 8192))
        # The tree is a file space of its own, so that every tree starts at its volume.
        b.start_server("VIRTUALMOUNTPOINT %s\nCOMPRESSION NO\n" % tree)
        b.client("incremental", tree + "/", "-subdir=yes")
        b.client("archive", tree + "/*", "-subdir=yes", "-description=BENCH")

        find_s, _ = timed(["sh", "-c", "find '%s' -printf '%%s %%T@\\n' >/dev/null" % tree])
        qb_s, _ = timed([b.hvkc, "query", "backup", tree + "/*", "-subdir=yes"], env=b.env, cwd=b.work)
        qa_s, _ = timed([b.hvkc, "query", "archive", tree + "/*", "-subdir=yes"], env=b.env, cwd=b.work)

        def run(*args):
            _, text = timed([prog] + [str(x) for x in args], env=b.env, cwd=b.work)
            return figures(text)

        c2 = run("client", tree, 2)
        c0 = run("client", tree, 0)
        sv = run("server", b.port, tree)
        ar = run("archive", b.port, tree, "BENCH")

        print("guitree bench: %d files in %d directories on tmpfs" % (a.files, a.dirs))
        print()
        print("%-44s %9s %11s %9s  %s" % ("load", "seconds", "nodes/s", "ratio", "target"))
        print("%-44s %9.2f %11s %9s  %s" % ("find -printf '%s %T@' (stat-walk floor)", find_s, "", "", ""))
        for label, f, target in (("client tree, style bit 2 (no probe)", c2, 2.0),
                                 ("client tree, subdirectory probe", c0, 3.0)):
            print("%-44s %9.2f %11.0f %8.2fx  <= %.0fx the floor %s" % (
                label, f["seconds"], f["nodes_per_second"], f["seconds"] / find_s, target,
                "MET" if f["seconds"] <= target * find_s else "MISSED"))
        print("%-44s %9.2f %11s %9s" % ("hvkc query backup DIR/* -subdir=yes", qb_s, "", ""))
        print("%-44s %9.2f %11.0f %8.2fx  <= 1.2x the query %s  (%d queries)" % (
            "server backup tree", sv["seconds"], sv["nodes_per_second"], sv["seconds"] / qb_s,
            "MET" if sv["seconds"] <= 1.2 * qb_s else "MISSED", sv["queries"]))
        print("%-44s %9.2f %11s %9s" % ("hvkc query archive DIR/* -subdir=yes", qa_s, "", ""))
        print("%-44s %9.2f %11.0f %8.2fx  (%d records, %.0f bytes per record read)" % (
            "archive tree, whole-file-space build", ar["seconds"], ar["nodes_per_second"], ar["seconds"] / qa_s,
            ar.get("records", 0), ar.get("build_bytes_per_record", 0)))
        print()
        print("%-44s %12s %12s %8s  %s" % ("memory beyond the names' bytes", "pool B/node", "RSS B/node",
                                          "waste", "target"))
        for label, f, target in (("client tree (style 2)", c2, 260), ("client tree (probe)", c0, 260),
                                 ("server backup tree", sv, 310), ("archive tree (built)", ar, 310)):
            pool_ok = f["pool_bytes_per_node_beyond_names"] <= target and f["pool_waste_percent"] < 5
            rss_ok = f["rss_bytes_per_node_beyond_names"] <= target
            print("%-44s %12.0f %12.0f %7.2f%%  <= %d B/node, waste < 5%%: pool %s, RSS %s" % (
                label, f["pool_bytes_per_node_beyond_names"], f["rss_bytes_per_node_beyond_names"],
                f["pool_waste_percent"], target, "MET" if pool_ok else "MISSED", "MET" if rss_ok else "MISSED"))
        print("(the archive tree's RSS includes the build's own list of every record read, freed after it)")
        print()
        print("nodes: client %d, server %d, archive %d" % (c2["nodes"], sv["nodes"], ar["nodes"]))
    finally:
        b.close()


if __name__ == "__main__":
    main()
