#!/usr/bin/env python3
# One session of the real hvk on a virtual display with mwm against a stand-in server of its own:
# the hub; a backup of a tree W, a restore of it elsewhere, an archive under a description, its
# retrieve elsewhere and the archive delete, each with its outcome box and checked against W with
# diff and on the server through hvkc; exit; the event log, the kept geometry, the texts of every
# window opened and a screenshot of each step.
#
# usage: hvk_walkthrough_e2e.py HVK HVKSERV CATALOG-DIR HVKC SCREENSHOT-DIR [--demo]
#   --demo  prints each step and the screenshots as they are written (scripts/gui-demo).
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import hvkdrive  # noqa: E402

# Menu cascades of the large hub form, all named "res30503", in order.
FILE, ACTIONS, UTILITIES = 0, 1, 2
DESCRIPTION = "walk"


class CheckFailed(Exception):
    pass


def check(cond, what, detail=""):
    if not cond:
        raise CheckFailed(what + ("\n" + str(detail) if detail else ""))


# The tree W: files of several sizes, an empty file, a subdirectory two deep, a link and a name
# with a blank.
TREE = {
    "one.txt": b"one\n",
    "empty": b"",
    "blank name.txt": b"a name with a blank\n",
    "sub/two.bin": bytes((i * 7 + i // 251) & 0xFF for i in range(70000)),
    "sub/deeper/three.txt": b"three\n" * 1000,
}
LINKS = {"link": "one.txt"}


class Walk:
    """The session: its programs, the server, hvk and what the steps leave for the final checks."""

    def __init__(self, hvk, hvkserv, catalog, hvkc, shots, demo):
        self.hvk_program, self.hvkserv, self.catalog, self.hvkc = hvk, hvkserv, catalog, hvkc
        self.shots, self.demo = shots, demo
        self.dir = tempfile.mkdtemp(prefix="hvk-walk-", dir=os.environ.get("TMPDIR", "/tmp"))
        self.display = self.server = self.h = None
        self.taken = []          # screenshots written, in order
        self.events = []         # message numbers the event log must hold at the end
        self.geometry = ["HubWindow"]   # windows whose geometry keys .holvrc must hold
        self.scanned = set()
        try:
            self.display = hvkdrive.Display(self.dir)
            self.server = hvkdrive.Server(hvkserv, self.dir)
            self.server.ctl("node", "add", "NODE1", "secret")
            self.holv = os.path.join(self.dir, "holv")
            os.makedirs(self.holv)
            os.symlink(os.path.join(catalog, "en_US"), os.path.join(self.holv, "en_US"))
            self.home = os.path.join(self.dir, "home")
            os.makedirs(self.home)
            self.w = os.path.join(self.dir, "W")
            make_tree(self.w)
            with open(os.path.join(self.holv, "hvk.sys"), "w") as f:
                f.write("SERVERNAME TEST\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT %d\n" % self.server.port)
                f.write("NODENAME NODE1\nPASSWORDACCESS prompt\nVIRTUALMOUNTPOINT %s\n" % self.w)
            with open(os.path.join(self.holv, "hvk.opt"), "w") as f:
                f.write("SERVERNAME TEST\n")
        except BaseException:
            self.close()
            raise

    def env(self):
        e = dict(os.environ)
        e["HVK_DIR"] = self.holv
        e["HVK_CONFIG"] = os.path.join(self.holv, "hvk.opt")
        e["HOME"] = self.home
        e["LANG"] = "C"
        e.pop("HVK_LOG", None)
        return e

    def say(self, text):
        if self.demo:
            print(text, flush=True)

    def start(self):
        # The password comes as an argument, so no password field is ever photographed. hvk runs
        # in a directory of its own: a restore or retrieve elsewhere lands below it.
        self.run = os.path.join(self.dir, "run")
        os.makedirs(self.run, exist_ok=True)
        self.h = hvkdrive.Hvk(self.hvk_program, self.display, self.env(), ["-password=secret"], self.dir, "walk",
                              cwd=self.run)
        return self.h

    def scan(self, name):
        """Every window the walkthrough opens: no missing-text marker, no empty given label."""
        lines = self.h.texts(name)
        check(lines, "window %s has texts" % name)
        bad = hvkdrive.missing_texts(lines)
        check(not bad, "window %s shows missing texts %s" % (name, bad), lines)
        self.scanned.add(name)

    def shot(self, number, label, window):
        path = os.path.join(self.shots, "%02d-%s.png" % (number, label))
        check(self.h.screenshot(window[2], path), "screenshot %s" % path)
        self.taken.append(path)
        self.say("  screenshot %s" % path)

    def hvkc_run(self, *args):
        r = subprocess.run([self.hvkc] + list(args) + ["-password=secret"], env=self.env(), cwd=self.dir,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        return r.returncode, r.stdout.decode(errors="replace")

    def close(self):
        if self.h:
            self.h.close()
        if self.server:
            self.server.close()
        if self.display:
            self.display.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def make_tree(root):
    for rel, data in TREE.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    for rel, target in LINKS.items():
        os.symlink(target, os.path.join(root, rel))


def tree_objects():
    """Every object below W as the server names it below the file space: files, links, directories."""
    names = set(TREE) | set(LINKS)
    for rel in list(names):
        parts = rel.split("/")[:-1]
        for i in range(1, len(parts) + 1):
            names.add("/".join(parts[:i]))
    return sorted(names)


# ---------------------------------------------------------------- helpers over the driver


def menu(h, window, cascade, entry):
    h.click("%s/res30503#%d" % (window, cascade))
    h.click("%s/%s" % (window, entry))


def row(h, view, name):
    ans = h.ask("row %s %s" % (view, name))
    check(ans and ans[0] != "none", "row %s in %s" % (name, view), h.ask("rows " + view))
    p = ans[0].split("|")
    point = lambda t: None if t == "-" else tuple(int(v) for v in t.split())  # noqa: E731
    return {"name": p[2], "level": int(p[1]), "state": int(p[3]), "sel": point(p[6]), "tree": point(p[7]),
            "folder": point(p[8])}


def press_at(h, xy):
    h.xdotool("mousemove", xy[0], xy[1])
    h.xdotool("click", "1")
    h.idle()


# Shells that are never an outcome box.
NOT_BOXES = ("res2000", "res2200", "res3700", "res3900", "res20200", "DBaseWindow")


def wait_box(walk, timeout=120, title=None):
    """The modal message box that comes next, scanned: (window, texts). With a title that no
    other shown window bears, waits for its mapping first."""
    h = walk.h
    if title is not None:
        h.wait_mapped(title, timeout)
    deadline = time.time() + timeout
    while time.time() < deadline:
        h.idle()
        for w in h.windows():
            if w[4] and w[0] not in NOT_BOXES and h.where("%s/button1" % w[0]):
                walk.scan(w[0])
                return w, h.texts(w[0])
        # The run goes on: ask again after a short pause (idle answers between its steps).
        time.sleep(0.1)
    raise CheckFailed("no message box came")


def at_end(h, shell, bar):
    """A complete run's progress window: its bar at 100 with "100 %" beside it."""
    state = h.state("%s/%s" % (shell, bar))
    check(state.endswith(" value 100"), "the bar of %s is at its end" % shell, state)
    check("100 %" in h.texts(shell), "the share beside the bar of %s is 100 %%" % shell, str(h.texts(shell)))


def press_box(h, window, button="button1"):
    h.click("%s/%s" % (window[0], button))
    h.wait_window(window[0], gone=True)


# ---------------------------------------------------------------- the steps


def step_hub(walk):
    """hvk signs on with the password argument and shows the hub."""
    h = walk.start()
    hub = h.wait_window("res30000", title="Backup Client")
    check(not any(w[0] == "res2000" for w in h.windows()), "no login dialog with -password=")
    for b in ("res30001",):
        check(h.state("res30000/" + b).startswith("sensitive 1"), b + " is sensitive", h.state("res30000/" + b))
    walk.scan("res30000")
    walk.shot(1, "hub", hub)


def step_backup(walk):
    """The backup window: W marked, an incremental run, box 5014, W on the server."""
    h = walk.h
    tree = "res20000/res20001"
    x, y, w, hgt = h.where("res30000/res30001")
    press_at(h, (x + hgt // 2, y + hgt // 2))
    win = h.wait_window("res20000")
    walk.geometry.append("BackupWindow")
    press_at(h, row(h, tree, "Local")["tree"])
    fs = row(h, tree, walk.w)
    press_at(h, fs["sel"])
    check(row(h, tree, walk.w)["state"] == 3, "W is marked whole", h.ask("rows " + tree))
    check(h.state("res20000/res20005").startswith("sensitive 1"), "the backup button is sensitive")
    check("Incremental" in h.state("res20000/res20003/OptionButton"), "the kind is incremental",
          h.state("res20000/res20003/OptionButton"))
    walk.scan("res20000")
    walk.shot(2, "backup-window", win)
    h.click("res20000/res20005")
    h.wait_window("res20200")
    walk.scan("res20200")
    # The outcome box is titled by the function that ended (its window is hidden during the run).
    box, texts = wait_box(walk, title="Backup")
    check(box[1] == "Backup", "the backup's outcome box is titled Backup", str(box))
    check(any(t.startswith("VEQ5014") for t in texts), "the run ends with box 5014", texts)
    walk.say("  outcome box: %s" % [t for t in texts if t.startswith("VEQ5014")][0])
    walk.shot(3, "backup-outcome", box)
    press_box(h, box)
    # The final figures, with nothing over them.
    progress = h.wait_window("res20200")
    walk.scan("res20200")
    at_end(h, "res20200", "fileSizeScale")
    walk.shot(3, "backup-progress", progress)
    # The progress window's Stop has become Close.
    h.click("res20200/stop" if h.where("res20200/stop") else "res20200/res20218")
    h.wait_window("res20200", gone=True)
    walk.events.append(14952)
    rc, out = walk.hvkc_run("query", "backup", walk.w + "/*", "-subdir=yes")
    check(rc == 0, "hvkc query backup ends with 0", out)
    for name in tree_objects():
        check(walk.w + "/" + name in out, "the server holds %s" % name, out)
    walk.say("  hvkc query backup \"W/*\" -subdir=yes lists all %d objects of W" % len(tree_objects()))
    # Back to the hub for the next step.
    if any(w[0] == "res20000" for w in h.windows()):
        h.click("res20000/statusText")
        h.key("alt+F4")
        h.wait_window("res20000", gone=True)
    h.wait_window("res30000")


def same_tree(a, b):
    """diff -r --no-dereference of two trees: its output (empty when they agree)."""
    r = subprocess.run(["diff", "-r", "--no-dereference", a, b], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return r.returncode, r.stdout.decode(errors="replace")


def landed(walk):
    """Where a run elsewhere put W: the directory below hvk's own that holds W's files."""
    for d, dirs, files in os.walk(walk.run):
        if "one.txt" in files and "sub" in dirs:
            return d
    return None


def empty(d):
    for name in os.listdir(d):
        p = os.path.join(d, name)
        shutil.rmtree(p) if os.path.isdir(p) and not os.path.islink(p) else os.unlink(p)


def close_window(h, shell):
    """Closes a selection window through the window manager, back to the hub."""
    if any(w[0] == shell for w in h.windows()):
        h.click(shell + "/statusText")
        h.key("alt+F4")
        h.wait_window(shell, gone=True)
    h.wait_window("res30000")


def step_restore(walk):
    """The restore window: W marked, restored elsewhere, box 5017, the tree equal to W."""
    h = walk.h
    tree = "res21000/res20001"
    x, y, w, hgt = h.where("res30000/res30003")
    press_at(h, (x + hgt // 2, y + hgt // 2))
    win = h.wait_window("res21000")
    walk.geometry.append("RestoreWindow")
    press_at(h, row(h, tree, walk.w)["sel"])
    check(row(h, tree, walk.w)["state"] == 3, "W is marked whole", h.ask("rows " + tree))
    walk.scan("res21000")
    walk.shot(4, "restore-window", win)
    h.click("res21000/res21002")
    dest = h.wait_window("res21200")
    # Elsewhere (hvk's directory), the path below the file space kept.
    h.click("res21200/res21201#1")
    h.click("res21200/res21202#2")
    walk.scan("res21200")
    walk.shot(5, "restore-destination", dest)
    h.click("res21200/res21207")
    h.wait_window("res21400")
    walk.scan("res21400")
    box, texts = wait_box(walk, title="Restore")
    check(box[1] == "Restore", "the restore's outcome box is titled Restore", str(box))
    check(any(t.startswith("VEQ5017") for t in texts), "the restore ends with box 5017", texts)
    walk.say("  outcome box: %s" % [t for t in texts if t.startswith("VEQ5017")][0])
    walk.shot(6, "restore-outcome", box)
    press_box(h, box)
    progress = h.wait_window("res21400")
    walk.scan("res21400")
    at_end(h, "res21400", "progressBar")
    walk.shot(6, "restore-progress", progress)
    h.click("res21400/res20218")
    h.wait_window("res21400", gone=True)
    walk.events.append(14955)
    got = landed(walk)
    check(got is not None, "the restore brought W back below hvk's directory", str(list(os.walk(walk.run))))
    rc, out = same_tree(walk.w, got)
    check(rc == 0 and out == "", "diff -r --no-dereference of W and the restored tree prints nothing", out)
    walk.say("  diff -r --no-dereference W %s prints nothing" % os.path.relpath(got, walk.dir))
    # The retrieve lands in the same place.
    empty(walk.run)
    close_window(h, "res21000")


def hub_button(h, name):
    """A picture button of the hub: pressed on its picture."""
    h.idle()
    x, y, w, hgt = h.where("res30000/" + name)
    press_at(h, (x + hgt // 2, y + hgt // 2))


def finish_run(walk, shell, number, label, outcome, title):
    """The outcome box of a run (scanned, its title checked, pressed), then the progress window's
    final figures photographed and closed."""
    h = walk.h
    box, texts = wait_box(walk, title=title)
    check(box[1] == title, "the outcome box is titled %s" % title, str(box))
    check(any(t.startswith("VEQ%d" % outcome) for t in texts), "the run ends with box %d" % outcome, texts)
    walk.say("  outcome box: %s" % [t for t in texts if t.startswith("VEQ%d" % outcome)][0])
    press_box(h, box)
    progress = h.wait_window(shell)
    walk.scan(shell)
    if number:
        walk.shot(number, label, progress)
    h.click(shell + "/res20218")
    h.wait_window(shell, gone=True)


def archived(walk):
    """The objects of W hvkc lists under the walk's description."""
    rc, out = walk.hvkc_run("query", "archive", walk.w + "/*", "-subdir=yes", "-description=" + DESCRIPTION)
    names = set()
    for line in out.splitlines():
        at = line.find(walk.w + "/")
        if at >= 0:
            # The name, then its expiry date and the description.
            names.add(re.sub(r" [0-9]{2}/[0-9]{2}/[0-9]{2} .*$", "", line[at + len(walk.w) + 1:]))
    return rc, out, names


def step_archive(walk):
    """The archive window: W marked, description "walk" typed, the selector opened and cancelled,
    box 5021, W archived under the description."""
    h = walk.h
    tree = "res22000/res20001"
    hub_button(h, "res30002")
    win = h.wait_window("res22000")
    walk.geometry.append("ArchiveWindow")
    press_at(h, row(h, tree, "Local")["tree"])
    press_at(h, row(h, tree, walk.w)["sel"])
    check(row(h, tree, walk.w)["state"] == 3, "W is marked whole", h.ask("rows " + tree))
    # Label, field and selector button share the name: the field is the second.
    h.click("res22000/res22003#1")
    h.key("End")
    h.key("shift+Home")
    h.xdotool("type", "--delay", "15", DESCRIPTION)
    h.idle()
    check(DESCRIPTION in h.texts("res22000"), "the description is typed", h.texts("res22000"))
    walk.scan("res22000")
    walk.shot(7, "archive-window", win)
    # The description selector: opened, looked at, cancelled; the typed description stays.
    check(h.state("res22000/res22003#2").startswith("sensitive 1"), "the selector button is sensitive",
          h.state("res22000/res22003#2"))
    h.click("res22000/res22003#2")
    selector = h.wait_window("res22003")
    walk.scan("res22003")
    walk.shot(8, "description-selector", selector)
    h.click("res22003/res1033")
    h.wait_window("res22003", gone=True)
    check(DESCRIPTION in h.texts("res22000"), "Cancel keeps the typed description", h.texts("res22000"))
    h.click("res22000/res22005")
    h.wait_window("res20200")
    walk.scan("res20200")
    finish_run(walk, "res20200", 0, None, 5021, "Archive")
    rc, out, names = archived(walk)
    check(rc == 0, "hvkc query archive ends with 0", out)
    for name in tree_objects():
        check(name in names, "the archive under %s holds %s" % (DESCRIPTION, name), out)
    walk.say("  hvkc query archive \"W/*\" -subdir=yes -description=%s lists all %d objects of W"
             % (DESCRIPTION, len(tree_objects())))
    close_window(h, "res22000")


def step_retrieve(walk):
    """The retrieve window: "walk" marked, retrieved elsewhere, box 5024, the tree equal to W."""
    h = walk.h
    tree = "res23000/res20001"
    hub_button(h, "res30004")
    win = h.wait_window("res23000")
    walk.geometry.append("RetrieveWindow")
    press_at(h, row(h, tree, DESCRIPTION)["sel"])
    check(row(h, tree, DESCRIPTION)["state"] == 3, "walk is marked whole", h.ask("rows " + tree))
    walk.scan("res23000")
    walk.shot(9, "retrieve-window", win)
    h.click("res23000/res23002")
    h.wait_window("res23200")
    h.click("res23200/res23201#1")
    h.click("res23200/pathBox/res23202#1")
    walk.scan("res23200")
    h.click("res23200/res23203")
    h.wait_window("res21400")
    walk.scan("res21400")
    finish_run(walk, "res21400", 0, None, 5024, "Retrieve")
    got = landed(walk)
    check(got is not None, "the retrieve brought W back below hvk's directory", str(list(os.walk(walk.run))))
    # An archive keeps what a link points to: the link comes back as a file with its bytes.
    r = subprocess.run(["diff", "-r", walk.w, got], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    out = r.stdout.decode(errors="replace")
    check(r.returncode == 0 and out == "", "diff -r of W and the retrieved tree prints nothing", out)
    walk.say("  diff -r W %s prints nothing" % os.path.relpath(got, walk.dir))
    empty(walk.run)
    close_window(h, "res23000")


def step_archive_delete(walk):
    """Archive delete from the hub's menu: "walk" marked, confirmed, box 5138, nothing archived."""
    h = walk.h
    tree = "res25000/res20001"
    menu(h, "res30000", UTILITIES, "res1044")
    win = h.wait_window("res25000")
    walk.geometry.append("ArchiveDeleteWindow")
    press_at(h, row(h, tree, DESCRIPTION)["sel"])
    check(row(h, tree, DESCRIPTION)["state"] == 3, "walk is marked whole", h.ask("rows " + tree))
    walk.scan("res25000")
    walk.shot(10, "archive-delete-window", win)
    h.click("res25000/res25002")
    question, texts = wait_box(walk)
    check(any(t.startswith("VEQ5140W") for t in texts), "the question 5140 is asked", texts)
    walk.shot(11, "confirmation", question)
    # Yes: the outcome box that follows bears the same name, so nothing waits for this one to go.
    h.click("%s/button1" % question[0])
    finish_run(walk, "res20200", 0, None, 5138, "Archive Delete")
    rc, out, names = archived(walk)
    check(not names, "the archive query lists nothing of W under %s" % DESCRIPTION, out)
    walk.say("  hvkc query archive \"W/*\" -subdir=yes -description=%s lists nothing" % DESCRIPTION)
    close_window(h, "res25000")


def step_exit(walk):
    """The hub once more, then File, Exit: status 0."""
    h = walk.h
    hub = h.wait_window("res30000")
    walk.scan("res30000")
    walk.shot(12, "exit", hub)
    menu(h, "res30000", FILE, "res1001")
    rc = h.wait(30)
    check(rc == 0, "Exit ends hvk with 0, status %s" % rc)


# The session's steps in order: each starts and ends at the hub, scans every window it opens
# (walk.scan), takes its screenshots at their numbers (walk.shot), adds the events the server's log
# must hold (walk.events) and the windows whose geometry .holvrc must keep (walk.geometry).
STEPS = [
    ("hub", step_hub),
    ("backup", step_backup),
    ("restore", step_restore),
    ("archive", step_archive),
    ("retrieve", step_retrieve),
    ("archive delete", step_archive_delete),
    ("exit", step_exit),
]


def final_checks(walk):
    ev = walk.server.ctl("events").stdout.decode(errors="replace")
    for number in walk.events:
        check("msg=%d" % number in ev, "the event log holds %d" % number, ev[-3000:])
    walk.say("the server's event log holds %s" % " ".join(str(n) for n in walk.events))
    rc = os.path.join(walk.home, ".holvrc")
    check(os.path.exists(rc), ".holvrc was written")
    keys = {}
    with open(rc) as f:
        for line in f:
            k, _, v = line.rstrip("\n").partition("=")
            keys[k] = v
    for window in walk.geometry:
        # The hub keeps its place; the other windows also their size.
        for suffix in (".PositionX", ".PositionY") + ((".Width", ".Height") if window != "HubWindow" else ()):
            check(window + suffix in keys, ".holvrc holds %s%s" % (window, suffix), sorted(keys))
    walk.say(".holvrc keeps the geometry of %s" % " ".join(walk.geometry))
    for path in walk.taken:
        check(os.path.getsize(path) > 0, "%s is written" % path)


def main(argv):
    demo = "--demo" in argv
    args = [os.path.abspath(a) for a in argv if a != "--demo"]
    if len(args) != 5:
        sys.stderr.write("usage: hvk_walkthrough_e2e.py HVK HVKSERV CATALOG-DIR HVKC SCREENSHOT-DIR [--demo]\n")
        return 2
    shots = os.path.join(args[4], "walkthrough")
    os.makedirs(shots, exist_ok=True)
    for old in os.listdir(shots):
        if old.endswith(".png"):
            os.remove(os.path.join(shots, old))
    walk = Walk(*args[:4], shots=shots, demo=demo)
    try:
        for i, (name, fn) in enumerate(STEPS):
            walk.say("step %d of %d: %s - %s" % (i + 1, len(STEPS), name, " ".join(fn.__doc__.split())))
            fn(walk)
        final_checks(walk)
    except (CheckFailed, hvkdrive.DriveError) as e:
        sys.stderr.write("FAILED: %s\n" % e)
        if walk.h:
            try:
                sys.stderr.write("--- hvk's errors ---\n%s" % open(walk.h.stderr_path).read()[-4000:])
            except OSError:
                pass
        return 1
    finally:
        walk.close()
    walk.say("windows scanned: %s" % " ".join(sorted(walk.scanned)))
    walk.say("screenshots:")
    for path in walk.taken:
        walk.say("  %s" % path)
    print("GUI walkthrough: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
