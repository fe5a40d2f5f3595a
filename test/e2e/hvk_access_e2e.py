#!/usr/bin/env python3
# Click-throughs of hvk's access rules window and set-user dialog with three nodes: rules written as the server lists them, refused writes kept, and another node's data only as far as its rules allow.
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import hvkdrive  # noqa: E402

HVK = HVKSERV = CATALOG = HVKC = SHOTS = None
UTILITIES = 2
PASSWORDS = {"NODE1": "pw1", "NODE2": "pw2", "NODE3": "pw3"}


def check(cond, what, detail=""):
    if not cond:
        raise AssertionError(what + ("\n" + detail if detail else ""))


def photo(h, window, name):
    """A screenshot of a window that shows no missing text."""
    missing = hvkdrive.missing_texts(h.texts(window[0]))
    check(not missing, "%s shows every text" % window[0], str(missing))
    check(h.screenshot(window[2], os.path.join(SHOTS, name + ".png")), "screenshot %s" % name)


class Fixture:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="hvk-access-", dir=os.environ.get("TMPDIR", "/tmp"))
        self.display = self.server = None
        self.procs = []
        try:
            self.display = hvkdrive.Display(self.dir)
            self.server = hvkdrive.Server(HVKSERV, self.dir)
            for node, pw in PASSWORDS.items():
                self.server.ctl("node", "add", node, pw)
                d = self.node_dir(node)
                os.makedirs(os.path.join(d, "home"))
                os.symlink(os.path.join(CATALOG, "en_US"), os.path.join(d, "en_US"))
                with open(os.path.join(d, "hvk.sys"), "w") as f:
                    f.write("SERVERNAME TEST\n   TCPSERVERADDRESS 127.0.0.1\n   TCPPORT %d\n"
                            "   NODENAME %s\n   PASSWORDACCESS prompt\n" % (self.server.port, node))
                with open(os.path.join(d, "hvk.opt"), "w") as f:
                    f.write("SERVERNAME TEST\n")
            # NODE2's tree B, backed up by hvkc.
            self.b = os.path.join(self.dir, "B")
            os.makedirs(os.path.join(self.b, "sub"))
            for name, text in (("one.txt", "one\n"), ("two.txt", "two\n" * 100), ("sub/three.txt", "three\n")):
                with open(os.path.join(self.b, name), "w") as f:
                    f.write(text)
            rc, out = self.hvkc("NODE2", ["incremental", self.b + "/", "-subdir=yes"])
            check(rc == 0, "NODE2 backs B up", out)
        except BaseException:
            self.close()
            raise

    def node_dir(self, node):
        return os.path.join(self.dir, node.lower())

    def env(self, node):
        d = self.node_dir(node)
        e = dict(os.environ)
        e["HVK_DIR"] = d
        e["HVK_CONFIG"] = os.path.join(d, "hvk.opt")
        e["HOME"] = os.path.join(d, "home")
        e["LANG"] = "C"
        e.pop("HVK_LOG", None)
        return e

    def hvkc(self, node, args):
        p = subprocess.run([HVKC] + args + ["-password=" + PASSWORDS[node]], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, env=self.env(node), timeout=120, cwd=self.node_dir(node))
        return p.returncode, p.stdout.decode(errors="replace")

    def rules(self, node):
        rc, out = self.hvkc(node, ["query", "access"])
        return [l for l in out.splitlines() if re.match(r"^\s*(Backup|Archive)\s", l)]

    def start(self, node):
        h = hvkdrive.Hvk(HVK, self.display, self.env(node), [], self.node_dir(node), str(len(self.procs)))
        self.procs.append(h)
        h.wait_window("res2000")
        h.type_into("res2000/res2004", PASSWORDS[node])
        h.click("res2000/res2003")
        h.wait_window("res30000")
        return h

    def close(self):
        for h in self.procs:
            h.close()
        if self.server:
            self.server.close()
        if self.display:
            self.display.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def answer_box(h, skip=("res2000", "res2300", "res2400", "DBaseWindow", "res30000", "res20100")):
    deadline = time.time() + 30
    while time.time() < deadline:
        h.idle()
        for w in h.windows():
            if w[4] and w[0] not in skip and h.where("%s/button1" % w[0]):
                texts = h.texts(w[0])
                h.click("%s/button1" % w[0])
                return texts
        time.sleep(0.1)
    raise AssertionError("no message box came")


def open_rules(h):
    h.click("res30000/res30503#%d" % UTILITIES)
    h.click("res30000/res1012")
    return h.wait_window("res2300")


def set_field(h, name, text):
    h.click("res2300/%s#1" % name)
    h.key("End")
    for _ in range(len(text) + 80):
        h.xdotool("key", "BackSpace")
    h.xdotool("type", "--delay", "10", text)
    h.idle()


def fill(h, node, path, name):
    set_field(h, "res2302", node)
    set_field(h, "res2304", path)
    set_field(h, "res2305", name)


def click_row(h, row):
    """Highlights a row of the rule list: below its header, one text line per row."""
    x, y, w, hgt = h.where("res2300/res2301")
    h.xdotool("mousemove", x + 60, y + 28 + 16 * row)
    h.xdotool("click", "1")
    h.settle()


def close_window(h):
    h.click("res2300/res1032")


def test_rules_written(fx):
    h = fx.start("NODE2")
    win = open_rules(h)
    fill(h, "NODE1", fx.b, "*")
    h.click("res2300/res2307")
    photo(h, win, "access-click-one-rule")
    close_window(h)
    h.wait_window("res2300", gone=True)
    rules = fx.rules("NODE2")
    check(len(rules) == 1 and "NODE1" in rules[0] and fx.b + "/*" in rules[0], "exactly the new rule", str(rules))

    # Changed to a subdirectory: only the new rule.
    open_rules(h)
    click_row(h, 0)
    set_field(h, "res2304", fx.b + "/sub")
    h.click("res2300/res2308")
    close_window(h)
    h.wait_window("res2300", gone=True)
    rules = fx.rules("NODE2")
    check(len(rules) == 1 and fx.b + "/sub/*" in rules[0], "only the changed rule", str(rules))

    # Deleted and added again unchanged in one opening: still there.
    open_rules(h)
    click_row(h, 0)
    h.click("res2300/res2309")
    fill(h, "NODE1", fx.b + "/sub", "*")
    h.click("res2300/res2307")
    close_window(h)
    h.wait_window("res2300", gone=True)
    rules = fx.rules("NODE2")
    check(len(rules) == 1 and fx.b + "/sub/*" in rules[0], "the re-added rule is kept", str(rules))

    # A refused write: the box, the window stays with the change; Close again writes it.
    open_rules(h)
    fill(h, "NODE3", fx.b, "*")
    h.click("res2300/res2307")
    fx.server.ctl("knob", "txn-vote2", "2")
    close_window(h)
    texts = answer_box(h)
    check(texts, "the refusal is shown", str(texts))
    h.wait_window("res2300")
    check(len(fx.rules("NODE2")) == 1, "nothing was added yet")
    close_window(h)
    h.wait_window("res2300", gone=True)
    rules = fx.rules("NODE2")
    check(len(rules) == 2 and any("NODE3" in r for r in rules), "the second Close wrote the rule", str(rules))

    # Deleting both: none listed.
    open_rules(h)
    click_row(h, 0)
    h.click("res2300/res2309")
    click_row(h, 0)
    h.click("res2300/res2309")
    close_window(h)
    h.wait_window("res2300", gone=True)
    check(fx.rules("NODE2") == [], "no rule is left", str(fx.rules("NODE2")))

    # A failed read at opening is shown.
    rc, out = fx.hvkc("NODE2", ["set", "access", "backup", fx.b + "/*", "NODE1"])
    check(rc == 0, "a rule for the read", out)
    fx.server.ctl("knob", "bad-magic", "AuthQryResp")
    open_rules(h)
    texts = answer_box(h)
    check(texts, "the failed read is shown", str(texts))


def test_set_user_by_rule(fx):
    for pattern in (fx.b + "/*", fx.b + "/sub/*"):
        rc, out = fx.hvkc("NODE2", ["set", "access", "backup", pattern, "NODE1"])
        check(rc == 0, "NODE2 grants NODE1 %s" % pattern, out)
    h = fx.start("NODE1")
    h.click("res30000/res30503#%d" % UTILITIES)
    h.click("res30000/res1013")
    dlg = h.wait_window("res2400")
    h.click("res2400/res2401#1")
    h.key("End")
    for _ in range(70):
        h.xdotool("key", "BackSpace")
    h.xdotool("type", "--delay", "10", "NODE2")
    h.idle()
    photo(h, dlg, "set-user-click")
    h.click("res2400/res2403")
    h.wait_window("res2400", gone=True)
    # The server's side: NODE1 sees NODE2's files only through the rule, NODE3 nothing.
    rc, out = fx.hvkc("NODE1", ["query", "backup", fx.b + "/*", "-subdir=yes", "-fromnode=NODE2"])
    check("one.txt" in out and "three.txt" in out, "NODE1 lists NODE2's B by the rules", out)
    rc, out = fx.hvkc("NODE3", ["query", "backup", fx.b + "/*", "-subdir=yes", "-fromnode=NODE2"])
    check("one.txt" not in out, "NODE3 without a rule sees nothing", out)
    dest = os.path.join(fx.dir, "restored") + "/"
    rc, out = fx.hvkc("NODE1", ["restore", fx.b + "/*", dest, "-subdir=yes", "-fromnode=NODE2"])
    check(rc == 0, "NODE1 restores B from NODE2", out)
    d = subprocess.run(["diff", "-r", "--no-dereference", fx.b, os.path.join(dest, "B")], stdout=subprocess.PIPE)
    check(d.returncode == 0, "the restored tree equals B", d.stdout.decode())
    # Own data again, and the dialog closes; what it sets in the application state is checked by
    # the controller's tests (the restore window that would show it comes with the restore functions).
    h.click("res30000/res30503#%d" % UTILITIES)
    h.click("res30000/res1013")
    h.wait_window("res2400")
    h.click("res2400/res2404")
    h.wait_window("res2400", gone=True)
    h.click("res30000/res30503#0")
    h.click("res30000/res1001")
    check(h.wait(20) == 0, "Exit ends hvk with 0")


def view_row(h, view, name):
    ans = h.ask("row %s %s" % (view, name))
    if not ans or ans[0] == "none":
        return None
    p = ans[0].split("|")
    point = lambda t: None if t == "-" else tuple(int(v) for v in t.split())
    return {"name": p[2], "state": int(p[3]), "sel": point(p[6]), "tree": point(p[7])}


def press_at(h, xy):
    h.xdotool("mousemove", xy[0], xy[1])
    h.xdotool("click", "1")
    h.idle()


def set_user(h, node):
    h.click("res30000/res30503#%d" % UTILITIES)
    h.click("res30000/res1013")
    h.wait_window("res2400")
    if node is None:
        h.click("res2400/res2404")
    else:
        # The field holds the node chosen last (at first the own one).
        h.click("res2400/res2401#1")
        h.key("End")
        for _ in range(70):
            h.xdotool("key", "BackSpace")
        h.xdotool("type", "--delay", "10", node)
        h.idle()
        h.click("res2400/res2403")
    h.wait_window("res2400", gone=True)


def open_restore(h):
    h.idle()
    x, y, w, hgt = h.where("res30000/res30003")
    press_at(h, (x + hgt // 2, y + hgt // 2))


def test_restore_other_node(fx):
    # NODE2's data under a virtual mount point, opened to NODE1 by two rules.
    vm = os.path.join(fx.dir, "vm")
    tree = os.path.join(vm, "B2")
    os.makedirs(os.path.join(tree, "sub"))
    for name, text in (("one.txt", "one\n"), ("sub/two.txt", "two\n" * 50)):
        with open(os.path.join(tree, name), "w") as f:
            f.write(text)
    with open(os.path.join(fx.node_dir("NODE2"), "hvk.sys"), "a") as f:
        f.write("   VIRTUALMOUNTPOINT %s\n" % vm)
    rc, out = fx.hvkc("NODE2", ["incremental", tree + "/", "-subdir=yes"])
    check(rc == 0, "NODE2 backs B2 up", out)
    for pattern in (tree + "/*", tree + "/sub/*"):
        rc, out = fx.hvkc("NODE2", ["set", "access", "backup", pattern, "NODE1"])
        check(rc == 0, "NODE2 grants NODE1 %s" % pattern, out)

    dest = os.path.join(fx.dir, "dest")
    os.makedirs(dest)
    h = hvkdrive.Hvk(HVK, fx.display, fx.env("NODE1"), [], dest, "restore1")
    fx.procs.append(h)
    h.wait_window("res2000")
    h.type_into("res2000/res2004", PASSWORDS["NODE1"])
    h.click("res2000/res2003")
    h.wait_window("res30000")
    set_user(h, "NODE2")
    open_restore(h)
    win = h.wait_window("res21000")
    view = "res21000/res20001"
    fs = view_row(h, view, vm)
    if fs is None:
        # The node's row first.
        root = view_row(h, view, "0")
        check(root is not None and root["tree"], "the tree has its node row", str(h.ask("rows " + view)))
        press_at(h, root["tree"])
        fs = view_row(h, view, vm)

    check(fs is not None, "the restore window shows NODE2's file space", str(h.ask("rows " + view)))
    press_at(h, fs["tree"])
    b2 = view_row(h, view, "/B2")
    check(b2 is not None, "and its directory B2", str(h.ask("rows " + view)))
    press_at(h, b2["sel"])
    photo(h, win, "restore-other-node")
    h.click("res21000/res21002")
    h.wait_window("res21200")
    h.click("res21200/res21201#1")
    h.click("res21200/res21202#2")
    h.click("res21200/res21207")
    h.wait_window("res21400")
    texts = answer_box(h, skip=("res2000", "res21000", "res21200", "res21400", "DBaseWindow", "res30000"))
    check(any("The restore is complete" in t for t in texts), "the restore of NODE2's B2 completes", str(texts))
    h.click("res21400/res20218")
    h.wait_window("res21400", gone=True)
    d = subprocess.run(["diff", "-r", "--no-dereference", tree, os.path.join(dest, "B2")], stdout=subprocess.PIPE)
    check(d.returncode == 0, "the restored tree equals NODE2's B2", d.stdout.decode())
    # A completed run goes back to the hub.
    h.wait_window("res30000")
    # Back to the own data: NODE2's file space is gone from the restore window.
    set_user(h, None)
    open_restore(h)
    deadline = time.time() + 20
    while time.time() < deadline:
        h.idle()
        names = [w[0] for w in h.windows()]
        if "res21000" in names or any(w[4] and w[0] not in ("res30000",) for w in h.windows()):
            break
        time.sleep(0.1)
    if "res21000" in [w[0] for w in h.windows()]:
        check(view_row(h, view, vm) is None, "own data: no NODE2 file space", str(h.ask("rows " + view)))
    else:
        answer_box(h)

    # NODE3 has no rule: the refusal is shown and nothing is restored.
    dest3 = os.path.join(fx.dir, "dest3")
    os.makedirs(dest3)
    u = hvkdrive.Hvk(HVK, fx.display, fx.env("NODE3"), [], dest3, "restore3")
    fx.procs.append(u)
    u.wait_window("res2000")
    u.type_into("res2000/res2004", PASSWORDS["NODE3"])
    u.click("res2000/res2003")
    u.wait_window("res30000")
    set_user(u, "NODE2")
    open_restore(u)
    # Opening the node asks the server for NODE2's file spaces, which it refuses without a rule.
    deadline = time.time() + 30
    shown = None
    pressed = False
    while time.time() < deadline and shown is None:
        u.idle()
        for w in u.windows():
            if w[4] and w[0] not in ("res30000", "res21000", "DBaseWindow") and u.where("%s/button1" % w[0]):
                shown = u.texts(w[0])
                u.click("%s/button1" % w[0])
                break
        if shown is None and not pressed and "res21000" in [w[0] for w in u.windows()]:
            root = view_row(u, view, "0")
            if root and root["tree"]:
                u.xdotool("mousemove", root["tree"][0], root["tree"][1])
                u.xdotool("click", "1")
                pressed = True
        time.sleep(0.1)
    check(shown and any("5163" in t for t in shown),
          "NODE3 is shown the refusal", "%s %s" % (shown, u.windows()))
    if "res21000" in [w[0] for w in u.windows()]:
        rows = u.ask("rows " + view)
        check(not any(vm in r for r in rows), "NODE3 sees no file space of NODE2", str(rows))
    check(not os.listdir(dest3) or all(n.startswith(("chan-", "hvk-")) for n in os.listdir(dest3)),
          "nothing is restored for NODE3", str(os.listdir(dest3)))


TESTS = {name[5:]: fn for name, fn in globals().items() if name.startswith("test_")}


def start(paths):
    global HVK, HVKSERV, CATALOG, HVKC, SHOTS
    HVK, HVKSERV, CATALOG, HVKC, SHOTS = paths
    return Fixture()


def main():
    return hvkdrive.run_case("hvk_access_e2e.py", TESTS, start)


if __name__ == "__main__":
    sys.exit(main())
