#!/usr/bin/env python3
# Click-throughs of hvk's retrieve and archive delete on a virtual display with mwm against a stand-in server of its own, checked with hvkc's queries and retrieves and the files themselves.
import filecmp
import os
import stat
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import hvk_e2e as base  # noqa: E402
import hvkdrive  # noqa: E402
from hvk_e2e import hvkc, menu, shot, sign_on, states  # noqa: E402
from hvkdrive import check, press_at, view_row, view_rows  # noqa: E402

# Menu cascades of the large hub form, all named "res30503", in order.
FILE, ACTIONS, UTILITIES, HELP = 0, 1, 2, 3
TREE = {"adel": "res25000/res20001", "rtrv": "res23000/res20001"}


def make_tree(fx):
    """A: a 3 MiB file, 300 small files in three subdirectories, a 0640 file; archived as d1, one
    subdirectory again as d2."""
    vm = os.path.join(fx.dir, "vm")
    a = os.path.join(vm, "A")
    for d in ("s1", "s2", "s3"):
        os.makedirs(os.path.join(a, d))
        for i in range(100):
            with open(os.path.join(a, d, "f%03d.txt" % i), "wb") as f:
                f.write(("%s %d\n" % (d, i)).encode() * (1 + i % 7))
    with open(os.path.join(a, "big.bin"), "wb") as f:
        f.write(bytes((i * 7 + i // 4096) & 0xFF for i in range(3 << 20)))
    secret = os.path.join(a, "private.txt")
    with open(secret, "w") as f:
        f.write("mode 0640\n")
    os.chmod(secret, 0o640)
    fx.write_options("VIRTUALMOUNTPOINT %s\n" % vm)
    rc, out = hvkc(fx, "archive", a + "/*", "-subdir=yes", "-description=d1")
    check(rc == 0, "hvkc archives A as d1", out)
    rc, out = hvkc(fx, "archive", os.path.join(a, "s2") + "/*", "-subdir=yes", "-description=d2")
    check(rc == 0, "hvkc archives s2 as d2", out)
    return vm, a


def listing(fx, a, description):
    """The names hvkc lists of the archive copies under A for a description."""
    rc, out = hvkc(fx, "query", "archive", a + "/*", "-subdir=yes", "-description=" + description)
    names = set()
    for line in out.splitlines():
        at = line.find(a + "/")
        if at >= 0 and line.strip()[:1].isdigit():
            names.add(line[at:].split()[0])
    return names


def box(h, button="button1"):
    """Answers the message box on top; its texts joined."""
    return " ".join(base.answer_box(h, button))


def no_box(h, seconds=1.5):
    deadline = time.time() + seconds
    while time.time() < deadline:
        h.idle()
        modal = [w for w in h.windows() if w[4]]
        if modal:
            return False
        time.sleep(0.2)
    return True


def open_from_hub(h, entry, shell):
    menu(h, UTILITIES if entry == "res1044" else ACTIONS, entry)
    try:
        return h.wait_window(shell, timeout=60)
    except hvkdrive.DriveError:
        raise AssertionError("%s did not show; shown: %s" % (shell, h.windows()))


def mark(h, view, name):
    press_at(h, view_row(h, view, name)["sel"])


def close_progress(h, shell):
    h.wait_window(shell)
    h.click(shell + "/res20218")
    h.wait_window(shell, gone=True)


def test_archive_delete(fx):
    vm, a = make_tree(fx)
    d1, d2 = listing(fx, a, "d1"), listing(fx, a, "d2")
    check(len(d1) >= 305 and len(d2) >= 101, "both descriptions are archived", "%d %d" % (len(d1), len(d2)))
    h = fx.start()
    sign_on(h)
    win = open_from_hub(h, "res1044", "res25000")
    rows = view_rows(h, TREE["adel"])
    names = [r["name"] for r in rows]
    check("d1" in names and "d2" in names, "the descriptions show below the node", str(names))
    # Nothing marked: Delete is insensitive and a click on it shows nothing.
    check(h.state("res25000/res25002").startswith("sensitive 0"), "Delete is insensitive",
          h.state("res25000/res25002"))
    h.click("res25000/res25002")
    check(no_box(h), "a click with nothing marked shows no box")
    check(listing(fx, a, "d2") == d2, "nothing was deleted")
    mark(h, TREE["adel"], "d2")
    check(states(h, TREE["adel"]).get("d2") == 3, "d2 is marked", str(states(h, TREE["adel"])))
    shot(h, "archive-delete-window", win)
    # No at the question deletes nothing.
    h.click("res25000/res25002")
    texts = box(h, "button2")
    check("Delete them?" in texts, "the question 5140 is asked", texts)
    check(listing(fx, a, "d2") == d2, "No deletes nothing")
    check(any(w[0] == "res25000" for w in h.windows()), "the window stays")
    # Yes deletes d2 only.
    h.click("res25000/res25002")
    box(h, "button1")
    texts = box(h)
    check("are deleted from the server" in texts, "the run ends with 5138", texts)
    check(listing(fx, a, "d2") == set(), "d2 lists nothing", str(sorted(listing(fx, a, "d2"))[:5]))
    check(listing(fx, a, "d1") == d1, "d1 keeps every copy")
    close_progress(h, "res20200")
    # After the No the window comes back; a refusal after it opened ends with its error.
    h.wait_window("res25000")
    rc, out = hvkc(fx, "archive", os.path.join(a, "s3") + "/*", "-subdir=yes", "-description=d3")
    check(rc == 0, "hvkc archives s3 as d3", out)
    d3 = listing(fx, a, "d3")
    h.click("res25000/statusText")
    h.key("alt+F4")
    h.wait_window("res30000")
    open_from_hub(h, "res1044", "res25000")
    fx.server.ctl("knob", "archive-delete", "2")
    mark(h, TREE["adel"], "d3")
    h.click("res25000/res25002")
    box(h, "button1")
    texts = box(h)
    check("are deleted from the server" not in texts and "VEQ5163E" in texts, "the refusal's message, not 5138",
          texts)
    check(listing(fx, a, "d3") == d3, "the refused copies stay")
    # The function ends with the run (the option to show the tree again is off).
    close_progress(h, "res20200")
    h.wait_window("res30000")
    menu(h, FILE, "res1001")
    check(h.wait(20) == 0, "Exit ends hvk with 0")
    # Refused at sign-on: 5139 at the hub's entry and no window.
    h = fx.start()
    sign_on(h)
    menu(h, UTILITIES, "res1044")
    texts = box(h)
    check("VEQ5139E" in texts, "5139 at the hub's entry", texts)
    h.idle()
    check(not any(w[0] == "res25000" for w in h.windows()), "no archive delete window", str(h.windows()))
    menu(h, FILE, "res1001")
    check(h.wait(20) == 0, "Exit ends hvk with 0")


def same_tree(a, b):
    """diff -r --no-dereference of two trees: its output (empty when they agree)."""
    p = subprocess.run(["diff", "-r", "--no-dereference", a, b], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return p.stdout.decode(errors="replace")


def retrieve_elsewhere(fx, h, r1):
    """Retrieve of d1 marked whole into r1 (the destination dialog's path is hvk's directory), from
    the hub's Retrieve button."""
    h.idle()
    x, y, w, hgt = h.where("res30000/res30004")
    press_at(h, (x + hgt // 2, y + hgt // 2))
    win = h.wait_window("res23000")
    shot(h, "retrieve-window-descriptions", win)
    mark(h, TREE["rtrv"], "d1")
    h.click("res23000/res23002")
    dest = h.wait_window("res23200")
    h.click("res23200/res23201#1")
    h.click("res23200/pathBox/res23202#1")
    shot(h, "retrieve-destination", dest)
    h.click("res23200/res23203")
    texts = box(h)
    check("The retrieve is complete" in texts, "the run ends with 5024", texts)
    close_progress(h, "res21400")
    h.wait_window("res30000")
    return win


def test_retrieve(fx):
    vm, a = make_tree(fx)
    # hvk runs in fx.dir: the destination dialog's path; what comes back lands below it.
    r1 = fx.dir
    r2 = os.path.join(fx.dir, "R2")
    rc, out = hvkc(fx, "retrieve", a + "/*", r2 + "/", "-subdir=yes", "-description=d1")
    check(rc == 0, "hvkc retrieves d1", out)
    h = fx.start()
    sign_on(h)
    win = retrieve_elsewhere(fx, h, r1)
    diff = same_tree(os.path.join(r1, "A"), os.path.join(r2, "A"))
    check(diff == "", "the GUI's retrieve equals hvkc's", diff[:2000])
    for root, dirs, files in os.walk(a):
        for f in files:
            src = os.path.join(root, f)
            got = os.path.join(r1, "A", os.path.relpath(src, a))
            check(filecmp.cmp(src, got, shallow=False), "%s comes back byte for byte" % got)
            check(stat.S_IMODE(os.stat(src).st_mode) == stat.S_IMODE(os.stat(got).st_mode), "%s keeps its mode" % got)
    menu(h, FILE, "res1001")
    check(h.wait(20) == 0, "Exit ends hvk with 0")

    # A classic server: the file-space-first layout, the same tree back.
    import shutil
    shutil.rmtree(os.path.join(r1, "A"))
    fx.server.ctl("knob", "function-map-bit6", "off")
    h = fx.start()
    sign_on(h)
    open_from_hub(h, "res1010", "res23000")
    names = [r["name"] for r in view_rows(h, TREE["rtrv"])]
    check(vm in names and "d1" not in names, "file spaces first", str(names))
    press_at(h, view_row(h, TREE["rtrv"], vm)["tree"])
    mark(h, TREE["rtrv"], "d1")
    h.click("res23000/res23002")
    h.wait_window("res23200")
    h.click("res23200/res23201#1")
    h.click("res23200/pathBox/res23202#1")
    h.click("res23200/res23203")
    texts = box(h)
    check("The retrieve is complete" in texts, "the classic layout's run ends with 5024", texts)
    close_progress(h, "res21400")
    diff = same_tree(os.path.join(r1, "A"), os.path.join(r2, "A"))
    check(diff == "", "the classic layout gives the same tree", diff[:2000])
    h.wait_window("res30000")
    menu(h, FILE, "res1001")
    check(h.wait(20) == 0, "Exit ends hvk with 0")
    fx.server.ctl("knob", "function-map-bit6", "on")

    # To the original place, replacing nothing: only the deleted file comes back.
    gone = os.path.join(a, "s1", "f007.txt")
    kept = {}
    for root, dirs, files in os.walk(a):
        for f in files:
            p = os.path.join(root, f)
            if p != gone:
                os.utime(p, (1000000000, 1000000000))
                kept[p] = 1000000000
    with open(gone, "rb") as f:
        gone_data = f.read()
    os.unlink(gone)
    # REPLACE is a user option: it goes into the options file.
    with open(os.path.join(fx.holv, "hvk.opt"), "a") as f:
        f.write("REPLACE no\n")
    h = fx.start()
    sign_on(h)
    open_from_hub(h, "res1010", "res23000")
    mark(h, TREE["rtrv"], "d1")
    h.click("res23000/res23002")
    h.wait_window("res23200")
    h.click("res23200/res23201#0")
    h.click("res23200/res23203")
    texts = box(h)
    check("The retrieve is complete" in texts, "the run to the original place ends with 5024", texts)
    close_progress(h, "res21400")
    check(os.path.exists(gone), "the deleted file comes back")
    with open(gone, "rb") as f:
        check(f.read() == gone_data, "byte for byte")
    changed = [p for p, t in kept.items() if int(os.stat(p).st_mtime) != t]
    check(not changed, "every other file keeps its modification time", str(changed[:5]))
    h.wait_window("res30000")
    menu(h, FILE, "res1001")
    check(h.wait(20) == 0, "Exit ends hvk with 0")


TESTS = {name[5:]: fn for name, fn in globals().items() if name.startswith("test_")}


def start(paths):
    base.HVK, base.HVKSERV, base.CATALOG, base.HVKC, base.SHOTS = paths
    return base.Fixture()


def where_failed(fx, error):
    import traceback
    return "".join(traceback.format_tb(error.__traceback__)[-3:])


def main():
    return hvkdrive.run_case("hvk_rtrvdel_e2e.py", TESTS, start, where_failed)


if __name__ == "__main__":
    sys.exit(main())
