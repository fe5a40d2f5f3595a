#!/usr/bin/env python3
# Administrator answers: hvkadmc lists a catalogue of N seeded nodes from hvkserv (store on tmpfs)
# as a table into a pipe and as comma-delimited values, with answer verbs of full size and cut
# into 64-byte pieces. Prints rows/s and the client's peak memory; asserts nothing.
#
#   bench/adm_bench.py [BUILD_DIR] [--nodes N]
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import peak_kb, timed  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default="build")
    ap.add_argument("--nodes", type=int, default=20000)
    a = ap.parse_args()
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = a.build if os.path.isabs(a.build) else os.path.join(top, a.build)
    hvkadmc = os.path.join(build, "client/adm/hvkadmc")
    hvkserv = os.path.join(build, "server/hvkserv")
    for f in (hvkadmc, hvkserv):
        if not os.access(f, os.X_OK):
            raise SystemExit("build first: ninja -C %s hvkadmc hvkserv" % build)
    base = "/dev/shm" if os.path.isdir("/dev/shm") else None
    work = tempfile.mkdtemp(prefix="adm-bench-", dir=base)
    srv = None
    try:
        store = os.path.join(work, "store")

        def ctl(*args):
            subprocess.run([hvkserv, "ctl", "--store", store] + list(args),
                           stdout=subprocess.DEVNULL, check=True)

        ctl("node", "add", "ADMIN", "secret", "--admin")
        secs, _ = timed([hvkserv, "ctl", "--store", store, "node", "seed", str(a.nodes)])
        print("seed %d nodes: %.2f s" % (a.nodes, secs))
        port = random.randint(20000, 32000)
        srv = subprocess.Popen([hvkserv, "run", "--store", store, "--port", str(port)],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if not srv.stdout.readline().startswith(b"port "):
            raise SystemExit("hvkserv did not start")
        os.symlink(os.path.join(build, "holv", "en_US"), os.path.join(work, "en_US"))
        with open(os.path.join(work, "hvk.sys"), "w") as f:
            f.write("SERVERNAME B\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT %d\n" % port)
        with open(os.path.join(work, "hvk.opt"), "w") as f:
            f.write("SERVERNAME B\n")
        env = dict(os.environ, HVK_DIR=work, LANG="C", HVK_CONFIG=os.path.join(work, "hvk.opt"))
        login = [hvkadmc, "-id=admin", "-password=secret"]
        for split in ("off", "64"):
            if split == "off":
                ctl("knob", "clear")
            else:
                ctl("knob", "adm-split", split)
            for form, args in (("table", ["q", "node"]), ("comma", ["-comma", "q", "node"])):
                secs, out = timed(login + args, env=env, cwd=work)
                rows = out.count("SEED")
                kb = peak_kb(login + args, env, work)
                print("%-5s answer verbs %-5s: %6d rows in %.2f s, %8.0f rows/s, client peak %d KB"
                      % (form, "full" if split == "off" else split + " B", rows, secs,
                         rows / secs if secs else 0, kb))
    finally:
        if srv is not None:
            srv.terminate()
            srv.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
