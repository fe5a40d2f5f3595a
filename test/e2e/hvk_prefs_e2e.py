#!/usr/bin/env python3
# Click-throughs of hvk's preferences notebook over option files with every kind of line: only the changed lines change, owner and mode stay, links stay links, forced and unwritable options are grey.
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import hvkdrive  # noqa: E402

HVK = HVKSERV = CATALOG = HVKC = SHOTS = None
UTILITIES = 2
LONG = "* " + "x" * 298


def check(cond, what, detail=""):
    if not cond:
        raise AssertionError(what + ("\n" + detail if detail else ""))


def photo(h, window, name):
    """A screenshot of a window that shows no missing text."""
    missing = hvkdrive.missing_texts(h.texts(window[0]))
    check(not missing, "%s shows every text" % window[0], str(missing))
    check(h.screenshot(window[2], os.path.join(SHOTS, name + ".png")), "screenshot %s" % name)


def system_text(port):
    return ("* system options of the test\n"
            "DEFAULTSERVER TEST\n"
            "\n"
            "SERVERNAME OTHER\n"
            "   TCPSERVERADDRESS 127.0.0.1\n"
            "   TCPPORT 1600\n"
            "   COMPRESSION YES\n"
            "   PASSWORD othersecret\n"
            "SERVERNAME TEST\n"
            "   TCPSERVERADDRESS 127.0.0.1\n"
            "   TCPPORT %d\n"
            "   TXNBYTELIMIT 500\n"
            "   * a comment inside the stanza\n"
            "\tcompressi no     * stays off here\n"
            "   TXNBYTELIMIT 1000   * the one that counts\n"
            "   NODENAME NODE1\n"
            "   PASSWORDACCESS prompt\n"
            "%s\n"
            "SE test\n"
            "   COMPRESSION NO\n" % (port, LONG))


USER_TEXT = ("* user options\n"
             "SERVERNAME TEST\n"
             "\n"
             "   REPLACE PROMPT   * ask\n")


class Fixture:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="hvk-prefs-", dir=os.environ.get("TMPDIR", "/tmp"))
        self.display = self.server = None
        self.procs = []
        try:
            self.display = hvkdrive.Display(self.dir)
            self.server = hvkdrive.Server(HVKSERV, self.dir)
            self.server.ctl("node", "add", "NODE1", "secret")
            self.holv = os.path.join(self.dir, "holv")
            os.makedirs(self.holv)
            # A copy, not a link into the build: the build may sit where only its owner can read,
            # and one case runs hvk as another user.
            shutil.copytree(os.path.join(CATALOG, "en_US"), os.path.join(self.holv, "en_US"))
            self.home = os.path.join(self.dir, "home")
            os.makedirs(self.home)
            self.sys = os.path.join(self.holv, "hvk.sys")
            self.opt = os.path.join(self.holv, "hvk.opt")
            self.write(self.sys, system_text(self.server.port))
            self.write(self.opt, USER_TEXT)
        except BaseException:
            self.close()
            raise

    @staticmethod
    def write(path, text):
        with open(path, "w") as f:
            f.write(text)

    @staticmethod
    def read(path):
        with open(path) as f:
            return f.read()

    def env(self):
        e = dict(os.environ)
        e["HVK_DIR"] = self.holv
        e["HVK_CONFIG"] = self.opt
        e["HOME"] = self.home
        e["LANG"] = "C"
        e.pop("HVK_LOG", None)
        return e

    def start(self, program=None, args=(), owner=None):
        h = hvkdrive.Hvk(program or HVK, self.display, self.env(), list(args), self.dir, str(len(self.procs)),
                         owner=owner)
        self.procs.append(h)
        return h

    def close(self):
        for h in self.procs:
            h.close()
        if self.server:
            self.server.close()
        if self.display:
            self.display.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def sign_on(h, password="secret"):
    h.wait_window("res2000")
    h.type_into("res2000/res2004", password)
    h.click("res2000/res2003")
    return h.wait_window("res30000")


def answer_box(h):
    deadline = time.time() + 20
    while time.time() < deadline:
        h.idle()
        for w in h.windows():
            if w[4] and w[0] not in ("res2000", "res24111", "DBaseWindow") and h.where("%s/button1" % w[0]):
                texts = h.texts(w[0])
                h.click("%s/button1" % w[0])
                return texts
        time.sleep(0.1)
    raise AssertionError("no message box came")


def open_prefs(h):
    h.click("res30000/res30503#%d" % UTILITIES)
    h.click("res30000/res1006")
    return h.wait_window("res24111")


def page(h, n):
    h.click("res24111/preferences-notebook:button:%d" % n)


def clear_and_type(h, path, text):
    h.click(path)
    h.key("End")
    for _ in range(12):
        h.key("BackSpace")
    if text:
        h.xdotool("type", "--delay", "15", text)
    h.idle()


def ok_saved(h, button="res24111/res1032"):
    h.click(button)
    texts = answer_box(h)
    check(any("preferences are saved" in t for t in texts), "the saved box (15858) shows", str(texts))


def diff(a, b):
    return subprocess.run(["diff", "-u", a, b], stdout=subprocess.PIPE).stdout.decode()


def changed_lines(before, after):
    """The - and + lines of a unified diff."""
    out = []
    for line in diff(before, after).splitlines():
        if line.startswith(("---", "+++")):
            continue
        if line.startswith(("-", "+")):
            out.append(line)
    return out


def stat3(path):
    st = os.stat(path)
    return (st.st_uid, st.st_gid, st.st_mode & 0o7777)


def keep(fx, path):
    copy = path + ".before"
    shutil.copy2(path, copy)
    return copy


def test_edit_and_nothing_else(fx):
    os.chmod(fx.sys, 0o640)
    os.chown(fx.sys, -1, 100)
    sys_before, opt_before = keep(fx, fx.sys), keep(fx, fx.opt)
    modes = (stat3(fx.sys), stat3(fx.opt))
    inode = os.stat(fx.sys).st_ino
    h = fx.start()
    sign_on(h)
    dialog = open_prefs(h)
    photo(h, dialog, "prefs-click-general")
    clear_and_type(h, "res24111/res24101#1", "")
    clear_and_type(h, "res24111/res24105#1", "2048")
    page(h, 2)
    h.click("res24111/res24201")
    page(h, 4)
    h.click("res24111/res24320#3")
    h.click("res24111/res24304")
    check(h.state("res24111/res24304").startswith("sensitive 1 set 1"), "read-only files set",
          h.state("res24111/res24304"))
    ok_saved(h)
    h.wait_window("res24111", gone=True)
    sys_lines = changed_lines(sys_before, fx.sys)
    check(sys_lines == ["-\tcompressi no     * stays off here",
                        "-   TXNBYTELIMIT 1000   * the one that counts",
                        "-   NODENAME NODE1",
                        "+\tCOMPRESSION YES      * stays off here",
                        "+   TXNBYTELIMIT 2048    * the one that counts"],
          "only the stanza's three lines changed in the system file", diff(sys_before, fx.sys))
    opt_lines = changed_lines(opt_before, fx.opt)
    check(opt_lines == ["-   REPLACE PROMPT   * ask", "+   REPLACE ALL    * ask"],
          "only REPLACE changed in the user file", diff(opt_before, fx.opt))
    check((stat3(fx.sys), stat3(fx.opt)) == modes, "owner, group and mode kept",
          "%s %s" % ((stat3(fx.sys), stat3(fx.opt)), modes))
    check(os.stat(fx.sys).st_ino != inode, "the system file was renamed into place")
    check("   PASSWORD othersecret\n" in fx.read(fx.sys) and LONG + "\n" in fx.read(fx.sys),
          "the password line and the long line are kept")

    # OK without a change: both files byte for byte, same modification times.
    times = (os.stat(fx.sys).st_mtime_ns, os.stat(fx.opt).st_mtime_ns)
    sys_mid, opt_mid = keep(fx, fx.sys), keep(fx, fx.opt)
    open_prefs(h)
    ok_saved(h)
    h.wait_window("res24111", gone=True)
    check(subprocess.run(["cmp", sys_mid, fx.sys]).returncode == 0 and
          subprocess.run(["cmp", opt_mid, fx.opt]).returncode == 0, "OK without a change leaves both files")
    check((os.stat(fx.sys).st_mtime_ns, os.stat(fx.opt).st_mtime_ns) == times, "and their times")

    # Apply, then a further change and OK: the second save holds only the further change.
    open_prefs(h)
    h.click("res24111/res24102")
    h.click("res24111/prefsApply")
    answer_box(h)
    after_apply = keep(fx, fx.sys)
    check(changed_lines(sys_mid, fx.sys) == ["+TAPEPROMPT YES"] or
          changed_lines(opt_mid, fx.opt) == ["+TAPEPROMPT YES"], "Apply wrote the tape prompt",
          diff(opt_mid, fx.opt))
    opt_after_apply = keep(fx, fx.opt)
    page(h, 2)
    h.click("res24111/res24203")
    ok_saved(h)
    h.wait_window("res24111", gone=True)
    check(changed_lines(opt_after_apply, fx.opt) == ["+MEMORYEFFICIENTBACKUP YES"],
          "the second save holds only the further change", diff(opt_after_apply, fx.opt))
    check(subprocess.run(["cmp", after_apply, fx.sys]).returncode == 0, "the system file is left alone")
    h.click("res30000/res30503#0")
    h.click("res30000/res1001")
    check(h.wait(20) == 0, "Exit ends hvk with 0")


def test_linked_system_file(fx):
    real = os.path.join(fx.dir, "real.sys")
    shutil.move(fx.sys, real)
    os.symlink(real, fx.sys)
    h = fx.start()
    sign_on(h)
    open_prefs(h)
    page(h, 2)
    h.click("res24111/res24201")
    ok_saved(h)
    check(os.path.islink(fx.sys), "the system file is still a link")
    check("\tCOMPRESSION YES      * stays off here\n" in fx.read(real), "its target carries the change")


def test_forced_and_unwritable(fx):
    fx.server.ctl("option", "force", "COMPRESSION", "YES")
    before = keep(fx, fx.sys)
    h = fx.start()
    sign_on(h)
    dialog = open_prefs(h)
    page(h, 2)
    check(h.state("res24111/res24201").startswith("sensitive 0"), "forced compression is grey",
          h.state("res24111/res24201"))
    check(h.state("res24111/res24203").startswith("sensitive 1"), "memory-efficient backup is not",
          h.state("res24111/res24203"))
    photo(h, dialog, "prefs-click-backup-forced")
    # A click on the grey box changes nothing.
    h.click("res24111/res24201")
    page(h, 0)
    clear_and_type(h, "res24111/res24105#1", "4096")
    ok_saved(h)
    check(changed_lines(before, fx.sys) == ["-   TXNBYTELIMIT 1000   * the one that counts",
                                            "+   TXNBYTELIMIT 4096    * the one that counts"],
          "no COMPRESSION line is written", diff(before, fx.sys))
    h.click("res30000/res30503#0")
    h.click("res30000/res1001")
    h.wait(20)
    if os.geteuid() != 0:
        return
    # Another user over a root-owned system file: its fields grey, the user file's open.
    os.chmod(fx.sys, 0o644)
    for d in (fx.dir, fx.holv):
        os.chmod(d, 0o755)
    os.chown(fx.opt, 65534, 65534)
    os.chown(fx.home, 65534, 65534)
    fx.server.ctl("option", "clear")
    # That user may not reach the build folder: hvk runs from a copy in the case directory.
    hvk_copy = os.path.join(fx.dir, "hvk")
    shutil.copy(HVK, hvk_copy)
    u = fx.start("setpriv", ["--reuid=65534", "--regid=65534", "--clear-groups", hvk_copy], owner=65534)
    sign_on(u)
    open_prefs(u)
    page(u, 0)
    check(u.state("res24111/res24105#1").startswith("sensitive 0"), "the system file's fields are grey",
          u.state("res24111/res24105#1"))
    page(u, 2)
    check(u.state("res24111/res24201").startswith("sensitive 0"), "compression (system file) is grey",
          u.state("res24111/res24201"))
    check(u.state("res24111/res24202").startswith("sensitive 1"), "compress always (user file) is open",
          u.state("res24111/res24202"))
    page(u, 4)
    check(u.state("res24111/res24320#1").startswith("sensitive 1"), "REPLACE (user file) is open",
          u.state("res24111/res24320#1"))


def test_communication_method(fx):
    """The TCP/IP settings are open exactly while TCP/IP is the chosen method, by clicks."""
    h = fx.start()
    sign_on(h)
    dialog = open_prefs(h)
    page(h, 3)
    settings = ("res24111/res24600", "res24111/res24603#1", "res24111/res24602#1", "res24111/res24601#1")

    def open_settings():
        return [h.state(p).startswith("sensitive 1") for p in settings]

    check(h.state("res24111/commMethodTCPIP").startswith("sensitive 1 set 1"), "TCP/IP is chosen",
          h.state("res24111/commMethodTCPIP"))
    check(open_settings() == [True] * 4, "with TCP/IP chosen its settings are open", str(open_settings()))
    photo(h, dialog, "prefs-click-communication")
    h.click("res24111/commMethodRow1")
    check(h.state("res24111/commMethodRow1").startswith("sensitive 1 set 1"), "the other method is chosen",
          h.state("res24111/commMethodRow1"))
    check(open_settings() == [False] * 4, "with the other method the TCP/IP settings are grey", str(open_settings()))
    h.click("res24111/commMethodTCPIP")
    check(open_settings() == [True] * 4, "TCP/IP again opens them", str(open_settings()))
    clear_and_type(h, "res24111/res24602#1", "1601")
    check(h.state("res24111/res24602#1").startswith("sensitive 1"), "the port takes typing")
    h.click("res24111/prefsCancel")
    h.wait_window("res24111", gone=True)


TESTS = {name[5:]: fn for name, fn in globals().items() if name.startswith("test_")}


def start(paths):
    global HVK, HVKSERV, CATALOG, HVKC, SHOTS
    HVK, HVKSERV, CATALOG, HVKC, SHOTS = paths
    return Fixture()


def main():
    return hvkdrive.run_case("hvk_prefs_e2e.py", TESTS, start)


if __name__ == "__main__":
    sys.exit(main())
