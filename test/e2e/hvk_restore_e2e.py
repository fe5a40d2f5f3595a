#!/usr/bin/env python3
# Click-throughs of hvk's restore on a virtual display with mwm against a stand-in server of its own: restore elsewhere with each path choice compared with hvkc, the path the server saw, and a stop.
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import hvkdrive  # noqa: E402
from hvkdrive import check, press_at, press_now, view_row  # noqa: E402

HVK = HVKSERV = CATALOG = HVKC = SHOTS = None
FILE, ACTIONS, UTILITIES, HELP = 0, 1, 2, 3
# What hvk and its channel leave in the directory it runs in.
NOT_RESTORED = ["-x", "chan-*", "-x", "hvk-*.err"]
PATHS = ["complete", "subtree", "nobase", "none"]


class Server(hvkdrive.Server):
    """The stand-in server with its verb log."""

    def __init__(self, hvkserv, work):
        self.hvkserv = hvkserv
        self.store = os.path.join(work, "store")
        self.verbs = os.path.join(work, "verbs.log")
        self.proc = None
        for _ in range(40):
            port = random.randint(20000, 32767)
            log = open(os.path.join(work, "server.log"), "ab")
            proc = subprocess.Popen([hvkserv, "run", "--store", self.store, "--port", str(port), "--verb-log",
                                     self.verbs], stdout=subprocess.PIPE, stderr=log)
            log.close()
            line = proc.stdout.readline().decode()
            if line.startswith("port "):
                self.proc, self.port = proc, port
                return
            proc.wait()
        raise hvkdrive.DriveError("the stand-in server did not start")

    def verb_count(self, name):
        try:
            with open(self.verbs) as f:
                return sum(1 for line in f if " name=%s " % name in line)
        except OSError:
            return 0


class Fixture:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="hvk-rest-", dir=os.environ.get("TMPDIR", "/tmp"))
        self.display = self.server = None
        self.procs = []
        try:
            self.display = hvkdrive.Display(self.dir)
            self.server = Server(HVKSERV, self.dir)
            self.server.ctl("node", "add", "NODE1", "secret")
            self.holv = os.path.join(self.dir, "holv")
            os.makedirs(self.holv)
            os.symlink(os.path.join(CATALOG, "en_US"), os.path.join(self.holv, "en_US"))
            self.home = os.path.join(self.dir, "home")
            os.makedirs(self.home)
            self.vm = os.path.join(self.dir, "vm")
            self.tree = os.path.join(self.vm, "T")
            self.write_options()
            self.load_policy()
        except BaseException:
            self.close()
            raise

    def write_options(self, extra=""):
        with open(os.path.join(self.holv, "hvk.sys"), "w") as f:
            f.write("SERVERNAME TEST\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT %d\n" % self.server.port)
            f.write("VIRTUALMOUNTPOINT %s\nPASSWORD secret\n" % self.vm)
            f.write(extra)
            f.write("NODENAME NODE1\nPASSWORDACCESS prompt\n")
        with open(os.path.join(self.holv, "hvk.opt"), "w") as f:
            f.write("SERVERNAME TEST\n")

    def load_policy(self):
        p = os.path.join(self.dir, "policy")
        with open(p, "w") as f:
            f.write("domain STANDARD\npolicy-set STANDARD\nactivated 2026-01-01 08:00:00\n"
                    "default-class STANDARD\ndefault-class-id 1\ngrace-class-id 9\n"
                    "grace-backup-retention 30\ngrace-archive-retention 365\n\n"
                    "class STANDARD\n  id 2\n  description Default management class\n  space-management none\n"
                    "  backup-group STANDARD\n    id 21\n    frequency 0\n    versions 10\n    versions-deleted 10\n"
                    "    retain-extra 100\n    retain-only 100\n    serialization shared-static\n    mode modified\n"
                    "    destination BACKUPPOOL\n")
        r = self.server.ctl("policy", "load", p)
        check(r.returncode == 0, "policy loads", r.stdout.decode())

    def env(self):
        e = dict(os.environ)
        e["HVK_DIR"] = self.holv
        e["HVK_CONFIG"] = os.path.join(self.holv, "hvk.opt")
        e["HOME"] = self.home
        e["LANG"] = "C"
        e.pop("HVK_LOG", None)
        return e

    def hvkc(self, *args):
        r = subprocess.run([HVKC] + list(args), env=self.env(), cwd=self.dir, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        return r.returncode, r.stdout.decode(errors="replace")

    def start(self, cwd):
        """hvk running in cwd: a destination left empty is that directory."""
        os.makedirs(cwd, exist_ok=True)
        h = hvkdrive.Hvk(HVK, self.display, self.env(), [], cwd, str(len(self.procs)))
        self.procs.append(h)
        return h

    def make_tree(self, files=40, big=3 << 20):
        os.makedirs(os.path.join(self.tree, "a"))
        os.makedirs(os.path.join(self.tree, "b"))
        with open(os.path.join(self.tree, "big.bin"), "wb") as f:
            f.write(os.urandom(big))
        for i in range(files):
            with open(os.path.join(self.tree, "a" if i % 2 else "b", "f%03d" % i), "wb") as f:
                f.write(os.urandom(100 + i))
        os.symlink("a/f001", os.path.join(self.tree, "link"))
        os.link(os.path.join(self.tree, "b", "f000"), os.path.join(self.tree, "hard"))
        with open(os.path.join(self.tree, "secret"), "w") as f:
            f.write("s")
        os.chmod(os.path.join(self.tree, "secret"), 0o600)
        open(os.path.join(self.tree, "empty"), "w").close()
        rc, out = self.hvkc("incremental", self.tree + "/", "-subdir=yes")
        check(rc == 0, "hvkc backs the tree up", out)

    def close(self):
        for h in self.procs:
            h.close()
        if self.server:
            self.server.close()
        if self.display:
            self.display.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def shot(h, name, window):
    hvkdrive.shot(h, SHOTS, name, window)


def sign_on(h):
    """The log-on dialog when it comes (the options may give the password), then the hub."""
    deadline = time.time() + 30
    while time.time() < deadline:
        h.idle()
        names = [w[0] for w in h.windows()]
        if "res30000" in names:
            return
        if "res2000" in names:
            h.type_into("res2000/res2004", "secret")
            h.click("res2000/res2003")
            h.wait_window("res30000")
            return
        time.sleep(0.1)
    raise AssertionError("no hub: %s" % h.windows())


def answer_box(h, button="button1"):
    """Presses a button of the message box on top; its texts."""
    deadline = time.time() + 120
    while time.time() < deadline:
        h.idle()
        boxes = [w for w in h.windows() if w[4] and w[0] not in ("res21400", "res21000", "res21200")]
        for w in boxes:
            if h.where("%s/%s" % (w[0], button)):
                texts = h.texts(w[0])
                h.click("%s/%s" % (w[0], button))
                return texts
        time.sleep(0.2)
    raise AssertionError("no message box came: %s" % h.windows())


def open_restore(h, fx):
    """The hub's Restore button, then T marked in the tree."""
    h.idle()
    x, y, w, hgt = h.where("res30000/res30003")
    press_at(h, (x + hgt // 2, y + hgt // 2))
    win = h.wait_window("res21000")
    tree = "res21000/res20001"
    fs = view_row(h, tree, fx.vm)
    press_at(h, fs["tree"])
    press_at(h, view_row(h, tree, "/T")["sel"])
    check(view_row(h, tree, "/T")["state"] == 3, "T is marked")
    return win


def restore_elsewhere(h, choice, busy=False):
    """Restore, elsewhere, the path choice, OK; the progress window. busy: the run keeps hvk
    busy, so nothing waits for it to be idle."""
    h.click("res21000/res21002")
    h.wait_window("res21200")
    h.click("res21200/res21201#1")
    h.click("res21200/res21202#%d" % (choice + 1))
    if not busy:
        h.click("res21200/res21207")
        return h.wait_window("res21400")
    press_now(h, "res21200/res21207")
    deadline = time.time() + 30
    while time.time() < deadline:
        found = [w for w in h.windows() if w[0] == "res21400"]
        if found:
            return found[0]
        time.sleep(0.05)
    raise AssertionError("no progress window")


def close_run(h):
    h.click("res21400/res20218")
    h.wait_window("res21400", gone=True)


def exit_hvk(h):
    h.wait_window("res30000")
    h.click("res30000/res30503#%d" % FILE)
    h.click("res30000/res1001")
    check(h.wait(20) == 0, "Exit ends hvk with 0")


def diff(a, b):
    r = subprocess.run(["diff", "-r", "--no-dereference"] + NOT_RESTORED + [a, b], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT)
    return r.returncode, r.stdout.decode(errors="replace")


def test_elsewhere_each_path(fx):
    fx.make_tree(files=20, big=300000)
    for k, name in enumerate(PATHS):
        d = os.path.join(fx.dir, "D%d" % k)
        e = os.path.join(fx.dir, "E%d" % k)
        h = fx.start(d)
        sign_on(h)
        open_restore(h, fx)
        nqr = fx.server.verb_count("NoQueryRestore")
        progress = restore_elsewhere(h, k)
        texts = answer_box(h)
        check(any("The restore is complete" in t for t in texts), "box 5017 for %s" % name, str(texts))
        if k == 1:
            shot(h, "restore-progress-click", progress)
        check(fx.server.verb_count("NoQueryRestore") == nqr + 1, "%s went without query" % name)
        close_run(h)
        exit_hvk(h)
        rc, out = fx.hvkc("restore", fx.tree + "/*", e + "/", "-subdir=yes", "-preservepath=" + name)
        check(rc == 0, "hvkc restores with %s" % name, out)
        rc, out = diff(d, e)
        check(rc == 0 and not out, "hvk's %s equals hvkc's" % name, out)
    rc, out = diff(fx.tree, os.path.join(fx.dir, "D1", "T"))
    check(rc == 0, "subtree brings T back", out)
    d1 = os.path.join(fx.dir, "D1", "T")
    check(os.readlink(os.path.join(d1, "link")) == "a/f001", "the link target")
    check(os.stat(os.path.join(d1, "hard")).st_ino == os.stat(os.path.join(d1, "b", "f000")).st_ino,
          "the hard-link pair")
    for rel in ("big.bin", "secret", "a/f001"):
        src, got = os.stat(os.path.join(fx.tree, rel)), os.stat(os.path.join(d1, rel))
        check((src.st_mode, int(src.st_mtime)) == (got.st_mode, int(got.st_mtime)), "mode and mtime of " + rel)
    events = fx.server.ctl("events").stdout.decode()
    check("msg=14955" in events and "msg=14964" in events, "the summary events", events[-2000:])
    values = {}
    with open(os.path.join(fx.home, ".holvrc")) as f:
        for line in f:
            k, _, v = line.rstrip("\n").partition("=")
            values[k] = v
    for key in ("RestoreHigh.PositionX", "RestoreWindow.Fileview.Name.Width", "127.0.0.1.transferRate"):
        check(key in values, key + " is kept", str(sorted(values)))


def test_classic_with_disablenqr(fx):
    fx.make_tree(files=20, big=300000)
    fx.write_options("TESTFLAGS DISABLENQR\n")
    d = os.path.join(fx.dir, "C")
    h = fx.start(d)
    sign_on(h)
    open_restore(h, fx)
    rtrv, nqr = fx.server.verb_count("ObjRtrv"), fx.server.verb_count("NoQueryRestore")
    restore_elsewhere(h, 1)
    texts = answer_box(h)
    check(any("The restore is complete" in t for t in texts), "box 5017", str(texts))
    check(fx.server.verb_count("ObjRtrv") > rtrv and fx.server.verb_count("NoQueryRestore") == nqr,
          "the classic path")
    close_run(h)
    exit_hvk(h)
    rc, out = diff(fx.tree, os.path.join(d, "T"))
    check(rc == 0, "the classic path brings T back", out)


def test_stop(fx):
    fx.make_tree(files=200, big=3 << 20)
    fx.server.ctl("knob", "delay-ms", "20")
    d = os.path.join(fx.dir, "S")
    h = fx.start(d)
    sign_on(h)
    open_restore(h, fx)
    restore_elsewhere(h, 1, busy=True)
    # Stop once the first object shows: the detailed window's Stop opens with it.
    deadline = time.time() + 60
    while not h.state("res21400/res20218").startswith("sensitive 1"):
        check(time.time() < deadline, "Stop becomes sensitive")
        time.sleep(0.05)
    time.sleep(0.5)
    press_now(h, "res21400/res20218")
    texts = answer_box(h)
    check(any("stopped" in t for t in texts), "box 5015", str(texts))
    close_run(h)
    # A stopped run comes back to the window.
    h.wait_window("res21000")
    rc, out = diff(fx.tree, os.path.join(d, "T"))
    lines = [l for l in out.splitlines() if l]
    check(rc == 1 and lines and all(l.startswith("Only in " + fx.tree) for l in lines),
          "only objects of T are missing", out)
    h.click("res21000/statusText")
    h.key("alt+F4")
    exit_hvk(h)


def test_original_place_file_exists(fx):
    fx.make_tree(files=4, big=1000)
    c = os.path.join(fx.tree, "c")
    os.makedirs(c)
    for n in ("x1", "x2", "x3"):
        with open(os.path.join(c, n), "wb") as f:
            f.write(os.urandom(3000))
    rc, out = fx.hvkc("incremental", fx.tree + "/", "-subdir=yes")
    check(rc == 0, "hvkc backs c up", out)
    before = {n: open(os.path.join(c, n), "rb").read() for n in ("x1", "x2", "x3")}
    for n in before:
        with open(os.path.join(c, n), "wb") as f:
            f.write(b"changed locally " + n.encode())
    h = fx.start(os.path.join(fx.dir, "O"))
    sign_on(h)
    win = open_restore(h, fx)
    tree = "res21000/res20001"
    # Only c: its three files exist here.
    press_at(h, view_row(h, tree, "/T")["sel"])
    press_at(h, view_row(h, tree, "/T")["tree"])
    press_at(h, view_row(h, tree, "/c")["sel"])
    h.click("res21000/res21002")
    h.wait_window("res21200")
    # The original place is the dialog's first choice.
    h.click("res21200/res21201#0")
    h.click("res21200/res21207")
    asked = []
    for answer in ("replace", "keep", "all"):
        h.wait_window("res21300")
        texts = h.texts("res21300")
        name = [n for n in ("x1", "x2", "x3") if n in texts]
        check(len(name) == 1, "the dialog names one file", str(texts))
        asked.append(name[0])
        if answer == "replace":
            h.click("res21300/res21309")
        elif answer == "keep":
            h.click("res21300/res21310")
        else:
            if len(asked) == 3:
                shot(h, "restore-file-exists-click", h.wait_window("res21300"))
            h.click("res21300/res21312")
            h.click("res21300/res21309")
    texts = answer_box(h)
    check(any("The restore is complete" in t for t in texts), "box 5017", str(texts))
    check(not [w for w in h.windows() if w[0] == "res21300"], "no further file-exists dialog")
    got = {n: open(os.path.join(c, n), "rb").read() for n in ("x1", "x2", "x3")}
    check(got[asked[0]] == before[asked[0]], "the first is replaced")
    check(got[asked[1]] == b"changed locally " + asked[1].encode(), "the second keeps its local bytes")
    check(got[asked[2]] == before[asked[2]], "the third is replaced")
    close_run(h)
    exit_hvk(h)


def test_restartable_from_hub(fx):
    fx.make_tree(files=120, big=1000)
    fx.write_options("COMMRESTARTDURATION 0\nCOMMRESTARTINTERVAL 0\n")
    fx.server.ctl("knob", "nqr-drop-after", "50")
    out_dir = os.path.join(fx.dir, "K")
    rc, out = fx.hvkc("restore", fx.tree + "/*", out_dir + "/", "-subdir=yes")
    check(rc != 0, "the cut restore fails", out)
    rc, out = fx.hvkc("query", "restore")
    check(fx.tree + "/*" in out, "the server keeps the restore", out)
    h = fx.start(os.path.join(fx.dir, "H"))
    sign_on(h)
    h.click("res30000/res30503#%d" % ACTIONS)
    h.click("res30000/res1046")
    dlg = h.wait_window("res21600")
    check(h.state("res21600/res21601").startswith("sensitive 0"), "Restart waits for a row")
    x, y, w, hgt = h.where("res21600/res21600")
    for dy in range(8, min(hgt, 120), 6):
        press_at(h, (x + w // 3, y + dy))
        if h.state("res21600/res21601").startswith("sensitive 1"):
            break
    check(h.state("res21600/res21601").startswith("sensitive 1"), "a row is highlighted")
    shot(h, "restore-restartable-click", dlg)
    h.click("res21600/res21601")
    # The object cut in the middle is there in part: replace it (and whatever else exists).
    deadline = time.time() + 60
    while time.time() < deadline:
        h.idle()
        names = [w[0] for w in h.windows()]
        if "res21300" in names:
            h.click("res21300/res21312")
            h.click("res21300/res21309")
            continue
        if any(w[4] and w[0] not in ("res21400",) for w in h.windows()):
            break
        time.sleep(0.1)
    texts = answer_box(h)
    check(any("The restore is complete" in t for t in texts), "box 5017", str(texts))
    close_run(h)
    exit_hvk(h)
    rc, out = diff(fx.tree, os.path.join(out_dir, "T"))
    check(rc == 0, "the restarted restore completes the tree", out)
    rc, out = fx.hvkc("query", "restore")
    check(fx.tree + "/*" not in out, "nothing kept any more", out)


def test_restartable_delete_refused(fx):
    """A kept restore whose delete the server refuses: its message, and the server still keeps it."""
    fx.make_tree(files=120, big=1000)
    fx.write_options("COMMRESTARTDURATION 0\nCOMMRESTARTINTERVAL 0\n")
    fx.server.ctl("knob", "nqr-drop-after", "50")
    rc, out = fx.hvkc("restore", fx.tree + "/*", os.path.join(fx.dir, "K") + "/", "-subdir=yes")
    check(rc != 0, "the cut restore fails", out)
    rc, out = fx.hvkc("query", "restore")
    check(fx.tree + "/*" in out, "the server keeps the restore", out)
    h = fx.start(os.path.join(fx.dir, "H"))
    sign_on(h)
    h.click("res30000/res30503#%d" % ACTIONS)
    h.click("res30000/res1046")
    h.wait_window("res21600")
    x, y, w, hgt = h.where("res21600/res21600")
    for dy in range(8, min(hgt, 120), 6):
        press_at(h, (x + w // 3, y + dy))
        if h.state("res21600/res21602").startswith("sensitive 1"):
            break
    check(h.state("res21600/res21602").startswith("sensitive 1"), "Delete follows the highlighted row")
    # The server refuses the delete's transaction.
    fx.server.ctl("knob", "txn-vote2", "2")
    h.click("res21600/res21602")
    texts = answer_box(h)
    check(texts and not any("The restore is complete" in t for t in texts), "a box says why", str(texts))
    check(not hvkdrive.missing_texts(texts), "the box shows its text", str(texts))
    check(any(t.startswith("VEQ") and t[7:8] == "E" for t in texts), "an error message", str(texts))
    rc, out = fx.hvkc("query", "restore")
    check(fx.tree + "/*" in out, "the refused delete leaves the restore kept", out)
    exit_hvk(h)


def erase_and_type(h, text):
    """Into the field with the keyboard focus: End, BackSpace over what it holds, the text."""
    h.xdotool("key", "--delay", "5", "End", *(["BackSpace"] * 200))
    h.xdotool("type", "--delay", "15", text)


def retype(h, path, text):
    """Replaces what a text field holds, as a person does: a click into it, then the keys."""
    h.click(path)
    erase_and_type(h, text)
    h.idle()


def test_typed_destination(fx):
    """The destination directory typed with the keyboard: a path that cannot be one is refused
    in a box and the dialog stays; the path put right takes the restore there; Browse fills the
    field from the chooser."""
    fx.make_tree(files=6, big=1000)
    run = os.path.join(fx.dir, "R")
    h = fx.start(run)
    sign_on(h)
    open_restore(h, fx)
    h.click("res21000/res21002")
    h.wait_window("res21200")
    h.click("res21200/res21201#1")
    h.click("res21200/res21202#2")
    field = "res21200/res21202/path"
    retype(h, field, "typed/relative")
    check("typed/relative" in h.texts("res21200"), "the field shows what was typed", str(h.texts("res21200")))
    h.click("res21200/res21207")
    texts = answer_box(h)
    check(any("\"typed/relative\" is not a full directory path" in t for t in texts), "a box says it is no full path",
          str(texts))
    check(any(w[0] == "res21200" for w in h.windows()), "the dialog stays open")
    # Browse: the chooser opens, its selection is typed and confirmed, the field takes it.
    picked = os.path.join(fx.dir, "picked")
    os.makedirs(picked)
    # The button has no name of its own: the unnamed widget of the entry that bears its text.
    browse = [p for p in ("res21200/res21202/#%d" % i for i in range(6)) if h.state(p).endswith("label Browse...")]
    check(browse, "the entry has its Browse button")
    h.click(browse[0])
    ids = h.wait_mapped("Choose the Destination Directory")
    h.xdotool("windowfocus", "--sync", ids[0])
    erase_and_type(h, picked)
    h.xdotool("key", "Return")
    h.idle()
    shown = h.texts("res21200")
    check(picked in shown, "Browse filled the field", str(shown))
    # Typed over again: a directory the restore makes.
    dest = os.path.join(fx.dir, "typed", "dest")
    retype(h, field, dest + "/")
    shot(h, "restore-destination-typed", [w for w in h.windows() if w[0] == "res21200"][0])
    h.click("res21200/res21207")
    h.wait_window("res21400")
    texts = answer_box(h)
    check(any("The restore is complete" in t for t in texts), "box 5017", str(texts))
    close_run(h)
    exit_hvk(h)
    rc, out = diff(fx.tree, os.path.join(dest, "T"))
    check(rc == 0, "the restore went to the typed directory", out)
    check(not os.path.exists(os.path.join(run, "T")) and not os.listdir(picked), "nor anywhere else",
          str(os.listdir(run)))


TESTS = {name[5:]: fn for name, fn in globals().items() if name.startswith("test_")}


def start(paths):
    global HVK, HVKSERV, CATALOG, HVKC, SHOTS
    HVK, HVKSERV, CATALOG, HVKC, SHOTS = paths
    return Fixture()


def server_log(fx, error):
    try:
        return "--- server ---\n%s" % open(os.path.join(fx.dir, "server.log")).read()[-3000:]
    except OSError:
        return ""


def main():
    return hvkdrive.run_case("hvk_restore_e2e.py", TESTS, start, server_log)


if __name__ == "__main__":
    sys.exit(main())
