#!/usr/bin/env python3
# Click-throughs of hvk on a virtual display with mwm against a stand-in server of its own: sign-on, the hub's forms, passwords, help, trace, option errors, signals.
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import hvkdrive  # noqa: E402
from hvkdrive import check, press_at, press_now, view_row, view_rows  # noqa: E402

HVK = HVKSERV = CATALOG = HVKC = SHOTS = None

# Menu cascades of the large hub form, all named "res30503", in order.
FILE, ACTIONS, UTILITIES, HELP = 0, 1, 2, 3


class Fixture:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="hvk-e2e-", dir=os.environ.get("TMPDIR", "/tmp"))
        self.display = self.server = None
        self.procs = []
        try:
            self.display = hvkdrive.Display(self.dir)
            self.server = hvkdrive.Server(HVKSERV, self.dir)
            self.server.ctl("node", "add", "NODE1", "secret")
            self.holv = os.path.join(self.dir, "holv")
            os.makedirs(self.holv)
            os.symlink(os.path.join(CATALOG, "en_US"), os.path.join(self.holv, "en_US"))
            self.home = os.path.join(self.dir, "home")
            os.makedirs(self.home)
            self.write_options()
        except BaseException:
            self.close()
            raise

    def write_options(self, extra="", access="prompt"):
        with open(os.path.join(self.holv, "hvk.sys"), "w") as f:
            f.write("SERVERNAME TEST\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT %d\n" % self.server.port)
            f.write(extra)
            f.write("NODENAME NODE1\nPASSWORDACCESS %s\n" % access)
        with open(os.path.join(self.holv, "hvk.opt"), "w") as f:
            f.write("SERVERNAME TEST\n")

    def env(self):
        e = dict(os.environ)
        e["HVK_DIR"] = self.holv
        e["HVK_CONFIG"] = os.path.join(self.holv, "hvk.opt")
        e["HOME"] = self.home
        e["LANG"] = "C"
        e.pop("HVK_LOG", None)
        return e

    def start(self, *args):
        h = hvkdrive.Hvk(HVK, self.display, self.env(), list(args), self.dir, str(len(self.procs)))
        self.procs.append(h)
        return h

    def rc(self):
        return os.path.join(self.home, ".holvrc")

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


def sign_on(h, password="secret"):
    h.wait_window("res2000")
    h.type_into("res2000/res2004", password)
    h.click("res2000/res2003")
    return h.wait_window("res30000")


def menu(h, cascade, entry):
    h.click("res30000/res30503#%d" % cascade)
    h.click("res30000/" + entry)


def answer_box(h, button="button1"):
    """Presses a button of the message box on top; its texts."""
    deadline = time.time() + 20
    while time.time() < deadline:
        h.idle()
        boxes = [w for w in h.windows() if w[4] and w[0] not in ("res2000", "res2200", "res3700", "res3900",
                                                                   "DBaseWindow")]
        for w in boxes:
            if h.where("%s/%s" % (w[0], button)):
                texts = h.texts(w[0])
                h.click("%s/%s" % (w[0], button))
                return texts
        time.sleep(0.1)
    raise AssertionError("no message box came")


def read_rc(fx):
    values = {}
    with open(fx.rc()) as f:
        for line in f:
            k, _, v = line.rstrip("\n").partition("=")
            values[k] = v
    return values


def test_startup_login_hub_exit(fx):
    h = fx.start()
    login = h.wait_window("res2000")
    check(any(w[0] == "DBaseWindow" and w[1] == "HOLV Startup" for w in h.windows()), "the start-up box shows")
    shot(h, "login", login)
    hub = sign_on(h)
    check(hub[1] == "Backup Client", "the hub is titled with message 15322", str(hub))
    check(not any(w[1] == "HOLV Startup" for w in h.windows()), "the start-up box is gone")
    check(h.state("res30000/res30001").startswith("sensitive 1"), "backup is sensitive",
          h.state("res30000/res30001"))
    check(h.state("res30000/res30003").startswith("sensitive 1"), "restore is sensitive",
          h.state("res30000/res30003"))
    check(h.state("res30000/res30004").startswith("sensitive 1"), "retrieve is sensitive",
          h.state("res30000/res30004"))
    shot(h, "hub-large", hub)
    # The backup picture is drawn: the icon's square holds more than the background.
    x, y, w, hgt = h.where("res30000/res30001")
    crop = "%dx%d+%d+%d" % (hgt, hgt, x - hub[3][0], y - hub[3][1])
    colours = subprocess.run(["convert", os.path.join(SHOTS, "hub-large.png"), "-crop", crop, "-format", "%k",
                              "info:"], stdout=subprocess.PIPE).stdout.decode().strip()
    check(colours.isdigit() and int(colours) > 3, "the backup icon is drawn (%s colours)" % colours)
    h.click("res30000/res15321")
    small = h.wait_window("res30000")
    h.idle()
    check(small[3][3] < hub[3][3], "the small form shows", str(small))
    shot(h, "hub-small", small)
    h.click("res30000/res15311")
    back = h.wait_window("res30000")
    check(back[3][3] == hub[3][3], "the large form is back", str(back))
    menu(h, FILE, "res1001")
    rc = h.wait(20)
    check(rc == 0, "Exit ends hvk with 0, status %s" % rc)
    values = read_rc(fx)
    for key in ("LoginBox.PositionX", "HubWindow.PositionX", "HubWindow.PositionY"):
        check(key in values, "%s is kept" % key, str(values))

    h2 = fx.start()
    again = sign_on(h2)
    dx, dy = abs(again[3][0] - back[3][0]), abs(again[3][1] - back[3][1])
    check(dx <= 2 and dy <= 2, "the hub comes back where it was: %s then %s" % (back[3], again[3]))
    menu(h2, FILE, "res1001")
    check(h2.wait(20) == 0, "the second run ends with 0")


def test_password_argument(fx):
    trace = os.path.join(fx.dir, "trace.out")
    h = fx.start("-password=secret", "-traceflags=general", "-tracefile=" + trace)
    hub = h.wait_window("res30000")
    check(not any(w[0] == "res2000" for w in h.windows()), "no login dialog", str(hub))
    with open("/proc/%d/cmdline" % h.proc.pid, "rb") as f:
        cmdline = f.read()
    check(b"secret" not in cmdline, "the argument list holds no password", repr(cmdline))
    menu(h, FILE, "res1001")
    check(h.wait(20) == 0, "Exit ends hvk with 0")
    text = open(trace, errors="replace").read()
    check(text.count("secret") == 0, "the trace holds no password", text[-3000:])
    check("value: ****" in text, "the trace shows the masked value", text[-3000:])


def test_failed_login(fx):
    before = os.path.exists(fx.rc())
    h = fx.start()
    h.wait_window("res2000")
    h.click("res2000/res1033")
    texts = answer_box(h)
    check(any("cancelled" in t for t in texts), "the mapped error box shows", str(texts))
    rc = h.wait(20)
    check(rc not in (None, 0), "a cancelled sign-on ends non-zero, status %s" % rc)
    check(os.path.exists(fx.rc()) or before, ".holvrc was written")

    fx.server.ctl("knob", "refuse-signon", "3")
    h = fx.start()
    sign_on_seen = False
    h.wait_window("res2000")
    h.type_into("res2000/res2004", "secret")
    h.click("res2000/res2003")
    h.idle()
    for w in h.windows():
        sign_on_seen |= w[0] == "res30000"
    texts = answer_box(h)
    check(any(t.startswith("VEQ") and "??" not in t for t in texts), "the refusal's mapped text shows", str(texts))
    rc = h.wait(20)
    check(rc not in (None, 0), "a refused sign-on ends non-zero, status %s" % rc)
    check(not sign_on_seen, "no hub was shown")


def test_option_error(fx):
    fx.write_options("TCPPORT 99999999\n")
    h = fx.start()
    err = h.wait_window("res3900")
    texts = h.texts("res3900")
    sysfile = os.path.join(fx.holv, "hvk.sys")
    check(any(sysfile in t for t in texts), "the file name shows", str(texts))
    check("4" in texts, "the line number shows", str(texts))
    shot(h, "option-error", err)
    h.click("res3900/ok-button")
    rc = h.wait(20)
    check(rc == 400 % 256, "the status is the option error's code modulo 256, %s" % rc)


def last_access(texts):
    """The value beside "Last access:" in Connection Information's texts."""
    at = texts.index("Last access:") if "Last access:" in texts else len(texts)
    return next((t for t in texts[at + 1:] if t != "dummylabel"), "")


def real_date_time(text):
    return re.fullmatch(r"\d\d/\d\d/\d\d +\d\d:\d\d:\d\d", text) is not None and not text.startswith("00/00/00")


def test_password_and_conninfo(fx):
    h = fx.start()
    sign_on(h)
    # The node's first session: the server sends its registration time as the last access.
    menu(h, FILE, "res1045")
    h.wait_window("res3700")
    texts = h.texts("res3700")
    check(real_date_time(last_access(texts)), "the first session's last access is a date and time", str(texts))
    h.click("res3700/ok-button")
    h.wait_window("res3700", gone=True)

    menu(h, UTILITIES, "res1011")
    dlg = h.wait_window("res2200")
    shot(h, "change-password", dlg)
    h.type_into("res2200/res2201", "secret")
    h.type_into("res2200/res2202", "newpass")
    h.type_into("res2200/res2203", "newpass")
    h.click("res2200/res2205")
    h.wait_window("res2200", gone=True)
    answer_box(h)
    check(fx.server.ctl("password", "check", "NODE1", "NEWPASS").returncode == 0, "the server has the new password")
    q = subprocess.run([HVKC, "query", "session", "-password=newpass"], env=fx.env(), cwd=fx.dir,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    check(q.returncode == 0, "hvkc signs on with the new password", q.stdout.decode(errors="replace"))

    menu(h, UTILITIES, "res1011")
    h.wait_window("res2200")
    h.type_into("res2200/res2201", "newpass")
    h.type_into("res2200/res2202", "one")
    h.type_into("res2200/res2203", "two")
    h.click("res2200/res2205")
    texts = answer_box(h)
    check(any(t.startswith("VEQ5009") for t in texts), "different new passwords show 5009", str(texts))
    h.wait_window("res2200")
    h.click("res2200/res1033")
    h.wait_window("res2200", gone=True)
    # Cancel is reported as the cancelled change.
    texts = answer_box(h)
    check(any("cancelled" in t for t in texts), "the cancel is reported", str(texts))

    menu(h, FILE, "res1045")
    info = h.wait_window("res3700")
    texts = h.texts("res3700")
    check("NODE1" in texts, "the node shows", str(texts))
    check(any(t and t not in ("NODE1", "root") and t.isupper() for t in texts[8:]), "the server name shows",
          str(texts))
    check(real_date_time(last_access(texts)), "the last access is a date and time", str(texts))
    shot(h, "connection-info", info)
    h.click("res3700/ok-button")
    h.wait_window("res3700", gone=True)
    menu(h, FILE, "res1001")
    check(h.wait(20) == 0, "Exit ends hvk with 0")


def test_generated_password_first_signon(fx):
    """PASSWORDACCESS generate run by root with no stored password yet: the first start asks for
    the password (or takes -password), stores it once the server accepts it, and later starts ask
    nothing. A refused one stores nothing; once a password is stored it wins over a given one."""
    if os.geteuid() != 0:
        print("SKIPPED: only root handles the stored password itself")
        sys.exit(77)
    pwdir = os.path.join(fx.dir, "passwords") + "/"
    os.makedirs(pwdir)
    fx.write_options("PASSWORDDIR %s\n" % pwdir, access="generate")

    def stored():
        names = os.listdir(pwdir)
        check(len(names) == 1, "one password is stored: %s" % names)
        data = open(os.path.join(pwdir, names[0]), "rb").read()
        check(b"secret" not in data.lower(), "the stored password is not readable text")

    def exit_hub(h, how):
        menu(h, FILE, "res1001")
        check(h.wait(20) == 0, "%s: Exit ends hvk with 0" % how)

    def no_prompt(h, how):
        hub = h.wait_window("res30000")
        check(not any(w[0] in ("res2000", "res2100") for w in h.windows()), "%s: nothing asks" % how, str(hub))

    # A refused password, given or typed, is asked for again; Cancel then ends hvk, nothing kept.
    h = fx.start("-password=wrong")
    h.wait_window("res2100")
    h.type_into("res2100/res2004", "wrong")
    h.click("res2100/res2003")
    h.wait_window("res2100")
    h.click("res2100/res1033")
    answer_box(h)
    rc = h.wait(20)
    check(rc not in (None, 0), "a cancelled sign-on ends non-zero, status %s" % rc)
    check(os.listdir(pwdir) == [], "a refused password is not stored: %s" % os.listdir(pwdir))

    # The password dialog's answer signs on and is stored; the next start asks nothing.
    h = fx.start()
    h.wait_window("res2100")
    h.type_into("res2100/res2004", "secret")
    h.click("res2100/res2003")
    h.wait_window("res30000")
    stored()
    exit_hub(h, "typed")
    h = fx.start()
    no_prompt(h, "stored")
    exit_hub(h, "stored")

    # With nothing stored, -password answers the first request in place of the dialog.
    shutil.rmtree(pwdir)
    os.makedirs(pwdir)
    h = fx.start("-password=secret")
    no_prompt(h, "given")
    stored()
    exit_hub(h, "given")
    h = fx.start("-password=wrong")
    no_prompt(h, "stored over given")
    exit_hub(h, "stored over given")
    stored()


def test_help_and_trace(fx):
    h = fx.start("-tracefile=console", "-traceflags=general")
    hub = sign_on(h)
    trace = h.wait_window("DBaseWindow")
    titles = [w[1] for w in h.windows()]
    check("Trace Console" in titles, "the trace window is listed", str(titles))
    lines = h.texts("DBaseWindow")
    check(len(lines) > 5, "the trace window shows lines", str(lines[:10]))
    shot(h, "trace", [w for w in h.windows() if w[1] == "Trace Console"][0])

    menu(h, HELP, "res1047")
    quick = h.wait_window("helpquick")
    texts = h.texts("helpquick")
    check("The Main Window" in texts, "the hub's section shows", str(texts))
    shot(h, "help", quick)
    h.click("helpquick/more")
    h.wait_window("helpfull")
    check("The Main Window" in h.texts("helpfull"), "More shows the same section in full")
    # The viewers may stand over the hub's menu bar.
    h.click("helpfull/close")
    h.click("helpquick/close")
    h.wait_window("helpquick", gone=True)

    menu(h, HELP, "res1035")
    about = [w for w in h.windows() if w[1] == "About the Backup Client"]
    deadline = time.time() + 20
    while not about and time.time() < deadline:
        h.idle()
        about = [w for w in h.windows() if w[1] == "About the Backup Client"]
    check(about and about[0][4], "the about box is modal", str(h.windows()))
    shot(h, "about", about[0])
    # The hub takes no input meanwhile.
    x, y, w, hh = h.where("res30000/res15321")
    h.xdotool("mousemove", x + w // 2, y + hh // 2)
    h.xdotool("click", "1")
    h.idle()
    check(any(w[0] == "res30000" and w[3][3] == hub[3][3] for w in h.windows()), "the hub stays as it was")
    # The click did not raise the hub over the box: its OK still takes the pointer's click.
    h.click("DBaseWindow/ok-button")
    check(not [w for w in h.windows() if w[1] == "About the Backup Client"],
          "the about box stays above the hub and its OK closes it", str(h.windows()))
    menu(h, FILE, "res1001")
    check(h.wait(20) == 0, "Exit ends hvk with 0")
    del trace


def test_signals(fx):
    with open(fx.rc(), "w") as f:
        f.write("HubWindow.PositionX=100\nHubWindow.PositionY=100\n")
    old = os.stat(fx.rc()).st_mtime_ns
    for at_hub in (True, False):
        h = fx.start()
        if at_hub:
            sign_on(h)
        else:
            h.wait_window("res2000")
        start = time.time()
        h.proc.send_signal(signal.SIGTERM)
        rc = h.wait(5)
        check(rc == 255 and time.time() - start < 2, "SIGTERM ends hvk with 255 in time (%s)" % rc)
        check(os.stat(fx.rc()).st_mtime_ns == old, ".holvrc is not rewritten")


def names_of(rows):
    return [r["name"] for r in rows]


def states(h, view):
    return {r["name"]: r["state"] for r in view_rows(h, view)}


def symbol_pixels(png, origin, centre, size=8):
    """The raw pixels of a square around a point of the window's picture."""
    x, y = centre[0] - origin[0] - size // 2, centre[1] - origin[1] - size // 2
    return subprocess.run(["convert", png, "-crop", "%dx%d+%d+%d" % (size, size, x, y), "-depth", "8", "rgb:-"],
                          stdout=subprocess.PIPE).stdout


def open_backup(h):
    """The hub's backup button: its picture at the left of the large button."""
    h.idle()
    x, y, w, hgt = h.where("res30000/res30001")
    press_at(h, (x + hgt // 2, y + hgt // 2))
    return h.wait_window("res20000")


def test_backup_window(fx):
    import pwd
    vm = os.path.join(fx.dir, "vm")
    sizes = {"d1": {"f1": 1000, "f2": 3000, "f3": 2000}, "d2": {"g1": 500, "g2": 800}, "d3": {"h1": 10}}
    for d, files in sizes.items():
        os.makedirs(os.path.join(vm, d))
        for name, size in files.items():
            with open(os.path.join(vm, d, name), "wb") as f:
                f.write(b"x" * size)
    os.makedirs(os.path.join(vm, "d3", "sub"))
    fx.write_options("VIRTUALMOUNTPOINT %s\n" % vm)
    tree, files = "res20000/res20001", "res20000/res20002"
    h = fx.start()
    sign_on(h)
    win = open_backup(h)
    h.wait_window("res30000", gone=True)
    check([w[0] for w in h.windows()] == ["res20000"], "only the backup window shows", str(h.windows()))
    rows = view_rows(h, tree)
    check(len(rows) == 4 and rows[0]["expanded"] == 1 and [r["level"] for r in rows] == [1, 2, 2, 2],
          "the machine is expanded with its three groups", str(rows))
    local = view_row(h, tree, "Local")
    press_at(h, local["tree"])
    fs = view_row(h, tree, vm)
    check(fs["level"] == 3, "the virtual mount point is a local file space", str(view_rows(h, tree)))
    press_at(h, fs["tree"])
    check([r["name"] for r in view_rows(h, tree) if r["level"] == 4] == ["/d1", "/d2", "/d3"],
          "the file space shows its directories by name", str(view_rows(h, tree)))
    press_at(h, view_row(h, tree, "/d1")["folder"])
    check(sorted(names_of(view_rows(h, files))) == ["/f1", "/f2", "/f3"], "the list shows d1's files",
          str(view_rows(h, files)))
    press_at(h, view_row(h, tree, "/d1")["sel"])
    st = dict(states(h, tree), **states(h, files))
    check(st["/d1"] == 3 and all(st[f] == 3 for f in ("/f1", "/f2", "/f3")) and st[vm] == 1,
          "d1 and its files marked, the file space partial", str(st))
    for button in ("res20005", "res20006"):
        check(h.state("res20000/" + button).startswith("sensitive 1"), button + " is sensitive",
              h.state("res20000/" + button))
    press_at(h, view_row(h, tree, "/d1")["sel"])
    st = dict(states(h, tree), **states(h, files))
    check(st["/d1"] == 0 and all(st[f] == 0 for f in ("/f1", "/f2", "/f3")), "d1 and its files unmarked", str(st))
    for button in ("res20005", "res20006"):
        check(h.state("res20000/" + button).startswith("sensitive 0"), button + " is insensitive",
              h.state("res20000/" + button))
    press_at(h, view_row(h, tree, "/d2")["folder"])
    for r in view_rows(h, files):
        press_at(h, r["sel"])
    check(states(h, tree)["/d2"] == 2, "both files marked in the list: d2 full", str(states(h, tree)))
    press_at(h, view_row(h, tree, "/d1")["folder"])
    size = [c for c in h.ask("columns " + files) if c.startswith("Size|")]
    check(size, "the list has a Size column", str(h.ask("columns " + files)))
    x, y, w, hh = (int(v) for v in size[0].split("|")[1].split())
    press_at(h, (x + w // 2, y + 2))
    check(names_of(view_rows(h, files)) == ["/f2", "/f3", "/f1"], "largest first", str(view_rows(h, files)))
    press_at(h, view_row(h, tree, "/d1")["sel"])
    png = os.path.join(SHOTS, "backup-window.png")
    shot(h, "backup-window", win)
    st = states(h, tree)
    check((st["/d3"], st[vm], st["/d2"], st["/d1"]) == (0, 1, 2, 3), "states 0, 1, 2, 3", str(st))
    origin = h.where("res20000")[:2]
    pictures = [symbol_pixels(png, origin, view_row(h, tree, n)["sel"]) for n in ("/d3", vm, "/d2", "/d1")]
    check(all(pictures) and len(set(pictures)) == 4, "the four selection symbols differ")

    # Information on a highlighted file; it follows the highlight.
    f2 = view_row(h, files, "/f2")
    press_at(h, (f2["sel"][0] + 60, f2["sel"][1]))
    h.click("res20000/res2700")
    info = h.wait_window("res2700")
    texts = h.texts("res2700")
    owner = pwd.getpwuid(os.getuid()).pw_name
    check("f2" in texts and owner in texts and any("2.92 KB" in t for t in texts),
          "the information shows name, owner and size", str(texts))
    shot(h, "object-info", info)
    # Out of the way of the list.
    h.xdotool("windowmove", info[2], 820, 560)
    h.idle()
    f1 = view_row(h, files, "/f1")
    press_at(h, (f1["sel"][0] + 60, f1["sel"][1]))
    texts = h.texts("res2700")
    check("f1" in texts and "f2" not in texts, "the information follows the highlight", str(texts))
    h.click("res2700/res1041")
    h.wait_window("res2700", gone=True)

    # The estimate of the marks: d1 and its three files, d2's two files.
    h.click("res20000/res20006")
    est = h.wait_window("res3100")
    texts = h.texts("res3100")
    check("6" in texts and "No estimate available" in texts, "the estimate counts 6 objects, no history", str(texts))
    shot(h, "estimate", est)
    h.click("res3100/res3104")
    h.wait_window("res3100", gone=True)

    # Menu entry 17: the column layout.
    h.click("res20000/res30503#2")
    h.click("res20000/res1053")
    layout = h.wait_window("res3420")
    shot(h, "layout", layout)
    h.click("res3420/res1041")
    h.wait_window("res3420", gone=True)

    # Alt+F4 closes the window and the hub comes back; opened again, the list sorts by size.
    h.click("res20000/statusText")
    h.key("alt+F4")
    h.wait_window("res20000", gone=True)
    h.wait_window("res30000")
    open_backup(h)
    press_at(h, view_row(h, tree, "Local")["tree"])
    press_at(h, view_row(h, tree, vm)["tree"])
    press_at(h, view_row(h, tree, "/d1")["folder"])
    check(names_of(view_rows(h, files)) == ["/f1", "/f3", "/f2"], "sorted by size again",
          str(view_rows(h, files)))
    h.click("res20000/statusText")
    h.key("alt+F4")
    h.wait_window("res30000")
    menu(h, FILE, "res1001")
    check(h.wait(20) == 0, "Exit ends hvk with 0")
    values = read_rc(fx)
    for key, value in (("BackupWindow.Fileview.Name.Width", "25"), ("BackupWindow.Doubleview.Divider", "50"),
                       ("res20002.ListArrayView.SortField", "SortSize")):
        check(values.get(key) == value, "%s=%s is kept" % (key, value), str(values))


def make_tree(root, files=None, big=1 << 20):
    """A file space tree: files, a subdirectory, a symbolic link and a large file."""
    os.makedirs(os.path.join(root, "sub", "deeper"))
    for rel, data in (files or {"one.txt": b"a" * 100, "two.txt": b"two", "sub/three.txt": b"c" * 5000,
                                "sub/deeper/four.txt": b"four"}).items():
        with open(os.path.join(root, rel), "wb") as f:
            f.write(data)
    if big:
        with open(os.path.join(root, "big.bin"), "wb") as f:
            f.write(bytes((i * 7 + i // 4096) & 0xFF for i in range(big)))
    os.symlink("one.txt", os.path.join(root, "link"))


def hvkc(fx, *args, timeout=120):
    r = subprocess.run([HVKC] + list(args) + ["-password=secret"], env=fx.env(), cwd=fx.dir, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, timeout=timeout)
    return r.returncode, r.stdout.decode(errors="replace")


def modal_box(h, timeout=120):
    """The message box on top once a run has ended: (name, texts)."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        for w in h.windows():
            if w[4] and w[0] not in ("res20200", "res3800", "FailedListView", "res2000") and \
                    h.where("%s/button1" % w[0]):
                return w, h.texts(w[0])
        time.sleep(0.2)
    raise AssertionError("no outcome box came: %s" % h.windows())


def mark_file_space(h, vm, window="res20000"):
    tree = window + "/res20001"
    press_at(h, view_row(h, tree, "Local")["tree"])
    press_at(h, view_row(h, tree, vm)["sel"])
    check(states(h, tree)[vm] == 3, "the file space is marked", str(states(h, tree)))


def progress_window(h, timeout=30):
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = [w for w in h.windows() if w[0] == "res20200"]
        if found:
            return found[0]
        time.sleep(0.05)
    raise AssertionError("no progress window: %s" % h.windows())


def tree_stats(root):
    """Relative path -> (mode, mtime) of every object below root (links not followed)."""
    out = {}
    for d, dirs, files in os.walk(root):
        for n in dirs + files:
            p = os.path.join(d, n)
            st = os.lstat(p)
            out[os.path.relpath(p, root)] = (st.st_mode, int(st.st_mtime) if not os.path.islink(p) else 0)
    return out


def test_backup_run(fx):
    vm = os.path.join(fx.dir, "vm")
    make_tree(vm)
    fx.write_options("VIRTUALMOUNTPOINT %s\n" % vm)
    h = fx.start()
    sign_on(h)
    open_backup(h)
    mark_file_space(h, vm)
    press_now(h, "res20000/res20005")
    progress = progress_window(h)
    check(progress[1] == "Backup Progress", "the detailed progress window is titled 15170", str(progress))
    box, texts = modal_box(h)
    check(any(t.startswith("VEQ5014I") for t in texts), "the run ends with 5014", str(texts))
    inspected = h.state("res20200/inspected").split(" label ", 1)[1]
    h.key("Return")
    h.wait_window(box[0], gone=True) if box[0] != "res20200" else None
    check(h.state("res20200/res20218").endswith("label Close"), "Stop reads Close now", h.state("res20200/res20218"))
    h.click("res20200/res20218")
    h.wait_window("res20200", gone=True)
    h.wait_window("res30000")
    check(not any(w[0] == "res20000" for w in h.windows()), "the backup function closed", str(h.windows()))
    menu(h, FILE, "res1001")
    check(h.wait(20) == 0, "Exit ends hvk with 0")
    check(any(k.endswith("127.0.0.1.transferRate") for k in read_rc(fx)), ".holvrc holds the transfer rate",
          str(read_rc(fx)))

    rc, out = hvkc(fx, "query", "backup", vm + "/*", "-subdir=yes")
    check(rc == 0, "hvkc queries the backup", out)
    for rel in ("one.txt", "two.txt", "sub", "sub/deeper", "sub/three.txt", "sub/deeper/four.txt", "big.bin", "link"):
        check(os.path.join(vm, rel) in out, "%s is on the server" % rel, out)
    dest = os.path.join(fx.dir, "out")
    rc, out = hvkc(fx, "restore", vm + "/*", dest + "/", "-subdir=yes")
    check(rc == 0, "hvkc restores the tree", out)
    d = subprocess.run(["diff", "-r", "--no-dereference", vm, dest], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    check(d.returncode == 0, "the restored tree equals the source", d.stdout.decode(errors="replace"))
    check(tree_stats(vm) == tree_stats(dest), "modes and modification times are restored",
          "%s\n%s" % (tree_stats(vm), tree_stats(dest)))
    events = fx.server.ctl("events").stdout.decode(errors="replace")
    lines = events.splitlines()
    first = [l for l in lines if "msg=14952" in l]
    check(first and inspected.replace(",", "") in first[0].replace(",", ""),
          "the inspected count (%s) is the one of event 14952" % inspected, events)
    for msg in (14954, 14959, 14961, 14964):
        check(any("msg=%d" % msg in l for l in lines), "event %d is logged" % msg, events)
    fs = fx.server.ctl("filespace", "list", "NODE1").stdout.decode(errors="replace")
    check("backup-start" in fs and "backup-end" in fs, "the file space's backup dates are set", fs)


def test_backup_stop(fx):
    vm = os.path.join(fx.dir, "vm")
    files = {"f%03d.dat" % i: (b"%d" % i) * 50 for i in range(500)}
    make_tree(vm, files, big=0)
    fx.write_options("VIRTUALMOUNTPOINT %s\n" % vm)
    # One object a transaction, each answer late: a run long enough to press buttons in.
    fx.server.ctl("knob", "delay-ms", "20")
    fx.server.ctl("knob", "max-items", "1")
    h = fx.start()
    sign_on(h)
    open_backup(h)
    mark_file_space(h, vm)
    press_now(h, "res20000/res20005")
    high = progress_window(h)
    time.sleep(0.5)
    shot(h, "progress-high", high)
    press_now(h, "res20200/res20218")
    box, texts = modal_box(h)
    check(any(t.startswith("VEQ5011") for t in texts), "the stop ends with 5011", str(texts))
    h.key("Return")
    # Less after the run: the compact window carries the finished state.
    h.click("res20200/res20225")
    deadline = time.time() + 20
    while time.time() < deadline and not h.where("res20200/stop"):
        time.sleep(0.1)
    check(h.state("res20200/stop").endswith("label Close"), "the compact window shows Close",
          h.state("res20200/stop"))
    shot(h, "progress-low", progress_window(h))
    h.click("res20200/stop")
    h.wait_window("res20200", gone=True)
    h.wait_window("res20000")
    fx.server.ctl("knob", "delay-ms", "0")
    rc, out = hvkc(fx, "query", "backup", vm + "/*", "-subdir=yes")
    listed = [n for n in files if os.path.join(vm, n) in out]
    check(0 < len(listed) < len(files), "fewer objects than the tree are on the server (%d)" % len(listed), out)
    dest = os.path.join(fx.dir, "out")
    rc, out = hvkc(fx, "restore", vm + "/*", dest + "/", "-subdir=yes")
    check(rc == 0, "hvkc restores what was sent", out)
    for n in listed:
        c = subprocess.run(["cmp", os.path.join(vm, n), os.path.join(dest, n)])
        check(c.returncode == 0, "%s restored equals its source" % n)
    h.click("res20000/statusText")
    h.key("alt+F4")
    h.wait_window("res30000")
    menu(h, FILE, "res1001")
    check(h.wait(20) == 0, "Exit ends hvk with 0")


def test_backup_failed_list(fx):
    vm = os.path.join(fx.dir, "vm")
    make_tree(vm, {"good.txt": b"good", "bad.dat": b"bad", "sub/other.txt": b"other"}, big=0)
    fx.write_options("VIRTUALMOUNTPOINT %s\n" % vm)
    fx.server.ctl("knob", "refuse-insert", "bad.dat", "8")
    h = fx.start()
    sign_on(h)
    open_backup(h)
    mark_file_space(h, vm)
    press_now(h, "res20000/res20005")
    progress_window(h)
    box, texts = modal_box(h)
    h.key("Return")
    check(h.state("res20200/res20211").startswith("sensitive 1"), "View failed is sensitive",
          h.state("res20200/res20211"))
    h.click("res20200/res20211")
    deadline = time.time() + 20
    failed = None
    while failed is None and time.time() < deadline:
        failed = next((w for w in h.windows() if w[1] == "Failed Objects"), None)
        time.sleep(0.1)
    check(failed is not None, "the failed-objects window shows", str(h.windows()))
    rows = [t[4:] for t in h.texts(failed[0]) if t.startswith("row ")]
    shot(h, "failed-list", failed)
    check(len(rows) == 1 and rows[0].split("|")[0].endswith("/bad.dat") and "VEQ5036E" in rows[0],
          "one failed row: bad.dat with message 5036", str(rows))
    fx.server.ctl("knob", "refuse-insert", "off")
    rc, out = hvkc(fx, "query", "backup", vm + "/*", "-subdir=yes")
    check(os.path.join(vm, "bad.dat") not in out and os.path.join(vm, "good.txt") in out and
          os.path.join(vm, "sub/other.txt") in out, "every file but bad.dat is on the server", out)


def open_archive(h):
    h.idle()
    x, y, w, hgt = h.where("res30000/res30002")
    press_at(h, (x + hgt // 2, y + hgt // 2))
    return h.wait_window("res22000")


def test_archive_run(fx):
    vm = os.path.join(fx.dir, "vm")
    make_tree(vm, big=0)
    fx.write_options("VIRTUALMOUNTPOINT %s\n" % vm)
    h = fx.start()
    sign_on(h)
    check(h.state("res30000/res30002").startswith("sensitive 1"), "archive is sensitive",
          h.state("res30000/res30002"))
    win = open_archive(h)
    mark_file_space(h, vm, "res22000")
    # Label, field and selector button share the name: the field is the second.
    h.click("res22000/res22003#1")
    h.key("End")
    h.key("shift+Home")
    h.xdotool("type", "--delay", "15", "Holiday  ")
    h.idle()
    check("Holiday  " in h.texts("res22000"), "the description is typed", str(h.texts("res22000")))
    press_now(h, "res22000/res22005")
    progress = progress_window(h)
    check(progress[1] == "Archive Progress", "the archive progress window is titled 15195", str(progress))
    box, texts = modal_box(h)
    check(any(t.startswith("VEQ5021I") for t in texts), "the archive ends with 5021", str(texts))
    h.key("Return")
    h.click("res20200/res20218")
    h.wait_window("res30000")
    rc, out = hvkc(fx, "query", "archive", vm + "/*", "-subdir=yes", "-description=Holiday")
    check(rc == 0 and os.path.join(vm, "sub/three.txt") in out, "the files are archived under the description",
          str(h.texts("res22000")) + hvkc(fx, "query", "archive", vm + "/*", "-subdir=yes")[1])
    dest = os.path.join(fx.dir, "out")
    rc, out = hvkc(fx, "retrieve", vm + "/*", dest + "/", "-subdir=yes", "-description=Holiday")
    check(rc == 0, "hvkc retrieves them", out)
    # An archive keeps what a link points to.
    d = subprocess.run(["diff", "-r", vm, dest], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    check(d.returncode == 0, "the retrieved tree equals the source", d.stdout.decode(errors="replace"))
    menu(h, FILE, "res1001")
    check(h.wait(20) == 0, "Exit ends hvk with 0")


def top_row(rows):
    """The index of a view's first visible row (-1 when none shows)."""
    shown = [r["index"] for r in rows if r["sel"] is not None]
    return shown[0] if shown else -1


def marks(rows):
    return [(r["name"], r["state"], r["hl"]) for r in rows]


def test_wheel(fx):
    """The wheel scrolls the tree and the file list three rows a notch (a page with Shift) and
    never marks or highlights."""
    vm = os.path.join(fx.dir, "vm")
    # More than two pages in each view at the size a selection window first opens.
    for i in range(150):
        os.makedirs(os.path.join(vm, "d%03d" % i))
    for i in range(150):
        open(os.path.join(vm, "d000", "f%03d" % i), "w").close()
    fx.write_options("VIRTUALMOUNTPOINT %s\n" % vm)
    tree, files = "res20000/res20001", "res20000/res20002"
    h = fx.start()
    sign_on(h)
    open_backup(h)
    press_at(h, view_row(h, tree, "Local")["tree"])
    press_at(h, view_row(h, tree, vm)["tree"])
    press_at(h, view_row(h, tree, "/d000")["folder"])
    check(len(view_rows(h, files)) == 150, "the list shows d000's files", str(len(view_rows(h, files))))
    for view in (tree, files):
        rows = view_rows(h, view)
        page = sum(1 for r in rows if r["sel"] is not None)
        check(len(rows) > page + 6 and top_row(rows) == 0, "%s holds more than a page" % view, str(marks(rows)))
        before = marks(rows)
        # The pointer over a shown row: a wheel press there must not count as a click.
        under = [r for r in rows if r["sel"] is not None][page // 2]["sel"]
        h.xdotool("mousemove", under[0] + 40, under[1])
        last = len(rows) - page
        paged = None
        for notch, mods, want in (("5", (), 3), ("5", (), 6), ("4", (), 3), ("5", ("shift",), None), ("4", (), None)):
            if mods:
                h.xdotool("keydown", *mods)
            h.xdotool("click", notch)
            if mods:
                h.xdotool("keyup", *mods)
            h.idle()
            got = top_row(view_rows(h, view))
            if want is None and mods:
                # A page with Shift: the list's full rows (the shown ones but a partial last one).
                check(page - 1 <= got - 3 <= page and got <= last, "%s: Shift and button 5 scroll a page" % view,
                      "top %d, %d rows shown" % (got, page))
                paged = want = got
            elif want is None:
                want = paged - 3
            check(got == want, "%s: button %s %s puts row %d at the top" % (view, notch, mods, want), "top %d" % got)
            check(marks(view_rows(h, view)) == before, "%s: the wheel marks and highlights nothing" % view,
                  str(marks(view_rows(h, view))))


def focus_of(h, shell):
    """(widget name, highlight thickness, highlight drawn) of the focus widget of a window."""
    ans = h.ask("focus " + shell)
    check(ans and ans[0] != "none", "a widget of %s has the focus" % shell, str(ans))
    parts = ans[0].split()
    return parts[0], int(parts[2]), parts[4] == "1"


def test_keys(fx):
    """Return presses the default button; every Tab lands on a widget that shows Motif's focus
    highlight; Space presses the button shown with it; Escape cancels a dialog, or closes one whose
    only button is OK."""
    h = fx.start()
    # Return in the password field signs on: Sign On is the default button.
    h.wait_window("res2000")
    h.type_into("res2000/res2004", "secret")
    h.key("Return")
    h.wait_window("res30000")
    # A window whose only button is OK leaves on Escape as by OK: the connection information.
    menu(h, FILE, "res1045")
    h.wait_window("res3700")
    h.click("res3700/res3701")
    h.key("Escape")
    h.wait_window("res3700", gone=True, timeout=10)
    check(any(w[0] == "res30000" for w in h.windows()), "the hub stays", str(h.windows()))
    win = open_backup(h)
    # The first click gives the window the keyboard focus; Tab then goes round its widgets.
    h.click("res20000/statusText")
    # Tab goes from group to group (the tool bar is one, its buttons reached by the arrows).
    seen = []

    def press(key):
        h.key(key)
        name, thickness, drawn = focus_of(h, "res20000")
        seen.append(name)
        check(thickness > 0 and drawn, "the focus widget %s shows its highlight" % name, str(seen))

    while len(seen) < 6 and seen[-1:] != ["res2700"]:
        press("Tab")
    check(seen[-1] == "res2700", "Tab reaches the tool bar's first button", str(seen))
    press("Right")
    check(seen[-1] == "res2900", "the arrow reaches the Find button", str(seen))
    shot(h, "backup-focus", win)
    # Space presses the Find button the highlight shows; Escape cancels its dialog.
    h.key("space")
    h.wait_window("res2900")
    h.key("Escape")
    h.wait_window("res2900", gone=True)
    check(any(w[0] == "res20000" for w in h.windows()), "the backup window stays", str(h.windows()))
    # Tab reaches the backup kind's option menu, and the keys alone choose another kind.
    seen.clear()
    while len(seen) < 8 and seen[-1:] != ["OptionButton"]:
        press("Tab")
    check(seen[-1] == "OptionButton", "Tab reaches the backup kind's option menu", str(seen))
    before = h.state("res20000/OptionButton")
    h.key("space")
    h.key("Down")
    h.key("Return")
    after = h.state("res20000/OptionButton")
    check(after != before and "label " in after, "the keys choose another backup kind", before + " / " + after)


TESTS = {name[5:]: fn for name, fn in globals().items() if name.startswith("test_")}


def start(paths):
    global HVK, HVKSERV, CATALOG, HVKC, SHOTS
    HVK, HVKSERV, CATALOG, HVKC, SHOTS = paths
    return Fixture()


def main():
    return hvkdrive.run_case("hvk_e2e.py", TESTS, start)


if __name__ == "__main__":
    sys.exit(main())
