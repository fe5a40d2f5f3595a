#!/usr/bin/env python3
# hvkadmc against a stand-in server of its own: tables, lists and delimited values, redirection, macros, confirmations, modes, paging, passwords, interrupts and split answers.
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

import e2ecase
import e2epty
from e2epty import check

HVKADMC = HVKSERV = CATALOG = HVKC = None
ADMIN_PW = "Adm1nSecret"


class Fixture:
    """A fresh store with an administrator and a node, a server on a free port of the client's
    port range (TCPPORT takes 1000-32767 only), and options files."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="hvkadmc-e2e-", dir=os.environ.get("TMPDIR", "/tmp"))
        self.server = None
        try:
            os.symlink(os.path.join(CATALOG, "en_US"), os.path.join(self.dir, "en_US"))
            self.store = os.path.join(self.dir, "store")
            self.verblog = os.path.join(self.dir, "verbs.log")
            self.ctl("node", "add", "ADMIN", ADMIN_PW, "--admin")
            self.ctl("node", "add", "DEMONODE", "pw1")
            self._start()
            with open(os.path.join(self.dir, "hvk.sys"), "w") as f:
                f.write("SERVERNAME TEST\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT %d\n" % self.port)
                f.write("ERRORLOGNAME %s\n" % os.path.join(self.dir, "error.log"))
            with open(os.path.join(self.dir, "hvk.opt"), "w") as f:
                f.write("SERVERNAME TEST\n")
        except BaseException:
            self.close()
            raise

    def _start(self):
        self.server, self.port = e2ecase.start_server(HVKSERV, self.store,
                                                      os.path.join(self.dir, "server.log"),
                                                      ["--verb-log", self.verblog])

    def ctl(self, *args):
        p = subprocess.run([HVKSERV, "ctl", "--store", self.store] + list(args),
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        return p.returncode, p.stdout.decode(errors="replace")

    def nodes(self):
        """The client nodes of the catalogue, by `node list`."""
        rc, out = self.ctl("node", "list")
        names = []
        for line in out.splitlines():
            if line.strip() and "admin" not in line.split():
                names.append(line.split()[0])
        return names

    def env(self):
        e = dict(os.environ)
        e["HVK_DIR"] = self.dir
        e["HVK_CONFIG"] = os.path.join(self.dir, "hvk.opt")
        e["LANG"] = "C"
        e.pop("HVK_LOG", None)
        return e

    def run(self, args, stdin=b"", timeout=60, login=True):
        pre = ["-id=admin", "-password=" + ADMIN_PW] if login else []
        p = subprocess.run([HVKADMC] + pre + args, input=stdin, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, env=self.env(), timeout=timeout, cwd=self.dir)
        return p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")

    def close(self):
        e2ecase.stop_server(self.server)
        self.server = None
        shutil.rmtree(self.dir, ignore_errors=True)


class Pty(e2epty.Pty):
    """hvkadmc on a pseudo-terminal of its own (80 x 24)."""

    def __init__(self, fx, args, background=False):
        super().__init__(HVKADMC, fx, args, background=background, size=(24, 80), timeout=30)


def table_rows(out):
    """The rows under the dash line of a table, up to the blank line after it."""
    lines = out.splitlines()
    for i, l in enumerate(lines):
        if l.startswith("Node Name"):
            start = i
            break
    else:
        return None, []
    j = start
    while j < len(lines) and not lines[j].startswith("---"):
        j += 1
    rows = []
    for l in lines[j + 1:]:
        if not l.strip() or l.startswith("VEQ"):
            break
        rows.append(l)
    return lines[start], rows


def test_table_through_pipe(fx):
    fx.ctl("node", "seed", "5", "--prefix", "TP")
    rc, out, err = fx.run(["query", "node"])
    check(rc == 0, "rc %d" % rc, out + err)
    heading, rows = table_rows(out)
    check(heading is not None and heading.startswith("Node Name"), "a heading line", out)
    names = [r.split()[0] for r in rows if not r.startswith(" ")]
    check(names == fx.nodes(), "the listed nodes are the catalogue's: %r" % fx.nodes(), out)
    check("ADMIN" not in names, "administrators are left out", out)


def test_list_on_terminal(fx):
    fx.ctl("node", "seed", "1", "--prefix", "LT")
    p = Pty(fx, ["-id=admin", "-password=" + ADMIN_PW, "q", "node"])
    p.expect("Highest return code")
    rc, out = p.finish()
    check(rc == 0, "rc %d" % rc, out)
    lines = out.replace("\r", "").splitlines()
    values = [l for l in lines if re.match(r"^ *[A-Z][A-Za-z ]*:( |$)", l)]
    check(len(values) == 6 * 2, "six value lines for each of the two nodes", out)
    cols = {l.index(":") for l in values}
    check(len(cols) == 1, "the colons are aligned", out)
    first = lines.index(values[0])
    for k in range(2):
        block = lines[first + 7 * k:first + 7 * k + 7]
        check(block[6] == "", "an empty line after each row", "\n".join(block))
    names = [l.split(": ", 1)[1] for l in values if l.strip().startswith("Node Name:")]
    check(names == fx.nodes(), "the list names the catalogue's nodes", out)


def test_delimited(fx):
    fx.ctl("node", "add", "A,B", "pw")
    rc, out, _ = fx.run(["-commadelimited", "query", "node"])
    check(rc == 0 and "Node Name" not in out and "---" not in out, "no title or headings", out)
    rows = [l for l in out.splitlines() if l.count(",") >= 5]
    check(any(l.startswith('"A,B",') for l in rows), "a value with a comma is quoted", out)
    check(any(l.startswith("DEMONODE,") for l in rows), "plain values are not", out)
    rc, out, _ = fx.run(["-tabdelimited", "query", "node"])
    rows = [l for l in out.splitlines() if l.count("\t") == 5]
    check(any(l.startswith("A,B\t") for l in rows) and len(rows) == 2, "tab-delimited rows", out)


def test_redirect_in_interactive(fx):
    rc, out, _ = fx.run([], stdin=b"query node > out.txt\nquit\n")
    check(rc == 0, "rc %d" % rc, out)
    text = open(os.path.join(fx.dir, "out.txt")).read()
    check("DEMONODE" in text and "Node Name" in text, "the file holds the table", text)
    check("DEMONODE" not in out, "nothing of it on the screen", out)
    rc, out, _ = fx.run([], stdin=b"query node >> out.txt\nquit\n")
    check(open(os.path.join(fx.dir, "out.txt")).read().count("DEMONODE") == 2, "appended")


def test_output_cannot_be_written(fx):
    # Every way the answer can be lost: a redirection or output file that cannot be opened or
    # written, and standard output itself. Each is named with the system's reason on standard
    # error or beside the command, and the run does not end with 0.
    missing = os.path.join(fx.dir, "no", "such", "x")
    cases = [
        ("redirection, no such directory", [], b"query node > %s\nquit\n" % missing.encode(),
         None, r"VEQ8038E .*'%s' cannot be opened: No such file" % re.escape(missing)),
        ("redirection on the command line", ["query node > " + missing], b"", None, r"VEQ8038E .*: \S"),
        ("redirection to a full device", [], b"query node > /dev/full\nquit\n", None,
         r"VEQ8066E .*'/dev/full': No space left on device"),
        ("command-line redirection to a full device", ["query", "node", ">", "/dev/full"], b"", None,
         r"VEQ8066E .*'/dev/full': No space left"),
        ("redirection to a file that takes no writes", ["query", "node", ">", "/proc/version"], b"",
         None, r"VEQ80(38|66)E .*'/proc/version'.*: \S"),
        ("output file on a full device", ["-outfile=/dev/full", "query", "node"], b"", None,
         r"VEQ8066E .*'/dev/full': No space left"),
        ("interactive output file on a full device", ["-outfile=/dev/full"], b"query node\nquit\n",
         None, r"VEQ8066E .*'/dev/full': No space left"),
        ("standard output on a full device", ["query", "node"], b"", "/dev/full",
         r"VEQ8067E .*standard output: No space left"),
    ]
    for what, args, stdin, stdout, want in cases:
        if stdout is None:
            rc, out, err = fx.run(args, stdin=stdin)
        else:
            with open(stdout, "wb") as sink:
                p = subprocess.run([HVKADMC, "-id=admin", "-password=" + ADMIN_PW] + args, input=stdin,
                                   stdout=sink, stderr=subprocess.PIPE, env=fx.env(), timeout=60,
                                   cwd=fx.dir)
            rc, out, err = p.returncode, "", p.stderr.decode(errors="replace")
        check(re.search(want, out + err), "%s: the file and the reason are named" % what, out + err)
        check(rc == 14, "%s: rc %d" % (what, rc), out + err)
        if "VEQ8002I" in out:
            check("VEQ8002I Highest return code was 14." in out, "%s: the code shown is the exit code" % what, out)
    # A redirection that works afterwards leaves the run's code alone.
    rc, out, _ = fx.run([], stdin=b"query node > ok.txt\nquit\n")
    check(rc == 0 and "DEMONODE" in open(os.path.join(fx.dir, "ok.txt")).read(), "rc %d" % rc, out)


def test_conversation_through_pipes(fx):
    # Output to a pipe is written in blocks, yet a program that feeds the commands one at a
    # time gets each answer before hvkadmc waits for the next command, and each question
    # before hvkadmc waits for its answer.
    import select
    fx.ctl("filespace", "add", "DEMONODE", "/home")
    proc = subprocess.Popen([HVKADMC, "-id=admin", "-password=" + ADMIN_PW], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=fx.env(), cwd=fx.dir)
    got = b""

    def wait_for(text, since=0):
        nonlocal got
        end = time.time() + 30
        while text not in got[since:]:
            left = end - time.time()
            if left <= 0 or not select.select([proc.stdout], [], [], left)[0]:
                proc.kill()
                proc.wait()
                check(False, "%r before the next command" % text, got.decode(errors="replace"))
            chunk = os.read(proc.stdout.fileno(), 65536)
            check(chunk != b"", "%r before the end" % text, got.decode(errors="replace"))
            got += chunk

    try:
        wait_for(b"VEQ1113I")
        for command, answer in ((b"query status\n", b"Server name:"), (b"query node\n", b"DEMONODE"),
                                (b"delete filespace DEMONODE /home\n", b"Go on?"),
                                (b"no\nquery status\n", b"Server name:")):
            since = len(got)
            proc.stdin.write(command)
            proc.stdin.flush()
            wait_for(answer, since)
        proc.stdin.write(b"quit\n")
        proc.stdin.close()
        got += proc.stdout.read()
        rc = proc.wait(timeout=60)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        proc.stdout.close()
    check(rc == 0 and b"VEQ8002I Highest return code was 0." in got, "rc %d" % rc, got.decode())
    check("/home" in fx.ctl("filespace", "list", "DEMONODE")[1], "the answer no was read", got.decode())


def test_macro_commits_at_its_end(fx):
    with open(os.path.join(fx.dir, "reg.mac"), "w") as f:
        f.write("/* a node and its password from the parameters */\n")
        f.write("register -\n")
        f.write("  node %1 \\\n")
        f.write("  %2 /* the password */\n")
        f.write("update node %1 \"long\" -\n")
        f.write("  \"pw\"\n")
        f.write("query node\n")
    rc, out, _ = fx.run(["macro", "reg.mac", "MACNODE", "MPW"])
    check(rc == 0, "rc %d" % rc, out)
    check(re.search(r"VEQ8000I Command: register +node MACNODE +MPW", out), "parameters and continuations", out)
    check("pending until COMMIT" in out, "kept until the commit", out)
    check('update node MACNODE "longpw"' in out, "the quoted string across lines", out)
    check("MACNODE" in fx.nodes(), "committed at the macro's end", out)
    check(fx.ctl("password", "check", "MACNODE", "longpw")[0] == 0, "the updated password")
    # On a terminal the macro's last answer waits at the pager, before the commit at its end.
    fx.ctl("node", "seed", "5", "--prefix", "MC")
    p = Pty(fx, ["-id=admin", "-password=" + ADMIN_PW, "macro", "reg.mac", "MACTWO", "PW2"])
    p.expect("more...")
    check("MACTWO" not in fx.nodes(), "not in the catalogue before the commit", p.out.decode())
    p.send(b"c\n")
    rc, out = p.finish()
    check(rc == 0 and "MACTWO" in fx.nodes(), "in the catalogue after it: rc %d" % rc, out)


def test_failing_macro_rolls_back(fx):
    with open(os.path.join(fx.dir, "bad.mac"), "w") as f:
        f.write("register node FAILNODE pw\nno such command\nregister node LATER pw\n")
    rc, out, _ = fx.run([], stdin=b"macro bad.mac\nquery status\nquit\n")
    check("VEQ8001E" in out and "VEQ8029I" in out, "8001 and 8029", out)
    check("Server name:" in out, "back at the prompt", out)
    check("FAILNODE" not in fx.nodes() and "LATER" not in fx.nodes(), "nothing kept", out)
    check(rc == 3, "the failure counts: rc %d" % rc, out)


def test_macro_changes_wait_for_the_commit(fx):
    # The session ends inside the macro, before its automatic commit.
    with open(os.path.join(fx.dir, "halt.mac"), "w") as f:
        f.write("register node HALTED pw\nhalt\n")
    rc, out, _ = fx.run(["macro", "halt.mac"])
    check(rc == 0 and "pending until COMMIT" in out, "sent without the commit flag: rc %d" % rc, out)
    check("HALTED" not in fx.nodes(), "an uncommitted change goes with the session", out)
    rc, out, _ = fx.run(["-itemcommit", "macro", "halt.mac"])
    check("pending" not in out and "HALTED" in fx.nodes(), "item commit: each one at once", out)


def test_eleventh_macro(fx):
    with open(os.path.join(fx.dir, "self.mac"), "w") as f:
        f.write("macro self.mac\n")
    rc, out, _ = fx.run(["macro", "self.mac"])
    check("VEQ1145E" in out, "1145 for the eleventh", out)
    check(rc == 16, "rc %d" % rc, out)


def test_delete_filespace_confirm(fx):
    fx.ctl("filespace", "add", "DEMONODE", "/home")
    rc, out, _ = fx.run([], stdin=b"delete filespace DEMONODE /home\nno\nquit\n")
    check("needs your confirmation" in out, "11005 asked", out)
    check("/home" in fx.ctl("filespace", "list", "DEMONODE")[1], "no deletes nothing", out)
    rc, out, _ = fx.run([], stdin=b"delete filespace DEMONODE /home\nyes\nquit\n")
    check("/home" not in fx.ctl("filespace", "list", "DEMONODE")[1], "yes deletes", out)
    check(rc == 0, "rc %d" % rc, out)


def test_halt_ends_the_loop(fx):
    rc, out, _ = fx.run([], stdin=b"halt\nyes\nquery status\n")
    check(rc == 0 and "Server name:" not in out, "halt ends the loop: rc %d" % rc, out)
    rc, out, _ = fx.run(["q", "status"])
    check(rc == 0 and "Server name:" in out, "the server goes on", out)


def add_event(fx, node, msg, text):
    db = sqlite3.connect(os.path.join(fx.store, "catalog.db"), timeout=30)
    db.execute("INSERT INTO event(time, node, session, msg_num, severity, insert_count, code_set,"
               " inserts, text) VALUES(?, ?, 9, ?, 2, 0, 21, x'', ?)",
               (int(time.time()), node, msg, text.encode()))
    db.commit()
    db.close()


def test_console_event_lines(fx):
    add_event(fx, "DEMONODE", 14990, "VEQ14990I The API application ended.")
    rc, out, _ = fx.run(["-console"])
    check(rc == 0, "rc %d" % rc, out)
    check(re.search(r"^VEK14990 \(Session: 9, Node: DEMONODE\)  The API application ended\.$", out, re.M),
          "an event line with its id first", out)
    check(re.search(r"^ {8} \(Session: \d+, Node: HVKSERV\) The console", out, re.M),
          "the server's notice without an id shows 8 blanks", out)
    rc, out, _ = fx.run(["q", "actlog"])
    check("VEK14990" in out, "QUERY ACTLOG shows the stored event", out)


def test_pager(fx):
    fx.ctl("node", "seed", "200", "--prefix", "PG")
    p = Pty(fx, ["-id=admin", "-password=" + ADMIN_PW])
    p.expect("hvkadmc> ")
    p.send(b"query node\n")
    p.expect("more...")
    before = p.out.count(b"Node Name:")
    p.send(b"c\n")
    p.expect("hvkadmc> ")
    check(p.out.count(b"Node Name:") == before, "c stops the display", p.out.decode())
    # The whole answer was read: the next command's answer is its own.
    p.send(b"query status\n")
    p.expect("Registered client nodes: 201")
    p.send(b"quit\n")
    rc, out = p.finish()
    check(rc == 0, "rc %d" % rc, out)


def test_password_prompt(fx):
    p = Pty(fx, ["-id=admin"])
    p.expect("Enter your password:")
    p.wait_echo_off()
    p.send(ADMIN_PW.encode() + b"\n")
    p.expect("hvkadmc> ")
    check(ADMIN_PW.encode() not in p.out and ADMIN_PW.upper().encode() not in p.out,
          "the password is not echoed", p.out.decode())
    p.send(b"quit\n")
    rc, out = p.finish()
    check(rc == 0, "rc %d" % rc, out)
    # An empty password, then the end of input: the failure names its code.
    p = Pty(fx, ["-id=admin"])
    p.expect("Enter your password:")
    p.wait_echo_off()
    p.send(b"\n")
    p.send(b"\x04")
    rc, out = p.finish()
    m = re.search(r"VEQ8065E The command failed with return code (\d+)\.", out)
    check(m and int(m.group(1)) == rc and rc != 0, "the code named is the exit code: rc %d" % rc, out)
    check("VEQ1235E" not in out, "not taken for damaged compressed data", out)
    p = Pty(fx, ["-id=admin"], background=True)
    rc, out = p.finish()
    check("Enter your password" not in out, "no prompt from the background", out)
    check(rc == 137, "137 from the background: rc %d" % rc, out)


def test_command_line_errors(fx):
    rc, out, _ = fx.run(["query", "node"], login=False)
    check(rc == 11 and "VEQ8019E" in out and "VEQ8009E" in out, "8019 and 11: rc %d" % rc, out)
    rc, out, _ = fx.run(["-console", "query", "node"])
    check(rc == 10 and "VEQ8018E" in out, "8018 and 10: rc %d" % rc, out)
    rc, out, _ = fx.run(["/traceflags=general", "q", "node"])
    check(rc == 9 and "VEQ8017E" in out, "a slash-prefixed client option: rc %d" % rc, out)
    rc, out, _ = fx.run(["-outfile=" + os.path.join(fx.dir, "no", "such", "f"), "q", "status"])
    check(rc == 8 and "VEQ8020E" in out and "VEQ8021E" in out, "8021 and 8: rc %d" % rc, out)


def test_no_server(fx):
    """Nobody listens at the address: each message on a line of its own, the code shown."""
    e2ecase.stop_server(fx.server)
    fx.server = None
    rc, out, _ = fx.run(["query", "node"])
    check(rc == 206, "no server exits 206 (-50): rc %d" % rc, out)
    lines = out.splitlines()
    check(any(l.startswith("VEQ1017E") and "VEQ8023E" not in l for l in lines) and
          any(l.startswith("VEQ8023E") for l in lines), "1017 and 8023 on lines of their own", out)
    check("VEQ8002I Highest return code was -50." in out, "the code shown is -50", out)


def test_unknown_command_counts(fx):
    rc, out, _ = fx.run(["frobnicate", "everything"])
    check(rc == 3 and "Unknown command" in out, "3 towards the exit code: rc %d" % rc, out)


def test_sigint_during_answer(fx):
    fx.ctl("node", "seed", "300", "--prefix", "SI")
    fx.ctl("knob", "adm-split", "16")
    fx.ctl("knob", "delay-ms", "20")
    proc = subprocess.Popen([HVKADMC, "-id=admin", "-password=" + ADMIN_PW, "-comma", "q", "node"],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=fx.env(), cwd=fx.dir)
    got = b""
    while b"SI000002" not in got:
        chunk = proc.stdout.read1(4096)
        check(chunk != b"", "output before the end", got.decode())
        got += chunk
    proc.send_signal(signal.SIGINT)
    got += proc.stdout.read()
    rc = proc.wait(timeout=60)
    out = got.decode()
    check("VEQ8035I" in out and "VEQ8002I Highest return code was 0." in out, "8035 and 8002", out)
    check(rc == 0, "exit with maxrc: rc %d" % rc, out)
    check("SI000300" not in out, "the answer was cut", out)
    # The server takes the SignOff between two verbs of its answer.
    end = time.time() + 60
    while "name=SignOff" not in open(fx.verblog).read() and time.time() < end:
        time.sleep(0.1)
    log = open(fx.verblog).read()
    check("name=SignOff" in log, "SignOff in the verb log", log[-2000:])
    fx.ctl("knob", "clear")


def test_password_hidden(fx):
    trace = os.path.join(fx.dir, "trace.txt")
    proc = subprocess.Popen([HVKADMC, "-id=admin", "-password=" + ADMIN_PW, "-traceflags=all",
                             "-tracefile=" + trace],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            env=fx.env(), cwd=fx.dir)
    out = b""
    # Signed on (the last line of the sign-on report) and waiting for commands.
    while b"VEQ1113I" not in out:
        chunk = proc.stdout.read1(4096)
        if not chunk:
            break
        out += chunk
    with open("/proc/%d/cmdline" % proc.pid, "rb") as f:
        cmdline = f.read()
    out += proc.communicate(b"register node HIDDEN pw3\nquery node\nquit\n", timeout=60)[0]
    secrets = [ADMIN_PW.encode(), ADMIN_PW.upper().encode()]
    check(not any(s in cmdline for s in secrets) and b"-password=" in cmdline,
          "the password is cut from the argument list: %r" % cmdline)
    for name in ("trace.txt", "error.log", "verbs.log", "server.log"):
        path = os.path.join(fx.dir, name)
        data = open(path, "rb").read() if os.path.exists(path) else b""
        check(not any(s in data for s in secrets), "no password in " + name)
    check(os.path.exists(trace), "the trace was written")
    check(b"PW3" not in open(fx.verblog, "rb").read(), "the command text is not in the verb log")
    check(proc.returncode == 0, "rc %d" % proc.returncode, out.decode())


def test_registered_node_signs_on(fx):
    rc, out, _ = fx.run(["register", "node", "NEWNODE", "pw2"])
    check(rc == 0 and "NEWNODE registered" in out, "registered: rc %d" % rc, out)
    # The node's name and password in the options file, as its own user would keep them.
    with open(os.path.join(fx.dir, "hvk.sys"), "a") as f:
        f.write("NODENAME NEWNODE\nPASSWORDACCESS prompt\nPASSWORD pw2\n")
    p = subprocess.run([HVKC, "query", "session"], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, env=fx.env(), cwd=fx.dir, timeout=60, input=b"")
    text = p.stdout.decode(errors="replace")
    check(p.returncode == 0 and "NEWNODE" in text, "hvkc signs on as the new node", text)
    # That PASSWORD is the node's: the administrator still signs on with the one given ...
    rc, out, _ = fx.run(["update", "node", "NEWNODE", "pw9"])
    check(rc == 0, "the administrator's own password, not the file's: rc %d" % rc, out)
    # ... and without -password a command is refused rather than sent with the file's.
    rc, out, _ = fx.run(["-id=admin", "q", "status"], login=False)
    check(rc == 11 and "VEQ8019E" in out, "8019 without -password: rc %d" % rc, out)
    p = subprocess.run([HVKC, "query", "session"], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, env=fx.env(), cwd=fx.dir, timeout=60, input=b"")
    check(p.returncode != 0, "the old password no longer signs on", p.stdout.decode())
    fx.ctl("filespace", "add", "NEWNODE", "/data")
    rc, out, _ = fx.run(["remove", "node", "NEWNODE"])
    check(rc == 4 and "NEWNODE" in fx.nodes(), "a node with file spaces stays: rc %d" % rc, out)


def test_broken_answer_new_session(fx):
    # A cell of an unknown type in the first row; the rest of that answer follows it.
    fx.ctl("knob", "adm-bad-cell", "on")
    rc, out, _ = fx.run([], stdin=b"query node\nquery status\nquit\n")
    check("VEQ8001E The command ended with return code 4." in out and "VEQ8064I" in out,
          "the broken answer stops with 4 and ends the session", out)
    check("VEQ8065E The command failed with return code 4." in out and "VEQ1235E" not in out,
          "the code is named, not taken for damaged compressed data", out)
    check(out.count("VEQ1109I") == 2, "a new sign-on after it", out)
    check(re.search(r"^Registered client nodes: 1$", out, re.M),
          "the next command reads its own answer", out)
    check(rc == 4, "the failure counts towards the exit code: rc %d" % rc, out)
    log = open(os.path.join(fx.dir, "server.log")).read()
    check("protocol error" not in log, "no verb of the client came out of order", log)
    fx.ctl("knob", "adm-bad-cell", "on")
    rc, out, _ = fx.run(["query", "node"])
    check(rc == 4 and "VEQ8064I" in out and out.count("VEQ1109I") == 1,
          "a command-line run ends after it: rc %d" % rc, out)


def test_mount_mode(fx):
    rc, out, _ = fx.run(["-mountmode"])
    check(rc == 0 and "No mount requests are pending." in out, "none pending: rc %d" % rc, out)
    fx.ctl("knob", "rtrv-offline", "TAPE07")
    rc, out, _ = fx.run(["-mountmode"])
    check(rc == 0 and re.search(r"^Mount request pending: .*'TAPE07' is offline\.$", out, re.M),
          "the offline volume as a message", out)
    rc, out, _ = fx.run(["-mountmode", "query", "node"])
    check(rc == 10 and "VEQ8036E" in out, "8036 and 10: rc %d" % rc, out)


def test_outfile_and_quiet(fx):
    name = os.path.join(fx.dir, "o.txt")
    rc, out, _ = fx.run(["-outfile=" + name, "query", "node"])
    text = open(name).read()
    check(rc == 0 and "DEMONODE" in text and "Node Name" in text, "the file holds the table", text)
    check("DEMONODE" not in out, "a command-line run with an output file keeps the screen quiet", out)
    rc, out, _ = fx.run(["-outfile=" + name], stdin=b"query node\nquit\n")
    text = open(name).read()
    check("DEMONODE" in out and "DEMONODE" in text, "interactive: the screen and the file", out + text)
    check("query node\n" in text and "DEMONODE" in text.split("query node\n", 1)[1],
          "the typed command before its answer in the file", text)
    rc, out, _ = fx.run(["-quiet"], stdin=b"query node\nquit\n")
    check(rc == 0 and "DEMONODE" not in out, "quiet: no answer on the screen", out)


def test_name_prompt(fx):
    # A name of 64 characters, the longest there is, typed with more on its line.
    long_name = "A" * 64
    check(fx.ctl("node", "add", long_name, ADMIN_PW, "--admin")[0] == 0, "a 64-character administrator")
    rc, out, err = fx.run(["-password=" + ADMIN_PW], login=False,
                          stdin=(long_name.lower() + "query status\nquit\n").encode())
    check("Enter your administrator id:" in err, "the prompt on standard error", err)
    check(rc == 0 and "VEQ1109I" in out, "signed on with the first 64 characters: rc %d" % rc, out + err)
    check("Server name:" not in out, "the rest of the name line is not the first command", out)
    rc, out, err = fx.run(["-password=" + ADMIN_PW], login=False, stdin=b"admin\nquery status\n")
    check(rc == 0 and "Server name:" in out, "the name, then the commands from the same pipe", out + err)


def stable(out):
    # The sign-on lines carry the time of day.
    return "\n".join(l for l in out.splitlines() if not l.startswith(("VEQ1112I", "VEQ1113I")))


def test_split_answers_identical(fx):
    fx.ctl("node", "seed", "12", "--prefix", "SP")
    fx.ctl("filespace", "add", "DEMONODE", "/home")
    add_event(fx, "DEMONODE", 14990, "VEQ14990I An event.")
    commands = [["q", "node"], ["q", "filespace"], ["q", "status"], ["q", "actlog"],
                ["-comma", "q", "filespace"], ["nonsense"]]
    plain = [stable(fx.run(c)[1]) for c in commands]
    for k in (1, 2, 3, 7, 64):
        fx.ctl("knob", "adm-split", str(k))
        for c, want in zip(commands, plain):
            got = stable(fx.run(c)[1])
            check(got == want, "adm-split %d, %s" % (k, " ".join(c)), got + "\n--- unsplit ---\n" + want)


TESTS = {name[5:]: fn for name, fn in globals().items() if name.startswith("test_")}


def main():
    def take(paths):
        global HVKADMC, HVKSERV, CATALOG, HVKC
        HVKADMC, HVKSERV, CATALOG, HVKC = paths
    return e2ecase.run_case(sys.argv, ["HVKADMC", "HVKSERV", "CATALOG-DIR", "HVKC"], TESTS, Fixture,
                            take)


if __name__ == "__main__":
    sys.exit(main())
