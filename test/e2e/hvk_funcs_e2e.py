#!/usr/bin/env python3
# Click-throughs of hvk's file-space delete, policy information and find against a stand-in server of its own: what the windows show and do is checked against hvkserv ctl and hvkc.
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import hvk_e2e as base  # noqa: E402
import hvkdrive  # noqa: E402
from hvk_e2e import check, menu, sign_on, shot, view_row, view_rows, press_at, names_of, states  # noqa: E402

UTILITIES = base.UTILITIES


def hvkc(fx, *args):
    r = subprocess.run([base.HVKC] + list(args) + ["-password=secret"], env=fx.env(), cwd=fx.dir, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT)
    return r.returncode, r.stdout.decode(errors="replace")


def box_texts(h):
    """Answers the message box on top with its first button (Yes, OK); its texts."""
    return base.answer_box(h, "button1")


def box_no(h):
    return base.answer_box(h, "button2")


def listed(fx):
    return fx.server.ctl("filespace", "list", "NODE1").stdout.decode(errors="replace")


def test_filespace_delete(fx):
    for fs in ("/fsA", "/fsB"):
        fx.server.ctl("filespace", "add", "NODE1", fs)
    h = fx.start()
    sign_on(h)
    menu(h, UTILITIES, "res1015")
    dlg = h.wait_window("res2600")
    tree = "res2600/res2601"
    check(names_of(view_rows(h, tree))[1:] == ["/fsA", "/fsB"], "the dialog lists both file spaces",
          str(view_rows(h, tree)))
    check(h.state("res2600/res2602").startswith("sensitive 0"), "Delete waits for a mark", h.state("res2600/res2602"))
    for fs in ("/fsA", "/fsB"):
        press_at(h, view_row(h, tree, fs)["sel"])
    check(h.state("res2600/res2602").startswith("sensitive 1"), "Delete is sensitive", h.state("res2600/res2602"))
    shot(h, "filespace-delete-hvk", dlg)
    h.click("res2600/res2602")
    first = box_texts(h)             # Yes for /fsA
    check(any("/fsA" in t for t in first), "the first question names /fsA", str(first))
    done = box_texts(h)              # 5133
    check(any("/fsA" in t and "deleted" in t for t in done), "5133 names /fsA", str(done))
    second = box_no(h)               # No for /fsB
    check(any("/fsB" in t for t in second), "the second question names /fsB", str(second))
    stopped = box_texts(h)           # 5132
    check(any("kept" in t for t in stopped), "5132 after No", str(stopped))
    h.wait_window("res2600", gone=True)
    out = listed(fx)
    check("/fsB" in out and "/fsA" not in out, "the server keeps /fsB only", out)
    rc, q = hvkc(fx, "query", "filespace")
    check("/fsB" in q and "/fsA" not in q, "hvkc lists /fsB only", q)

    # The server refuses while the node may not delete backup data: 5134, and the file space stays.
    fx.server.ctl("knob", "backup-delete", "2")
    menu(h, UTILITIES, "res1015")
    h.wait_window("res2600")
    press_at(h, view_row(h, tree, "/fsB")["sel"])
    h.click("res2600/res2602")
    box_texts(h)
    refused = box_texts(h)
    check(any("does not allow" in t for t in refused), "5134 for the refusal", str(refused))
    h.wait_window("res2600", gone=True)
    check("/fsB" in listed(fx), "/fsB stays", listed(fx))
    menu(h, base.FILE, "res1001")
    check(h.wait(20) == 0, "Exit ends hvk with 0")


POLICY = """domain OFFICE
policy-set WEEKDAYS
activated 2026-03-04 05:06:07
default-class STANDARD
default-class-id 1
grace-class-id 9
grace-backup-retention 30
grace-archive-retention 365

class STANDARD
  id 2
  description Default management class
  space-management none
  backup-group STANDARD
    id 21
    frequency 0
    versions 10000
    versions-deleted 9999
    retain-extra 30
    retain-only 60
    serialization shared-static
    mode modified
    destination BACKUPPOOL
  archive-group STANDARD
    id 22
    frequency 0
    retention 365
    serialization shared-static
    mode modified
    destination ARCHIVEPOOL

class ARCHONLY
  id 4
  description Archives only
  space-management none
  archive-group STANDARD
    id 42
    frequency 0
    retention 365
    serialization static
    mode modified
    destination ARCHIVEPOOL
"""


def test_policy(fx):
    path = os.path.join(fx.dir, "policy")
    with open(path, "w") as f:
        f.write(POLICY)
    fx.server.ctl("policy", "load", path)
    h = fx.start()
    sign_on(h)
    menu(h, UTILITIES, "res1014")
    win = h.wait_window("res2500")
    texts = h.texts("res2500")
    # The labels; the list's lines are drawn, and the in-process tests read them.
    for want in ("OFFICE", "WEEKDAYS", "STANDARD", "ARCHONLY", "Server: HVKSERV"):
        check(any(want in t for t in texts), "the policy window shows %s" % want, str(texts))
    rc, q = hvkc(fx, "query", "mgmtclass", "-detail")
    for want in ("OFFICE", "WEEKDAYS", "STANDARD", "BACKUPPOOL"):
        check(want in q, "hvkc shows %s too" % want, q)
    shot(h, "policy-info", win)
    # A second open only raises the window (moved off the hub's menu bar first).
    h.xdotool("windowmove", win[2], 700, 500)
    h.idle()
    menu(h, UTILITIES, "res1014")
    check(len([w for w in h.windows() if w[0] == "res2500"]) == 1, "one policy window", str(h.windows()))
    h.click("res2500/res1041")
    h.wait_window("res2500", gone=True)
    menu(h, base.FILE, "res1001")
    check(h.wait(20) == 0, "Exit ends hvk with 0")


def choose_option(h, path, steps):
    """Posts the option menu at path and clicks the entry steps below the chosen one: the posted
    menu puts the chosen entry over the button, the others a text line apart."""
    x, y, w, hgt = h.where(path)
    press_at(h, (x + w - 10, y + hgt // 2))
    time.sleep(0.3)
    line = 21
    press_at(h, (x + 40, y + hgt // 2 + steps * line))
    h.idle()


def find_expected(root, suffix, min_size):
    out = []
    for d, _, files in os.walk(root):
        for f in files:
            p = os.path.join(d, f)
            if f.endswith(suffix) and os.path.getsize(p) >= min_size:
                out.append(p)
    return sorted(out)


def test_find_backup(fx):
    vm = os.path.join(fx.dir, "vm")
    tree_f = os.path.join(vm, "F")
    files = {"a.c": 2000, "b.c": 500, "c.h": 3000, "s1/d.c": 1500, "s1/e.txt": 5000, "s2/f.c": 1024,
             "s2/g.c": 1023}
    for name, size in files.items():
        p = os.path.join(tree_f, name)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(b"y" * size)
    fx.write_options("VIRTUALMOUNTPOINT %s\n" % vm)
    tree = "res20000/res20001"
    h = fx.start()
    sign_on(h)
    base.open_backup(h)
    press_at(h, view_row(h, tree, "Local")["tree"])
    press_at(h, view_row(h, tree, vm)["tree"])
    # F highlighted: the search starts there.
    f = view_row(h, tree, "/F")
    press_at(h, (f["folder"][0] + 30, f["folder"][1]))
    h.click("res20000/res2900")
    dlg = h.wait_window("res2900")
    # Name "ends with" .c (the fourth mode), size at least 1 KB.
    choose_option(h, "res2900/res2902#2", 3)
    h.type_into("res2900/res2902#3", ".c")
    h.type_into("res2900/res2903#3", "1")
    shot(h, "find-dialog-hvk", dlg)
    h.click("res2900/res2910")
    res = h.wait_window("res3200")
    rows = view_rows(h, "res3200/res3200#1")
    got = sorted(os.path.join(vm, "F") + r["name"] for r in rows)
    want = [p for p in find_expected(tree_f, ".c", 1024)]
    check(sorted(os.path.basename(p) for p in want) == sorted(r["name"].lstrip("/") for r in rows),
          "the results list what find lists", "%s\n%s" % (rows, want))
    texts = h.texts("res3200")
    check(any(("%d files" % len(want)) in t for t in texts), "the count label shows %d" % len(want), str(texts))
    shot(h, "find-results-hvk", res)

    # Filter with the same criteria: F's file list keeps a.c alone; the filter button shows every
    # file again.
    files = "res20000/res20002"
    h.click("res3200/res1041")
    h.wait_window("res3200", gone=True)
    h.click("res20000/res2900")
    h.wait_window("res2900")
    h.click("res2900/res2911")
    h.wait_window("res2900", gone=True)
    f = view_row(h, tree, "/F")
    press_at(h, f["folder"])
    check(names_of(view_rows(h, files)) == ["/a.c"], "the filter leaves a.c", str(view_rows(h, files)))
    # The options button bears the same name; the filter button comes second.
    h.click("res20000/res20004#1")
    check(sorted(names_of(view_rows(h, files))) == ["/a.c", "/b.c", "/c.h"], "every file again",
          str(view_rows(h, files)))
    press_at(h, (f["folder"][0] + 30, f["folder"][1]))
    h.click("res20000/res2900")
    h.wait_window("res2900")
    h.click("res2900/res2910")
    res = h.wait_window("res3200")
    rows = view_rows(h, "res3200/res3200#1")
    check(len(rows) == len(want), "the same files found again", str(rows))
    # Marked there: the window's Backup button follows, and the backup sends exactly those files.
    check(h.state("res20000/res20005").startswith("sensitive 0"), "nothing marked yet", h.state("res20000/res20005"))
    for r in rows:
        press_at(h, r["sel"])
    check(h.state("res20000/res20005").startswith("sensitive 1"), "Backup is sensitive after marking",
          h.state("res20000/res20005"))
    h.click("res3200/res1041")
    h.wait_window("res3200", gone=True)
    h.click("res20000/res20005")
    done = base.answer_box(h)
    rc, q = hvkc(fx, "query", "backup", os.path.join(tree_f, "*"), "-subdir=yes")
    listed_files = sorted(l.split()[-1] for l in q.splitlines()
                          if l.split() and l.split()[-1].startswith(tree_f + "/") and not os.path.isdir(l.split()[-1]))
    check(listed_files == want, "the backup sent exactly the files found", "%s\n%s\n%s" % (q, want, done))


TESTS = {name[5:]: fn for name, fn in globals().items() if name.startswith("test_")}


def main():
    return hvkdrive.run_case("hvk_funcs_e2e.py", TESTS, base.start)


if __name__ == "__main__":
    sys.exit(main())
