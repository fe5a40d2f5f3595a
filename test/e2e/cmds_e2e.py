#!/usr/bin/env python3
# DELETE ARCHIVE (with and without the pick list), DELETE FILESPACE, SET ACCESS and MACRO of hvkc against a stand-in server of their own.
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hvkc_e2e as base  # noqa: E402

check = base.check


def shown(out, number, severity):
    """Whether message number was shown: five-digit ids appear without their leading digit."""
    ids = ["VEQ%04d%s" % (number, severity)]
    if number >= 10000:
        ids.append("VEQ%s%s" % (str(number)[1:], severity))
    return any(i in out for i in ids)


def make_files(root, names):
    os.makedirs(root, exist_ok=True)
    for n in names:
        with open(os.path.join(root, n), "wb") as f:
            f.write(n.encode() * 50)


def dump(fx):
    p = subprocess.run([base.HVKSERV, "ctl", "--store", fx.store, "dump"],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return p.stdout.decode(errors="replace")


def archived(fx, root):
    """The names QUERY ARCHIVE lists under root, with their descriptions."""
    rc, out = fx.run(["query", "archive", root + "/*"], timeout=60)
    check(rc == 0, "query archive exits 0, got %d" % rc, out)
    found = []
    for line in out.splitlines():
        m = re.search(re.escape(root) + r"/(\S+) \S+ +(\S+)$", line)
        if m:
            found.append((m.group(1), m.group(2)))
    return sorted(found)


def archive(fx, root, description, names):
    for n in names:
        rc, out = fx.run(["archive", os.path.join(root, n), "-description=" + description],
                         timeout=60)
        check(rc == 0, "archive of %s exits 0, got %d" % (n, rc), out)


def test_delete_archive_noprompt(fx):
    root = os.path.join(fx.dir, "data")
    other = os.path.join(fx.dir, "other")
    make_files(root, ["a.txt", "b.txt"])
    make_files(other, ["keep.txt"])
    archive(fx, root, "d1", ["a.txt", "b.txt"])
    archive(fx, root, "d2", ["a.txt"])          # a second copy of the same file
    archive(fx, other, "d1", ["keep.txt"])
    check(archived(fx, root) == [("a.txt", "d1"), ("a.txt", "d2"), ("b.txt", "d1")],
          "three copies listed", str(archived(fx, root)))
    before = dump(fx)
    rc, out = fx.run(["delete", "archive", root + "/*", "-noprompt"], timeout=60)
    check(rc == 0 and shown(out, 11160, "I"), "deleted without a question, rc %d" % rc, out)
    check(out.count("Deleting-->") == 3 and not shown(out, 11166, "R"),
          "both copies of a.txt and b.txt's copy deleted", out)
    rc, out = fx.run(["query", "archive", root + "/*"], timeout=60)
    check(rc == 0 and shown(out, 1092, "E"), "nothing left to list", out)
    after = dump(fx)
    check(before.count("d2") > after.count("d2") and "keep.txt" in after,
          "the store lost the copies of data/ only", after)
    check(archived(fx, other) == [("keep.txt", "d1")], "the other directory's copy stays")
    # Nothing matches any more: 1092, exit 0.
    rc, out = fx.run(["delete", "archive", root + "/*", "-noprompt"], timeout=60)
    check(rc == 0 and shown(out, 1092, "E") and "Deleting-->" not in out,
          "a second delete finds nothing, rc %d" % rc, out)


def test_delete_archive_declined_and_refused(fx):
    root = os.path.join(fx.dir, "data")
    make_files(root, ["a.txt", "b.txt"])
    archive(fx, root, "d1", ["a.txt", "b.txt"])
    # "No" at the question keeps everything.
    rc, out = fx.run(["delete", "archive", root + "/*"], stdin=b"n\n", timeout=60)
    check(rc == 0 and shown(out, 11316, "I") and shown(out, 1074, "I"),
          "declined, rc %d" % rc, out)
    check(len(archived(fx, root)) == 2, "both copies stay after no")
    # The server says at sign-on that this node may not delete archive copies.
    check(fx.ctl("knob", "archive-delete", "2") == 0, "knob set")
    rc, out = fx.run(["delete", "archive", root + "/*", "-noprompt"], timeout=60)
    check(rc == 1 and shown(out, 1127, "E") and "Deleting-->" not in out,
          "refused before the query, rc %d" % rc, out)
    check(fx.ctl("knob", "archive-delete", "1") == 0, "knob back")
    # The server refuses the deletion itself after the sign-on allowed it: the command fails.
    p = base.Pty(fx, ["delete", "archive", root + "/a.txt"])
    p.expect("(Yes/No)")
    check(fx.ctl("knob", "archive-delete", "2") == 0, "knob set again")
    p.send(b"y\n")
    rc, out = p.finish(timeout=60)
    check(rc != 0 and shown(out, 11161, "W"), "a refused deletion fails, rc %d" % rc, out)
    check(fx.ctl("knob", "archive-delete", "1") == 0, "knob back")
    check(len(archived(fx, root)) == 2, "nothing was deleted")


def test_delete_archive_pick(fx):
    root = os.path.join(fx.dir, "data")
    make_files(root, ["a.txt", "b.txt", "c.txt", "d.txt"])
    archive(fx, root, "d1", ["a.txt", "b.txt", "c.txt", "d.txt"])
    p = base.Pty(fx, ["delete", "archive", root + "/*", "-pick"])
    base.expect_n(p, "Command: ", 1)
    screen = p.out.decode(errors="replace")
    check(re.search(r"     #    Date +Time +Size   Name", screen) is not None,
          "the delete-archive header", screen)
    # Rows are cut to the screen (79 columns on a terminal that does not say).
    check(re.search(r"^ +1\. \| .* +250   /.*/data/a", screen, re.M) is not None,
          "row 1 shows a.txt, not chosen", screen)
    # "1 3" toggles two entries, "2:4+" then chooses a range, "4-" takes one back.
    p.send(b"1 3\n")
    base.expect_n(p, "Command: ", 2)
    p.send(b"2:4+\n")
    base.expect_n(p, "Command: ", 3)
    p.send(b"4-\n")
    base.expect_n(p, "Command: ", 4)
    last = p.out.decode(errors="replace").rsplit("     #    ", 1)[-1]
    marks = re.findall(r"^([ x]) +(\d)\. \| ", last, re.M)
    check(marks == [("x", "1"), ("x", "2"), ("x", "3"), (" ", "4")], "marks %s" % marks, last)
    p.send(b"O\n")
    p.expect("(Yes/No)")
    p.send(b"y\n")
    rc, out = p.finish(timeout=60)
    check(rc == 0 and out.count("Deleting-->") == 3, "three chosen copies deleted, rc %d" % rc, out)
    check(archived(fx, root) == [("d.txt", "d1")], "only the copy not chosen is left",
          str(archived(fx, root)))
    # Cancelling the pick list deletes nothing.
    p = base.Pty(fx, ["delete", "archive", root + "/*", "-pick"])
    base.expect_n(p, "Command: ", 1)
    p.send(b"+\n")
    base.expect_n(p, "Command: ", 2)
    p.send(b"q\n")
    rc, out = p.finish(timeout=60)
    check(rc == 0 and "Deleting-->" not in out, "cancelled, rc %d" % rc, out)
    check(archived(fx, root) == [("d.txt", "d1")], "still there after a cancel")


def filespaces(fx, node="NODE1"):
    p = subprocess.run([base.HVKSERV, "ctl", "--store", fx.store, "filespace", "list", node],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return p.stdout.decode(errors="replace")


def test_delete_filespace(fx):
    for name in ("/alpha", "/beta"):
        check(fx.ctl("filespace", "add", "NODE1", name) == 0, "file space %s added" % name)
    # Quit at the choice: 1074, exit 1, nothing deleted.
    p = base.Pty(fx, ["delete", "filespace"])
    p.expect("or Q to quit: ")
    p.send(b"q\n")
    rc, out = p.finish()
    check(rc == 1 and shown(out, 1074, "I"), "quit exits 1, rc %d" % rc, out)
    # A number outside the table shows it again; "no" at the confirmation deletes nothing.
    p = base.Pty(fx, ["delete", "filespace"])
    p.expect("or Q to quit: ")
    p.send(b"3\n")
    base.expect_n(p, "or Q to quit: ", 2)
    p.send(b"1\n")
    p.expect("(Yes/No)")
    p.send(b"n\n")
    rc, out = p.finish()
    check(rc == 0 and shown(out, 1118, "E") and out.count("File Space Name") == 2,
          "a bad number shows the table again, rc %d" % rc, out)
    check("/alpha" in filespaces(fx) and "/beta" in filespaces(fx), "both kept after no",
          filespaces(fx))
    # Number 2 and yes: /beta goes, /alpha stays.
    p = base.Pty(fx, ["delete", "filespace"])
    p.expect("or Q to quit: ")
    p.send(b"2\n")
    p.expect("(Yes/No)")
    out = p.out.decode(errors="replace")
    check(shown(out, 11317, "W") and "/beta" in out.rsplit("Q to quit", 1)[-1],
          "the confirmation names /beta", out)
    p.send(b"y\n")
    rc, out = p.finish()
    check(rc == 0 and shown(out, 1119, "I") and shown(out, 1121, "I"), "deleted, rc %d" % rc, out)
    left = filespaces(fx)
    check("/alpha" in left and "/beta" not in left, "only /beta is gone", left)
    # While the node may not delete backup data the server refuses (27): 1120 and 1126, and
    # /alpha stays.
    check(fx.ctl("knob", "backup-delete", "2") == 0, "knob set")
    p = base.Pty(fx, ["delete", "filespace"])
    p.expect("or Q to quit: ")
    p.send(b"1\n")
    p.expect("(Yes/No)")
    p.send(b"y\n")
    rc, out = p.finish()
    check(rc != 0 and shown(out, 1120, "E") and shown(out, 1126, "E"), "refused with 1120 and 1126, rc %d" % rc,
          out)
    check("/alpha" in filespaces(fx), "/alpha stays after the refusal", filespaces(fx))
    check(fx.ctl("knob", "backup-delete", "1") == 0, "knob back")
    # An ordinary user (no stored-password right, no virtual node name) is refused before
    # any server contact.
    if os.geteuid() == 0 and shutil.which("setpriv"):
        command, env = fx.as_user(65534, 65534)
        with open(os.path.join(fx.dir, "server.log"), "rb") as f:
            sessions = f.read().count(b"connection from")
        p = subprocess.run(command + ["delete", "filespace"], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, env=env, cwd="/", timeout=60)
        out = p.stdout.decode(errors="replace")
        check(p.returncode == 1 and shown(out, 1507, "E"), "refused with 1507, rc %d" %
              p.returncode, out)
        with open(os.path.join(fx.dir, "server.log"), "rb") as f:
            check(f.read().count(b"connection from") == sessions, "no session was opened")
        check("/alpha" in filespaces(fx), "nothing deleted by the ordinary user")


def node2_dir(fx):
    """HVK_DIR of NODE2: the catalogue and an options file of its own."""
    d = os.path.join(fx.dir, "node2")
    os.makedirs(d, exist_ok=True)
    if not os.path.exists(os.path.join(d, "en_US")):
        os.symlink(os.path.join(base.CATALOG, "en_US"), os.path.join(d, "en_US"))
    with open(os.path.join(d, "hvk.sys"), "w") as f:
        f.write("SERVERNAME TEST\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT %d\n" % fx.port)
        f.write("NODENAME NODE2\nPASSWORDACCESS prompt\nPASSWORD pw2\n")
    shutil.copy(os.path.join(fx.dir, "hvk.opt"), os.path.join(d, "hvk.opt"))
    return d


def run_node2(fx, args, timeout=60):
    d = node2_dir(fx)
    env = fx.env()
    env["HVK_DIR"] = d
    env["HVK_CONFIG"] = os.path.join(d, "hvk.opt")
    p = subprocess.run([base.HVKC] + args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                       env=env, timeout=timeout, cwd=d)
    return p.returncode, p.stdout.decode(errors="replace")


def test_set_access(fx):
    root = os.path.join(fx.dir, "data")
    make_files(root, ["a.txt", "b.txt"])
    make_files(os.path.join(fx.dir, "private"), ["p.txt"])
    rc, out = fx.run(["selective", root + "/*", os.path.join(fx.dir, "private", "p.txt")],
                     timeout=60)
    check(rc == 0, "selective exits 0, got %d" % rc, out)
    check(fx.ctl("node", "add", "NODE2", "pw2") == 0, "NODE2 added")
    listing = ["query", "backup", root + "/*", "-fromnode=NODE1"]
    rc, out = run_node2(fx, listing)
    check("a.txt" not in out, "no rule: NODE2 sees nothing of NODE1", out)

    for args, msg in ((["set", "access", "x", root + "/*", "NODE2"], 1140),
                      (["set", "access", "backup", root + "/*"], 1140),
                      (["set", "access", "backup", root + "/none/*", "NODE2"], 1100),
                      (["set", "access", "archive", root + "/*", "NODE2"], 1099),
                      (["set", "access", "backup", root + "/*", "NODE1"], 1132)):
        rc, out = fx.run(args, timeout=60)
        check(rc == 1 and shown(out, msg, "E"), "%s refused with %d, rc %d" % (args, msg, rc),
              out)
    rc, out = fx.run(["set", "access", "backup", root + "/*", "NODE2"], timeout=60)
    check(rc == 0 and shown(out, 1148, "I"), "rule set, rc %d" % rc, out)
    rc, out = fx.run(["set", "access", "b", root + "/a.txt", "NODE3", "root"], timeout=60)
    check(rc == 0, "rule for root set, rc %d" % rc, out)
    rc, out = fx.run(["query", "access"], timeout=60)
    check(re.search(r"Backup +NODE2 +\* +" + re.escape(root) + r"/\*", out) is not None,
          "the rule for all users of NODE2 is listed", out)
    check(re.search(r"Backup +NODE3 +root +" + re.escape(root) + r"/a\.txt", out) is not None,
          "the superuser's rule is shown as root", out)

    rc, out = run_node2(fx, listing)
    check(rc == 0 and "/data/a.txt" in out and "/data/b.txt" in out,
          "NODE2 lists NODE1's files through the rule, rc %d" % rc, out)
    rc, out = run_node2(fx, ["query", "backup", os.path.join(fx.dir, "private", "*"),
                             "-fromnode=NODE1"])
    check("p.txt" not in out, "the rule opens nothing else", out)
    dest = os.path.join(fx.dir, "node2", "out") + "/"
    rc, out = run_node2(fx, ["restore", root + "/*", dest, "-fromnode=NODE1"])
    check(rc == 0, "NODE2 restores NODE1's files with -fromnode, rc %d" % rc, out)
    # The source directory's last component is kept below the destination.
    for n in ("a.txt", "b.txt"):
        got = os.path.join(dest, "data", n)
        check(os.path.exists(got), "%s restored" % got, out)
        with open(got, "rb") as f, open(os.path.join(root, n), "rb") as g:
            check(f.read() == g.read(), "%s restored by NODE2 matches" % n)


def test_macro(fx):
    # m0 calls m1 ... each file shows the session and calls the next: ten files run, the
    # eleventh call is refused.
    for i in range(12):
        with open(os.path.join(fx.dir, "m%d.mac" % i), "w") as f:
            f.write("query session\n")
            f.write("macro %s\n" % os.path.join(fx.dir, "m%d.mac" % (i + 1)))
            f.write("query tracestatus\n" if i == 0 else "")
    p = subprocess.run([base.HVKC, "macro", os.path.join(fx.dir, "m0.mac")],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=fx.env(), timeout=60,
                       cwd=fx.dir)
    out, err = p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")
    check(p.returncode == 0, "macro exits 0, got %d" % p.returncode, out + err)
    check(out.count("Session facts") == 10, "ten nested files ran (%d)" % out.count("Session facts"),
          out)
    check(shown(err, 1145, "E") and err.count("VEQ1145E") == 1, "the eleventh is refused", err)
    # After the inner files end, the outermost goes on with its last line.
    check(out.rfind("query tracestatus") > out.rfind("Session facts"),
          "control returns to the calling file", out)
    rc, out = fx.run(["macro", os.path.join(fx.dir, "missing.mac")])
    check(shown(out, 1146, "E") and "missing.mac" in out, "a missing file: 1146", out)
    # MACRO from LOOP input: the file's commands run, then the loop reads on.
    with open(os.path.join(fx.dir, "one.mac"), "w") as f:
        f.write("query session\n")
    rc, out = fx.run(["loop"], stdin=("macro %s\nquery session\nquit\n" %
                                      os.path.join(fx.dir, "one.mac")).encode())
    check(rc == 0 and out.count("Session facts") == 2, "macro inside LOOP, rc %d" % rc, out)


def test_cancel_restart_none(fx):
    # Without a restartable restore on the server both commands say so and end with 121.
    for args in (["cancel", "restore"], ["restart", "restore"]):
        rc, out = fx.run(args, timeout=60)
        check(rc == 121 and shown(out, 11046, "I"), "%s: 11046 and 121, rc %d" % (args, rc), out)


TESTS = {name[5:]: fn for name, fn in globals().items() if name.startswith("test_")}


if __name__ == "__main__":
    sys.exit(base.run_main(TESTS))
