#!/usr/bin/env python3
# What a new user meets setting the client up: the stand-in's port and ctl commands, help
# without a language of its own, a -password= beside the system file's PASSWORD, and an
# installed copy backing up and restoring.
#
#   setup_e2e.py HVKC HVKSERV CATALOG-DIR BUILD-DIR CMAKE CASE
import os
import shutil
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2ecase  # noqa: E402
from e2epty import Pty, check  # noqa: E402

HVKC = HVKSERV = CATALOG = BUILD = CMAKE = None


class Fixture:
    """A fresh store with node NODE1 (password secret), no server yet, and the options files."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="setup-e2e-", dir=os.environ.get("TMPDIR", "/tmp"))
        self.server = None
        self.store = os.path.join(self.dir, "store")
        try:
            os.symlink(os.path.join(CATALOG, "en_US"), os.path.join(self.dir, "en_US"))
            self.ctl("node", "add", "NODE1", "secret")
        except BaseException:
            self.close()
            raise

    def ctl(self, *args):
        return subprocess.run([HVKSERV, "ctl", "--store", self.store] + list(args),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode

    def start_port_zero(self):
        """hvkserv run --port 0, as test/tools/with-hvkserv.sh starts it: the port it names."""
        log = open(os.path.join(self.dir, "server.log"), "ab")
        self.server = subprocess.Popen([HVKSERV, "run", "--store", self.store, "--port", "0"],
                                       stdout=subprocess.PIPE, stderr=log)
        log.close()
        line = self.server.stdout.readline().decode()
        check(line.startswith("port "), "the server names its port", line)
        return int(line.split()[1])

    def stop(self):
        e2ecase.stop_server(self.server)
        self.server = None

    def write_options(self, port, password=None, directory=None):
        d = directory or self.dir
        with open(os.path.join(d, "hvk.sys"), "w") as f:
            f.write("SERVERNAME TEST\nCOMMMETHOD TCPIP\nTCPSERVERADDRESS 127.0.0.1\n")
            f.write("TCPPORT %d\nNODENAME NODE1\nPASSWORDACCESS prompt\n" % port)
            if password is not None:
                f.write("PASSWORD %s\n" % password)
        with open(os.path.join(d, "hvk.opt"), "w") as f:
            f.write("SERVERNAME TEST\n")

    def env(self, lang="C", directory=None):
        d = directory or self.dir
        e = dict(os.environ, HVK_DIR=d, HVK_CONFIG=os.path.join(d, "hvk.opt"))
        for n in ("LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE", "HVK_LOG"):
            e.pop(n, None)
        if lang is not None:
            e["LANG"] = lang
        return e

    def run(self, args, stdin=b"", lang="C", program=None, directory=None):
        p = subprocess.run([program or HVKC] + args, input=stdin, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, env=self.env(lang, directory), timeout=60,
                           cwd=self.dir)
        return p.returncode, p.stdout.decode(errors="replace")

    def close(self):
        self.stop()
        shutil.rmtree(self.dir, ignore_errors=True)


def test_port_zero_in_client_range(fx):
    # The kernel's own ephemeral ports lie above 32767, which TCPPORT refuses: port 0 must pick
    # one the client can name, every time.
    for i in range(8):
        port = fx.start_port_zero()
        check(1024 <= port <= 32767, "start %d: port %d is in 1024-32767" % (i, port))
        if i == 0:
            fx.write_options(port)
            rc, out = fx.run(["query", "session", "-password=secret"])
            check(rc == 0 and "VEQ1366I" in out, "hvkc signs on through that port, rc %d" % rc, out)
        fx.stop()
    # test/tools/with-hvkserv.sh passes the port on to its command.
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools",
                          "with-hvkserv.sh")
    p = subprocess.run(["sh", script, HVKSERV, "sh", "-c", 'echo "$HVKSERV_PORT"'],
                       stdout=subprocess.PIPE, text=True, timeout=60)
    check(p.returncode == 0 and 1024 <= int(p.stdout.split()[-1]) <= 32767,
          "with-hvkserv.sh hands on a port in range", p.stdout)


def test_server_ctl_names_seed(fx):
    # hvkserv ctl without a command lists every command, node seed among them, and the nodes
    # node seed registers carry six digits after the prefix, as the list says.
    p = subprocess.run([HVKSERV, "ctl", "--store", fx.store], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, text=True, timeout=60)
    check(p.returncode == 2 and "node seed COUNT" in p.stdout,
          "the command list names node seed, rc %d" % p.returncode, p.stdout)
    check(fx.ctl("node", "seed", "2") == 0, "node seed 2 exits 0")
    p = subprocess.run([HVKSERV, "ctl", "--store", fx.store, "node", "list"],
                       stdout=subprocess.PIPE, text=True, timeout=60)
    check("SEED000001" in p.stdout and "SEED000002" in p.stdout and "SEED000003" not in p.stdout,
          "node seed registers SEED000001 and SEED000002", p.stdout)
    check(fx.ctl("password", "check", "SEED000002", "SEED") == 0, "their password is SEED")


def test_help_without_language(fx):
    # C, POSIX, C.UTF-8 and no locale at all have no texts of their own: the English help and
    # messages, with no warning about a help file of theirs. A language without help files is
    # warned about (1110) and gets the English file too.
    fx.write_options(1500)
    for lang, warned in (("C", False), ("POSIX", False), ("C.UTF-8", False), (None, False),
                         ("de_DE", True)):
        p = Pty(HVKC, type("Run", (), {"dir": fx.dir, "env": staticmethod(lambda: fx.env(lang))}),
                ["help"])
        p.expect("Help topics")
        p.send(b"q\n")
        rc, out = p.finish()
        check(rc == 0, "LANG=%s: HELP ends with 0, rc %d" % (lang, rc), out)
        check(("VEQ1110W" in out) == warned, "LANG=%s: warning 1110 %s" %
              (lang, "shown" if warned else "not shown"), out)
        check("?????" not in out, "LANG=%s: every message has its text" % lang, out)


def test_command_line_password_and_system_file(fx):
    # The system options file is read after the command line and its PASSWORD is the one used;
    # a different -password= is never dropped silently.
    port = fx.start_port_zero()
    # (PASSWORD in hvk.sys, -password=, exit status, warning 1287 shown)
    cases = [
        ("wrong", "secret", 137, True),
        ("secret", "wrong", 0, True),
        ("secret", "secret", 0, False),
        (None, "secret", 0, False),
        ("secret", None, 0, False),
    ]
    for in_file, given, status, warned in cases:
        fx.write_options(port, in_file)
        args = ["query", "session"] + (["-password=" + given] if given else [])
        rc, out = fx.run(args)
        what = "hvk.sys %s, -password=%s" % (in_file, given)
        check(rc == status, "%s: exit %d, got %d" % (what, status, rc), out)
        check(("VEQ1287W" in out) == warned, "%s: 1287 %s" % (what, "shown" if warned else "not shown"),
              out)
        check("secret" not in out.lower() and "wrong" not in out.lower(), "%s: no password shown" % what,
              out)


def install(prefix, destdir=None):
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir is not None:
        env["DESTDIR"] = destdir
    p = subprocess.run([CMAKE, "--install", BUILD, "--prefix", prefix], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, env=env, text=True, timeout=120)
    check(p.returncode == 0, "cmake --install %s exits 0" % prefix, p.stdout)
    return p.stdout


def check_layout(root, out):
    for rel in ("hvkc", "hvkadmc", "hvkstat", "hvktca", "en_US/hvkclientV3.cat", "en_US/hvkc.hlp",
                "hvk.sys.sample", "hvk.opt.sample", "lib/libApiHV.so", "include/hvkapi.h"):
        check(os.path.exists(os.path.join(root, rel)), "%s installed under %s" % (rel, root), out)
    for rel in ("hvk.sys", "hvk.opt"):
        check(not os.path.exists(os.path.join(root, rel)), "no %s of its own is installed" % rel)
    st = os.stat(os.path.join(root, "hvktca"))
    if os.geteuid() == 0:
        check(st.st_uid == 0 and st.st_gid == 0 and stat.S_IMODE(st.st_mode) == 0o4755,
              "as root the agent is root's with mode 4755 (%o)" % st.st_mode, out)
    else:
        check(stat.S_IMODE(st.st_mode) & 0o4000 == 0 and "chmod 4755" in out,
              "otherwise it is not set-uid and the install says what root must do", out)


def test_install_backup_restore(fx):
    # cmake --install into a prefix (and through DESTDIR), then the installed hvkc backs a tree
    # up and restores it from the options its samples show, against a server of its own.
    prefix = os.path.join(fx.dir, "prefix")
    check_layout(prefix, install(prefix))
    staged = os.path.join(fx.dir, "staged")
    check_layout(os.path.join(staged, "opt", "holv"), install("/opt/holv", destdir=staged))

    port = fx.start_port_zero()
    with open(os.path.join(prefix, "hvk.sys.sample")) as f:
        sample = f.read()
    check("TCPPORT" in sample and "NODENAME" in sample, "the sample names the port and the node")
    with open(os.path.join(prefix, "hvk.sys"), "w") as f:
        f.write(sample.replace("1500", str(port)).replace("MYNODE", "NODE1"))
    shutil.copy(os.path.join(prefix, "hvk.opt.sample"), os.path.join(prefix, "hvk.opt"))
    hvkc = os.path.join(prefix, "hvkc")
    src = os.path.join(fx.dir, "src")
    os.makedirs(os.path.join(src, "sub"))
    with open(os.path.join(src, "a.txt"), "w") as f:
        f.write("first\n" * 1000)
    with open(os.path.join(src, "sub", "b.bin"), "wb") as f:
        f.write(os.urandom(100000))
    os.symlink("a.txt", os.path.join(src, "link"))

    def run(args):
        return fx.run(args + ["-password=secret"], program=hvkc, directory=prefix)
    rc, out = run(["query", "session"])
    check(rc == 0 and "VEQ1366I" in out, "the installed hvkc signs on, rc %d" % rc, out)
    rc, out = run(["incremental", src + "/", "-subdir=yes"])
    check(rc == 0, "the installed hvkc backs up, rc %d" % rc, out)
    dest = os.path.join(fx.dir, "restored")
    rc, out = run(["restore", src + "/*", dest + "/", "-subdir=yes"])
    check(rc == 0, "the installed hvkc restores, rc %d" % rc, out)
    p = subprocess.run(["diff", "-r", "--no-dereference", src, os.path.join(dest, "src")],
                       stdout=subprocess.PIPE, text=True)
    check(p.returncode == 0, "the restored tree equals the original", p.stdout)
    p = Pty(hvkc, type("Run", (), {"dir": fx.dir, "env": staticmethod(lambda: fx.env(None, prefix))}),
            ["help"])
    p.expect("Help topics")
    p.send(b"q\n")
    rc, out = p.finish()
    check(rc == 0 and "VEQ1110W" not in out, "the installed help is found", out)


TESTS = {name[5:]: fn for name, fn in globals().items() if name.startswith("test_")}


def main():
    def take(paths):
        global HVKC, HVKSERV, CATALOG, BUILD, CMAKE
        HVKC, HVKSERV, CATALOG, BUILD, CMAKE = paths
    return e2ecase.run_case(sys.argv, ["HVKC", "HVKSERV", "CATALOG-DIR", "BUILD-DIR", "CMAKE"],
                            TESTS, Fixture, take)


if __name__ == "__main__":
    sys.exit(main())
