#!/usr/bin/env python3
# The trusted agent's cost beside the same work done directly, as the throw-away user hvkagtu
# (the agent reads the stored password) and as root with the same stored password
# (PASSWORDDIR). Needs root (a set-uid agent and a user); otherwise it says so and exits 0.
#   - hvkc query session: the median of N runs each; target at most 5 ms extra.
#   - selective backup and restore of many small files (default 10,000): best of 3, the user's
#     time at most 1.3x root's.
#   - selective backup and restore of one large file (default 1 GiB): best of 3, at most 1.15x.
# Runs alternate between the two so that a busy machine slows both alike.
#
#   bench/agent_bench.py [BUILD_DIR] [--runs N] [--objects N] [--large-mb N] [--repeat N]
#                        [--only session|small|large]
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

TARGET_MS = 5.0
SMALL_RATIO, LARGE_RATIO = 1.3, 1.15


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default="build")
    ap.add_argument("--runs", type=int, default=50)
    ap.add_argument("--objects", type=int, default=10000)
    ap.add_argument("--large-mb", type=int, default=1024)
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--only", choices=("session", "small", "large"))
    a = ap.parse_args()
    if os.geteuid() != 0:
        print("needs root: the agent is installed set-uid and runs for the user hvkagtu")
        return 0
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, os.path.join(here, "..", "test", "e2e"))
    import agent_e2e as ae  # noqa: E402
    ae.BUILD = os.path.abspath(a.build)
    # The e2e cases' clean-up would remove this run's semaphores, and they ours: one at a time.
    with ae.UserLock():
        return measure(a, ae)


def measure(a, ae):
    made_user = subprocess.run(["id", ae.USER], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL).returncode != 0
    if made_user:
        ae.user_setup()
    os.makedirs(os.path.join(ae.BUILD, "agent", "test-passwords"), mode=0o700, exist_ok=True)
    ag = ae.Agent()
    try:
        root = os.path.join(ag.dir, "root")
        direct_env = ["HVK_DIR=" + root, "HVK_CONFIG=" + os.path.join(root, "hvk.opt"), "LANG=C",
                      "PATH=/usr/bin:/bin"]
        # Both start through the same light wrapper (setpriv, no PAM session), so only the
        # agent's part differs; the runs alternate so that a busy machine slows both alike.
        hvkc = [os.path.join(ag.dir, "hvkc"), "query", "session"]
        direct = ["setpriv", "--reuid=0", "--regid=0", "--clear-groups", "env", "-i"] + direct_env + hvkc
        user_env = ["%s=%s" % kv for kv in sorted(ag.user_env().items())]
        agent = ["setpriv", "--reuid=%d" % ag.uid, "--regid=%d" % ag.gid, "--clear-groups",
                 "env", "-i"] + user_env + hvkc

        def once(cmd, cwd="/"):
            t = time.perf_counter()
            p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=cwd)
            if p.returncode != 0:
                raise SystemExit("a run failed (%d): %s\n%s" % (p.returncode, " ".join(cmd),
                                                                p.stdout.decode(errors="replace")[-2000:]))
            return (time.perf_counter() - t) * 1000.0

        if a.only in (None, "session"):
            once(direct)
            once(agent)
            dt, at = [], []
            for _ in range(a.runs):
                dt.append(once(direct))
                at.append(once(agent))
            d, t = statistics.median(dt), statistics.median(at)
            extra = t - d
            print("hvkc query session, median of %d runs" % a.runs)
            print("  direct as root (stored password)   %8.2f ms" % d)
            print("  as %s through hvktca          %8.2f ms" % (ae.USER, t))
            print("  agent's extra                      %8.2f ms   target <= %.1f ms: %s" %
                  (extra, TARGET_MS, "met" if extra <= TARGET_MS else "MISSED"))
            sys.stdout.flush()

        def as_root(*args):
            return direct[:-2] + list(args)

        def as_user(*args):
            return agent[:-2] + list(args)

        def tree(name, make):
            top = os.path.join(ag.dir, name)
            os.makedirs(top)
            make(top)
            for d, _, names in os.walk(top):
                os.chown(d, ag.uid, ag.gid)
                for n in names:
                    os.chown(os.path.join(d, n), ag.uid, ag.gid)
            return top

        def small(top):
            per_dir = 500
            for i in range(a.objects):
                d = os.path.join(top, "d%03d" % (i // per_dir))
                if i % per_dir == 0:
                    os.makedirs(d)
                with open(os.path.join(d, "f%05d" % i), "wb") as f:
                    f.write(os.urandom(512))

        def large(top):
            with open(os.path.join(top, "big.dat"), "wb") as f:
                chunk = os.urandom(1 << 20)
                for i in range(a.large_mb):
                    f.write(chunk[i % 256:] + chunk[:i % 256])

        def compare(label, src, target):
            rows = []
            for what in ("backup", "restore"):
                times = {"root": [], "user": []}
                for r in range(a.repeat):
                    for who, wrap in (("root", as_root), ("user", as_user)):
                        if what == "backup":
                            cmd = wrap("selective", src + "/", "-subdir=yes")
                        else:
                            dst = os.path.join(ag.dir, "out-%s-%s-%d" % (label, who, r))
                            os.makedirs(dst)
                            if who == "user":
                                os.chown(dst, ag.uid, ag.gid)
                            cmd = wrap("restore", src + "/*", dst + "/", "-subdir=yes",
                                       "-replace=all")
                        times[who].append(once(cmd))
                        if what == "restore":
                            shutil.rmtree(dst, ignore_errors=True)
                d, t = min(times["root"]), min(times["user"])
                rows.append((what, d, t))
            print("%s, best of %d" % (label, a.repeat))
            for what, d, t in rows:
                ratio = t / d if d > 0 else 0.0
                print("  %-8s root directly %9.1f ms   %s through hvktca %9.1f ms   %5.2fx   "
                      "target <= %.2fx: %s" % (what, d, ae.USER, t, ratio, target,
                                              "met" if ratio <= target else "MISSED"))
            sys.stdout.flush()

        if a.only in (None, "small"):
            compare("%d small files (512 bytes)" % a.objects, tree("small", small), SMALL_RATIO)
        if a.only in (None, "large"):
            compare("one file of %d MiB" % a.large_mb, tree("large", large), LARGE_RATIO)
    finally:
        ag.close()
        if made_user:
            ae.user_cleanup()
    return 0


if __name__ == "__main__":
    sys.exit(main())
