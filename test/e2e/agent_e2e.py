#!/usr/bin/env python3
# The set-uid agent hvktca carrying an ordinary user's session: sign-on, secrets, password renewal, refusals, orphans, user paths, the trusted server, signals, long events and the owner rule.
#
#   agent_e2e.py BUILD-DIR CASE
#   agent_e2e.py BUILD-DIR gtest BINARY-IN-BUILD [GTEST-FILTER] [PASSWORD]
#
# Cases run as root (CI does) and use the throw-away user hvkagtu that the fixture case
# user_setup creates; as any other user every case exits 77 (skipped). Each case installs the
# test build of the agent set-uid root into a fresh 0755 directory with copies of what the user
# runs, so that a checkout only root can read still works.
import ctypes
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2ecase  # noqa: E402
from e2epty import Pty, check  # noqa: E402

USER = "hvkagtu"
SKIP = 77
BUILD = None
NODE, PASSWORD = "NODE1", "AgtSecret1"


def user_ids():
    import pwd
    try:
        p = pwd.getpwnam(USER)
    except KeyError:
        raise AssertionError("no user %s: the fixture e2e-agent/user-setup makes it" % USER)
    return p.pw_uid, p.pw_gid


class UserLock:
    """One run at a time uses the user on this machine, whichever checkout or ctest it comes
    from. A case's clean-up removes every IPC object the user created and user_cleanup removes
    the user: done beside another run, they remove that run's semaphores under its live session
    (its agent ends, its client gets 294) or the user under its cases. CTest's RESOURCE_LOCK
    orders only the cases of one ctest. The lock is an abstract socket name: it leaves nothing
    on disk and goes with the process that holds it, however that ends."""

    NAME = b"\0hvkagtu-agent-e2e"

    def __init__(self):
        self.sock = None

    def try_acquire(self):
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            s.bind(self.NAME)
        except OSError:
            s.close()
            return False
        self.sock = s
        return True

    def __enter__(self):
        if not self.try_acquire():
            sys.stderr.write("waiting: another run uses the user %s\n" % USER)
            sys.stderr.flush()
            while not self.try_acquire():
                time.sleep(0.5)
        return self

    def __exit__(self, *exc):
        self.sock.close()
        self.sock = None
        return False


def ipc_of(uid):
    """The shared-memory and semaphore ids whose creator is uid."""
    found = []
    for kind in ("-m", "-s"):
        out = subprocess.run(["ipcs", kind, "-c"], stdout=subprocess.PIPE, text=True).stdout
        for line in out.splitlines():
            f = line.split()
            if len(f) >= 3 and f[0].isdigit():
                creator = f[2]
                if creator == str(uid) or creator == USER:
                    found.append((kind, f[0]))
    return found


def ipc_ids():
    """Every shared-memory and semaphore id on the machine, whoever made it."""
    found = []
    for kind in ("-m", "-s"):
        out = subprocess.run(["ipcs", kind], stdout=subprocess.PIPE, text=True).stdout
        for line in out.splitlines():
            f = line.split()
            if len(f) >= 2 and f[1].isdigit() and f[0].startswith("0x"):
                found.append((kind, f[1]))
    return found


class Agent:
    """A server of its own, the agent installed set-uid in a directory the user can read, the
    node password stored by root for the test build's password directory, and the user's
    options (PASSWORDACCESS generate)."""

    made = 0

    def __init__(self, extra_user_options="", password=None):
        self.uid, self.gid = user_ids()
        self.server = None
        self.dir = tempfile.mkdtemp(prefix="agent-e2e-", dir="/tmp")
        os.chmod(self.dir, 0o755)
        # The password file's name: one per fixture, also for a case run inside another.
        Agent.made += 1
        self.servername = "AGT%d" % os.getpid() + ("" if Agent.made == 1 else "N%d" % Agent.made)
        self.pwdir = os.path.join(BUILD, "agent", "test-passwords") + "/"
        try:
            self.store = os.path.join(self.dir, "store")
            self._start()
            self.password = password or PASSWORD
            self.ctl("node", "add", NODE, self.password)
            self._install()
            self.write_options(extra_user_options)
            self.store_password(self.password)
        except BaseException:
            self.close()
            raise

    def _start(self):
        self.server, self.port = e2ecase.start_server(self.bin("server/hvkserv"), self.store,
                                                      os.path.join(self.dir, "server.log"))

    @staticmethod
    def bin(rel):
        return os.path.join(BUILD, rel)

    def ctl(self, *args, out=False):
        p = subprocess.run([self.bin("server/hvkserv"), "ctl", "--store", self.store] + list(args),
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return (p.returncode, p.stdout) if out else p.returncode

    def _install(self):
        d = self.dir
        subprocess.run(["install", "-o", "root", "-g", "root", "-m", "4755",
                        self.bin("agent/hvktca-test"), os.path.join(d, "hvktca")], check=True)
        for rel, name in (("client/clc/hvkc", "hvkc"), ("test/tools/tcaprobe/tcaprobe", "tcaprobe"),
                          ("test/tools/api/api_backup", "api_backup"),
                          ("test/tools/api/api_query", "api_query"), ("api/libApiHV.so", "libApiHV.so")):
            shutil.copy(self.bin(rel), os.path.join(d, name))
            os.chmod(os.path.join(d, name), 0o755)
        os.makedirs(os.path.join(d, "en_US"))
        shutil.copy(os.path.join(BUILD, "holv", "en_US", "hvkclientV3.cat"), os.path.join(d, "en_US"))
        os.chmod(os.path.join(d, "en_US"), 0o755)
        os.chmod(os.path.join(d, "en_US", "hvkclientV3.cat"), 0o644)
        st = os.stat(os.path.join(d, "hvktca"))
        check(st.st_uid == 0 and st.st_mode & 0o4000, "hvktca is installed set-uid root")
        self.userdir = os.path.join(d, "user")
        os.makedirs(self.userdir)
        os.chown(self.userdir, self.uid, self.gid)

    def write_options(self, extra=""):
        with open(os.path.join(self.dir, "hvk.sys"), "w") as f:
            f.write("SERVERNAME %s\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT %d\n" % (self.servername, self.port))
            f.write("NODENAME %s\nPASSWORDACCESS generate\n%s" % (NODE, extra))
        with open(os.path.join(self.dir, "hvk.opt"), "w") as f:
            f.write("SERVERNAME %s\n" % self.servername)
        for n in ("hvk.sys", "hvk.opt"):
            os.chmod(os.path.join(self.dir, n), 0o644)

    def store_password(self, password=PASSWORD):
        """Root signs on once with PASSWORDDIR naming the test build's password directory and
        types the password on a pseudo-terminal; the client stores it."""
        root = os.path.join(self.dir, "root")
        os.makedirs(root, exist_ok=True)
        os.chmod(root, 0o700)
        shutil.copy(os.path.join(self.dir, "hvk.opt"), root)
        with open(os.path.join(self.dir, "hvk.sys")) as f:
            sysopts = f.read()
        with open(os.path.join(root, "hvk.sys"), "w") as f:
            f.write(sysopts + "PASSWORDDIR %s\n" % self.pwdir)
        if not os.path.exists(os.path.join(root, "en_US")):
            os.symlink(os.path.join(self.dir, "en_US"), os.path.join(root, "en_US"))
        env = dict(os.environ, HVK_DIR=root, HVK_CONFIG=os.path.join(root, "hvk.opt"), LANG="C")

        class RootRun:
            dir = root

            @staticmethod
            def env():
                return env
        p = Pty(os.path.join(self.dir, "hvkc"), RootRun, ["query", "session"], timeout=30)
        p.expect("assword")
        p.wait_echo_off()
        p.send(password.encode() + b"\r")
        rc, out = p.finish()
        check(rc == 0 and os.path.exists(self.password_file()),
              "root stores the node password", out)

    def password_file(self):
        return self.pwdir + self.servername

    def user_env(self, extra=None):
        e = {"HVK_DIR": self.dir, "HVK_CONFIG": os.path.join(self.dir, "hvk.opt"),
             "HVKI_DIR": self.dir, "HVKI_CONFIG": os.path.join(self.dir, "hvk.opt"),
             "HVKI_LOG": self.userdir, "HVK_LOG": self.userdir, "LANG": "C",
             "LD_LIBRARY_PATH": self.dir, "PATH": "/usr/bin:/bin", "HOME": self.userdir}
        e.update(extra or {})
        return e

    def user_cmd(self, args, extra_env=None):
        env = ["%s=%s" % kv for kv in sorted(self.user_env(extra_env).items())]
        prog = args[0] if args[0].startswith("/") else os.path.join(self.dir, args[0])
        return ["runuser", "-u", USER, "--", "env", "-i"] + env + [prog] + list(args[1:])

    def run_user(self, args, stdin=b"", timeout=60, extra_env=None):
        p = subprocess.run(self.user_cmd(args, extra_env), input=stdin, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=timeout, cwd=self.userdir)
        return p.returncode, p.stdout.decode(errors="replace")

    def probe(self, *args, timeout=60):
        return self.run_user(["tcaprobe", "--port", str(self.port), "--node", NODE,
                              "--server", self.servername] + list(args), timeout=timeout)

    def stop_server(self):
        e2ecase.stop_server(self.server)
        self.server = None

    def user_options(self, sys_text):
        """The user's own options in the user's directory: HVK_DIR then names a system file of
        the user's. The environment for the user's runs."""
        u = self.userdir
        useropt, usersys = os.path.join(u, "hvk.opt"), os.path.join(u, "hvk.sys")
        with open(usersys, "w") as f:
            f.write(sys_text)
        shutil.copy(os.path.join(self.dir, "hvk.opt"), useropt)
        if not os.path.lexists(os.path.join(u, "en_US")):
            os.symlink(os.path.join(self.dir, "en_US"), os.path.join(u, "en_US"))
        for path in (useropt, usersys):
            os.chown(path, self.uid, self.gid)
        return {"HVK_DIR": u, "HVK_CONFIG": useropt}

    def close(self):
        self.stop_server()
        try:
            os.unlink(self.password_file())
        except OSError:
            pass
        # Only this user's own objects, never anybody else's.
        for kind, ident in ipc_of(self.uid):
            subprocess.run(["ipcrm", kind, ident], stderr=subprocess.DEVNULL)
        shutil.rmtree(self.dir, ignore_errors=True)


class Listener:
    """A socket listening where a user's options point, to see whether anything connects."""

    def __init__(self, address):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        for _ in range(40):
            try:
                self.port = random.randint(20000, 32767)
                self.sock.bind((address, self.port))
                break
            except OSError:
                continue
        else:
            raise AssertionError("no free port on %s" % address)
        self.sock.listen(16)
        self.sock.setblocking(False)

    def connections(self):
        n = 0
        while True:
            try:
                c, _ = self.sock.accept()
            except BlockingIOError:
                return n
            c.close()
            n += 1

    def close(self):
        self.sock.close()


def agents_running(ag):
    """The agents of this case (their program is the case's copy): other work on the machine may
    run agents of its own."""
    found = []
    for d in os.listdir("/proc"):
        if not d.isdigit():
            continue
        try:
            exe = os.readlink("/proc/%s/exe" % d)
        except OSError:
            continue
        if exe.startswith(ag.dir + "/"):
            with open("/proc/%s/comm" % d) as f:
                if f.read().strip() == "hvktca":
                    found.append(int(d))
    return found


def no_agent_left(ag):
    return agents_running(ag) == []


def children_of(pid):
    kids = []
    for d in os.listdir("/proc"):
        if not d.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % d) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open("/proc/%s/comm" % d) as f:
                comm = f.read().strip()
        except OSError:
            continue
        if int(fields[1]) == pid:
            kids.append((int(d), comm))
    return kids


# ---------------------------------------------------------------- cases

def case_signon_and_cleanup(ag):
    rc, out = ag.run_user(["hvkc", "query", "session"])
    check(rc == 0 and "VEQ1368I" in out and USER in out, "query session as %s signs on" % USER, out)
    # A command loop holds the session: the agent is the client's child meanwhile.
    p = subprocess.Popen(ag.user_cmd(["hvkc", "loop"]), stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=ag.userdir)
    try:
        p.stdin.write(b"query session\n")
        p.stdin.flush()
        seen = []
        end = time.time() + 20
        client = None
        while time.time() < end and not seen:
            for pid, comm in children_of(p.pid) + [k for c in children_of(p.pid) for k in children_of(c[0])]:
                if comm == "hvkc":
                    client = pid
            if client is not None:
                seen = [k for k in children_of(client) if k[1] == "hvktca"]
            time.sleep(0.1)
        check(bool(seen), "hvktca runs as the child of hvkc during the loop")
        p.stdin.write(b"quit\n")
        p.stdin.flush()
        out, _ = p.communicate(timeout=30)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
    check(p.returncode == 0, "the loop ends with 0", out.decode(errors="replace"))
    end = time.time() + 5
    while not no_agent_left(ag) and time.time() < end:
        time.sleep(0.1)
    check(no_agent_left(ag), "no hvktca remains: %s" % agents_running(ag))
    check(ipc_of(ag.uid) == [], "no shared memory or semaphores of the user remain: %s" % ipc_of(ag.uid))


def case_backup_restore_many(ag):
    # The agent carries many verbs per hand-over (the sends queued, the verbs already received):
    # every object still arrives whole and in its place, small and large, and so back.
    src = os.path.join(ag.userdir, "tree")
    rnd = random.Random(48)
    sizes = [0, 1, 4, 12, 4095, 32768, 32776, 65536, 3 * 1024 * 1024 + 17]
    sizes += [rnd.randrange(0, 3000) for _ in range(400)]
    for i, n in enumerate(sizes):
        d = os.path.join(src, "d%d" % (i % 7))
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, "f%04d" % i), "wb") as f:
            f.write(rnd.randbytes(n))
    dst = os.path.join(ag.userdir, "back")
    os.makedirs(dst)
    for d, _, names in os.walk(ag.userdir):
        os.chown(d, ag.uid, ag.gid)
        for n in names:
            os.chown(os.path.join(d, n), ag.uid, ag.gid)
    rc, out = ag.run_user(["hvkc", "selective", src + "/", "-subdir=yes"], timeout=120)
    check(rc == 0, "the user's backup through the agent succeeds", out[-3000:])
    rc, out = ag.run_user(["hvkc", "restore", src + "/*", dst + "/", "-subdir=yes"], timeout=120)
    check(rc == 0, "the user's restore through the agent succeeds", out[-3000:])
    p = subprocess.run(["diff", "-rq", src, os.path.join(dst, "tree")], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT)
    check(p.returncode == 0, "every object comes back as it went",
          p.stdout.decode(errors="replace")[-3000:])
    # Runs that succeeded leave nothing in the user's error log (the summary's flush goes
    # through the agent like every other send).
    errlog = os.path.join(ag.userdir, "hvkerror.log")
    log = open(errlog, errors="replace").read() if os.path.exists(errlog) else ""
    check(log.strip() == "", "the user's error log stays empty", log[-3000:])
    check(no_agent_left(ag), "no hvktca remains: %s" % agents_running(ag))


def case_one_run_at_a_time(ag):
    # Another run started meanwhile (another checkout's ctest, the agent bench) waits before it
    # does anything: its clean-up would remove this session's semaphores, its agent would end
    # and the client's next request would get 294.
    p = subprocess.Popen(ag.user_cmd(["hvkc", "loop"]), stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=ag.userdir)
    other = None
    try:
        p.stdin.write(b"query session\n")
        p.stdin.flush()
        end = time.time() + 20
        while time.time() < end and len(ipc_of(ag.uid)) < 2:
            time.sleep(0.1)
        held = ipc_of(ag.uid)
        check(len(held) >= 2, "the loop's session holds its segment and semaphores: %s" % held)
        other = subprocess.Popen([sys.executable, os.path.abspath(__file__), BUILD, "no_setuid_bit"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        line = other.stderr.readline().decode(errors="replace")
        check(line.startswith("waiting: another run uses the user"), "the other run waits", line)
        check(ipc_of(ag.uid) == held, "the session's IPC objects stay: %s" % ipc_of(ag.uid))
        other.terminate()
        other.wait(timeout=10)
        p.stdin.write(b"query session\nquit\n")
        p.stdin.flush()
        out, _ = p.communicate(timeout=30)
    finally:
        for proc in (other, p):
            if proc is not None and proc.poll() is None:
                proc.kill()
                proc.wait()
    out = out.decode(errors="replace")
    check(p.returncode == 0 and out.count("VEQ1368I") == 2, "the session's second query works", out)


def case_user_made_again(ag):
    # Another checkout's fixture clean-up removed the user between two of this run's cases: the
    # next case (holding the lock, as this one does) makes it again and runs.
    subprocess.run(["userdel", USER], check=True)
    check(subprocess.run(["id", USER], stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL).returncode != 0, "the user is gone")
    check(run_case("odd_request_ids", None, None) == 0, "the next case makes the user and passes")
    ag.uid, ag.gid = user_ids()


def case_secrets_not_in_segment(ag):
    rc, out = ag.probe("--secret", PASSWORD)
    check(rc == 0 and "secret found=0 key-zero=1 password-zero=1" in out,
          "the segment holds neither the password nor the session key", out)
    # A full trace of a session through the agent (the agent writes into the client's trace
    # file) and the error log hold no password either.
    u = ag.userdir
    useropt = os.path.join(u, "hvk.opt")
    with open(useropt, "w") as f:
        f.write("SERVERNAME %s\nTRACEFILE %s\nTRACEFLAGS ALL\n" % (ag.servername, os.path.join(u, "trace.txt")))
    os.chown(useropt, ag.uid, ag.gid)
    rc, out = ag.run_user(["hvkc", "query", "session"], extra_env={"HVK_CONFIG": useropt})
    check(rc == 0 and os.path.getsize(os.path.join(u, "trace.txt")) > 0, "a traced session", out)
    with open(os.path.join(u, "trace.txt"), "rb") as f:
        check(b"TCA:" in f.read(), "the agent wrote into the client's trace")
    # Nor does anything else the user can read.
    for root, _, names in os.walk(ag.userdir):
        for n in names:
            with open(os.path.join(root, n), "rb") as f:
                data = f.read().upper()
            check(PASSWORD.upper().encode() not in data, "no password in %s" % n)


def case_wrapping_trace(ag):
    # A trace that wraps at TRACEMAX is written by the client and the agent in turn: the agent
    # must not turn the shared file to appending, which sends every positioned write of the
    # wrapping file, the client's too, to its end. The first run wraps (every flag); the second
    # goes on where it ended, with the agent's lines only.
    u = ag.userdir
    trace = os.path.join(u, "wrap.txt")
    useropt = os.path.join(u, "hvk.opt")
    for run, flags in enumerate(("ALL", "TRUSTED")):
        with open(useropt, "w") as f:
            f.write("SERVERNAME %s\nTRACEFILE %s\nTRACEFLAGS %s\nTRACEMAX 10\n" %
                    (ag.servername, trace, flags))
        os.chown(useropt, ag.uid, ag.gid)
        rc, out = ag.run_user(["hvkc", "query", "session"], extra_env={"HVK_CONFIG": useropt})
        check(rc == 0 and "VEQ1368I" in out, "a session with a wrapping trace (run %d)" % run, out)
        with open(trace, "rb") as f:
            data = f.read()
        check(data.startswith(b"HOLV trace") and len(data) <= 10240,
              "the wrapping trace stays within its 10240 bytes (run %d): %d" % (run, len(data)))
        offset = int(data[12:24])
        check(data[offset:].startswith(b"end of data - close"),
              "its header names where the last text ended (run %d): %d" % (run, offset),
              data[offset - 200:offset + 40].decode(errors="replace"))
    check(b"TCA: Waking up client process" in data, "the agent's lines are in it",
          data.decode(errors="replace")[-3000:])


def case_expired_password_renewed(ag):
    check(ag.ctl("node", "password", NODE, PASSWORD, "--expired") == 0, "password marked expired")
    rc, out = ag.run_user(["hvkc", "query", "session"])
    check(rc == 0, "the expired password is renewed and the sign-on goes on", out)
    st = os.stat(ag.password_file())
    check(st.st_uid == 0 and (st.st_mode & 0o777) == 0o600,
          "the renewed file is root's with mode 0600: %o uid %d" % (st.st_mode, st.st_uid))
    check(ag.ctl("password", "check", NODE, PASSWORD) == 1, "the old password no longer works")
    rc, out = ag.run_user(["hvkc", "query", "session"])
    check(rc == 0, "the next run signs on with the new password", out)
    leftovers = [n for n in os.listdir(ag.pwdir) if n.startswith(ag.servername + ".")]
    check(leftovers == [], "no temporary password file remains: %s" % leftovers)


def case_wrong_marker(ag):
    rc, out = ag.run_user([os.path.join(ag.dir, "hvktca"), "1", "X" * 32, "0"])
    lines = [l for l in out.splitlines() if l.strip()]
    check(rc == 255 and len(lines) == 3 and "not for general use" in lines[1],
          "a wrong marker gives 255 and the three lines", out)
    rc, out = ag.run_user([os.path.join(ag.dir, "hvktca")])
    check(rc == 255, "no arguments gives 255", out)


def case_no_setuid_bit(ag):
    plain = os.path.join(ag.dir, "plain")
    os.makedirs(plain)
    shutil.copy(os.path.join(ag.dir, "hvktca"), os.path.join(plain, "hvktca"))
    os.chmod(os.path.join(plain, "hvktca"), 0o755)
    os.chmod(plain, 0o755)
    rc, out = ag.run_user([os.path.join(plain, "hvktca"), "1", "X" * 32, "0"])
    check(rc == 138 and out == "", "without the set-uid bit: 138 and nothing printed", out)


def case_foreign_segments(ag):
    # Each refusal says on standard error, once, and in the user's error log (HVK_LOG names its
    # directory) what was refused and why; the password appears in neither.
    errlog = os.path.join(ag.userdir, "hvkerror.log")
    for what, args, as_root, why in (
            ("mode 0644", ["--mode", "644"], False, "has mode 0644, not 0600"),
            ("mode 0666", ["--mode", "666"], False, "has mode 0666, not 0600"),
            ("a parent that is not the creator", ["--foreign-parent"], False,
             "not by the agent's parent"),
            ("root's segment", ["--root-segment", str(ag.uid)], True,
             "the shared memory segment was made by user 0, not by or to user %d" % ag.uid)):
        if os.path.exists(errlog):
            os.unlink(errlog)
        if as_root:
            p = subprocess.run([os.path.join(ag.dir, "tcaprobe"), "--port", str(ag.port), "--node", NODE,
                                "--server", ag.servername] + args, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, env=ag.user_env(), cwd=ag.userdir, timeout=60)
            rc, out = p.returncode, p.stdout.decode(errors="replace")
        else:
            rc, out = ag.probe(*args)
        check("signon rc=294 result=200" in out, "%s: the agent exits 200" % what, out)
        said = [l for l in out.splitlines() if l.startswith("TCA: the session was refused")]
        check(len(said) == 1 and why in said[0], "%s: one line on standard error says why" % what, out)
        log = open(errlog).read() if os.path.exists(errlog) else ""
        check("TCA: the session was refused" in log and why in log,
              "%s: the user's error log says why" % what, log)
        check(PASSWORD not in out and PASSWORD not in log, "%s: no password in what is said" % what)
    check(no_agent_left(ag), "no hvktca remains: %s" % agents_running(ag))
    # Started without root (no_new_privs keeps the set-uid bit from taking effect), the agent
    # ends with 138 at once and the client reports the agent's end: 294.
    rc, out = ag.probe("--no-new-privs")
    check("signon rc=294 result=138" in out, "an agent without root ends with 138", out)


def case_odd_request_ids(ag):
    rc, out = ag.probe("--ids", "0,8,11")
    for i in (0, 8, 11):
        check("id %d rc=295" % i in out, "id %d gets 295" % i, out)
    check(rc == 0 and "ping rc=0" in out, "the next request works", out)


def case_killed_client(ag):
    # As the subreaper this test gets the orphaned agent: its parent is then not init, and the
    # agent must still notice that its client is gone.
    libc = ctypes.CDLL(None, use_errno=True)
    PR_SET_CHILD_SUBREAPER = 36
    check(libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0, "subreaper set")
    p = subprocess.Popen(ag.user_cmd(["tcaprobe", "--port", str(ag.port), "--node", NODE,
                                      "--server", ag.servername, "--hold", "60"]),
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=ag.userdir)
    line, agent, ids = b"", None, {}
    end = time.time() + 30
    while time.time() < end and agent is None:
        line = p.stdout.readline()
        if line.startswith(b"holding "):
            ids = dict(f.split("=") for f in line.decode().split()[1:])
            agent = int(ids["agent"])
        if not line:
            break
    check(agent is not None, "the probe holds its session", line.decode(errors="replace"))
    # Only this session's objects are looked at: other work on the machine has its own.
    session = {("-m", ids["shm"]), ("-s", ids["sem"])}
    check(session <= set(ipc_ids()), "the session's segment and semaphore set exist: %s" % ids)
    # The probe is runuser's child; kill the probe itself.
    probe_pid = None
    for pid, comm in children_of(p.pid):
        if comm == "env" or comm == "tcaprobe":
            probe_pid = pid
    check(probe_pid is not None, "the probe process is found")
    os.kill(probe_pid, signal.SIGKILL)
    killed = time.time()
    status = None
    while time.time() - killed < 10:
        pid, st = os.waitpid(-1, os.WNOHANG)
        if pid == agent:
            status = st
            break
        time.sleep(0.05)
    took = time.time() - killed
    p.wait()
    check(status is not None and os.waitstatus_to_exitcode(status) == 1 and took < 4.0,
          "the agent exits 1 within 4 s of its client's death (took %.1f s, status %r)" % (took, status))
    # The client never removed its segment and set: the segment went with the last process
    # attached to it, and the agent removed the set when it found its client gone.
    left = session & set(ipc_ids())
    check(not left, "nothing of the killed client's session remains: %s" % sorted(left))


def case_user_paths_ignored(ag):
    u = ag.userdir
    marker = os.path.join(u, "mail-ran")
    mailprog = os.path.join(u, "mailprog.sh")
    with open(mailprog, "w") as f:
        f.write("#!/bin/sh\ntouch %s\n" % marker)
    evil = os.path.join(u, "evil")
    os.makedirs(evil)
    errlog = os.path.join(u, "agent-errors.log")
    # The user's own option files: HVK_DIR names a directory of the user's with a system file.
    usersys = os.path.join(u, "hvk.sys")
    with open(os.path.join(ag.dir, "hvk.sys")) as f:
        sysopts = f.read()
    env = ag.user_options(sysopts + "PASSWORDDIR %s\nERRORLOGNAME %s\nMAILPROG %s\n" % (evil, errlog, mailprog))
    for path in (mailprog, evil):
        os.chown(path, ag.uid, ag.gid)
    os.chmod(mailprog, 0o755)
    os.chmod(evil, 0o700)
    # A renewal writes the password file and mails its notice: the place and the program are
    # root's, never what the user's options say.
    check(ag.ctl("node", "password", NODE, PASSWORD, "--expired") == 0, "password marked expired")
    rc, out = ag.run_user(["hvkc", "query", "session"], extra_env=env)
    check(rc == 0, "the session is signed on", out)
    check(ag.ctl("password", "check", NODE, PASSWORD) == 1, "the password was renewed")
    time.sleep(0.5)
    check(os.listdir(evil) == [], "nothing is written under PASSWORDDIR: %s" % os.listdir(evil))
    check(not os.path.exists(marker), "the user's mail program is not run")
    owned_by_root = [n for root, _, names in os.walk(u) for n in names
                     if os.stat(os.path.join(root, n)).st_uid == 0]
    check(owned_by_root == [], "no root-owned file is left: %s" % owned_by_root)
    # The root-owned system options beside the agent may name one; it runs with the user's ids.
    rootmarker = os.path.join(u, "root-mail-ran")
    rootprog = os.path.join(ag.dir, "rootmail.sh")
    with open(rootprog, "w") as f:
        f.write("#!/bin/sh\ntouch %s\n" % rootmarker)
    os.chmod(rootprog, 0o755)
    ag.write_options("MAILPROG %s\n" % rootprog)
    with open(usersys, "w") as f:
        f.write(sysopts + "ERRORLOGNAME %s\n" % errlog)
    # The password root stores again, then expired once more.
    os.unlink(ag.password_file())
    ag.ctl("node", "password", NODE, PASSWORD)
    ag.store_password(PASSWORD)
    check(ag.ctl("node", "password", NODE, PASSWORD, "--expired") == 0, "password expired again")
    rc, out = ag.run_user(["hvkc", "query", "session"], extra_env=env)
    check(rc == 0, "renewed again", out)
    end = time.time() + 5
    while not os.path.exists(rootmarker) and time.time() < end:
        time.sleep(0.1)
    check(os.path.exists(rootmarker) and os.stat(rootmarker).st_uid == ag.uid,
          "the system file's mail program ran as the user")
    # A refused connection makes the agent log; the log is the user's.
    ag.stop_server()
    rc, out = ag.run_user(["hvkc", "query", "session"], extra_env=env)
    check(rc != 0, "a sign-on to a stopped server fails", out)
    check(os.path.exists(errlog) and os.stat(errlog).st_uid == ag.uid,
          "the error log exists and is the user's", out)


def case_user_server_ignored(ag):
    # The user's options name another address and port: the stored password still goes only to
    # the server of the root-owned system options beside the agent.
    u = ag.userdir
    errlog = os.path.join(u, "agent-errors.log")
    elsewhere, probe_target = Listener("127.0.0.2"), Listener("127.0.0.1")
    try:
        with open(os.path.join(ag.dir, "hvk.sys")) as f:
            sysopts = f.read()
        mine = sysopts.replace("TCPSERVERADDRESS 127.0.0.1\n", "TCPSERVERADDRESS 127.0.0.2\n")
        mine = mine.replace("TCPPORT %d\n" % ag.port, "TCPPORT %d\n" % elsewhere.port)
        check(mine != sysopts, "the user's options name another server")
        env = ag.user_options(mine + "ERRORLOGNAME %s\n" % errlog)
        rc, out = ag.run_user(["hvkc", "query", "session"], extra_env=env)
        check(rc == 0 and "VEQ1368I" in out, "the session is signed on at the trusted server", out)
        check(elsewhere.connections() == 0, "nothing connected to the user's address and port")
        with open(errlog) as f:
            log = f.read()
        check("not 127.0.0.2 port %d" % elsewhere.port in log and "port %d" % ag.port in log,
              "the user's error log says which server the session used", log)
        # The same through the client side directly, with only the port changed.
        rc, out = ag.run_user(["tcaprobe", "--port", str(probe_target.port), "--node", NODE,
                               "--server", ag.servername])
        check(rc == 0 and "signon rc=0 " in out, "the probe's session is signed on at the trusted server", out)
        check(probe_target.connections() == 0, "nothing connected to the probe's port")
    finally:
        elsewhere.close()
        probe_target.close()


def case_untrusted_system_file(ag):
    # A system file beside the agent that its group may write, or that the user owns, names no
    # server: the agent refuses, and nothing connects to the server it names.
    u = ag.userdir
    errlog = os.path.join(u, "agent-errors.log")
    bait = Listener("127.0.0.1")
    sysfile = os.path.join(ag.dir, "hvk.sys")
    try:
        with open(sysfile) as f:
            sysopts = f.read()
        env = ag.user_options(sysopts + "ERRORLOGNAME %s\n" % errlog)
        baited = sysopts.replace("TCPPORT %d\n" % ag.port, "TCPPORT %d\n" % bait.port)
        for what, owner, mode in (("group-writable", 0, 0o664), ("the user's", ag.uid, 0o644)):
            with open(sysfile, "w") as f:
                f.write(baited)
            os.chown(sysfile, owner, 0)
            os.chmod(sysfile, mode)
            if os.path.exists(errlog):
                os.unlink(errlog)
            rc, out = ag.run_user(["hvkc", "query", "session"], extra_env=env)
            check(rc != 0 and "VEQ1368I" not in out, "%s hvk.sys: no sign-on" % what, out)
            check(bait.connections() == 0, "%s hvk.sys: nothing connected to the server it names" % what)
            with open(errlog) as f:
                log = f.read()
            check("is not root's, or others may write it" in log and "request 1 refused" in log,
                  "%s hvk.sys: the user's error log says why" % what, log)
        # Root's again: the same session signs on.
        os.unlink(sysfile)
        ag.write_options()
        rc, out = ag.run_user(["hvkc", "query", "session"], extra_env=env)
        check(rc == 0 and "VEQ1368I" in out, "with root's hvk.sys the session signs on", out)
    finally:
        bait.close()


def case_agent_without_catalogue(ag):
    # The agent's own directory without en_US: it cannot print a word, so the client names the
    # catalogue it misses, on the screen and in the user's error log.
    u = ag.userdir
    errlog = os.path.join(u, "hvkerror.log")
    with open(os.path.join(ag.dir, "hvk.sys")) as f:
        env = ag.user_options(f.read())
    os.unlink(os.path.join(u, "en_US"))
    os.makedirs(os.path.join(u, "en_US"))
    shutil.copy(os.path.join(ag.dir, "en_US", "hvkclientV3.cat"), os.path.join(u, "en_US"))
    for path in (os.path.join(u, "en_US"), os.path.join(u, "en_US", "hvkclientV3.cat")):
        os.chmod(path, 0o755 if os.path.isdir(path) else 0o644)
    missing = os.path.join(ag.dir, "en_US", "hvkclientV3.cat")
    os.rename(os.path.join(ag.dir, "en_US"), os.path.join(ag.dir, "en_US.away"))
    try:
        rc, out = ag.run_user(["hvkc", "query", "session"], extra_env=env)
        check(rc != 0 and "VEQ1288E" in out and missing in out,
              "the client names the agent's missing catalogue, rc %d" % rc, out)
        with open(errlog) as f:
            log = f.read()
        check("VEQ1288E" in log and missing in log, "the error log names it too", log)
    finally:
        os.rename(os.path.join(ag.dir, "en_US.away"), os.path.join(ag.dir, "en_US"))
    rc, out = ag.run_user(["hvkc", "query", "session"], extra_env=env)
    check(rc == 0 and "VEQ1288E" not in out, "with the catalogue back the session signs on", out)


def case_untrusted_password_places(ag):
    # The agent reads and writes the stored password as root: a password directory, or a file in
    # it, that another user could have planted or may change is not used, and the user's error
    # log says why.
    u = ag.userdir
    errlog = os.path.join(u, "agent-errors.log")
    pwdir = ag.pwdir.rstrip("/")
    pwfile = ag.password_file()
    with open(os.path.join(ag.dir, "hvk.sys")) as f:
        env = ag.user_options(f.read() + "ERRORLOGNAME %s\n" % errlog)
    aside = os.path.join(ag.dir, "passwords-aside")
    os.makedirs(aside, mode=0o700)
    shutil.copy2(pwfile, os.path.join(aside, os.path.basename(pwfile)))

    def refused(what, expect):
        if os.path.exists(errlog):
            os.unlink(errlog)
        rc, out = ag.run_user(["hvkc", "query", "session"], extra_env=env)
        check(rc != 0 and "VEQ1368I" not in out, "%s: no sign-on" % what, out)
        log = open(errlog).read() if os.path.exists(errlog) else ""
        check(all(e in log for e in expect), "%s: the user's error log says why" % what, log)

    def as_link():
        os.rename(pwdir, pwdir + ".real")
        os.symlink(pwdir + ".real", pwdir)

    def from_link():
        os.unlink(pwdir)
        os.rename(pwdir + ".real", pwdir)

    dir_faults = (
        ("a group-writable directory", lambda: os.chmod(pwdir, 0o770), lambda: os.chmod(pwdir, 0o700),
         "may be written by its group or by others (mode 0770)"),
        ("the user's directory", lambda: os.chown(pwdir, ag.uid, ag.gid), lambda: os.chown(pwdir, 0, 0),
         "belongs to user %d, not 0" % ag.uid),
        ("a link for the directory", as_link, from_link, "is a symbolic link"),
    )
    for what, make, undo, why in dir_faults:
        make()
        try:
            refused(what, [pwdir, why, "request 1 refused"])
        finally:
            undo()
    copy = os.path.join(aside, os.path.basename(pwfile))

    def file_link():
        os.unlink(pwfile)
        os.symlink(copy, pwfile)

    def file_back():
        os.unlink(pwfile)
        shutil.copy2(copy, pwfile)
        os.chown(pwfile, 0, 0)
        os.chmod(pwfile, 0o600)
    file_faults = (
        ("a group-writable password file", lambda: os.chmod(pwfile, 0o620), "(mode 0620)"),
        ("the user's password file", lambda: os.chown(pwfile, ag.uid, ag.gid), "belongs to user %d" % ag.uid),
        ("a link for the password file", file_link, "is a symbolic link"),
    )
    for what, make, why in file_faults:
        make()
        try:
            refused(what, [pwfile, why, "the stored password there is not used"])
        finally:
            file_back()
    rc, out = ag.run_user(["hvkc", "query", "session"], extra_env=env)
    check(rc == 0 and "VEQ1368I" in out, "with root's directory and file the session signs on", out)


def case_signals_during_requests(ag):
    check(ag.ctl("knob", "delay-ms", "500") == 0, "the server answers slowly")
    rc, out = ag.probe("--signals", "3")
    check(rc == 0 and out.count("ping rc=0") == 3 and "kept=1" in out,
          "each request gets its own result while a timer and a child send signals", out)
    check("alarms=0" not in out and "children=0" not in out, "the signals did arrive", out)


def case_long_event(ag):
    rc, out = ag.probe("--event-bytes", "1490")
    check(rc == 0 and "event rc=0" in out, "the long event is sent", out)
    # The event has no answer: the probe may be gone before the server has read it, and on a
    # busy machine the server stores it a moment later.
    end = time.time() + 20
    while True:
        rc, events = ag.ctl("events", out=True)
        if "E" * 1490 in events or time.time() > end:
            break
        time.sleep(0.2)
    check("E" * 1490 in events, "the event shows in the server's log whole", events[-500:])


def case_fromowner_root(ag):
    rc, out = ag.ctl("filespace", "add", NODE, "/apifs", "API:T", out=True)
    check(rc == 0, "file space added", out)
    rc, out = ag.run_user(["api_backup", "/apifs", "/mine", "/a.dat"], stdin=b"user data\n")
    check(rc == 0, "the user's object is sent through the agent", out)
    rc, out = ag.ctl("seed", "backup", NODE, "/apifs", "/roots/", "b.dat", "--inserted",
                     "2026-01-01", "--owner", "root", out=True)
    check(rc == 0, "root's object seeded", out)
    rc, out = ag.run_user(["api_query", "backup", "/apifs", "/*", "/*", "-fromowner=root"])
    check("/mine" in out and "/roots" not in out,
          "FROMOWNER root run by the user lists only the user's objects", out)


def run_gtest_as_user(ag, binary, gtest_filter="*"):
    """A gtest program of the build run by the user through the agent. It finds the agent's
    directory and SERVERNAME in HV_E2E_AGENT_DIR and HV_E2E_AGENT_SERVER (apie2e::agentDir()), the
    port its servers must take in HV_E2E_AGENT_PORT (apie2e::agentPort()) and the programs it
    starts, with the catalogue, in HV_E2E_BIN_DIR (apie2e::helperBin())."""
    bindir = os.path.join(ag.dir, "bin")
    os.makedirs(os.path.join(bindir, "en_US"))
    for rel in (binary, "server/hvkserv", "test/tools/hvklzw", "test/tools/api/api_backup",
                "test/tools/api/api_query"):
        shutil.copy(ag.bin(rel), bindir)
        os.chmod(os.path.join(bindir, os.path.basename(rel)), 0o755)
    shutil.copy(os.path.join(BUILD, "holv", "en_US", "hvkclientV3.cat"), os.path.join(bindir, "en_US"))
    for top, dirs, names in os.walk(bindir):
        os.chmod(top, 0o755)
        for n in names:
            if n.endswith(".cat"):
                os.chmod(os.path.join(top, n), 0o644)
    # The agent's sessions go to the server of its own system options: each test's server takes
    # that port in turn, once the one that stored the password is gone.
    ag.stop_server()
    rc, out = ag.run_user([os.path.join(bindir, os.path.basename(binary)), "--gtest_brief=1",
                           "--gtest_filter=" + gtest_filter], timeout=300,
                          extra_env={"HV_E2E_AGENT_DIR": ag.dir, "HV_E2E_AGENT_SERVER": ag.servername,
                                     "HV_E2E_AGENT_PORT": str(ag.port),
                                     "HV_E2E_BIN_DIR": bindir, "TMPDIR": "/tmp"})
    check(rc == 0 and "PASSED" in out, "%s passes as %s through the agent" % (binary, USER), out[-6000:])


def case_api_send_table(ag):
    # The API's send cases once more, the session carried by the agent for the user.
    run_gtest_as_user(ag, "test/e2e/e2e_api_send")


TESTS = {
    "signon_and_cleanup": case_signon_and_cleanup,
    "secrets_not_in_segment": case_secrets_not_in_segment,
    "wrapping_trace": case_wrapping_trace,
    "expired_password_renewed": case_expired_password_renewed,
    "wrong_marker": case_wrong_marker,
    "no_setuid_bit": case_no_setuid_bit,
    "foreign_segments": case_foreign_segments,
    "odd_request_ids": case_odd_request_ids,
    "killed_client": case_killed_client,
    "user_paths_ignored": case_user_paths_ignored,
    "user_server_ignored": case_user_server_ignored,
    "untrusted_system_file": case_untrusted_system_file,
    "agent_without_catalogue": case_agent_without_catalogue,
    "untrusted_password_places": case_untrusted_password_places,
    "signals_during_requests": case_signals_during_requests,
    "long_event": case_long_event,
    "fromowner_root": case_fromowner_root,
    "api_send_table": case_api_send_table,
    "one_run_at_a_time": case_one_run_at_a_time,
    "user_made_again": case_user_made_again,
    "backup_restore_many": case_backup_restore_many,
}


def user_setup():
    if subprocess.run(["id", USER], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
        subprocess.run(["useradd", "-M", "-N", "-s", "/usr/sbin/nologin", USER], check=True)
    return 0


def user_cleanup():
    if subprocess.run(["id", USER], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
        subprocess.run(["userdel", USER], check=True)
    return 0


def setuid_works(d):
    """A root run where set-uid cannot take effect fails and says why."""
    with open("/proc/self/status") as f:
        if any(l.startswith("NoNewPrivs:") and l.split()[1] != "0" for l in f):
            return "no_new_privs is set for this process: set-uid cannot take effect"
    out = subprocess.run(["findmnt", "-n", "-o", "OPTIONS", "--target", d], stdout=subprocess.PIPE,
                         text=True).stdout
    if "nosuid" in out.split(","):
        return "%s is on a nosuid mount: set-uid cannot take effect" % d
    return None


def main():
    global BUILD
    if len(sys.argv) < 3:
        sys.stderr.write("usage: agent_e2e.py BUILD-DIR CASE | gtest BINARY [FILTER] [PASSWORD]\n")
        return 2
    BUILD, case = os.path.abspath(sys.argv[1]), sys.argv[2]
    gtest, password = None, None
    if case == "gtest" and len(sys.argv) in (4, 5, 6):
        # gtest BINARY-IN-BUILD [FILTER] [PASSWORD]: any gtest program through the agent.
        gtest = (sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else "*")
        password = sys.argv[5] if len(sys.argv) > 5 else None
    if os.geteuid() != 0:
        print("skipped: the agent cases need root (set-uid programs and a throw-away user)")
        return SKIP
    if case not in TESTS and gtest is None and case not in ("user_setup", "user_cleanup"):
        sys.stderr.write("unknown case %s\n" % case)
        return 2
    with UserLock():
        if case == "user_setup":
            return user_setup()
        if case == "user_cleanup":
            return user_cleanup()
        return run_case(case, gtest, password)


def run_case(case, gtest, password):
    # Another checkout's fixture clean-up may have removed the user between two of this run's
    # cases (each holds the lock only for itself): under the lock, the case makes it again.
    user_setup()
    why = setuid_works("/tmp")
    if why:
        sys.stderr.write("FAILED: %s\n" % why)
        return 1
    os.makedirs(os.path.join(BUILD, "agent", "test-passwords"), mode=0o700, exist_ok=True)
    if gtest is None:
        password = "Seagull57" if case == "api_send_table" else None
    try:
        ag = Agent(password=password)
    except AssertionError as e:
        sys.stderr.write("FAILED: %s\n" % e)
        return 1
    try:
        if gtest is not None:
            run_gtest_as_user(ag, *gtest)
        else:
            TESTS[case](ag)
    except AssertionError as e:
        sys.stderr.write("FAILED: %s\n--- server log ---\n" % e)
        try:
            sys.stderr.write(open(os.path.join(ag.dir, "server.log")).read()[-8000:])
        except OSError:
            pass
        return 1
    finally:
        ag.close()
    left = ipc_of(ag.uid)
    if left:
        sys.stderr.write("FAILED: IPC objects of %s remain after the clean-up: %s\n" % (USER, left))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
