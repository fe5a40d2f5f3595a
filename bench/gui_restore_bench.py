#!/usr/bin/env python3
# The GUI's restore beside hvkc's: 1 GiB of random data, then 100,000 files of 4 KB, backed up
# once by hvkc and restored into fresh directories by hvkc ("<set>/*" OUT/ -subdir=yes) and by hvk
# (the set's directory marked, elsewhere, subtree; timed from the click on OK, which the bench sends
# itself, to the final box through the test channel), without query and, with TESTFLAGS DISABLENQR, the classic way, in one run.
# Prints MB/s and files/s of each program and path and the ratio hvk/hvkc beside the target.
# Needs the build with the test channel (-DHV_GUI_TEST_CHANNEL=ON). Asserts nothing.
#
#   bench/gui_restore_bench.py [BUILD_DIR] [--big-mib N --small-files M] [--runs R]
import argparse
import os
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "test", "tools"))
from benchlib import Bench, timed  # noqa: E402
import hvkdrive  # noqa: E402
from restore_bench import make_data  # noqa: E402

TARGET = 0.9


def hvk_restore(b, display, clicker, hvk, top, name, dest):
    """One restore of top's set name by hvk into dest: seconds from OK to the final box."""
    os.makedirs(dest)
    env = dict(b.env, HOME=os.path.join(b.work, "home"))
    os.makedirs(env["HOME"], exist_ok=True)
    h = hvkdrive.Hvk(hvk, display, env, [], dest, "bench")
    try:
        deadline = time.time() + 60
        while "res30000" not in [w[0] for w in h.windows()]:
            if "res2000" in [w[0] for w in h.windows()]:
                h.type_into("res2000/res2004", "secret")
                h.click("res2000/res2003")
            if time.time() > deadline:
                raise hvkdrive.DriveError("no hub")
            time.sleep(0.1)
        h.idle()
        x, y, w, hgt = h.where("res30000/res30003")
        h.xdotool("mousemove", x + hgt // 2, y + hgt // 2)
        h.xdotool("click", "1")
        h.wait_window("res21000", timeout=60)
        tree = "res21000/res20001"

        def row(label):
            ans = h.ask("row %s %s" % (tree, label), timeout=120)
            if not ans or ans[0] == "none":
                raise hvkdrive.DriveError("no row %s: %s" % (label, h.ask("rows " + tree)))
            p = ans[0].split("|")
            return {"sel": tuple(int(v) for v in p[6].split()), "tree": tuple(int(v) for v in p[7].split())}

        fs = row(top)
        h.xdotool("mousemove", *fs["tree"])
        h.xdotool("click", "1")
        h.idle(timeout=120)
        mark = row("/" + name)["sel"]
        h.xdotool("mousemove", *mark)
        h.xdotool("click", "1")
        h.idle(timeout=120)
        h.click("res21000/res21002")
        h.wait_window("res21200")
        h.click("res21200/res21201#1")
        h.click("res21200/res21202#2")
        x, y, w, hgt = h.where("res21200/res21207")
        h.xdotool("mousemove", "--sync", x + w // 2, y + hgt // 2)
        start = clicker.click()
        # The channel's window list is answered at each status update.
        while True:
            shells = []
            for line in h.ask("windows", timeout=600):
                parts = line.split("|")
                if len(parts) == 5:
                    shells.append((parts[0], parts[1], int(parts[2]), None, parts[4] == "modal"))
            if any(s[4] and s[0] not in ("res21400", "res21200", "res21000") for s in shells):
                break
            # Each look asks the display about every window, a cost the run shares: look less
            # often as the run grows (the time read stays within 1% of the run).
            time.sleep(min(0.2, max(0.02, (time.monotonic() - start) / 100)))
        seconds = time.monotonic() - start
        texts = []
        for s in h.windows():
            if s[4] and s[0] not in ("res21400", "res21200", "res21000"):
                texts = h.texts(s[0])
        if not any("The restore is complete" in t for t in texts):
            raise hvkdrive.DriveError("hvk's restore did not complete: %s" % texts)
        return seconds
    finally:
        h.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default="build")
    ap.add_argument("--big-mib", type=int, default=1024)
    ap.add_argument("--small-files", type=int, default=100000)
    ap.add_argument("--hvk", help="another hvk to run (a profiler's wrapper)")
    ap.add_argument("--runs", type=int, default=1, help="runs of each program and path; the median is shown")
    a = ap.parse_args()
    b = Bench(a.build, "hvguirest.", tools=False)
    hvk = a.hvk or os.path.join(b.build, "client/unx/motif/hvk")
    if not os.access(hvk, os.X_OK):
        raise SystemExit("build first: ninja -C %s hvk (with -DHV_GUI_TEST_CHANNEL=ON)" % b.build)
    display = clicker = None
    try:
        top = os.path.join(b.work, "data")
        os.makedirs(top)
        sets = make_data(top, a.big_mib, a.small_files)
        options = "TCPWINDOWSIZE 2047\nLARGECOMMBUFFERS YES\nCOMPRESSION NO\nVIRTUALMOUNTPOINT %s\n" % top
        b.start_server(options)
        b.ctl("knob", "large-buffers", "on")
        display = hvkdrive.Display(b.work)
        clicker = hvkdrive.Clicker(display)
        sysfile = os.path.join(b.work, "hvk.sys")
        plain = open(sysfile).read()
        rows = []
        for name, path in sets.items():
            b.client("incremental", path + "/", "-subdir=yes")
            size = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(path) for f in fs)
            count = sum(len(fs) for _, _, fs in os.walk(path))
            for label, flags in (("no query", ""), ("classic", "TESTFLAGS DISABLENQR\n")):
                with open(sysfile, "w") as f:
                    f.write(plain + flags)
                cli_runs, gui_runs = [], []
                # The two programs take turns, so that a change of the machine's load meets both.
                for _ in range(a.runs):
                    out = os.path.join(b.work, "out-hvkc")
                    shutil.rmtree(out, ignore_errors=True)
                    os.makedirs(out)
                    cli_runs.append(b.client("restore", path + "/*", out + "/", "-subdir=yes", "-replace=all"))
                    shutil.rmtree(out, ignore_errors=True)
                    dest = os.path.join(b.work, "out-hvk")
                    shutil.rmtree(dest, ignore_errors=True)
                    gui_runs.append(hvk_restore(b, display, clicker, hvk, top, name, dest))
                    shutil.rmtree(dest, ignore_errors=True)
                rows.append((name, label, size, count, statistics.median(cli_runs), statistics.median(gui_runs)))
            with open(sysfile, "w") as f:
                f.write(plain)
        print()
        if a.runs > 1:
            print("seconds: the median of %d runs of each, taking turns" % a.runs)
        print("%-6s %-9s %-5s %9s %10s %10s %7s  %s" % ("set", "path", "prog", "seconds", "MB/s", "files/s",
                                                       "hvk/hvkc", "target"))
        for name, label, size, count, hvkc_s, hvk_s in rows:
            for prog, secs in (("hvkc", hvkc_s), ("hvk", hvk_s)):
                ratio = hvkc_s / hvk_s if prog == "hvk" else None
                print("%-6s %-9s %-5s %9.2f %10.1f %10.0f %7s  %s" % (
                    name, label, prog, secs, size / 1e6 / secs, count / secs,
                    "%.2f" % ratio if ratio else "", (">= %.1f %s" % (TARGET, "MET" if ratio >= TARGET else "MISSED"))
                    if ratio else ""))
    finally:
        if clicker:
            clicker.close()
        if display:
            display.close()
        b.close()


if __name__ == "__main__":
    main()
