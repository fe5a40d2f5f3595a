#!/usr/bin/env python3
# GUI backup throughput: tree A (100,000 files of 4 KB in 1,000 directories) and tree B (1 GiB in
# 64 files of 16 MiB), both on tmpfs with the hvkserv store on tmpfs, each backed up in one run by
# `hvkc incremental` as one fresh node and through hvk (Xvfb, mwm, the test channel: the file space
# marked, Backup pressed, timed from the click, which the bench sends itself, to the outcome box)
# as another fresh node. Prints
# MB/s and files/s of both, the GUI's ratio to hvkc beside the target (at least 0.9x on both
# trees), and the progress window's status updates and repaints per second. Asserts nothing.
# Needs a build with -DHV_GUI_TEST_CHANNEL=ON.
#
#   bench/guibackup_bench.py [BUILD_DIR] [--small N --dirs D --large N --large-mib M] [--runs R]
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "test", "tools"))
import hvkdrive  # noqa: E402

TARGET_RATIO = 0.9


def make_small(top, files, dirs):
    per = files // dirs
    block = b"s" * 4096
    for d in range(dirs):
        sub = os.path.join(top, "d%02d" % (d // 100), "dir%04d" % d)
        os.makedirs(sub)
        for n in range(per):
            with open(os.path.join(sub, "f%04d" % n), "wb") as f:
                f.write(block)
    return per * dirs, per * dirs * 4096


def make_large(top, files, mib):
    os.makedirs(top)
    piece = os.urandom(1 << 20)
    for n in range(files):
        with open(os.path.join(top, "big%02d.bin" % n), "wb") as f:
            for i in range(mib):
                # Incompressible and different in every MiB.
                f.write(piece[i:] + piece[:i])
    return files, files * mib << 20


class Node:
    """Options of one node in a directory of their own, on the shared server."""

    def __init__(self, work, name, port, tree, catalog):
        self.dir = os.path.join(work, name.lower())
        os.makedirs(self.dir)
        os.symlink(os.path.join(catalog, "en_US"), os.path.join(self.dir, "en_US"))
        with open(os.path.join(self.dir, "hvk.sys"), "w") as f:
            f.write("SERVERNAME B\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT %d\nNODENAME %s\nPASSWORDACCESS prompt\n"
                    "VIRTUALMOUNTPOINT %s\nCOMPRESSION NO\n" % (port, name, tree))
        with open(os.path.join(self.dir, "hvk.opt"), "w") as f:
            f.write("SERVERNAME B\nQUIET\n")
        os.makedirs(os.path.join(self.dir, "home"))
        self.env = dict(os.environ, HVK_DIR=self.dir, HVK_CONFIG=os.path.join(self.dir, "hvk.opt"), LANG="C",
                        HOME=os.path.join(self.dir, "home"))


def hvkc_run(hvkc, node, tree):
    t0 = time.monotonic()
    p = subprocess.run([hvkc, "incremental", tree + "/", "-password=secret"], env=node.env, cwd=node.dir,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    seconds = time.monotonic() - t0
    if p.returncode != 0:
        sys.stderr.write(p.stdout.decode(errors="replace")[-3000:])
        raise SystemExit("hvkc incremental failed with %d" % p.returncode)
    return seconds


def press(h, rect):
    x, y, w, hh = rect
    h.xdotool("mousemove", x + w // 2, y + hh // 2)
    h.xdotool("click", "1")


def row(h, view, name):
    ans = h.ask("row %s %s" % (view, name))
    if not ans or ans[0] == "none":
        raise SystemExit("no row %s in %s" % (name, view))
    p = ans[0].split("|")
    return tuple(int(v) for v in p[6].split()), tuple(int(v) for v in p[7].split()) if p[7] != "-" else None


def gui_run(hvk, display, clicker, node, tree, work, tag):
    h = hvkdrive.Hvk(hvk, display, node.env, ["-password=secret"], work, tag)
    try:
        h.wait_window("res30000", timeout=60)
        h.idle()
        x, y, w, hh = h.where("res30000/res30001")
        press(h, (x, y, hh, hh))
        h.wait_window("res20000", timeout=60)
        h.idle()
        sel, expand = row(h, "res20000/res20001", "Local")
        press(h, (expand[0], expand[1], 1, 1))
        h.idle()
        sel, _ = row(h, "res20000/res20001", tree)
        press(h, (sel[0], sel[1], 1, 1))
        h.idle()
        x, y, w, hh = h.where("res20000/res20005")
        h.xdotool("mousemove", "--sync", x + w // 2, y + hh // 2)
        t0 = clicker.click()
        box = None
        while box is None:
            if h.proc.poll() is not None:
                raise SystemExit("hvk ended during the run")
            for w in h.windows():
                if w[4] and w[0] != "res20200" and h.where("%s/button1" % w[0]):
                    box = w
            if box is None:
                # Each look asks the display about every window, a cost the run shares: look
                # less often as the run grows (the time read stays within 1% of the run).
                time.sleep(min(0.2, max(0.02, (time.monotonic() - t0) / 100)))
        seconds = time.monotonic() - t0
        texts = h.texts(box[0])
        counters = h.ask("counters")[0].split()
        updates, repaints = int(counters[1]), int(counters[3])
        if not any(t.startswith("VEQ5014I") for t in texts):
            raise SystemExit("the GUI run did not complete: %s" % texts)
        return seconds, updates, repaints
    finally:
        h.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default="build")
    ap.add_argument("--small", type=int, default=100000)
    ap.add_argument("--dirs", type=int, default=1000)
    ap.add_argument("--large", type=int, default=64)
    ap.add_argument("--large-mib", type=int, default=16)
    ap.add_argument("--hvk", help="another hvk to run (a profiler's wrapper)")
    ap.add_argument("--runs", type=int, default=1, help="runs of each client on each tree; the median is shown")
    a = ap.parse_args()
    top = os.path.dirname(HERE)
    build = a.build if os.path.isabs(a.build) else os.path.join(top, a.build)
    hvkc = os.path.join(build, "client/clc/hvkc")
    hvk = a.hvk or os.path.join(build, "client/unx/motif/hvk")
    hvkserv = os.path.join(build, "server/hvkserv")
    catalog = os.path.join(build, "holv")
    for f in (hvkc, hvk, hvkserv):
        if not os.access(f, os.X_OK):
            raise SystemExit("build first (with -DHV_GUI_TEST_CHANNEL=ON): %s" % f)
    base = "/dev/shm" if os.path.isdir("/dev/shm") else None
    work = tempfile.mkdtemp(prefix="hvguibackup.", dir=base)
    display = server = clicker = None
    results = []
    try:
        display = hvkdrive.Display(work)
        server = hvkdrive.Server(hvkserv, work)
        clicker = hvkdrive.Clicker(display)
        trees = (("A: %d files of 4 KB in %d directories" % (a.small, a.dirs), "treeA",
                  lambda p: make_small(p, a.small, a.dirs)),
                 ("B: %d files of %d MiB" % (a.large, a.large_mib), "treeB",
                  lambda p: make_large(p, a.large, a.large_mib)))
        for label, name, make in trees:
            tree = os.path.join(work, name)
            files, size = make(tree)
            runs = []
            # The two clients take turns, so that a change of the machine's load meets both.
            for r in range(a.runs):
                cli = Node(work, "%sCLI%d" % (name.upper(), r), server.port, tree, catalog)
                gui = Node(work, "%sGUI%d" % (name.upper(), r), server.port, tree, catalog)
                for n in (cli, gui):
                    server.ctl("node", "add", os.path.basename(n.dir).upper(), "secret")
                subprocess.run(["sync"])
                cli_s = hvkc_run(hvkc, cli, tree)
                subprocess.run(["sync"])
                gui_s, updates, repaints = gui_run(hvk, display, clicker, gui, tree, work, "%s%d" % (name, r))
                runs.append((cli_s, gui_s, updates, repaints))
            cli_s = statistics.median(x[0] for x in runs)
            middle = sorted(runs, key=lambda x: x[1])[(len(runs) - 1) // 2]
            results.append((label, files, size, cli_s, middle[1], middle[2], middle[3]))
            shutil.rmtree(tree, ignore_errors=True)
        print("guibackup bench: %s of each tree on tmpfs, store on tmpfs, each client a fresh node each run" % (
            "one run" if a.runs == 1 else "the median of %d runs" % a.runs))
        print()
        print("%-40s %-5s %9s %9s %10s" % ("tree", "who", "seconds", "MB/s", "files/s"))
        for label, files, size, cli_s, gui_s, updates, repaints in results:
            for who, s in (("hvkc", cli_s), ("hvk", gui_s)):
                print("%-40s %-5s %9.2f %9.1f %10.0f" % (label, who, s, size / s / 1e6, files / s))
        print()
        print("%-40s %8s  %-22s %12s %12s" % ("tree", "ratio", "target", "updates/s", "repaints/s"))
        for label, files, size, cli_s, gui_s, updates, repaints in results:
            ratio = cli_s / gui_s
            print("%-40s %7.2fx  >= %.1fx hvkc: %-6s %12.0f %12.0f" % (
                label, ratio, TARGET_RATIO, "MET" if ratio >= TARGET_RATIO else "MISSED", updates / gui_s,
                repaints / gui_s))
    finally:
        if clicker:
            clicker.close()
        if server:
            server.close()
        if display:
            display.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
