#!/usr/bin/env python3
# hvkc when its server dies mid-command: the re-open's reports, an interrupt while it waits, a restore resumed on a restarted server.
import os
import select
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hvkc_e2e as base  # noqa: E402
import restore_cmd_e2e as rest  # noqa: E402

check = base.check


class Fixture(base.Fixture):
    """The common fixture, with a server that can be killed and started again on its store and port."""

    def kill_server(self):
        self.server.kill()
        self.server.wait()
        self.server.stdout.close()
        self.server = None

    def restart_server(self):
        end = time.time() + 30
        while True:
            log = open(os.path.join(self.dir, "server.log"), "ab")
            proc = subprocess.Popen([base.HVKSERV, "run", "--store", self.store, "--port",
                                     str(self.port)], stdout=subprocess.PIPE, stderr=log)
            log.close()
            if proc.stdout.readline().decode().startswith("port "):
                self.server = proc
                return
            proc.wait()
            proc.stdout.close()
            # The old listening socket may linger for a moment after the kill.
            check(time.time() < end, "the server starts again on port %d" % self.port)
            time.sleep(0.2)

    def reopen_options(self, interval):
        with open(os.path.join(self.dir, "hvk.sys"), "a") as f:
            f.write("COMMRESTARTDURATION 60\nCOMMRESTARTINTERVAL %d\n" % interval)


def many_files(root, n, size=64):
    os.makedirs(root)
    for i in range(n):
        d = os.path.join(root, "d%02d" % (i // 500))
        os.makedirs(d, exist_ok=True)
        rest.write(os.path.join(d, "f%05d.txt" % i), (b"%05d" % i) * (size // 5), 0o644,
                   rest.OLD + i)


class Piped:
    """hvkc with its output into a pipe, read as it comes."""

    def __init__(self, fx, args):
        self.proc = subprocess.Popen([base.HVKC] + args, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     env=fx.env(), cwd=fx.dir)
        self.pid = self.proc.pid
        self.fd = self.proc.stdout.fileno()
        self.out = b""

    def expect(self, text, timeout=60, count=1):
        end = time.time() + timeout
        while self.out.count(text.encode()) < count:
            left = end - time.time()
            if left <= 0:
                raise AssertionError("no %r in output:\n%s" % (text, self.out.decode(errors="replace")))
            r, _, _ = select.select([self.fd], [], [], left)
            if r:
                chunk = os.read(self.fd, 65536)
                if not chunk:
                    raise AssertionError("ended before %r:\n%s" % (text, self.out.decode(errors="replace")))
                self.out += chunk

    def finish(self, timeout=60):
        end = time.time() + timeout
        while True:
            r, _, _ = select.select([self.fd], [], [], max(0.0, end - time.time()))
            if not r:
                self.proc.kill()
                self.proc.wait()
                raise AssertionError("hvkc did not end:\n" + self.out.decode(errors="replace"))
            chunk = os.read(self.fd, 65536)
            if not chunk:
                break
            self.out += chunk
        self.proc.stdout.close()
        return self.proc.wait(), self.out.decode(errors="replace")


def interrupted_wait(fx, on_terminal, sig):
    """A backup whose server is killed; the signal comes while the client waits to re-open. The
    client must end within a second or so; only a wait past 10 s fails, so load cannot flake it."""
    fx.reopen_options(3)
    src = os.path.join(fx.dir, "src")
    many_files(src, 3000)
    check(fx.ctl("knob", "delay-ms", "5") == 0, "knob delay-ms")
    args = ["incremental", src + "/", "-subdir=yes"]
    p = base.Pty(fx, args) if on_terminal else Piped(fx, args)
    p.expect("Normal File-->", timeout=60)
    fx.kill_server()
    # On a terminal the countdown; elsewhere the line of the first attempt.
    p.expect("Waiting 00:00:0" if on_terminal else "(attempt 1)", timeout=60)
    if not on_terminal:
        p.expect("(attempt 2)", timeout=60)
    sent = time.monotonic()
    os.kill(p.pid, sig)
    rc, out = p.finish(timeout=60)
    took = time.monotonic() - sent
    print("%s, %s: ended %.2f s after the signal" % ("terminal" if on_terminal else "pipe",
                                                      signal.Signals(sig).name, took))
    check(took < 10, "the client ends soon after the signal (%.2f s)" % took, out)
    check(rc != 0, "an interrupted command does not exit 0, rc %d" % rc, out)
    check("VEQ1159E" in out, "the interrupt's message is shown", out)
    check("VEQ1809T" in out or "Trying to re-open the session with the server" in out,
          "the re-open is announced", out)
    if on_terminal:
        check("Waiting 00:00:0" in out, "the countdown is shown on a terminal", out)
    else:
        check("Waiting" not in out, "no countdown into a pipe", out)
        lines = [l for l in out.splitlines() if "(attempt " in l]
        check(len(lines) >= 2 and all(l.startswith("Trying to re-open the session with the server (attempt ")
                                      for l in lines),
              "one line per attempt: %r" % lines, out)
        check(lines[0].endswith("(attempt 1)") and lines[1].endswith("(attempt 2)"),
              "the attempts are numbered", out)


def test_interrupt_while_waiting_pty(fx):
    interrupted_wait(fx, True, signal.SIGINT)


def test_interrupt_while_waiting_pipe(fx):
    interrupted_wait(fx, False, signal.SIGINT)


def test_terminate_while_waiting_pipe(fx):
    interrupted_wait(fx, False, signal.SIGTERM)


def test_restore_resumed_after_server_restart(fx):
    """A restore without query whose server is killed and started again on the same store: the
    client re-opens, skips what it completed itself, never prompts, and the tree is whole."""
    fx.reopen_options(1)
    src = os.path.join(fx.dir, "src")
    many_files(src, 3000)
    rc, out = fx.run(["incremental", src + "/", "-subdir=yes"], timeout=300)
    check(rc == 0, "incremental exits 0, got %d" % rc, out)
    top = os.path.join(fx.dir, "out")
    # A slow stream, so that the kill comes between the end of an object the client has put in
    # place and the next one: that object is the restart item.
    check(fx.ctl("knob", "delay-ms", "300") == 0, "knob delay-ms")
    p = Piped(fx, ["restore", src + "/*", top + "/", "-subdir=yes"])
    # The six directories come first: the kill follows the second file.
    p.expect(".txt [Done]", timeout=120, count=2)
    fx.kill_server()
    p.expect("(attempt 1)", timeout=60)
    check(fx.ctl("knob", "delay-ms", "0") == 0, "knob delay-ms 0")
    fx.restart_server()
    rc, out = p.finish(timeout=240)
    check("VEQ1551I" in out, "the session was re-opened", out)
    check("exists" not in out, "no prompt about a file this run wrote", out)
    check(rc == 0, "the resumed restore exits 0, got %d" % rc, out)
    check(out.count("[Done]") == 3006, "each object restored once: %d" % out.count("[Done]"), out)
    rest.same_tree(src, os.path.join(top, "src"), "tree restored across the server's restart", out)
    restored = rest.stat_value(out, "objects restored")
    failed = rest.stat_value(out, "objects failed")
    # 3000 files and their 6 directories d00-d05.
    check(restored == 3006 and failed == 0, "counts: restored %s, failed %s" % (restored, failed), out)


TESTS = {name[5:]: fn for name, fn in globals().items() if name.startswith("test_")}


if __name__ == "__main__":
    sys.exit(base.run_main(TESTS, Fixture))
