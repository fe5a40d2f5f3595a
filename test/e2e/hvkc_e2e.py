#!/usr/bin/env python3
# hvkc against a stand-in server of its own: sign-on, passwords, parse errors, LOOP input, prompts and interrupts.
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import e2ecase
import e2epty
from e2epty import check

HVKC = HVKSERV = CATALOG = None


class Fixture:
    """A fresh store, a server on a free port of the client's port range, and options files."""

    def __init__(self, password_in_file=True):
        self.dir = tempfile.mkdtemp(prefix="hvkc-e2e-", dir=os.environ.get("TMPDIR", "/tmp"))
        self.server = None
        try:
            os.symlink(os.path.join(CATALOG, "en_US"), os.path.join(self.dir, "en_US"))
            self.store = os.path.join(self.dir, "store")
            self._start()
            self.ctl("node", "add", "NODE1", "secret")
            self.write_options("secret" if password_in_file else None)
        except BaseException:
            self.close()
            raise

    def _start(self):
        self.server, self.port = e2ecase.start_server(HVKSERV, self.store,
                                                      os.path.join(self.dir, "server.log"))

    def ctl(self, *args):
        return subprocess.run([HVKSERV, "ctl", "--store", self.store] + list(args),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode

    def write_options(self, password):
        with open(os.path.join(self.dir, "hvk.sys"), "w") as f:
            f.write("SERVERNAME TEST\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT %d\n" % self.port)
            f.write("NODENAME NODE1\nPASSWORDACCESS prompt\n")
            if password is not None:
                f.write("PASSWORD %s\n" % password)
        with open(os.path.join(self.dir, "hvk.opt"), "w") as f:
            f.write("SERVERNAME TEST\n")

    def env(self):
        e = dict(os.environ)
        e["HVK_DIR"] = self.dir
        e["HVK_CONFIG"] = os.path.join(self.dir, "hvk.opt")
        e["LANG"] = "C"
        e.pop("HVK_LOG", None)
        return e

    def run(self, args, stdin=b"", timeout=30):
        p = subprocess.run([HVKC] + args, input=stdin, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, env=self.env(), timeout=timeout,
                           cwd=self.dir)
        return p.returncode, p.stdout.decode(errors="replace")

    def as_user(self, uid, gid, files=("hvk.sys", "hvk.opt")):
        """The command line and environment that run hvkc as user uid. The checkout (and the
        build tree with the catalogue) may sit where only its owner can read, so that user gets
        copies of the program, the catalogue and the named files of this fixture in a directory
        of its own, and it is checked, as that user, that every copy can be read there."""
        d = os.path.join(self.dir, "user-%d" % uid)
        os.makedirs(os.path.join(d, "en_US"), exist_ok=True)
        shutil.copy(os.path.join(CATALOG, "en_US", "hvkclientV3.cat"), os.path.join(d, "en_US"))
        shutil.copy(HVKC, os.path.join(d, "hvkc"))
        for n in files:
            shutil.copy(os.path.join(self.dir, n), os.path.join(d, n))
        for top, dirs, names in os.walk(d):
            os.chmod(top, 0o755)
            for n in names:
                os.chmod(os.path.join(top, n), 0o755 if n == "hvkc" else 0o644)
        os.chmod(self.dir, 0o711)
        prefix = ["setpriv", "--reuid=%d" % uid, "--regid=%d" % gid, "--clear-groups"]
        wanted = [os.path.join(d, "en_US", "hvkclientV3.cat")]
        wanted += [os.path.join(d, n) for n in files]
        probe = subprocess.run(prefix + ["sh", "-c", 'test -x "$0" && for f; do test -r "$f" || '
                                         'exit 1; done', os.path.join(d, "hvkc")] + wanted,
                               cwd="/")
        check(probe.returncode == 0, "user %d cannot read its copies in %s" % (uid, d))
        env = self.env()
        env["HVK_DIR"] = d
        env["HVK_CONFIG"] = os.path.join(d, "hvk.opt")
        return prefix + [os.path.join(d, "hvkc")], env

    def close(self):
        e2ecase.stop_server(self.server)
        self.server = None
        shutil.rmtree(self.dir, ignore_errors=True)


class Pty(e2epty.Pty):
    """hvkc on a pseudo-terminal of its own."""

    def __init__(self, fx, args):
        super().__init__(HVKC, fx, args)


def test_signon_options_file(fx):
    rc, out = fx.run(["query", "session"])
    check(rc == 0, "query session exits 0, got %d" % rc, out)
    check("VEQ1109I" in out and "NODE1" in out and "HVKSERV" in out, "session facts shown", out)
    # The node's first session: the server sends its registration time as the last access.
    lines = [l for l in out.splitlines() if "Last access" in l]
    check(len(lines) == 2 and not any("00/00/00" in l for l in lines) and
          all(re.search(r"\d\d/\d\d/\d\d +\d\d:\d\d:\d\d", l) for l in lines),
          "the first session shows when the node was registered", out)
    # A password given on the command line never reaches the trace in the clear.
    trace = os.path.join(fx.dir, "trace.txt")
    rc, out = fx.run(["q", "ses", "-traceflags=general", "-tracefile=" + trace, "-password=secret"])
    check(rc == 0, "traced query session exits 0, got %d" % rc, out)
    text = open(trace, errors="replace").read()
    check("'-password=', value: '****'" in text, "the password option is traced masked", text)
    check("secret" not in text.lower(), "no password in the trace", text)


def test_wrong_password(fx):
    fx.write_options("wrong")
    rc, out = fx.run(["q", "ses"])
    check(rc == 137, "wrong password exits 137, got %d" % rc, out)
    check("VEQ1025E" in out, "message 1025 shown", out)


def test_set_password(fx):
    rc, out = fx.run(["set", "password", "secret", "fresh"])
    check(rc == 0 and "VEQ1313I" in out, "password changed (1313), rc %d" % rc, out)
    check(fx.ctl("password", "check", "NODE1", "FRESH") == 0, "the server holds the new password")
    rc, out = fx.run(["q", "ses"])
    check(rc == 137 and "VEQ1025E" in out, "the old password is refused now, rc %d" % rc, out)
    fx.write_options("fresh")
    rc, out = fx.run(["q", "ses"])
    check(rc == 0 and "VEQ1366I" in out, "the new password signs on, rc %d" % rc, out)


def test_generated_password_first_signon(fx):
    """PASSWORDACCESS generate run by root with no stored password yet: the first sign-on takes
    the password given on the command line, stores it, and the next run signs on without one.
    A wrong one stores nothing; once a password is stored it wins over a given one."""
    if os.geteuid() != 0:
        print("SKIPPED: only root handles the stored password itself")
        sys.exit(77)
    pwdir = os.path.join(fx.dir, "passwords") + "/"
    os.makedirs(pwdir)
    with open(os.path.join(fx.dir, "hvk.sys"), "w") as f:
        f.write("SERVERNAME TEST\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT %d\n" % fx.port)
        f.write("NODENAME NODE1\nPASSWORDACCESS generate\nPASSWORDDIR %s\n" % pwdir)
    rc, out = fx.run(["q", "ses", "-password=wrong"])
    check(rc == 137 and "VEQ1025E" in out, "a wrong given password is refused, rc %d" % rc, out)
    check(os.listdir(pwdir) == [], "and not stored: %s" % os.listdir(pwdir), out)
    rc, out = fx.run(["q", "ses", "-password=secret"])
    check(rc == 0 and "VEQ1366I" in out, "the given password signs on, rc %d" % rc, out)
    check(len(os.listdir(pwdir)) == 1, "and is stored: %s" % os.listdir(pwdir), out)
    stored = open(os.path.join(pwdir, os.listdir(pwdir)[0]), "rb").read()
    check(b"secret" not in stored.lower(), "the stored password is not readable text")
    for args in (["q", "ses"], ["q", "ses", "-password=wrong"]):
        rc, out = fx.run(args)
        check(rc == 0 and "VEQ1366I" in out, "%s signs on with the stored password, rc %d"
              % (args, rc), out)
    check(os.listdir(pwdir) != [], "the stored password is kept", out)


def test_command_line_errors(fx):
    # (arguments, exit status, message shown)
    cases = [
        (["q", "ses", "-bogus=1"], 400 & 255, "VEQ1107E"),
        (["q", "ses", "-language=en"], 400 & 255, "VEQ1107E"),
        (["q"], 255, "VEQ1138E"),
        (["q", "-subdir=yes"], 255, "VEQ1138E"),
        (["q", "xyz"], 255, "VEQ1139E"),
        (["q", "access", "-subdir=yes"], 400 & 255, "VEQ1108E"),
        (["selective", "/a", "-latest"], 255, "VEQ1108E"),
        (["restore", "/a", "/b", "/c"], 255, "VEQ1102E"),
        (["restore", "/a", "-pick", "-latest"], 1, "VEQ1117E"),
        (["restore", "/a", "-pp=nob"], 400 & 255, "VEQ1038E"),
        (["restore", "/a", "-fromnode=" + "N" * 65], 255, "VEQ1107E"),
        (["help", "x"], 255, "VEQ1038E"),
        (["set", "password", "a", "b", "c"], 1, "VEQ1102E"),
        (["set", "password", "a", "b", "c", "d"], 255, "VEQ1102E"),
        (["q", "backup", "/a/*"], 255, "VEQ1084E"),
        (["incremental", "/nonexistent-dir-of-the-test/a"], 4, "VEQ1076E"),
        # Accepted by the parser; the server has no policy set for such a node.
        (["restore", "/a", "-fromnode=" + "N" * 64], 1, "VEQ1096E"),
        (["-password=secret", "/x"], 255, "VEQ1038E"),
        (["-password=secret"], 0, "HOLV"),
    ]
    for args, status, msg in cases:
        rc, out = fx.run(args)
        check(rc == status and msg in out, "%s: want %d and %s, got %d" % (args, status, msg, rc), out)
        check("secret" not in out.lower(), "%s: no password shown" % args, out)


def test_loop_from_pipe(fx):
    rc, out = fx.run(["loop"], stdin=b"q ses\nquit\n")
    check(rc == 0 and out.count("VEQ1366I") == 1, "loop runs q ses and quits, rc %d" % rc, out)
    # End of input ends LOOP mode; a bad line is reported and the next one read.
    rc, out = fx.run(["loop"], stdin=b"nonsense\n\nq ses\n")
    check(rc == 0 and "VEQ1141E" in out and "VEQ1366I" in out, "end of input exits 0, rc %d" % rc, out)
    # Node name options are refused in LOOP mode; a line too long is refused whole.
    rc, out = fx.run(["loop"], stdin=b"q ses -nodename=OTHER\n" + b"q ses " + b"x" * 3000 + b"\nquit\n")
    check(rc == 0 and "VEQ1808E" in out and "VEQ1554E" in out and "VEQ1366I" not in out,
          "refused lines, rc %d" % rc, out)
    # The Escape line asks whether to leave LOOP; end of input there is the leaving answer.
    rc, out = fx.run(["loop"], stdin=b"\x1b\n", timeout=20)
    check(rc == 0, "end of input at the prompt leaves, rc %d" % rc, out)


def test_prompted_password(fx):
    fx.write_options(None)
    p = Pty(fx, ["q", "ses"])
    p.expect("Password for node NODE1: ")
    p.wait_echo_off()
    p.send(b"secret\n")
    rc, out = p.finish()
    check(rc == 0 and "VEQ1366I" in out, "prompted sign-on, rc %d" % rc, out)
    check("secret" not in out.lower(), "the password is not echoed", out)


def test_interrupt_at_password_prompt(fx):
    fx.write_options(None)
    p = Pty(fx, ["q", "ses"])
    p.expect("Password for node NODE1: ")
    p.wait_echo_off()
    p.send(b"sec")
    time.sleep(0.2)
    p.send(b"\x03")
    rc, out = p.finish()
    check(rc == 255 and "VEQ1159E" in out, "interrupt exits -1 with 11159, rc %d" % rc, out)
    check(p.echo_at_end is not False, "the terminal echoes again", out)


def test_interrupt_restores_terminal(fx):
    # With a prompt in LOOP mode the terminal must be in its normal state again after an
    # interrupted password read: the next line is echoed.
    fx.write_options(None)
    p = Pty(fx, ["loop"])
    p.expect("hvkc> ")
    p.send(b"q ses\n")
    p.expect("Password for node NODE1: ")
    p.wait_echo_off()
    os.kill(p.pid, signal.SIGTERM)
    rc, out = p.finish()
    check(rc == 255 and "VEQ1159E" in out, "SIGTERM exits -1 with 11159, rc %d" % rc, out)
    check(p.echo_at_end is not False, "the terminal echoes again", out)


def test_password_hidden_from_process_list(fx):
    r, w = os.pipe()
    proc = subprocess.Popen([HVKC, "loop", "-password=topsecret"], stdin=r, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, env=fx.env(), cwd=fx.dir)
    os.close(r)
    try:
        banner = proc.stdout.readline().decode()
        check("HOLV" in banner, "banner shown", banner)
        with open("/proc/%d/cmdline" % proc.pid, "rb") as f:
            cmdline = f.read()
        check(b"topsecret" not in cmdline and b"-password=" in cmdline,
              "password cut from the argument list: %r" % cmdline)
        os.write(w, b"q ses\nquit\n")
    finally:
        os.close(w)
        out = proc.stdout.read().decode()
        proc.stdout.close()
        rc = proc.wait(timeout=30)
    check(rc == 0 and "VEQ1366I" in out, "the command-line password signs on, rc %d" % rc, out)


def test_set_password_kept_secret(fx):
    # SET PASSWORD's operands are passwords: traced as ****, and gone from the argument list
    # while the command runs (as -password= is), on the command line and in LOOP mode.
    trace = os.path.join(fx.dir, "trace.txt")
    check(fx.ctl("knob", "delay-ms", "300") == 0, "knob delay-ms")
    proc = subprocess.Popen([HVKC, "set", "password", "secret", "Fresh1", "-traceflags=all",
                             "-tracefile=" + trace], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=fx.env(), cwd=fx.dir)
    try:
        banner = proc.stdout.readline().decode()
        with open("/proc/%d/cmdline" % proc.pid, "rb") as f:
            cmdline = f.read()
    finally:
        out = banner + proc.stdout.read().decode()
        proc.stdout.close()
        rc = proc.wait(timeout=60)
    check(b"secret" not in cmdline and b"Fresh1" not in cmdline and b"password" in cmdline,
          "SET PASSWORD's operands cut from the argument list: %r" % cmdline, out)
    check(rc == 0 and "VEQ1313I" in out, "password changed, rc %d" % rc, out)
    check(fx.ctl("knob", "delay-ms", "0") == 0, "knob delay-ms 0")
    fx.write_options("fresh1")
    loop_trace = os.path.join(fx.dir, "loop-trace.txt")
    rc, out2 = fx.run(["loop", "-traceflags=all", "-tracefile=" + loop_trace],
                      stdin=b"set password fresh1 Other2\nquit\n", timeout=60)
    check(rc == 0 and "VEQ1313I" in out2, "password changed in LOOP mode, rc %d" % rc, out2)
    for path in (trace, loop_trace):
        text = open(path, "rb").read()
        found = [w for w in (b"secret", b"Fresh1", b"FRESH1", b"fresh1", b"Other2", b"OTHER2")
                 if w in text]
        check(not found and b"'****'" in text,
              "no password in the trace %s: %r" % (os.path.basename(path), found), out + out2)


def test_terminal_loop_prompt(fx):
    # LOOP on a terminal: the prompt, a command, end of input at the password prompt (not a
    # loop of prompts), then an interrupt at the command prompt. Plain line input: with the
    # line editor the interrupt key is the editor's Ctrl-C (QUIT, see loop_editor).
    fx.write_options(None)
    with open(os.path.join(fx.dir, "hvk.opt"), "a") as f:
        f.write("EDITOR NO\n")
    p = Pty(fx, ["loop"])
    p.expect("hvkc> ")
    p.send(b"q ses\n")
    p.expect("Password for node NODE1: ")
    p.wait_echo_off()
    p.send(b"\x04")
    p.expect("VEQ1839E")
    p.expect("hvkc> ")
    check(p.echo_on(), "echo is back on at the command prompt", p.out.decode())
    p.send(b"\x03")
    rc, out = p.finish()
    check(rc == 255 and "VEQ1159E" in out, "interrupt at the prompt exits -1, rc %d" % rc, out)
    check(out.count("Password for node") == 1, "asked once", out)


def expect_n(p, text, n, timeout=20):
    # Pty.expect looks at everything shown so far; this waits for the n-th time text is shown.
    end = time.time() + timeout
    while p.out.count(text.encode()) < n:
        left = end - time.time()
        if left <= 0:
            raise AssertionError("%r not shown %d times:\n%s" % (text, n, p.out.decode(errors="replace")))
        r, _, _ = select.select([p.fd], [], [], left)
        if r:
            try:
                chunk = os.read(p.fd, 4096)
            except OSError:
                chunk = b""
            if not chunk:
                raise AssertionError("ended before %r:\n%s" % (text, p.out.decode(errors="replace")))
            p.out += chunk


def type_keys(p, keys):
    # One key at a time, as typed: some editing keys throw away what was typed ahead.
    for k in keys:
        p.send(k)
        time.sleep(0.05)


def test_loop_editor(fx):
    # The line editor of LOOP mode: editing keys, history recall with the arrows, Ctrl-C as QUIT,
    # and the terminal in its normal state again at the end.
    p = Pty(fx, ["loop"])
    expect_n(p, "hvkc> ", 1)
    lines = [
        [b"q", b" ", b"s", b"e", b"s", b"\r"],
        # Two wrong characters rubbed out with BackSpace.
        [b"q", b" ", b"s", b"e", b"s", b"x", b"y", b"\b", b"\b", b"\r"],
        # Overwrite in the middle: "q xes", three left, "s".
        [b"q", b" ", b"x", b"e", b"s", b"\x1b[D", b"\x1b[D", b"\x1b[D", b"s", b"\r"],
        # Insert mode: "q es", two left, Insert, "s".
        [b"q", b" ", b"e", b"s", b"\x1b[D", b"\x1b[D", b"\x1b[2~", b"s", b"\r"],
        # The arrows bring a stored line back: the history is "q ses" (stored once), "bad";
        # up, up, up (the bell: nothing older), down, up.
        [b"b", b"a", b"d", b"\r"],
        [b"\x1b[A", b"\x1b[A", b"\x1b[A", b"\x1b[B", b"\x1b[A", b"\r"],
    ]
    for n, keys in enumerate(lines, start=2):
        type_keys(p, keys)
        expect_n(p, "hvkc> ", n)
    out = p.out.decode(errors="replace")
    check(out.count("VEQ1366I") == 5, "five sessions shown (typed, corrected, overwritten, "
          "inserted, recalled), %d" % out.count("VEQ1366I"), out)
    check(out.count("VEQ1141E") == 1, "the bad line refused once", out)
    # Esc alone asks whether to leave LOOP mode; No stays.
    type_keys(p, [b"x", b"\x1b"])
    p.expect("Leave LOOP mode?")
    p.send(b"n\n")
    expect_n(p, "hvkc> ", len(lines) + 2)
    # An unknown escape sequence rings the bell and is dropped; Ctrl-C is QUIT.
    type_keys(p, [b"q", b"\x1b[H", b" ", b"s", b"\x03"])
    rc, out = p.finish()
    check(rc == 0 and "VEQ1159E" not in out, "Ctrl-C is QUIT: rc 0, no interrupt, rc %d" % rc, out)
    check(p.echo_at_end is True, "the terminal echoes again after the editor", out)
    check("\a" in out, "the unknown sequence rang the bell", out)


def help_topics(path):
    """(title, lines) of every menu entry of a help file, read as the viewer reads it."""
    import struct
    data = open(path, "rb").read()
    a, b, w = struct.unpack(">HHH", data[:6])
    links = [struct.unpack(">HHH", data[6 + i * 6:12 + i * 6]) for i in range(a - 1)]
    base = 6 + (a - 1) * 6
    contents = []
    for i in range(b):
        t, nxt, off, lines = struct.unpack(">HHII", data[base + i * 60:base + i * 60 + 12])
        title = data[base + i * 60 + 12:base + i * 60 + 60].split(b"\0")[0].decode()
        contents.append((t, nxt, off, lines, title))
    topics = []
    for i, (t, _, _, _, title) in enumerate(contents):
        if t != 1:
            continue
        first = [l[2] for l in links if l[1] == i][0]
        text, blk = [], first
        while True:
            _, nxt, off, lines, _ = contents[blk]
            text += [data[off + k * w:off + (k + 1) * w].decode().rstrip() for k in range(lines)]
            if nxt == 0:
                break
            blk = nxt
        topics.append((title, text))
    return topics


def page_lines(raw, n):
    """The n lines the terminal showed just before the last paging prompt (the empty line in
    front of the prompt dropped, screen-control sequences removed)."""
    import re
    text = re.sub(r"\x1b\[[0-9;]*[A-Za-z]", "", raw.decode(errors="replace"))
    lines = [l.rstrip() for l in text.replace("\r", "").split("\n")]
    end = max(i for i, l in enumerate(lines) if "Press Enter to go on" in l)
    if end > 0 and lines[end - 1] == "":
        end -= 1
    return lines[max(0, end - n):end]


def test_help_pages(fx):
    # HELP on a terminal pages the help file of the build: the menu, a topic, the next page of a
    # long topic with its last line repeated, back to the menu, quit.
    topics = help_topics(os.path.join(CATALOG, "en_US", "hvkc.hlp"))
    p = Pty(fx, ["help"])
    # LANG=C names no language: the English file is used without a warning about a C one
    # (a real language without help files: e2e-setup/help_without_language).
    p.expect("Help topics")
    check("VEQ1110W" not in p.out.decode(errors="replace"), "no 1110 under LANG=C", p.out.decode())
    for i in range(min(18, len(topics))):
        p.expect("%2d - %s" % (i, topics[i][0]))
    check(" 18 - " not in p.out.decode(errors="replace"), "a page holds 18 topics", p.out.decode())
    p.send(b"n\n")
    p.expect("18 - %s" % topics[18][0])
    p.send(b"p\n")
    expect_n(p, "Help topics", 3)
    # A short topic: its whole text, then the end prompt.
    short = [i for i, (_, text) in enumerate(topics) if 3 < len(text) < 21][0]
    start = len(p.out)
    p.send(b"%d\n" % short)
    p.expect("End of the topic")
    shown = p.out[start:].decode(errors="replace")
    for line in topics[short][1]:
        check(line.strip() in shown, "topic line %r shown" % line, shown)
    p.send(b"\n")
    expect_n(p, "Help topics", 4)
    # A long topic: 21 lines a page, the 21st again at the top of the next page.
    long_ = [i for i, (_, text) in enumerate(topics) if len(text) > 42][0]
    text = topics[long_][1]
    start = len(p.out)
    p.send(b"%d\n" % long_)
    expect_n(p, "Press Enter to go on", 1)
    check(page_lines(p.out, 21) == text[0:21], "the first page is lines 1 to 21",
          p.out[start:].decode(errors="replace"))
    start = len(p.out)
    p.send(b"\n")
    expect_n(p, "Press Enter to go on", 2)
    check(page_lines(p.out, 22)[1:] == text[20:41] and page_lines(p.out, 22)[0] != text[19],
          "the second page is lines 21 to 41",
          p.out[start:].decode(errors="replace"))
    p.send(b"q\n")
    expect_n(p, "Help topics", 5)
    p.send(b"q\n")
    rc, out = p.finish()
    check(rc == 0, "HELP ends with 0, rc %d" % rc, out)


TESTS = {name[5:]: fn for name, fn in globals().items() if name.startswith("test_")}


def run_main(tests, make_fixture=None):
    """The command line of every hvkc e2e script: HVKC HVKSERV CATALOG-DIR CASE."""
    def take(paths):
        global HVKC, HVKSERV, CATALOG
        HVKC, HVKSERV, CATALOG = paths
    return e2ecase.run_case(sys.argv, ["HVKC", "HVKSERV", "CATALOG-DIR"], tests,
                            make_fixture or Fixture, take)


if __name__ == "__main__":
    sys.exit(run_main(TESTS))
