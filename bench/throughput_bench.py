#!/usr/bin/env python3
# Throughput of the whole path, client and server, beside the tools a user would pick instead:
# first backups (hvkc with its default options, which the targets judge, and tuned for a bulk
# load), unchanged incrementals (file space and directory operand, alone and two at once on a
# loaded machine), restores (also with every file hard-linked), LZW, the server's memory, system
# calls per file (strace -c of hvkc, of hvkserv's thread creation and of hvkadmc's rows), the
# GUI's server backup tree beside hvkc's query, and hvkc through the set-uid agent beside root,
# with the server's store (and every peer's repository) first on the ordinary disk, then on
# tmpfs, all in one run. Prints every figure and every ratio beside its target; asserts nothing.
#
#   bench/throughput_bench.py [BUILD_DIR] [--quick] [--media disk,tmpfs] [--cases a,b,...]
#                             [--reps N] [--pick best|median] [--disk-dir DIR] [--data DIR]
#
# Cases: first, incr, restore, links, syscalls, adm, guitree, agent, lzw (all by default).
# --quick uses trees a tenth of the size and runs in a few minutes (for development; its figures
# are not the targets'). --data DIR keeps the generated source trees there between runs (they
# are made again when a tree's size differs). restic, borg, rsync and ncompress are installed
# from the distribution's packages when missing (needs root); a peer that is still missing (or
# --no-install) is shown as "not installed" and its ratios are left out. The agent case needs
# root and makes the throw-away user hvkagtu (removed after) as the agent's end-to-end tests do;
# without root it is skipped with a note. strace is needed for the system-call figures.
import argparse
import os
import random
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import make_files, need_tools  # noqa: E402

TOOLS = {"restic": "restic", "borg": "borgbackup", "rsync": "rsync", "compress": "ncompress"}
CASES = ("first", "incr", "restore", "links", "syscalls", "adm", "guitree", "agent", "lzw")
LINK_COUNTS = (10000, 20000, 40000)   # files of the hard-link restores
# The source trees each case reads ("link" and "plai" stand for every size of those trees).
CASE_TREES = {"first": ("small", "small20k", "big", "share"),
              "incr": ("nested", "include", "flat", "grid1", "grid2"),
              "restore": ("small", "big"), "links": ("link", "plai"),
              "syscalls": ("small20k", "small", "big"), "guitree": ("guitree",)}
HAVE = set()   # the peers' programs found on the path


# ---------------------------------------------------------------- running children

class Run:
    """Seconds, peak resident kilobytes and output of one child run; stopped when it ran out of
    time (secs is then the limit, a lower bound)."""

    def __init__(self, secs, maxrss_kb, out, stopped=False, cpu=0.0):
        self.secs, self.maxrss_kb, self.out, self.stopped = secs, maxrss_kb, out, stopped
        self.cpu = cpu


TIMEOUT = [600.0]         # seconds one measured run may take; --timeout sets it
SEED_TIMEOUT = [3600.0]   # the same for a seed; --seed-timeout sets it


def run(args, env=None, cwd=None, ok=(0,), seed=False):
    """One child run. A seed is the backup that measured runs start from; it has a limit of
    its own, and the figures after a seed that was stopped are not shown (they would measure
    the rest of that backup)."""
    limit = SEED_TIMEOUT[0] if seed else TIMEOUT[0]
    t0 = time.monotonic()
    with tempfile.TemporaryFile() as out:
        p = subprocess.Popen(args, env=env, cwd=cwd, stdout=out, stderr=subprocess.STDOUT)
        timer = threading.Timer(limit, p.kill)
        timer.start()
        _, status, ru = os.wait4(p.pid, 0)
        timer.cancel()
        secs = time.monotonic() - t0
        p.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        text = out.read().decode(errors="replace")
    if secs >= limit and p.returncode == -signal.SIGKILL:
        print("  (%s stopped after %.0f s)" % (os.path.basename(args[0]), secs), file=sys.stderr)
        return Run(secs, ru.ru_maxrss, text, True, ru.ru_utime + ru.ru_stime)
    if p.returncode not in ok:
        sys.stderr.write(text[-3000:])
        raise SystemExit("%s failed with %d" % (" ".join(args[:3]), p.returncode))
    return Run(secs, ru.ru_maxrss, text, cpu=ru.ru_utime + ru.ru_stime)


def fs_type(path):
    p = subprocess.run(["stat", "-f", "-c", "%T", path], stdout=subprocess.PIPE)
    return p.stdout.decode().strip()


def proc_cpu(pid):
    """User plus system seconds of a process and all its threads."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def proc_hwm_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def reset_hwm(pid):
    # Writing 5 resets the peak resident size, so each case reads its own peak.
    try:
        with open("/proc/%d/clear_refs" % pid, "w") as f:
            f.write("5")
        return True
    except OSError:
        return False


SHORT_RUN = 0.5          # seconds: runs shorter than this are repeated more (see best_of)
SHORT_SPENT = 2.0
PICK = ["best"]           # which of a case's runs is shown: "best" or "median"; --pick sets it


def best_of(reps, budget, prepare, measure):
    """The figure of up to reps runs of measure() (each after prepare()), fewer when one run
    takes so long that the repeats would pass the budget in seconds, more (up to 3 x reps)
    while the runs are short. Figures are Run objects
    or anything with .secs; the fastest is returned, or with --pick median the middle one (on
    a machine shared with other work the median is steadier than the best)."""
    runs = []
    spent = 0.0
    want = reps
    while len(runs) < want:
        if prepare:
            prepare()
        r = measure()
        spent += r.secs
        runs.append(r)
        if getattr(r, "stopped", False):
            break
        # A run of a fraction of a second moves by tens of milliseconds with whatever else
        # the machine does: such figures take more runs, up to about two seconds of them.
        if reps > 1 and r.secs < SHORT_RUN and spent < SHORT_SPENT:
            want = max(want, min(3 * reps, len(runs) + 1))
        if len(runs) < want and spent + r.secs > budget:
            break
    if getattr(runs[-1], "stopped", False):
        return runs[-1]
    runs.sort(key=lambda r: r.secs)
    return runs[(len(runs) - 1) // 2] if PICK[0] == "median" else runs[0]


# ---------------------------------------------------------------- source trees

def write_random(path, size):
    with open(path, "wb") as f:
        f.write(os.urandom(size))


def make_nested(root, dirs, per_dir):
    """dirs directories of per_dir files under 100 parents: dirs * per_dir + dirs + 101 objects."""
    for d in range(dirs):
        sub = os.path.join(root, "d%02d" % (d % 100), "s%05d" % d)
        os.makedirs(sub)
        for f in range(per_dir):
            with open(os.path.join(sub, "f%02d" % f), "wb") as out:
                out.write(b"x" * (64 + f))


def make_flat(root, files):
    os.makedirs(root)
    for f in range(files):
        with open(os.path.join(root, "f%06d" % f), "wb") as out:
            out.write(b"y" * (32 + f % 200))


def make_grid(root, tops):
    """tops x 20 directories of 10 files: tops * 221 + 1 objects (2,101 dirs and 22,101 objects
    for 100 tops)."""
    for t in range(tops):
        for s in range(20):
            sub = os.path.join(root, "t%03d" % t, "s%02d" % s)
            os.makedirs(sub)
            for f in range(10):
                with open(os.path.join(sub, "f%d" % f), "wb") as out:
                    out.write(b"z" * (100 + f))


def make_small(root, files, size, per_dir=1000):
    for d in range((files + per_dir - 1) // per_dir):
        sub = os.path.join(root, "dir%03d" % d)
        os.makedirs(sub)
        for n in range(min(per_dir, files - d * per_dir)):
            write_random(os.path.join(sub, "f%04d" % n), size if size else 100 + (n * 37) % 1900)


def make_big(root, mib):
    os.makedirs(root)
    part = 64
    for i in range((mib + part - 1) // part):
        with open(os.path.join(root, "part%02d" % i), "wb") as f:
            for _ in range(min(part, mib - i * part)):
                f.write(os.urandom(1 << 20))


def make_linked(root, files):
    """files small files, each with a second name beside it: every file is in a link group."""
    make_small(root, files, 0)
    for d, _, names in os.walk(root):
        for f in names:
            os.link(os.path.join(d, f), os.path.join(d, f + ".l"))


def copy_tree(src, root):
    subprocess.run(["cp", "-a", src, root], check=True)


def count(root):
    """Objects (files, links, directories including the root) and bytes of regular files."""
    n, size = 1, 0
    for d, dirs, files in os.walk(root):
        n += len(dirs) + len(files)
        for f in files:
            p = os.path.join(d, f)
            if not os.path.islink(p):
                size += os.path.getsize(p)
    return n, size


class Tree:
    def __init__(self, name, label, make, key):
        self.name, self.label, self.make, self.key = name, label, make, key
        self.path = None
        self.objects = self.bytes = 0
        self.files = 0


def trees_for(quick):
    q = 10 if quick else 1
    share = "/usr/share/doc" if quick else "/usr/share"
    t = [
        Tree("nested", "%s objects / %s dirs" % ("{objects:,}", "{dirs:,}"),
             lambda r: make_nested(r, 10000 // q, 10), "n%d" % (10000 // q)),
        Tree("include", "/usr/include copy ({objects:,} objects, {dirs:,} dirs)",
             lambda r: copy_tree("/usr/include", r), "inc"),
        Tree("flat", "one directory of {files:,} files",
             lambda r: make_flat(r, 50000 // q), "f%d" % (50000 // q)),
        Tree("grid1", "{dirs:,} dirs x {objects:,} objects",
             lambda r: make_grid(r, 100 // q), "g%d" % (100 // q)),
        Tree("grid2", "{dirs:,} dirs x {objects:,} objects (twice the tree)",
             lambda r: make_grid(r, 200 // q), "g%d" % (200 // q)),
        Tree("small", "{files:,} x 4 KB", lambda r: make_small(r, 100000 // q, 4096),
             "s%d" % (100000 // q)),
        Tree("small20k", "{files:,} small files", lambda r: make_small(r, 20000 // q, 0),
             "t%d" % (20000 // q)),
        Tree("big", "{mib} MiB random", lambda r: make_big(r, 1024 // q), "b%d" % (1024 // q)),
        Tree("share", "%s copy ({objects:,} objects)" % share,
             lambda r: copy_tree(share, r), "u" + share),
        Tree("guitree", "{files:,} files of 0-8 KB in {dirs:,} dirs",
             lambda r: make_files(r, 100000 // q, 1000 // q, "d%03d",
                                  lambda rng=random.Random(7): rng.randint(0, 8192)),
             "gt%d" % (100000 // q)),
    ]
    for n in LINK_COUNTS:
        n //= q
        t.append(Tree("plain%d" % n, "{files:,} files", lambda r, n=n: make_small(r, n, 0),
                      "p%d" % n))
        t.append(Tree("link%d" % n, "%s files, each with a second link" % "{:,}".format(n),
                      lambda r, n=n: make_linked(r, n), "l%d" % n))
    return {x.name: x for x in t}


def prepare_trees(trees, data_dir):
    for t in trees.values():
        t.path = os.path.join(data_dir, t.name)
        stamp = t.path + ".made"
        fresh = os.path.exists(stamp) and open(stamp).read() == t.key
        if not fresh:
            shutil.rmtree(t.path, ignore_errors=True)
            t0 = time.monotonic()
            t.make(t.path)
            with open(stamp, "w") as f:
                f.write(t.key)
            print("  made %-9s in %.1f s" % (t.name, time.monotonic() - t0), file=sys.stderr)
        t.objects, t.bytes = count(t.path)
        t.files = sum(len(f) for _, _, f in os.walk(t.path))
        t.dirs = t.objects - t.files
        t.label = t.label.format(objects=t.objects, dirs=t.dirs, files=t.files,
                                 mib=t.bytes >> 20)


# ---------------------------------------------------------------- the server and the client

class Server:
    """hvkserv on a store in base; nodes are added on demand, one per case."""

    def __init__(self, build, base):
        self.build = build
        self.hvkserv = os.path.join(build, "server/hvkserv")
        self.hvkc = os.path.join(build, "client/clc/hvkc")
        self.base = base
        self.store = os.path.join(base, "store")
        self.proc = None
        self.wrapped = False
        self.port = 0
        self.nodes = set()
        self.cfg_n = 0

    def start(self, wrap=()):
        """wrap: a program (and its arguments) the server runs under, such as strace."""
        # The client takes ports up to 32767 only, so the port is picked here, not by the kernel.
        self.wrapped = bool(wrap)
        for _ in range(20):
            port = free_port()
            self.proc = subprocess.Popen(list(wrap) + [self.hvkserv, "run", "--store",
                                                       self.store, "--port", str(port)],
                                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            line = self.proc.stdout.readline()
            if line.startswith(b"port "):
                break
            self.proc.wait()
        else:
            raise SystemExit("hvkserv did not start")
        self.port = int(line.split()[1])
        self.ctl("knob", "large-buffers", "on")

    def stop(self):
        if self.proc and self.wrapped:
            # The server ends as it does unwrapped; the wrapper then ends with it.
            try:
                with open("/proc/%d/task/%d/children" % (self.proc.pid, self.proc.pid)) as f:
                    for child in f.read().split():
                        os.kill(int(child), signal.SIGTERM)
            except OSError:
                pass
        if self.proc:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
            self.proc = None

    def fresh(self, wrap=()):
        """An empty store: nothing of an earlier run counts."""
        self.stop()
        shutil.rmtree(self.store, ignore_errors=True)
        self.nodes.clear()
        self.start(wrap)

    def ctl(self, *args):
        subprocess.run([self.hvkserv, "ctl", "--store", self.store] + list(args),
                       stdout=subprocess.DEVNULL, check=True)

    def client_env(self, node, vmp=None, tuning=""):
        """Environment for hvkc as node; vmp makes that tree a file space of its own; tuning
        holds more option lines."""
        if node not in self.nodes:
            self.ctl("node", "add", node, "secret")
            self.nodes.add(node)
        self.cfg_n += 1
        cfg = os.path.join(self.base, "cfg%d" % self.cfg_n)
        os.makedirs(cfg)
        os.symlink(os.path.join(self.build, "holv", "en_US"), os.path.join(cfg, "en_US"))
        with open(os.path.join(cfg, "hvk.sys"), "w") as f:
            f.write("SERVERNAME B\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT %d\nNODENAME %s\n"
                    "PASSWORDACCESS prompt\nPASSWORD secret\nCOMPRESSION NO\n"
                    "TCPWINDOWSIZE 2047\nLARGECOMMBUFFERS YES\n%s" % (self.port, node, tuning))
            if vmp:
                f.write("VIRTUALMOUNTPOINT %s\n" % vmp)
        with open(os.path.join(cfg, "hvk.opt"), "w") as f:
            f.write("SERVERNAME B\nQUIET\n")
        return dict(os.environ, HVK_DIR=cfg, LANG="C", HVK_CONFIG=os.path.join(cfg, "hvk.opt"))

    def hv(self, env, *args, seed=False):
        """One hvkc run, with the server's CPU seconds and peak memory during it."""
        pid = self.proc.pid
        hwm_ok = reset_hwm(pid)
        cpu0 = proc_cpu(pid)
        r = run([self.hvkc] + list(args), env=env, cwd=self.base, seed=seed)
        r.server_cpu = proc_cpu(pid) - cpu0
        r.server_kb = proc_hwm_kb(pid) if hwm_ok else 0
        return r


class Peers:
    """restic, borg and an rsync daemon on loopback, their repositories in base."""

    def __init__(self, base):
        self.base = base
        self.rsync_root = os.path.join(base, "rsync")
        os.makedirs(self.rsync_root, exist_ok=True)
        self.rsyncd = None
        self.restic_n = self.borg_n = 0
        if "rsync" not in HAVE:
            return
        conf = os.path.join(base, "rsyncd.conf")
        with open(conf, "w") as f:
            f.write("use chroot = no\n[m]\npath = %s\nread only = no\nuid = 0\ngid = 0\n" %
                    self.rsync_root)
        self.rport = free_port()
        self.rsyncd = subprocess.Popen(["rsync", "--daemon", "--no-detach", "--port",
                                        str(self.rport), "--config", conf, "--address",
                                        "127.0.0.1"],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(50):
            if port_open(self.rport):
                break
            time.sleep(0.1)
        self.url = "rsync://127.0.0.1:%d/m/" % self.rport

    def close(self):
        if self.rsyncd is None:
            return
        self.rsyncd.send_signal(signal.SIGTERM)
        try:
            self.rsyncd.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.rsyncd.kill()

    def restic_env(self, repo):
        return dict(os.environ, RESTIC_PASSWORD="bench", RESTIC_REPOSITORY=repo,
                    RESTIC_CACHE_DIR=os.path.join(self.base, "restic-cache"))

    def new_restic(self):
        # The earlier repository goes first: on tmpfs a few of them would fill the memory.
        shutil.rmtree(os.path.join(self.base, "restic%d" % self.restic_n), ignore_errors=True)
        self.restic_n += 1
        repo = os.path.join(self.base, "restic%d" % self.restic_n)
        env = self.restic_env(repo)
        run(["restic", "init", "-q"], env=env)
        return env

    def borg_env(self):
        return dict(os.environ, BORG_BASE_DIR=os.path.join(self.base, "borg-base"),
                    BORG_UNKNOWN_UNENCRYPTED_REPO_ACCESS_IS_OK="yes",
                    BORG_RELOCATED_REPO_ACCESS_IS_OK="yes")

    def new_borg(self):
        shutil.rmtree(os.path.join(self.base, "borg%d" % self.borg_n), ignore_errors=True)
        self.borg_n += 1
        repo = os.path.join(self.base, "borg%d" % self.borg_n)
        run(["borg", "init", "--encryption=none", repo], env=self.borg_env())
        return repo

    def rsync_dest(self, name):
        """An empty destination; the earlier ones go, as the repositories do."""
        for old in os.listdir(self.rsync_root):
            shutil.rmtree(os.path.join(self.rsync_root, old), ignore_errors=True)
        return self.url + name + "/"


def free_port():
    """A port from 20000 to 32767 that nothing listens on now."""
    import random
    while True:
        port = random.randint(20000, 32767)
        if not port_open(port):
            return port


def port_open(port):
    import socket
    s = socket.socket()
    try:
        s.connect(("127.0.0.1", port))
        return True
    except OSError:
        return False
    finally:
        s.close()


# ---------------------------------------------------------------- report

class Report:
    def __init__(self):
        self.misses = []

    def head(self, text):
        print()
        print(text)
        sys.stdout.flush()

    def fig(self, who, r, objects=None, nbytes=None, extra=""):
        rate = ""
        if r is None:
            print("  %-35s %9s" % (who, "not installed"))
            return
        if objects and not nbytes:
            rate += " %9.0f obj/s" % (objects / r.secs)
        if nbytes:
            rate += " %8.1f MB/s" % (nbytes / 1e6 / r.secs)
        mark = ">" if getattr(r, "stopped", False) else " "
        print("  %-34s%s%8.2f s%s%s" % (who, mark, r.secs, rate, extra))
        sys.stdout.flush()

    def ratio(self, what, value, limit, at_most=True, where="", unit="x"):
        """A figure beside its target; unit is "x" for ratios, " " for counts."""
        if value is None:
            print("  %-52s %7s   target %s %.2f%s  (not measured)" %
                  (what, "-", "<=" if at_most else ">=", limit, unit))
            return
        ok = value <= limit if at_most else value >= limit
        print("  %-52s %6.2f%s   target %s %.2f%s  %s" %
              (what, value, unit, "<=" if at_most else ">=", limit, unit, "ok" if ok else "MISSED"))
        if not ok:
            self.misses.append("%s%s: %.2f%s (target %s %.2f%s)" %
                               (where, what, value, unit, "<=" if at_most else ">=", limit, unit))
        sys.stdout.flush()


# ---------------------------------------------------------------- cases

def peer(prog, reps, budget, prepare, measure):
    """The best run of a peer's program, or None when it is not installed."""
    if prog not in HAVE:
        return None
    return best_of(reps, budget, prepare, measure)


def over(a, b):
    """a's seconds over b's, None when either is missing."""
    return a.secs / b.secs if a is not None and b is not None else None


def restic_backup(path):
    args = ["restic", "backup", "-q", path]
    # No compression, as for hvkc and borg, where this restic compresses at all.
    if "restic" in HAVE and "--compression" in run(["restic", "backup", "--help"]).out:
        args[2:2] = ["--compression", "off"]
    return args


def server_kb_text(r):
    return "  server CPU %.2f s, peak %d MB" % (r.server_cpu, r.server_kb // 1024)


# A first backup is a bulk load: the largest transactions the client option allows (25 MB instead
# of 2 MB) mean a tenth of the commits, each of which waits for two syncs.
FIRST_TUNING = "TXNBYTELIMIT 25600\n"


def ready(tree):
    """Every run of a first backup starts from the same state: the source tree in the page
    cache (the gigabytes the cases before wrote may have pushed it out, and the first tool to
    run would read it from the disk for the others), and nothing left to write back (rsync
    syncs nothing, a removed store or repository frees its blocks), or the next run pays for
    what the one before left."""
    for d, _, files in os.walk(tree):
        for f in files:
            p = os.path.join(d, f)
            if stat.S_ISREG(os.lstat(p).st_mode):
                with open(p, "rb") as src:
                    while src.read(1 << 20):
                        pass
    os.sync()


def case_first(a, rep, srv, peers, trees, medium):
    """First backups, each into an empty store or repository."""
    for name in ("small", "small20k", "big", "share"):
        t = trees[name]
        rep.head("[%s] first backup, %s" % (medium, t.label))
        nbytes = t.bytes if name == "big" else None
        state = {}

        def fresh_hv(tuning):
            srv.fresh()
            state["env"] = srv.client_env("FIRST", tuning=tuning)
            ready(t.path)

        # The peers run with their defaults, so the target is judged on hvkc's defaults; the
        # tuned row shows what the bulk-load option buys.
        hv = best_of(a.reps, a.budget, lambda: fresh_hv(""),
                     lambda: srv.hv(state["env"], "incremental", t.path + "/", "-subdir=yes"))
        rep.fig("hvkc + hvkserv, default options", hv, t.objects, nbytes, server_kb_text(hv))
        tuned = best_of(a.reps, a.budget, lambda: fresh_hv(FIRST_TUNING),
                        lambda: srv.hv(state["env"], "incremental", t.path + "/", "-subdir=yes"))
        rep.fig("hvkc + hvkserv, %s" % FIRST_TUNING.strip(), tuned, t.objects, nbytes,
                server_kb_text(tuned))

        def fresh_restic():
            state["renv"] = peers.new_restic()
            ready(t.path)

        rargs = restic_backup(t.path)
        restic = peer("restic", a.reps, a.budget, fresh_restic,
                      lambda: run(rargs, env=state["renv"]))
        rep.fig("restic", restic, t.objects, nbytes,
                "  peak %d MB" % (restic.maxrss_kb // 1024) if restic else "")
        borg = None
        if name in ("small", "big", "share"):
            def fresh_borg():
                state["borg"] = peers.new_borg()
                ready(t.path)

            borg = peer("borg", a.reps, a.budget, fresh_borg,
                        lambda: run(["borg", "create", "--compression", "none",
                                     state["borg"] + "::a", t.path], env=peers.borg_env()))
            rep.fig("borg", borg, t.objects, nbytes,
                    "  peak %d MB" % (borg.maxrss_kb // 1024) if borg else "")
        rs = None
        if name in ("small", "big", "share"):
            def fresh_rsync():
                state["url"] = peers.rsync_dest("first-" + name)
                ready(t.path)

            rs = peer("rsync", a.reps, a.budget, fresh_rsync,
                      lambda: run(["rsync", "-a", t.path + "/", state["url"]]))
            rep.fig("rsync to loopback daemon", rs, t.objects, nbytes)
        durable = None
        if name in ("small", "big") and rs is not None:
            # rsync returns with its files still in the page cache, where hvkserv has synced
            # them before it answers the commit: the same copy followed by a sync of the
            # destination's file system shows what that promise costs.
            durable = peer("rsync", a.reps, a.budget, fresh_rsync,
                           lambda: run(["sh", "-c", 'rsync -a "$1" "$2" && sync -f "$3"', "sh",
                                        t.path + "/", state["url"], peers.rsync_root]))
            rep.fig("rsync + sync -f of destination", durable, t.objects, nbytes)
        where = "[%s] first backup %s: " % (medium, name)
        if name == "small" and medium == "disk":
            rep.ratio("hvkc / restic (time)", over(hv, restic), 1.0, where=where)
        elif name == "share":
            rep.ratio("hvkc / restic (time)", over(hv, restic), 1.0, where=where)
        elif name == "big":
            rep.ratio("hvkc MB/s / restic MB/s", over(restic, hv), 1.5, False, where)
            rep.ratio("hvkc MB/s / rsync MB/s", over(rs, hv), 1.0, False, where)
            if durable is not None:
                print("  %-52s %6.2fx   (no target)" %
                      ("hvkc MB/s / rsync-then-sync MB/s", durable.secs / hv.secs))
        elif restic:
            print("  hvkc / restic (time)                                 %6.2fx   (no target)" %
                  (hv.secs / restic.secs))
        for who, r in (("borg", borg), ("rsync", rs)):
            if r and name != "big":
                print("  hvkc / %-45s %6.2fx   (no target)" % (who + " (time)", hv.secs / r.secs))
        if durable is not None and name == "small":
            print("  %-52s %6.2fx   (no target)" %
                  ("hvkc / rsync-then-sync (time)", hv.secs / durable.secs))
        for who, r in (("restic", restic), ("rsync-then-sync", durable)):
            if r is not None and tuned is not None:
                print("  %-52s %6.2fx   (no target: tuned, the peers are not)" %
                      ("hvkc %s / %s (time)" % (FIRST_TUNING.split()[0], who),
                       tuned.secs / r.secs))
        if name == "small":
            rep.first_small_kb = hv.server_kb
        if name == "small20k":
            rep.first_small20k_kb = hv.server_kb


def case_incr(a, rep, srv, peers, trees, medium):
    """Unchanged incrementals of each tree shape, as a file space and as a directory operand."""
    srv.fresh()
    dir_secs = {}
    # Runs of a fraction of a second are mostly the client's start-up and sign-on: shown apart,
    # and taken off the ratios to the floor beside them.
    senv = srv.client_env("START")
    startup = best_of(a.reps, a.budget, None, lambda: srv.hv(senv, "query", "session"))
    rep.head("[%s] hvkc start-up" % medium)
    rep.fig("hvkc query session", startup)
    for name in ("nested", "include", "flat", "grid1", "grid2"):
        t = trees[name]
        rep.head("[%s] unchanged incremental, %s" % (medium, t.label))
        floor = best_of(3, a.budget, None,
                        lambda: run(["find", t.path, "-printf", "%s %T@ %m %U %G\n"]))
        rep.fig("stat-walk floor (find -printf)", floor, t.objects)
        results = {}
        for label, as_fs in (("file space", True), ("directory", False)):
            node = ("FS" if as_fs else "DIR") + name.upper()
            env = srv.client_env(node, t.path if as_fs else None)
            args = ["incremental", t.path] if as_fs else ["incremental", t.path + "/", "-subdir=yes"]
            first = srv.hv(env, *args, seed=True)
            if first.stopped:
                print("  %-34s first backup stopped after %.0f s: no unchanged figure" %
                      ("hvkc, " + label, first.secs))
                results[label] = None
                continue
            r = best_of(a.reps, a.budget, None, lambda: srv.hv(env, *args))
            rep.fig("hvkc, %s" % label, r, t.objects,
                    extra=server_kb_text(r) + "  (first backup %.1f s)" % first.secs)
            results[label] = r
            if name == "nested" and as_fs:
                rep.incr_nested_kb = r.server_kb
            if name == "include" and as_fs:
                rep.incr_include_kb = r.server_kb
        if (name == "grid1" or name == "grid2") and results["directory"] is not None:
            dir_secs[name] = results["directory"].secs
        rs = None
        restic = None
        if name in ("nested", "include", "flat"):
            if "rsync" in HAVE:
                url = peers.rsync_dest("incr-" + name)
                run(["rsync", "-a", t.path + "/", url], seed=True)
                rs = best_of(a.reps, a.budget, None,
                             lambda: run(["rsync", "-a", t.path + "/", url]))
            rep.fig("rsync to loopback daemon", rs, t.objects)
            if "restic" in HAVE:
                rargs = restic_backup(t.path)
                renv = peers.new_restic()
                run(rargs, env=renv, seed=True)
                restic = best_of(a.reps, a.budget, None, lambda: run(rargs, env=renv))
            rep.fig("restic", restic, t.objects,
                    extra="  peak %d MB" % (restic.maxrss_kb // 1024) if restic else "")
        where = "[%s] unchanged %s: " % (medium, name)
        for label, r in results.items():
            if name in ("nested", "include", "flat"):
                rep.ratio("hvkc %s / rsync (time)" % label, over(r, rs), 1.0, where=where)
            rep.ratio("hvkc %s / stat-walk floor (time)" % label, over(r, floor), 2.0,
                      where=where)
            if r is not None and startup is not None:
                print("  %-52s %6.2fx   (no target)" %
                      ("  the same less start-up (%.2f s)" % startup.secs,
                       max(r.secs - startup.secs, 0.0) / floor.secs))
        fs, dr = results.get("file space"), results.get("directory")
        if name in ("nested", "include") and fs is not None and dr is not None:
            rep.ratio("directory operand / file space (time)", dr.secs / fs.secs, DIR_OVER_FS,
                      where=where)
            print("  %-52s %6.2fx   (no target; client %.2f s vs %.2f s, server %.2f s vs %.2f s)"
                  % ("directory operand / file space (client+server CPU)",
                     (dr.cpu + dr.server_cpu) / max(fs.cpu + fs.server_cpu, 1e-3),
                     dr.cpu, fs.cpu, dr.server_cpu, fs.server_cpu))
            if name == "nested":
                incr_under_load(a, rep, srv, t, medium)
    if "grid1" in dir_secs and "grid2" in dir_secs:
        rep.head("[%s] directory operand, growth" % medium)
        rep.ratio("twice the tree / the tree (time)", dir_secs["grid2"] / dir_secs["grid1"], 2.2,
                  where="[%s] " % medium)


# A directory operand should cost what the file space costs for the same objects; the tenth
# above is the noise of runs of a second.
DIR_OVER_FS = 1.1


class Spinners:
    """One busy process per processor at the bench's own priority: a loaded machine, where a
    waiter that spins takes the time of a process that works."""

    def __init__(self):
        self.procs = []

    def __enter__(self):
        for _ in range(os.cpu_count() or 1):
            self.procs.append(subprocess.Popen([sys.executable, "-c", "while True: pass"]))
        time.sleep(0.2)
        return self

    def __exit__(self, *exc):
        for p in self.procs:
            p.kill()
            p.wait()
        return False


def together(srv, jobs):
    """Runs the hvkc jobs (env, args) at once; the seconds until the last ends, as a Run."""
    t0 = time.monotonic()
    procs = [subprocess.Popen([srv.hvkc] + list(args), env=env, cwd=srv.base,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
             for env, args in jobs]
    codes = [p.wait(timeout=TIMEOUT[0]) for p in procs]
    if any(codes):
        raise SystemExit("a run of two at once failed: %s" % codes)
    return Run(time.monotonic() - t0, 0, "")


def incr_under_load(a, rep, srv, t, medium):
    """Unchanged incrementals of the tree alone, two at once, and two at once with every
    processor busy, for the file space and the directory operand: the operand must slow down
    no more than the file space does."""
    rep.head("[%s] unchanged incremental under load, %s, two nodes at once" % (medium, t.label))
    slow = {}
    for label, as_fs in (("file space", True), ("directory", False)):
        jobs = []
        for n in (1, 2):
            node = ("LFS%d" if as_fs else "LDIR%d") % n
            env = srv.client_env(node, t.path if as_fs else None)
            args = ["incremental", t.path] if as_fs else ["incremental", t.path + "/",
                                                         "-subdir=yes"]
            srv.hv(env, *args, seed=True)
            jobs.append((env, args))
        alone = best_of(a.reps, a.budget, None, lambda: srv.hv(jobs[0][0], *jobs[0][1]))
        two = best_of(a.reps, a.budget, None, lambda: together(srv, jobs))
        with Spinners():
            loaded = best_of(a.reps, a.budget, None, lambda: together(srv, jobs))
        rep.fig("hvkc, %s, alone" % label, alone, t.objects)
        rep.fig("hvkc, %s, two at once" % label, two, 2 * t.objects)
        rep.fig("hvkc, %s, two at once, loaded" % label, loaded, 2 * t.objects)
        slow[label] = loaded.secs / alone.secs
        print("  %-52s %6.2fx   (no target)" % ("%s: loaded pair / alone (time)" % label,
                                               slow[label]))
    rep.ratio("directory slow-down / file-space slow-down", slow["directory"] /
              slow["file space"], DIR_OVER_FS, where="[%s] under load: " % medium)


def case_restore(a, rep, srv, peers, trees, medium):
    """Restores of the small files and of the large ones, into an empty directory each time."""
    out = os.path.join(srv.base, "out")
    for name in ("small", "big"):
        t = trees[name]
        srv.fresh()
        env = srv.client_env("REST")
        seed = srv.hv(env, "incremental", t.path + "/", "-subdir=yes", seed=True)
        if seed.stopped:
            rep.head("[%s] restore, %s" % (medium, t.label))
            print("  backup stopped after %.0f s: no restore figures" % seed.secs)
            continue
        if "restic" in HAVE:
            renv = peers.new_restic()
            run(restic_backup(t.path), env=renv, seed=True)
        if "rsync" in HAVE:
            url = peers.rsync_dest("rest-" + name)
            run(["rsync", "-a", t.path + "/", url], seed=True)
        nbytes = t.bytes if name == "big" else None
        rep.head("[%s] restore, %s" % (medium, t.label))

        def empty_out():
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            # The seeds and the run before leave the disk writing back gigabytes: each run
            # starts from a quiet disk, or the first ones measure the writeback of the others.
            os.sync()

        figs = {}
        for label, classic in (("no query", False), ("classic", True)):
            if classic:
                srv.ctl("knob", "function-map-bit6", "off")
            r = best_of(a.reps, a.budget, empty_out,
                        lambda: srv.hv(env, "restore", t.path + "/*", out + "/", "-subdir=yes",
                                       "-replace=all"))
            if classic:
                srv.ctl("knob", "clear", "function-map-bit6")
            rep.fig("hvkc restore, %s" % label, r, t.files, nbytes, server_kb_text(r))
            figs[label] = r
            if name == "small" and not classic:
                rep.restore_small_kb = r.server_kb
        if name == "small":
            # The same restore of one directory: the server's peak must not depend on the count.
            one = os.path.join(t.path, "dir000")
            r = best_of(1, a.budget, empty_out,
                        lambda: srv.hv(env, "restore", one + "/*", out + "/", "-subdir=yes",
                                       "-replace=all"))
            rep.restore_one_kb = r.server_kb
            rep.restore_one_files = sum(len(f) for _, _, f in os.walk(one))
        restic = peer("restic", a.reps, a.budget, empty_out,
                      lambda: run(["restic", "restore", "latest", "--target", out], env=renv))
        rep.fig("restic restore", restic, t.files, nbytes,
                "  peak %d MB" % (restic.maxrss_kb // 1024) if restic else "")
        rs = peer("rsync", a.reps, a.budget, empty_out,
                  lambda: run(["rsync", "-a", url, out + "/"]))
        rep.fig("rsync from loopback daemon", rs, t.files, nbytes)
        shutil.rmtree(out, ignore_errors=True)
        where = "[%s] restore %s: " % (medium, name)
        for label, r in figs.items():
            if name == "small":
                rep.ratio("hvkc %s files/s / restic files/s" % label, over(restic, r), 1.0,
                          False, where)
                rep.ratio("hvkc %s / rsync (time)" % label, over(r, rs), 1.2, where=where)
            elif label == "no query":
                rep.ratio("hvkc MB/s / restic MB/s", over(restic, r), 1.5, False, where)
                rep.ratio("hvkc MB/s / rsync MB/s", over(rs, r), 1.0, False, where)


def case_links(a, rep, srv, trees, medium):
    """Restores of trees whose every file has a second link beside the same trees without:
    finding a file's link group must not grow with the groups found before."""
    rep.head("[%s] restore with every file hard-linked, beside the plain restore" % medium)
    out = os.path.join(srv.base, "out")

    def empty_out():
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        os.sync()

    linked = {}
    for n in sorted(int(k[4:]) for k in trees if k.startswith("link")):
        figs = {}
        for kind in ("plain", "link"):
            t = trees["%s%d" % (kind, n)]
            srv.fresh()
            env = srv.client_env("LINKS")
            seed = srv.hv(env, "incremental", t.path + "/", "-subdir=yes", seed=True)
            if seed.stopped:
                print("  %s: backup stopped after %.0f s: no restore figure" % (t.label, seed.secs))
                break
            r = best_of(a.reps, a.budget, empty_out,
                        lambda: srv.hv(env, "restore", t.path + "/*", out + "/", "-subdir=yes",
                                       "-replace=all"))
            rep.fig("%s, %d files" % (kind, n), r, t.files)
            figs[kind] = r
        if len(figs) == 2:
            linked[n] = figs["link"].secs
            at = "[%s] links %d: " % (medium, n)
            if n == max(LINK_COUNTS) // (10 if a.quick else 1):
                rep.ratio("linked / plain restore at %d files (time)" % n,
                          figs["link"].secs / figs["plain"].secs, 1.5, where=at)
            else:
                print("  %-52s %6.2fx   (no target)" % ("linked / plain restore at %d files (time)"
                                                        % n, figs["link"].secs / figs["plain"].secs))
    shutil.rmtree(out, ignore_errors=True)
    sizes = sorted(linked)
    for small, large in zip(sizes, sizes[1:]):
        rep.ratio("linked restore, %d / %d files (time)" % (large, small),
                  linked[large] / linked[small], 2.2 * large / small / 2,
                  where="[%s] links growth: " % medium)


def strace_count(args, env, cwd, out_file):
    """Runs args under strace -f -c; the calls by name and their total."""
    p = subprocess.run(["strace", "-f", "-c", "-o", out_file] + args, env=env, cwd=cwd,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if p.returncode != 0:
        sys.stderr.write(p.stderr.decode(errors="replace")[-3000:])
        raise SystemExit("%s under strace failed with %d" % (args[0], p.returncode))
    calls = parse_strace(out_file)
    return calls, sum(calls.values())


def parse_strace(path):
    """The calls by name of an strace -c summary."""
    calls = {}
    with open(path) as f:
        for line in f:
            m = re.match(r"^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?(\w+)\s*$", line)
            if m and m.group(2) != "total":
                calls[m.group(2)] = calls.get(m.group(2), 0) + int(m.group(1))
    return calls


def top_calls(calls, per, n=6):
    return ", ".join("%s %.2f" % (k, v / per) for k, v in
                     sorted(calls.items(), key=lambda kv: -kv[1])[:n])


def case_syscalls(a, rep, srv, trees, medium):
    """System calls per small file of a first backup and of a restore, by strace -c; the
    client's reads and sends per MiB of the large files; what the start-up alone costs."""
    if shutil.which("strace") is None:
        rep.head("[%s] system calls per file" % medium)
        print("  strace is not installed: no figures")
        return
    t = trees["small20k"]
    rep.head("[%s] system calls per file (strace -f -c of hvkc), %s" % (medium, t.label))
    srv.fresh()
    env = srv.client_env("CALLS")
    sfile = os.path.join(srv.base, "strace.out")
    _, start = strace_count([srv.hvkc, "query", "session"], env, srv.base, sfile)
    print("  %-52s %8d calls" % ("start-up and sign-on (query session)", start))
    calls, total = strace_count([srv.hvkc, "incremental", t.path + "/", "-subdir=yes"], env,
                                srv.base, sfile)
    print("  backup: %d calls; per file: %s" % (total, top_calls(calls, t.files)))
    rep.ratio("backup system calls per small file", total / t.files, 4.0,
              where="[%s] calls: " % medium, unit=" ")
    out = os.path.join(srv.base, "out")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    calls, total = strace_count([srv.hvkc, "restore", t.path + "/*", out + "/", "-subdir=yes",
                                 "-replace=all"], env, srv.base, sfile)
    print("  restore: %d calls; per file: %s" % (total, top_calls(calls, t.files)))
    rep.ratio("restore system calls per small file", total / t.files, 6.0,
              where="[%s] calls: " % medium, unit=" ")
    shutil.rmtree(out, ignore_errors=True)
    # The server's threads made during a first backup with the default options: today one per
    # commit.
    t = trees["small"]
    srv.fresh(["strace", "-f", "--seccomp-bpf", "-e", "trace=clone,clone3", "-c", "-o", sfile])
    env = srv.client_env("THREADS")
    srv.hv(env, "incremental", t.path + "/", "-subdir=yes")
    srv.stop()
    made = sum(parse_strace(sfile).values())
    rep.head("[%s] server threads made during a first backup, %s" % (medium, t.label))
    print("  %-52s %6d     (no fixed target; one per commit before)" %
          ("threads made (clone, strace -f of hvkserv)", made))
    big = trees["big"]
    mib = big.bytes / (1 << 20)
    rep.head("[%s] reads and sends per MiB of a first backup, %s" % (medium, big.label))
    srv.fresh()
    env = srv.client_env("CALLSBIG")
    calls, total = strace_count([srv.hvkc, "incremental", big.path + "/", "-subdir=yes"], env,
                                srv.base, sfile)
    reads = sum(v for k, v in calls.items() if k in ("read", "pread64", "readv"))
    sends = sum(v for k, v in calls.items() if k in ("write", "writev", "send", "sendto",
                                                      "sendmsg"))
    # One read and one send per 1 MiB verb; a few more for the session itself.
    rep.ratio("client reads per MiB", reads / mib, 1.1, where="[%s] calls: " % medium, unit=" ")
    rep.ratio("client writes and sends per MiB", sends / mib, 1.1, where="[%s] calls: " % medium, unit=" ")
    os.unlink(sfile)


def case_adm(a, rep, srv, medium):
    """hvkadmc's system calls per row of a node listing written into a file: the calls of a
    listing of a tenth of the nodes taken off, so the sign-on does not count."""
    if shutil.which("strace") is None:
        return
    hvkadmc = os.path.join(srv.build, "client/adm/hvkadmc")
    if not os.access(hvkadmc, os.X_OK):
        return
    rows = 10000 // (10 if a.quick else 1)
    rep.head("[%s] hvkadmc -commadelimited query node into a file (strace -f -c)" % medium)
    srv.fresh()
    srv.ctl("node", "add", "ADMIN", "secret", "--admin")
    srv.nodes.add("ADMIN")
    env = srv.client_env("ADMIN")
    sfile = os.path.join(srv.base, "strace.out")
    listing = os.path.join(srv.base, "adm.out")
    args = [hvkadmc, "-id=admin", "-password=secret", "-commadelimited", "query", "node"]
    figs = []
    seeded = 0
    for count, prefix in ((rows // 10, "BA"), (rows, "BB")):
        srv.ctl("node", "seed", str(count - seeded), "--prefix", prefix)
        seeded = count
        with open(listing, "w") as out:
            subprocess.run(["strace", "-f", "-c", "-o", sfile] + args, env=env, cwd=srv.base,
                           stdout=out, stderr=subprocess.DEVNULL)
        calls = parse_strace(sfile)
        with open(listing) as f:
            listed = sum(1 for line in f if line.startswith(("BA", "BB")))
        figs.append((listed, sum(calls.values()), calls))
        print("  %6d nodes: %6d rows listed, %8d calls" % (count, listed, figs[-1][1]))
    (r0, c0, _), (r1, c1, calls) = figs
    if r1 > r0:
        print("  per row at %d: %s" % (r1, top_calls(calls, r1)))
        # Today two per row (a flush and a check for redirection): a listing into a file
        # should write in blocks, far under one call per row.
        rep.ratio("hvkadmc system calls per row", (c1 - c0) / (r1 - r0), 0.5,
                  where="[%s] adm: " % medium, unit=" ")
    else:
        print("  no rows listed: no figure")
    os.unlink(sfile)
    os.unlink(listing)


def case_guitree(a, rep, srv, trees, medium):
    """The GUI's server backup tree loaded whole beside hvkc's query of the same objects."""
    exe = os.path.join(srv.build, "bench/guitree_bench")
    t = trees["guitree"]
    rep.head("[%s] GUI server backup tree beside hvkc query backup, %s" % (medium, t.label))
    if not os.access(exe, os.X_OK):
        print("  %s is not built" % exe)
        return
    srv.fresh()
    # The bench program signs on as BENCH with the password secret.
    env = srv.client_env("BENCH", t.path)
    srv.hv(env, "incremental", t.path + "/", "-subdir=yes", seed=True)
    q = best_of(a.reps, a.budget, None,
                lambda: srv.hv(env, "query", "backup", t.path + "/*", "-subdir=yes"))
    rep.fig("hvkc query backup DIR/* -subdir=yes", q, t.objects)
    figs = []

    def tree():
        r = run([exe, "server", str(srv.port), t.path], env=env, cwd=srv.base)
        f = {}
        for line in r.out.splitlines():
            m = re.match(r"^(\w+) (\S+)$", line)
            if m:
                f[m.group(1)] = float(m.group(2))
        figs.append(f)
        # The tree's own load time, without the program's start-up and sign-on.
        return Run(f.get("seconds", r.secs), r.maxrss_kb, r.out)

    g = best_of(a.reps, a.budget, None, tree)
    rep.fig("server backup tree (full load)", g, t.objects,
            extra="  %d queries" % figs[-1].get("queries", 0))
    rep.ratio("GUI tree / hvkc query backup (time)", g.secs / q.secs, 1.2,
              where="[%s] gui tree: " % medium)


AGENT_OPTIONS = "COMPRESSION NO\nTCPWINDOWSIZE 2047\nLARGECOMMBUFFERS YES\n"


def agent_module(build):
    """The agent test fixture (set-uid install, throw-away user, stored password), or a reason
    why this machine cannot run it."""
    if os.geteuid() != 0:
        return None, "needs root (a set-uid agent and a second user)"
    for prog in ("setpriv", "useradd", "runuser"):
        if shutil.which(prog) is None:
            return None, "%s is not installed" % prog
    if not os.access(os.path.join(build, "agent/hvktca-test"), os.X_OK):
        return None, "agent/hvktca-test is not built"
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                    "test", "e2e"))
    import agent_e2e as ae
    ae.BUILD = build
    why = ae.setuid_works(tempfile.gettempdir())
    return (None, why) if why else (ae, None)


def case_agent(a, rep, build, base, medium):
    """hvkc as an ordinary user through the set-uid agent beside root's direct sign-on: a
    backup and a restore of small objects, and of the large files. Both start through the same
    light wrapper, run alternately, and read the same options; the store is on the medium."""
    rep.head("[%s] the agent: an ordinary user through hvktca beside root" % medium)
    ae, why = agent_module(build)
    if ae is None:
        print("  skipped: %s" % why)
        return
    with ae.UserLock():
        made_user = subprocess.run(["id", ae.USER], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL).returncode != 0
        if made_user:
            ae.user_setup()
        try:
            agent_measure(a, rep, ae, base, medium)
        finally:
            if made_user:
                ae.user_cleanup()


def agent_measure(a, rep, ae, base, medium):
    store_dir = tempfile.mkdtemp(prefix="agentstore.", dir=base)

    class MediumAgent(ae.Agent):
        def _start(self):
            self.store = os.path.join(store_dir, "store")
            super()._start()

    os.makedirs(os.path.join(ae.BUILD, "agent", "test-passwords"), mode=0o700, exist_ok=True)
    ag = MediumAgent(extra_user_options=AGENT_OPTIONS)
    try:
        q = 10 if a.quick else 1
        # The source and the restored copy live where the agent is installed, on the disk;
        # each selective backup of the large files adds them to the store once more.
        mib = 1024 // q
        reps = max(a.reps, 3)
        big_reps = reps
        free = min(shutil.disk_usage(ag.userdir).free, shutil.disk_usage(store_dir).free) >> 20
        spare = 1024 if free > 8192 else 512
        while big_reps > 1 and (2 + 2 * big_reps) * mib + spare > free:
            big_reps -= 1
        while mib > 64 and (2 + 2 * big_reps) * mib + spare > free:
            mib //= 2
        if big_reps < reps or mib < 1024 // q:
            print("  (%d MiB free: large files %d MiB, %d run%s of each backup)" %
                  (free, mib, big_reps, "" if big_reps == 1 else "s"))
        src = os.path.join(ag.userdir, "src")
        small = os.path.join(src, "small")
        big = os.path.join(src, "big")
        make_small(small, 10000, 0)
        make_big(big, mib)
        out = os.path.join(ag.userdir, "out")
        subprocess.run(["chown", "-R", "%d:%d" % (ag.uid, ag.gid), src], check=True)
        root = os.path.join(ag.dir, "root")
        hvkc = os.path.join(ag.dir, "hvkc")
        root_env = ["HVK_DIR=" + root, "HVK_CONFIG=" + os.path.join(root, "hvk.opt"), "LANG=C",
                    "PATH=/usr/bin:/bin"]
        user_env = ["%s=%s" % kv for kv in sorted(ag.user_env().items())]
        who = {"root": ["setpriv", "--reuid=0", "--regid=0", "--clear-groups", "env", "-i"] +
                       root_env + [hvkc],
               "user": ["setpriv", "--reuid=%d" % ag.uid, "--regid=%d" % ag.gid,
                        "--clear-groups", "env", "-i"] + user_env + [hvkc]}

        def empty_out():
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            os.chown(out, ag.uid, ag.gid)
            os.sync()

        empty_out()
        print("  small: 10,000 objects of 100-2,000 bytes; large: %d MiB in files of 64 MiB"
              % mib)
        for tree, label, target, nbytes in ((small, "small", 1.3, None),
                                            (big, "large", 1.15, mib << 20)):
            # A selective backup sends every file again: each run does the same work.
            jobs = (("backup", ["selective", tree + "/", "-subdir=yes"], None),
                    ("restore", ["restore", tree + "/*", out + "/", "-subdir=yes",
                                 "-replace=all"], empty_out))
            for verb, args, prep in jobs:
                figs = {"root": [], "user": []}
                for _ in range(big_reps if tree == big and verb == "backup" else reps):
                    for w in ("root", "user"):
                        if prep:
                            prep()
                        figs[w].append(run(who[w] + args, cwd=ag.userdir))
                best = {w: min(runs, key=lambda r: r.secs) for w, runs in figs.items()}
                files = 10000 if tree == small else None
                rep.fig("%s, %s, root" % (verb, label), best["root"], files, nbytes)
                rep.fig("%s, %s, %s via agent" % (verb, label, ae.USER), best["user"], files,
                        nbytes)
                rep.ratio("agent / root, %s of %s (time)" % (verb, label),
                          best["user"].secs / best["root"].secs, target,
                          where="[%s] agent: " % medium)
        shutil.rmtree(out, ignore_errors=True)
    finally:
        ag.close()
        shutil.rmtree(store_dir, ignore_errors=True)


def case_memory(rep, medium):
    """The server's peak memory must not grow with the objects of a transaction or an answer."""
    rows = []
    if hasattr(rep, "first_small_kb") and hasattr(rep, "first_small20k_kb"):
        rows.append(("first backup (transactions)", "20k", rep.first_small20k_kb, "100k",
                     rep.first_small_kb))
    if hasattr(rep, "incr_include_kb") and hasattr(rep, "incr_nested_kb"):
        rows.append(("unchanged incremental (inventory answer)", "include", rep.incr_include_kb,
                     "nested", rep.incr_nested_kb))
    if hasattr(rep, "restore_one_kb") and hasattr(rep, "restore_small_kb"):
        rows.append(("no-query restore (restore answer)", "%d files" % rep.restore_one_files,
                     rep.restore_one_kb, "all", rep.restore_small_kb))
    if not rows:
        return
    rep.head("[%s] server peak memory (VmHWM during the run)" % medium)
    for what, sl, skb, ll, lkb in rows:
        print("  %-42s %s %d MB, %s %d MB" % (what, sl, skb // 1024, ll, lkb // 1024))
        if skb:
            rep.ratio("%s: larger / smaller" % what.split(" (")[0], lkb / skb, 1.25,
                      where="[%s] memory " % medium)


def case_lzw(a, rep, build):
    rep.head("LZW, 12-bit: hvklzw against ncompress -b 12 (best of runs over a file)")
    exe = os.path.join(build, "bench/cmlzw_bench")
    if not os.access(exe, os.X_OK):
        print("  %s is not built" % exe)
        return
    r = run([exe])
    name = None
    for line in r.out.splitlines():
        m = re.match(r"^(\w+), [\d.]+ MB$", line)
        if m:
            name = m.group(1)
        if "hvklzw -b 12, file" in line or "compress -b 12, file" in line:
            print("  %-8s %s" % (name, line.strip()))
        m = re.search(r"hvklzw / compress -b 12: compress ([\d.]+)x, expand ([\d.]+)x", line)
        if m:
            rep.ratio("%s compress (MB/s ratio)" % name, float(m.group(1)), 1.3, False, "lzw ")
            rep.ratio("%s expand (MB/s ratio)" % name, float(m.group(2)), 1.0, False, "lzw ")


# ---------------------------------------------------------------- main

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default="build")
    ap.add_argument("--quick", action="store_true", help="trees a tenth of the size")
    ap.add_argument("--media", default="disk,tmpfs")
    ap.add_argument("--cases", default=",".join(CASES))
    ap.add_argument("--reps", type=int, default=3, help="best of N where affordable")
    ap.add_argument("--pick", choices=("best", "median"), default="best",
                    help="show the best of a case's runs or their median")
    ap.add_argument("--budget", type=float, default=20.0,
                    help="seconds a case's repeats may take before it stops at fewer")
    ap.add_argument("--disk-dir", default="/var/tmp", help="a directory on a real disk")
    ap.add_argument("--data", help="keep the source trees here between runs")
    ap.add_argument("--no-install", action="store_true",
                    help="use the peers found on the path, install none")
    ap.add_argument("--timeout", type=float, default=600.0,
                    help="seconds one measured run may take; a run stopped counts as that long")
    ap.add_argument("--seed-timeout", type=float, default=3600.0,
                    help="seconds a backup that measured runs start from may take; when it is "
                         "stopped, their figures are not shown")
    a = ap.parse_args()
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = a.build if os.path.isabs(a.build) else os.path.join(top, a.build)
    for f in ("client/clc/hvkc", "server/hvkserv"):
        if not os.access(os.path.join(build, f), os.X_OK):
            raise SystemExit("build first: cmake --build %s" % build)
    TIMEOUT[0] = a.timeout
    PICK[0] = a.pick
    SEED_TIMEOUT[0] = a.seed_timeout
    cases = set(a.cases.split(","))
    media = a.media.split(",")
    if a.no_install:
        HAVE.update(p for p in TOOLS if shutil.which(p))
    else:
        HAVE.update(need_tools(TOOLS, required=False))
    for prog in sorted(set(TOOLS) - HAVE):
        print("%s (%s) not installed: its figures are left out" % (prog, TOOLS[prog]))

    t_start = time.monotonic()
    disk_type = fs_type(a.disk_dir)
    if disk_type in ("tmpfs", "ramfs"):
        raise SystemExit("%s is %s, not a disk: give --disk-dir" % (a.disk_dir, disk_type))
    work_disk = tempfile.mkdtemp(prefix="hvthru.", dir=a.disk_dir)
    work_tmpfs = tempfile.mkdtemp(prefix="hvthru.", dir="/dev/shm")
    data_dir = a.data or os.path.join(work_disk, "src")
    os.makedirs(data_dir, exist_ok=True)
    rep = Report()
    print("throughput bench%s: build %s" % (" (quick trees)" if a.quick else "", build))
    print("  disk: %s (%s); tmpfs: %s (%s); source trees in %s (%s)" %
          (work_disk, disk_type, work_tmpfs, fs_type(work_tmpfs), data_dir, fs_type(data_dir)))
    versions = []
    for prog, args, cut in (("restic", ["restic", "version"], lambda o: o.split(" compiled")[0]),
                            ("borg", ["borg", "--version"], lambda o: o.strip()),
                            ("rsync", ["rsync", "--version"], lambda o: o.splitlines()[0])):
        versions.append(cut(run(args).out) if prog in HAVE else prog + " not installed")
    print("  " + "; ".join(versions))
    print("  %s of %d where a case's repeats fit in %.0f s; hvkc with COMPRESSION NO, "
          "TCPWINDOWSIZE 2047, LARGECOMMBUFFERS YES (first backups: default options, judged, "
          "and %s beside them); borg --compression none" %
          (a.pick, a.reps, a.budget, FIRST_TUNING.strip()))
    sys.stdout.flush()
    try:
        trees = trees_for(a.quick)
        wanted = {n for n in trees if any(c in cases and (n in names or n[:4] in names)
                                          for c, names in CASE_TREES.items())}
        if wanted:
            print("making source trees", file=sys.stderr)
            prepare_trees({n: trees[n] for n in wanted}, data_dir)
        for medium in media:
            base = os.path.join(work_disk if medium == "disk" else work_tmpfs, medium)
            os.makedirs(base)
            srv = Server(build, base)
            peers = Peers(base)
            mrep = Report()
            try:
                print()
                print("==== store and repositories on %s (%s)" % (medium, fs_type(base)))
                if "first" in cases:
                    case_first(a, mrep, srv, peers, trees, medium)
                if "incr" in cases:
                    case_incr(a, mrep, srv, peers, trees, medium)
                if "restore" in cases:
                    case_restore(a, mrep, srv, peers, trees, medium)
                if "links" in cases:
                    case_links(a, mrep, srv, trees, medium)
                if "syscalls" in cases:
                    case_syscalls(a, mrep, srv, trees, medium)
                if "adm" in cases:
                    case_adm(a, mrep, srv, medium)
                if "guitree" in cases:
                    case_guitree(a, mrep, srv, trees, medium)
                if "agent" in cases:
                    srv.stop()
                    case_agent(a, mrep, build, base, medium)
                case_memory(mrep, medium)
            finally:
                srv.stop()
                peers.close()
                rep.misses += mrep.misses
                shutil.rmtree(base, ignore_errors=True)
        if "lzw" in cases:
            case_lzw(a, rep, build)
    finally:
        shutil.rmtree(work_tmpfs, ignore_errors=True)
        shutil.rmtree(work_disk, ignore_errors=True)
    print()
    print("targets missed: %d%s" % (len(rep.misses), "" if rep.misses else " (all met)"))
    for m in rep.misses:
        print("  " + m)
    print("whole run %.0f s" % (time.monotonic() - t_start))


if __name__ == "__main__":
    main()
