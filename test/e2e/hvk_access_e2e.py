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
    h.type_into("res2400/res2401#1", "NODE2")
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


TESTS = {name[5:]: fn for name, fn in globals().items() if name.startswith("test_")}


def main():
    global HVK, HVKSERV, CATALOG, HVKC, SHOTS
    if len(sys.argv) != 7 or sys.argv[6] not in TESTS:
        sys.stderr.write("usage: hvk_access_e2e.py HVK HVKSERV CATALOG-DIR HVKC SCREENSHOT-DIR {%s}\n" % ",".join(TESTS))
        return 2
    HVK, HVKSERV, CATALOG, HVKC, SHOTS = sys.argv[1:6]
    fx = Fixture()
    try:
        TESTS[sys.argv[6]](fx)
    except (AssertionError, hvkdrive.DriveError) as e:
        sys.stderr.write("FAILED: %s\n" % e)
        for h in fx.procs:
            try:
                sys.stderr.write("--- %s ---\n%s" % (h.stderr_path, open(h.stderr_path).read()[-4000:]))
            except OSError:
                pass
        return 1
    finally:
        fx.close()
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
