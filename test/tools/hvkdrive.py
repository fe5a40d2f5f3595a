#!/usr/bin/env python3
# Drives hvk on a virtual display of its own: Xvfb, mwm, a stand-in server and hvk's test channel; clicks and types with xdotool, takes screenshots.
import ctypes
import os
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time


class DriveError(Exception):
    pass


# The missing-text markers: the GUI's "??%05d??", the widget framework's "?%d?" and the
# catalogue's "?????".
MISSING = re.compile(r"\?+[0-9]+\?+|\?{5}")


def missing_texts(lines):
    """The lines of a "texts" answer that show a missing text; an empty line is a label left
    empty although named for its message."""
    return [line for line in lines if line == "" or MISSING.search(line)]


class Display:
    """Xvfb on a free display (-displayfd) with mwm; stopped by pid."""

    def __init__(self, work):
        self.work = work
        r, w = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-nolisten", "tcp", "-screen", "0",
                                      "1280x1024x24", "-noreset"], pass_fds=(w,),
                                     stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "xvfb.log"), "w"))
        os.close(w)
        number = b""
        deadline = time.time() + 20
        while not number.endswith(b"\n") and time.time() < deadline:
            ready, _, _ = select.select([r], [], [], 1)
            if ready:
                chunk = os.read(r, 16)
                if not chunk:
                    break
                number += chunk
        os.close(r)
        if not number.strip():
            self.close()
            raise DriveError("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        self.mwm = subprocess.Popen(["mwm"], env=self.env(), stdout=subprocess.DEVNULL,
                                    stderr=open(os.path.join(work, "mwm.log"), "w"))

    def env(self):
        e = dict(os.environ)
        e["DISPLAY"] = self.name
        return e

    def close(self):
        for p in (getattr(self, "mwm", None), getattr(self, "xvfb", None)):
            if p is not None and p.poll() is None:
                p.kill() if p is getattr(self, "mwm", None) else p.terminate()
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()


class Clicker:
    """A press and release of a pointer button where the pointer is, sent from this process
    through the XTest extension: a bench times a run from the click, and a click through a new
    xdotool would count that program's start in the run."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for f in (self.x11.XFlush, self.x11.XCloseDisplay):
            f.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(display.name.encode())
        if not self.dpy:
            raise DriveError("no connection to %s for clicks" % display.name)

    def click(self, button=1):
        """Returns the monotonic time just before the press went out."""
        t = time.monotonic()
        self.xtst.XTestFakeButtonEvent(self.dpy, button, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.dpy, button, 0, 0)
        self.x11.XFlush(self.dpy)
        return t

    def close(self):
        if self.dpy:
            self.x11.XCloseDisplay(self.dpy)
            self.dpy = None


class Server:
    """A stand-in server with a fresh store on a free port of the client's port range."""

    def __init__(self, hvkserv, work):
        self.hvkserv = hvkserv
        self.store = os.path.join(work, "store")
        self.proc = None
        for _ in range(40):
            port = random.randint(20000, 32767)
            log = open(os.path.join(work, "server.log"), "ab")
            proc = subprocess.Popen([hvkserv, "run", "--store", self.store, "--port", str(port)],
                                    stdout=subprocess.PIPE, stderr=log)
            log.close()
            line = proc.stdout.readline().decode()
            if line.startswith("port "):
                self.proc, self.port = proc, port
                return
            proc.wait()
        raise DriveError("the stand-in server did not start")

    def ctl(self, *args):
        return subprocess.run([self.hvkserv, "ctl", "--store", self.store] + list(args),
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

    def close(self):
        if self.proc is not None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
            self.proc.stdout.close()
            self.proc = None


class Hvk:
    """One hvk process with its test channel."""

    def __init__(self, program, display, env, args, work, tag, cwd=None, owner=None):
        """cwd: the directory hvk runs in (work when not given); the channel and hvk's errors are
        kept in work. owner: the uid hvk runs as when the program drops to another user (setpriv);
        the channel is then handed to that user."""
        self.chan = tempfile.mkdtemp(prefix="chan-", dir=work)
        os.chmod(self.chan, 0o700)
        for n in ("in", "out"):
            os.mkfifo(os.path.join(self.chan, n), 0o600)
            os.chmod(os.path.join(self.chan, n), 0o600)
        if owner is not None:
            for p in (self.chan, os.path.join(self.chan, "in"), os.path.join(self.chan, "out")):
                os.chown(p, owner, -1)
        e = dict(env)
        e["DISPLAY"] = display.name
        e["HVK_TEST_CHANNEL"] = self.chan
        self.stderr_path = os.path.join(work, "hvk-%s.err" % tag)
        if owner is not None:
            open(self.stderr_path, "w").close()
            os.chown(self.stderr_path, owner, -1)
        self.proc = subprocess.Popen([program] + list(args), env=e, cwd=cwd or work, stdout=subprocess.DEVNULL,
                                     stderr=open(self.stderr_path, "w"))
        self.display = display
        # Opening "in" for writing waits for hvk to open it for reading.
        self.to = None
        self.fro = None
        deadline = time.time() + 30
        while self.to is None:
            try:
                fd = os.open(os.path.join(self.chan, "in"), os.O_WRONLY | os.O_NONBLOCK)
                self.to = os.fdopen(fd, "w", buffering=1)
            except OSError:
                if self.proc.poll() is not None or time.time() > deadline:
                    raise DriveError("hvk did not open its channel (status %s)" % self.proc.poll())
                time.sleep(0.05)
        self.fro = os.open(os.path.join(self.chan, "out"), os.O_RDONLY | os.O_NONBLOCK)
        self.buffer = b""

    def ask(self, line, timeout=20):
        """The answer lines of one command (without the closing "end")."""
        try:
            self.to.write(line + "\n")
            self.to.flush()
        except BrokenPipeError:
            raise DriveError("hvk ended (status %s) before %r" % (self.proc.poll(), line))
        lines = []
        deadline = time.time() + timeout
        while True:
            while b"\n" in self.buffer:
                one, self.buffer = self.buffer.split(b"\n", 1)
                text = one.decode(errors="replace")
                if text == "end":
                    return lines
                lines.append(text)
            left = deadline - time.time()
            if left <= 0:
                raise DriveError("no answer to %r" % line)
            if self.proc.poll() is not None:
                raise DriveError("hvk ended (status %d) before answering %r" % (self.proc.returncode, line))
            ready, _, _ = select.select([self.fro], [], [], min(left, 0.5))
            if ready:
                chunk = os.read(self.fro, 4096)
                self.buffer += chunk

    def idle(self, timeout=20):
        self.ask("idle", timeout)

    def windows(self):
        """[(name, title, xid, (x, y, w, h), modal)] of the shown shells."""
        out = []
        for line in self.ask("windows"):
            parts = line.split("|")
            if len(parts) != 5:
                continue
            geo = tuple(int(v) for v in parts[3].split())
            out.append((parts[0], parts[1], int(parts[2]), geo, parts[4] == "modal"))
        return out

    def wait_mapped(self, title, timeout=30):
        """Waits until a window of that title is mapped (xdotool search --sync); its ids."""
        try:
            r = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^%s$" % re.escape(title)],
                               env=self.display.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               timeout=timeout)
        except subprocess.TimeoutExpired:
            raise DriveError("no window titled %r came" % title)
        return [int(v) for v in r.stdout.split()]

    def wait_window(self, name, timeout=30, gone=False, title=None):
        if title is not None and not gone:
            self.wait_mapped(title, timeout)
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.proc.poll() is not None:
                raise DriveError("hvk ended (status %d) waiting for %s" % (self.proc.returncode, name))
            self.idle()
            found = [w for w in self.windows() if w[0] == name]
            if bool(found) != gone:
                return found[0] if found else None
            time.sleep(0.1)
        raise DriveError("window %s %s" % (name, "did not go" if gone else "did not show"))

    def where(self, path):
        ans = self.ask("where " + path)
        if not ans or ans[0] == "none":
            return None
        return tuple(int(v) for v in ans[0].split())

    def texts(self, shell):
        return self.ask("texts " + shell)

    def state(self, path):
        ans = self.ask("state " + path)
        return ans[0] if ans else "none"

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.display.env(), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def click(self, path, timeout=20):
        deadline = time.time() + timeout
        rect = None
        while rect is None:
            self.idle()
            rect = self.where(path)
            if rect is None:
                if time.time() > deadline:
                    raise DriveError("nothing to click at %s" % path)
                time.sleep(0.1)
        x, y, w, h = rect
        self.xdotool("mousemove", x + w // 2, y + h // 2)
        self.xdotool("click", "1")
        self.settle()

    def settle(self):
        """Waits until hvk is idle again, or has ended (a click may end it)."""
        try:
            self.idle()
        except DriveError:
            if self.wait(5) is None:
                raise

    def type_into(self, path, text):
        self.click(path)
        self.xdotool("type", "--delay", "15", text)
        self.idle()

    def key(self, *keys):
        self.xdotool("key", *keys)
        self.settle()

    def screenshot(self, xid, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        cmd = "xwd -id %d -silent | convert xwd:- 'png:%s'" % (xid, path)
        r = subprocess.run(cmd, shell=True, env=self.display.env())
        return r.returncode == 0 and os.path.exists(path) and os.path.getsize(path) > 0

    def wait(self, timeout=20):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def close(self):
        for f in (self.to,):
            try:
                if f:
                    f.close()
            except OSError:
                pass
        if self.fro is not None:
            os.close(self.fro)
            self.fro = None
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


# The helpers the click-through scripts share.

def check(cond, what, detail=""):
    if not cond:
        raise AssertionError(what + ("\n" + detail if detail else ""))


def shot(h, folder, name, window):
    """A screenshot of window into folder as name.png; the window must show no missing text."""
    bad = missing_texts(h.texts(window[0]))
    check(not bad, "window %s shows missing texts %s" % (window[0], bad))
    check(h.screenshot(window[2], os.path.join(folder, name + ".png")), "screenshot %s" % name)


def point(text):
    return None if text == "-" else tuple(int(v) for v in text.split())


def view_rows(h, view):
    """The rows of a view: index, level, name, state, highlight, expanded and the parts' centres."""
    out = []
    for line in h.ask("rows " + view):
        p = line.split("|")
        if len(p) != 9:
            continue
        out.append({"index": int(p[0]), "level": int(p[1]), "name": p[2], "state": int(p[3]), "hl": int(p[4]),
                    "expanded": int(p[5]), "sel": point(p[6]), "tree": point(p[7]), "folder": point(p[8])})
    return out


def view_row(h, view, name):
    ans = h.ask("row %s %s" % (view, name))
    check(ans and ans[0] != "none", "row %s in %s" % (name, view), str(view_rows(h, view)))
    p = ans[0].split("|")
    return {"name": p[2], "level": int(p[1]), "state": int(p[3]), "sel": point(p[6]), "tree": point(p[7]),
            "folder": point(p[8])}


def press_at(h, xy, *mods):
    h.xdotool("mousemove", xy[0], xy[1])
    if mods:
        h.xdotool("keydown", *mods)
    h.xdotool("click", "1")
    if mods:
        h.xdotool("keyup", *mods)
    h.idle()


def press_now(h, path):
    """A click that does not wait for hvk to be idle: a run keeps it busy."""
    rect = h.where(path)
    check(rect is not None, "%s is shown" % path)
    x, y, w, hh = rect
    h.xdotool("mousemove", x + w // 2, y + hh // 2)
    h.xdotool("click", "1")


def run_case(script, tests, start, report=None):
    """The whole of a click-through script: its arguments HVK HVKSERV CATALOG-DIR HVKC SCREENSHOT-DIR
    CASE; start(paths) takes the first five and gives the fixture (procs, close()). On a failure
    the message, hvk's error output and what report(fx, error) adds; 0, 1 failed, 2 misused."""
    if len(sys.argv) != 7 or sys.argv[6] not in tests:
        sys.stderr.write("usage: %s HVK HVKSERV CATALOG-DIR HVKC SCREENSHOT-DIR {%s}\n" % (script, ",".join(tests)))
        return 2
    fx = start(sys.argv[1:6])
    try:
        tests[sys.argv[6]](fx)
    except (AssertionError, DriveError) as e:
        sys.stderr.write("FAILED: %s\n" % e)
        for h in fx.procs:
            try:
                sys.stderr.write("--- %s ---\n%s" % (h.stderr_path, open(h.stderr_path).read()[-4000:]))
            except OSError:
                pass
        if report:
            sys.stderr.write(report(fx, e))
        return 1
    finally:
        fx.close()
    print("ok")
    return 0
