#!/usr/bin/env python3
# hvkc query session through the trusted agent beside the same sign-on made directly: the median of
# 50 runs as the throw-away user hvkagtu (the agent reads the stored password) and as root with
# the same stored password (PASSWORDDIR), and their difference. Target: at most 5 ms extra.
# Needs root (a set-uid agent and a user); otherwise it says so and exits 0.
#
#   bench/agent_bench.py [BUILD_DIR] [--runs N]
import argparse
import os
import statistics
import subprocess
import sys
import time

TARGET_MS = 5.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default="build")
    ap.add_argument("--runs", type=int, default=50)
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

        def once(cmd):
            t = time.perf_counter()
            p = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd="/")
            if p.returncode != 0:
                raise SystemExit("a run failed: %s" % " ".join(cmd))
            return (time.perf_counter() - t) * 1000.0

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
    finally:
        ag.close()
        if made_user:
            ae.user_cleanup()
    return 0


if __name__ == "__main__":
    sys.exit(main())
