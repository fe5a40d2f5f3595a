# Shared pieces of the Python benches: tools installed when missing, timed runs, hvkc against its own
# hvkserv, an rsync daemon on loopback and a restic repository, all in one work directory.
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def need_tools(tools=None, required=True):
    """Installs the packages of the missing programs; tools maps a program to its package.
    Returns the programs found afterwards. With required, a failed install ends the bench;
    without, the bench goes on with the programs it has."""
    tools = tools or {"restic": "restic", "rsync": "rsync"}
    missing = [pkg for prog, pkg in tools.items() if shutil.which(prog) is None]
    if missing:
        print("installing " + " ".join(missing), file=sys.stderr)
        cmd = ["apt-get", "install", "-y", "-q"]
        try:
            if subprocess.run(cmd + missing, stdout=subprocess.DEVNULL).returncode != 0:
                subprocess.run(["apt-get", "update", "-q"], stdout=subprocess.DEVNULL)
                # One package the distribution lacks must not keep the others out.
                for pkg in missing:
                    subprocess.run(cmd + [pkg], stdout=subprocess.DEVNULL)
        except OSError:
            pass
        if required and any(shutil.which(prog) is None for prog in tools):
            raise SystemExit("could not install " + " ".join(missing))
    return {prog for prog in tools if shutil.which(prog) is not None}


def timed(args, env=None, cwd=None):
    """Seconds and output of one child run; a failure ends the bench."""
    t0 = time.monotonic()
    p = subprocess.run(args, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    secs = time.monotonic() - t0
    if p.returncode != 0:
        sys.stderr.write(p.stdout.decode(errors="replace")[-3000:])
        raise SystemExit("%s failed with %d" % (args[0], p.returncode))
    return secs, p.stdout.decode(errors="replace")


def peak_kb(args, env, cwd):
    """Peak resident kilobytes of one run, measured in a fresh child so earlier runs do not count."""
    code = ("import resource,subprocess,sys;"
            "r=subprocess.run(sys.argv[1:],stdout=subprocess.DEVNULL,stderr=subprocess.DEVNULL);"
            "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss);sys.exit(r.returncode)")
    p = subprocess.run([sys.executable, "-c", code] + args, env=env, cwd=cwd,
                       stdout=subprocess.PIPE)
    return int(p.stdout.decode().strip() or 0)


class Bench:
    """A work directory on tmpfs with hvkserv, hvkc options and the tools beside them."""

    def __init__(self, build, prefix, tools=True):
        top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        self.build = build if os.path.isabs(build) else os.path.join(top, build)
        self.hvkc = os.path.join(self.build, "client/clc/hvkc")
        self.hvkserv = os.path.join(self.build, "server/hvkserv")
        for f in (self.hvkc, self.hvkserv):
            if not os.access(f, os.X_OK):
                raise SystemExit("build first: ninja -C %s hvkc hvkserv" % self.build)
        if tools:
            need_tools()
        base = "/dev/shm" if os.path.isdir("/dev/shm") else None
        self.work = tempfile.mkdtemp(prefix=prefix, dir=base)
        self.procs = []
        self.port = random.randint(20000, 32000)

    def start_server(self, extra_options=""):
        store = os.path.join(self.work, "store")
        srv = subprocess.Popen([self.hvkserv, "run", "--store", store, "--port", str(self.port)],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.procs.append(srv)
        if not srv.stdout.readline().startswith(b"port "):
            raise SystemExit("hvkserv did not start")
        self.ctl("node", "add", "BENCH", "secret")
        os.symlink(os.path.join(self.build, "holv", "en_US"), os.path.join(self.work, "en_US"))
        with open(os.path.join(self.work, "hvk.sys"), "w") as f:
            f.write("SERVERNAME B\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT %d\nNODENAME BENCH\n"
                    "PASSWORDACCESS prompt\nPASSWORD secret\n%s" % (self.port, extra_options))
        with open(os.path.join(self.work, "hvk.opt"), "w") as f:
            f.write("SERVERNAME B\nQUIET\n")
        self.env = dict(os.environ, HVK_DIR=self.work, LANG="C",
                        HVK_CONFIG=os.path.join(self.work, "hvk.opt"))

    def ctl(self, *args):
        subprocess.run([self.hvkserv, "ctl", "--store", os.path.join(self.work, "store")] +
                       list(args), stdout=subprocess.DEVNULL, check=True)

    def client(self, *args):
        return timed([self.hvkc] + list(args), env=self.env, cwd=self.work)[0]

    def rsync_daemon(self, dst):
        os.makedirs(dst, exist_ok=True)
        rport = self.port + 1
        conf = os.path.join(self.work, "rsyncd.conf")
        with open(conf, "w") as f:
            f.write("use chroot = no\n[m]\npath = %s\nread only = no\nuid = 0\ngid = 0\n" % dst)
        rs = subprocess.Popen(["rsync", "--daemon", "--no-detach", "--port", str(rport),
                               "--config", conf, "--address", "127.0.0.1"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(rs)
        time.sleep(0.5)
        return "rsync://127.0.0.1:%d/m/" % rport

    def restic_env(self):
        return dict(os.environ, RESTIC_PASSWORD="bench",
                    RESTIC_REPOSITORY=os.path.join(self.work, "restic"),
                    RESTIC_CACHE_DIR=os.path.join(self.work, "restic-cache"))

    def close(self):
        for p in self.procs:
            p.send_signal(signal.SIGTERM)
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(self.work, ignore_errors=True)


def tree_bench_start(prefix, program, files=100000, dirs=1000):
    """The start of a bench of a program of the build's bench/ folder over a tree of files in
    directories: its arguments (BUILD_DIR, --files N, --dirs D), its Bench and the program's
    path; a program not built ends the bench."""
    import argparse
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default="build")
    ap.add_argument("--files", type=int, default=files)
    ap.add_argument("--dirs", type=int, default=dirs)
    a = ap.parse_args()
    b = Bench(a.build, prefix, tools=False)
    prog = os.path.join(b.build, "bench", program)
    if not os.access(prog, os.X_OK):
        raise SystemExit("build first: ninja -C %s %s" % (b.build, program))
    return a, b, prog


def make_files(top, files, dirs, group, size_of):
    """files files in dirs directories below top: directory d in the group named
    group % (d // 100), file n of it with size_of() bytes of 'x'."""
    per = files // dirs
    for d in range(dirs):
        sub = os.path.join(top, group % (d // 100), "dir%04d" % d)
        os.makedirs(sub)
        for n in range(per):
            with open(os.path.join(sub, "file%04d.dat" % n), "wb") as f:
                f.write(b"x" * size_of())


def figures(text):
    """The 'name value' lines of a bench program's output, as numbers by name."""
    import re
    out = {}
    for line in text.splitlines():
        m = re.match(r"^(\w+) (\S+)$", line)
        if m:
            out[m.group(1)] = float(m.group(2))
    return out
