#!/usr/bin/env python3
# hvkc QUERY commands against a seeded stand-in server: golden lists, point in time, paging, access rules.
import getpass
import os
import re
import select
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hvkc_e2e  # noqa: E402
from hvkc_e2e import Fixture, Pty, check  # noqa: E402

GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "golden", "query")

# Copy groups that keep everything: the server's retention never removes a seeded version,
# and 10000 is what the client shows as "no limit".
POLICY = """domain STANDARD
policy-set STANDARD
activated 2026-01-01 08:00:00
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
    versions-deleted 10000
    retain-extra 10000
    retain-only 10000
    serialization shared-static
    mode modified
    destination BACKUPPOOL
  archive-group STANDARD
    id 22
    frequency 0
    retention 10000
    serialization shared-static
    mode modified
    destination ARCHIVEPOOL

class BIGFILES
  id 3
  description Large files, kept in their own pool
  space-management automatic
  backup-group STANDARD
    id 31
    frequency 7
    versions 3
    versions-deleted 1
    retain-extra 30
    retain-only 60
    serialization static
    mode absolute
    destination BIGPOOL
"""

# hvkc signs on as the user running the test; a root client sees every owner's objects,
# another user only its own.
OWNER = "ann" if os.getuid() == 0 else getpass.getuser()


class QueryFixture(Fixture):
    """A fixture whose options files carry a fixed domain and include/exclude list."""

    def write_options(self, password):
        super().write_options(password)
        with open(os.path.join(self.dir, "hvk.sys"), "a") as f:
            f.write("INCLUDE /home/.../*.c\nEXCLUDE /home/ann/*.o\n")
        with open(os.path.join(self.dir, "hvk.opt"), "a") as f:
            f.write("DOMAIN /tmp\n")

    def seed(self, *args):
        p = subprocess.run([hvkc_e2e.HVKSERV, "ctl", "--store", self.store] + list(args),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        check(p.returncode == 0, "ctl %s" % " ".join(args), p.stderr.decode())
        return p.stdout.decode().split()[-1] if p.stdout else ""

    def load_policy(self):
        path = os.path.join(self.dir, "policy.txt")
        with open(path, "w") as f:
            f.write(POLICY)
        self.seed("policy", "load", path)

    def run_split(self, args, stdin=b""):
        p = subprocess.run([hvkc_e2e.HVKC] + args, input=stdin, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, env=self.env(), timeout=30, cwd=self.dir)
        return p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")


def shown(out, number, severity):
    """Whether message number was shown: five-digit ids appear without their leading digit."""
    ids = ["VEQ%04d%s" % (number, severity)]
    if number >= 10000:
        ids += ["VEQ%05d%s" % (number, severity), "VEQ%s%s" % (str(number)[1:], severity)]
    return any(i in out for i in ids)


def seed_home(fx):
    """Two file spaces; a.c with three versions (two inactive), a directory and a file below
    it, an object stored through the API, archive copies under two descriptions, two rules."""
    fx.load_policy()
    fx.seed("seed", "filespace", "NODE1", "/home", "--type", "EXT4",
            "--backup-end", "2026-01-10 20:00:00")
    fx.seed("seed", "filespace", "NODE1", "/data", "--type", "XFS")
    o = ["--owner", OWNER]
    fx.seed("seed", "backup", "NODE1", "/home", "/ann/", "a.c", "--inserted", "2026-01-03 09:00:00",
            "--size", "100", *o)
    fx.seed("seed", "backup", "NODE1", "/home", "/ann/", "a.c", "--inserted", "2026-01-05 10:00:00",
            "--size", "1234", *o)
    fx.seed("seed", "backup", "NODE1", "/home", "/ann/", "a.c", "--inserted", "2026-01-07 10:00:00",
            "--size", "1234567", *o)
    # Deleted on the client: no active version left.
    fx.seed("seed", "backup", "NODE1", "/home", "/ann/", "gone.txt", "--inserted",
            "2026-01-04 12:30:00", "--deactivated", "2026-01-08 07:15:00", "--size", "77", *o)
    fx.seed("seed", "backup", "NODE1", "/home", "/ann/", "src", "--dir", "--inserted",
            "2026-01-05 10:00:01", *o)
    fx.seed("seed", "backup", "NODE1", "/home", "/ann/src/", "b.c", "--inserted",
            "2026-01-06 11:00:00", "--size", "99614721", "--api", "--class", "BIGFILES", *o)
    # Two levels down: found by the "/ann/*/" pattern of the SUBDIR query as well.
    fx.seed("seed", "backup", "NODE1", "/home", "/ann/src/deep/", "d.c", "--inserted",
            "2026-01-06 11:30:00", "--size", "4321", *o)
    fx.seed("seed", "backup", "NODE1", "/home", "/bob/", "x.c", "--inserted", "2026-01-06 11:00:00",
            "--size", "5", *o)
    fx.seed("seed", "archive", "NODE1", "/home", "/ann/", "a.c", "--inserted", "2026-01-06 10:00:00",
            "--description", "d1", "--expires", "never", "--size", "12", *o)
    fx.seed("seed", "archive", "NODE1", "/home", "/ann/src/", "b.c", "--inserted",
            "2026-01-06 10:30:00", "--description", "d1", "--expires", "2030-01-01 00:00:00",
            "--size", "1000", *o)
    fx.seed("seed", "archive", "NODE1", "/home", "/ann/", "c.c", "--inserted", "2026-01-06 10:00:00",
            "--description", "d2", "--expires", "never", *o)
    fx.seed("seed", "access", "NODE1", "backup", "BOB", "", "*", "*/", "*")
    fx.seed("seed", "access", "NODE1", "archive", "CAROL", "carol", "/home", "/ann/*/", "*")


def listing(fx, out):
    """What a command printed after the sign-on lines, with the test's own paths and port
    replaced."""
    lines = out.splitlines()
    for i, l in enumerate(lines):
        if "Last access:" in l:
            lines = lines[i + 1:]
            break
    else:
        raise AssertionError("no sign-on in output:\n" + out)
    text = "\n".join(lines) + "\n"
    text = text.replace(fx.dir, "<DIR>")
    return re.sub(r"(tcpport) \S+", r"\1 <PORT>", text)


def compare_golden(name, got):
    path = os.path.join(GOLDEN, name + ".txt")
    if os.environ.get("HV_UPDATE_GOLDEN"):
        with open(path, "w") as f:
            f.write(got)
    with open(path) as f:
        want = f.read()
    if got != want:
        import difflib
        diff = "".join(difflib.unified_diff(want.splitlines(True), got.splitlines(True),
                                            "golden/" + name, "got"))
        raise AssertionError("%s differs from its golden file:\n%s" % (name, diff))


GOLDEN_COMMANDS = [
    ("filespace", ["query", "filespace"]),
    ("backup_subdir_inactive", ["query", "backup", "/home/ann/*", "-subdir=yes", "-inactive"]),
    ("backup_active", ["query", "backup", "/home/ann/*"]),
    ("archive_d1", ["query", "archive", "/home/ann/*", "-description=d1", "-subdir=yes"]),
    ("mgmtclass", ["query", "mgmtclass"]),
    ("mgmtclass_detail", ["query", "mgmtclass", "-detail"]),
    ("access", ["query", "access"]),
    ("options", ["query", "options"]),
    ("inclexcl", ["query", "inclexcl"]),
]


def test_golden_listings(fx):
    seed_home(fx)
    for name, args in GOLDEN_COMMANDS:
        rc, out = fx.run(args)
        check(rc == 0, "%s: exit status %d" % (" ".join(args), rc), out)
        compare_golden(name, listing(fx, out))


def test_point_in_time(fx):
    seed_home(fx)
    # On 01/06 the version of 01/05 was the active one; b.c did not exist before 01/06 11:00.
    rc, out = fx.run(["query", "backup", "/home/ann/*", "-subdir=yes", "-pitdate=01/06/2026",
                      "-pittime=09:00:00"])
    check(rc == 0, "exit status", out)
    got = listing(fx, out)
    check("1,234 " in got and "1,234,567" not in got and "    100 " not in got,
          "only the version active then", got)
    check("b.c" not in got and "d.c" not in got and "/home/ann/src" in got,
          "nothing inserted later", got)
    # gone.txt was active on 01/06, although it is inactive now.
    check(re.search(r"\s77 .* I  /home/ann/gone.txt", got), "the deleted file's version", got)
    # A point in time before everything: nothing at all.
    rc, out, err = fx.run_split(["query", "backup", "/home/ann/*", "-pitdate=01/01/2026"])
    check(rc == 0 and "VEQ1092E" in err and "/home/ann" not in out, "nothing before", out + err)
    # FROMDATE drops what the server sends from before it.
    rc, out = fx.run(["query", "backup", "/home/ann/*", "-inactive", "-fromdate=01/05/2026"])
    got = listing(fx, out)
    check("1,234 " in got and "1,234,567" in got and "    100 " not in got, "from 01/05 on", got)


def test_errors(fx):
    seed_home(fx)
    cases = [
        (["query", "backup"], "VEQ1079E"),
        (["query", "archive"], "VEQ1079E"),
        (["query", "backup", "/nofs/a"], "VEQ1084E"),
        (["query", "archive", "/nofs/a"], "VEQ1083E"),
    ]
    for args, msg in cases:
        rc, out = fx.run(args)
        check(msg in out, "%s shows %s" % (" ".join(args), msg), out)
    # Nothing found: message 1092 on standard error, nothing listed, status 0.
    rc, out, err = fx.run_split(["query", "backup", "/home/nobody/*"])
    check(rc == 0 and "VEQ1092E" in err and "VEQ1092E" not in out, "1092 on stderr", out + err)
    rc, out, err = fx.run_split(["query", "archive", "/home/ann/*", "-description=nosuch"])
    check(rc == 0 and "VEQ1092E" in err, "no archive of that description", out + err)


def test_seed_refusals(fx):
    """ctl seed refuses what would store something the client could not have sent."""
    fx.load_policy()
    fx.seed("seed", "filespace", "NODE1", "/home")
    fx.seed("seed", "backup", "NODE1", "/home", "/a/", "f", "--inserted", "2026-01-05 10:00:00")
    ctl = [hvkc_e2e.HVKSERV, "ctl", "--store", fx.store, "seed"]
    refused = [
        ["backup", "NODE1", "/home", "/a/", "f", "--inserted", "2026-01-04 10:00:00"],  # older
        ["backup", "NODE1", "/home", "/a/", "g", "--inserted", "2026-02-30 10:00:00"],  # no date
        ["backup", "NODE1", "/home", "/a/", "g", "--inserted", "2026-01-05 10:00:00",
         "--deactivated", "2026-01-04 00:00:00"],
        ["backup", "NODE1", "/nofs", "/a/", "g", "--inserted", "2026-01-05 10:00:00"],
        ["backup", "NOBODY", "/home", "/a/", "g", "--inserted", "2026-01-05 10:00:00"],
        ["backup", "NODE1", "/home", "/a", "g", "--inserted", "2026-01-05 10:00:00"],  # no "/"
        ["backup", "NODE1", "/home", "/a/", "g", "--inserted", "2026-01-05 10:00:00", "--class",
         "NOSUCH"],
        ["archive", "NODE1", "/home", "/a/", "g", "--inserted", "2026-01-05 10:00:00",
         "--expires", "2026-01-01 00:00:00"],
        ["filespace", "NODE1", "/home"],  # twice
        ["access", "NODE1", "backup", "NODE1", "", "*", "*/", "*"],  # the node itself
    ]
    for args in refused:
        p = subprocess.run(ctl + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        check(p.returncode == 1 and p.stderr, "refused: %s" % " ".join(args), p.stderr.decode())
    dump = subprocess.run([hvkc_e2e.HVKSERV, "ctl", "--store", fx.store, "dump"],
                          stdout=subprocess.PIPE).stdout.decode()
    check(dump.count("  version id=") == 1, "nothing refused was stored", dump)


def test_loop_queries(fx):
    """Several queries in one LOOP session: each gets the node's file spaces afresh, and a
    FROMNODE query does not leave the next command looking at the other node."""
    seed_home(fx)
    fx.seed("node", "add", "NODE2", "other")
    fx.seed("seed", "filespace", "NODE2", "/srv")
    script = b"q fi\nq fi -fromnode=NODE2\nq ba /home/ann/*\nq restore\nquit\n"
    rc, out = fx.run(["loop"], stdin=script)
    check(rc == 0, "loop ends with status 0", out)
    check(out.count("/home       ") == 1 and "/srv" not in out, "own file spaces only", out)
    check("1,234,567" in out and "/home/ann/a.c" in out, "the backup query after it", out)
    check(shown(out, 11046, "I"), "no restartable restore", out)


def test_filespace_none(fx):
    rc, out = fx.run(["query", "filespace"])
    check(rc == 0 and shown(out, 11318, "I") and "NODE1" in out, "no file spaces: 11318", out)


def test_other_node_needs_rule(fx):
    # NODE2's data is served to NODE1 only through one of NODE2's rules.
    fx.load_policy()
    fx.seed("node", "add", "NODE2", "other")
    fx.seed("seed", "filespace", "NODE2", "/srv", "--type", "EXT4")
    fx.seed("seed", "backup", "NODE2", "/srv", "/www/", "index.html", "--inserted",
            "2026-01-02 03:04:05", "--size", "4096")
    args = ["query", "backup", "/srv/www/*", "-fromnode=NODE2"]
    rc, out = fx.run(args)
    check("index.html" not in out, "no rule: nothing of NODE2", out)
    rc, out = fx.run(["query", "filespace", "-fromnode=NODE2"])
    check("/srv" not in out, "no rule: not even NODE2's file spaces", out)
    fx.seed("seed", "access", "NODE2", "backup", "NODE1", "*", "/srv", "/www/", "*")
    rc, out = fx.run(args)
    check(rc == 0 and re.search(r"4,096 .*  A  /srv/www/index.html", out), "listed with the rule",
          out)
    rc, out = fx.run(["query", "filespace", "-fromnode=NODE2"])
    check(rc == 0 and re.search(r"  1   never .*EXT4 +/srv", out), "NODE2's file space", out)


def test_delete_access(fx):
    fx.load_policy()
    fx.seed("seed", "filespace", "NODE1", "/home")
    for n in ("A", "B", "C", "D", "E"):
        fx.seed("seed", "access", "NODE1", "backup", "USER" + n, "", "/home", "/%s/" % n.lower(), "*")
    rc, out = fx.run(["delete", "access"], stdin=b"9\n")
    check("VEQ1137E" in out and "'9'" in out, "a number outside the list: 1137", out)
    rc, out = fx.run(["delete", "access"], stdin=b"q\n")
    check("VEQ1074I" in out and "VEQ1148I" in out, "q deletes nothing: 1074", out)
    rc, out = fx.run(["delete", "access"], stdin=b"2,5\n")
    check(rc == 0 and "  5   Backup   USERE" in out, "numbered list", out)
    rc, out = fx.run(["query", "access"])
    got = listing(fx, out)
    for n, kept in (("A", True), ("B", False), ("C", True), ("D", True), ("E", False)):
        check(("USER" + n in got) == kept, "rule %s %s" % (n, "kept" if kept else "deleted"), got)


def test_delete_access_many(fx):
    # More rules than the first room for their numbers: the array grows and keeps every id.
    fx.load_policy()
    fx.seed("seed", "filespace", "NODE1", "/home")
    for i in range(1, 151):
        fx.seed("seed", "access", "NODE1", "archive", "N%03d" % i, "", "/home", "/d%03d/" % i, "*")
    rc, out = fx.run(["delete", "access"], stdin=b"150 101 1\n")
    check(rc == 0 and "150   Archive  N150" in out, "all 150 numbered", out[-2000:])
    rc, out = fx.run(["query", "access"])
    got = listing(fx, out)
    for i, kept in ((1, False), (2, True), (100, True), (101, False), (149, True), (150, False)):
        check((" N%03d " % i in got) == kept, "rule %d %s" % (i, "kept" if kept else "deleted"),
              got[-2000:])


def test_filespace_table_pages_pty(fx):
    fx.load_policy()
    for i in range(25):
        fx.seed("seed", "filespace", "NODE1", "/fs%02d" % i, "--type", "EXT4")
    t = Pty(fx, ["query", "filespace", "-scrollprompt=yes", "-scrolllines=10"])
    expect_count(t, PROMPT, 1)
    check(t.out.decode(errors="replace").count("   /fs") == 10, "10 rows, then the prompt",
          t.out.decode(errors="replace"))
    t.send(b"\n")
    expect_count(t, PROMPT, 2)
    t.send(b"q\n")
    rc, out = t.finish()
    check(rc == 0 and out.count("   /fs") == 20 and out.count("File Space Name") == 2 and
          CLEAR in out and "/fs20" not in out, "two pages with headings, then quit", out)


def seed_many(fx, count):
    fx.load_policy()
    fx.seed("seed", "filespace", "NODE1", "/home")
    for i in range(count):
        fx.seed("seed", "backup", "NODE1", "/home", "/many/", "f%02d" % i, "--inserted",
                "2026-01-02 03:04:05", "--size", str(i), "--owner", OWNER)


PAGING = ["query", "backup", "/home/many/*", "-scrollprompt=yes", "-scrolllines=20"]
HEADING = "Mgmt Class A/I File"
PROMPT = "'Q' to quit"
CLEAR = "\033[H\033[2J"


def expect_count(t, text, n, timeout=20):
    """Reads the terminal until text was shown n times."""
    end = time.time() + timeout
    while t.out.decode(errors="replace").count(text) < n:
        left = end - time.time()
        if left <= 0:
            raise AssertionError("%r not shown %d times:\n%s" % (text, n, t.out.decode(errors="replace")))
        r, _, _ = select.select([t.fd], [], [], left)
        if r:
            try:
                chunk = os.read(t.fd, 4096)
            except OSError:
                chunk = b""
            if not chunk:
                raise AssertionError("ended before %r:\n%s" % (text, t.out.decode(errors="replace")))
            t.out += chunk


def test_scroll_prompt_pty(fx):
    seed_many(fx, 45)
    t = Pty(fx, PAGING)
    expect_count(t, PROMPT, 1)
    first = t.out.decode(errors="replace")
    check(first.count("/home/many/f") == 20 and first.count(HEADING) == 1 and CLEAR not in first,
          "20 lines under one heading, no clear before the first page", first)
    t.send(b"\n")
    expect_count(t, PROMPT, 2)
    out = t.out.decode(errors="replace")
    check(out.count("/home/many/f") == 40 and out.count(HEADING) == 2 and out.count(CLEAR) == 1,
          "second page cleared, with its heading, stops after 40", out)
    t.send(b"c\n")
    expect_count(t, "/home/many/f", 45)
    t.finish()
    out = t.out.decode(errors="replace")
    check(out.count(PROMPT) == 2 and out.count(HEADING) == 2 and "VEQ1092E" not in out,
          "the rest without prompt or heading", out)
    check(all(("/home/many/f%02d" % i) in out for i in range(45)), "every object listed", out)


def test_scroll_quit_pty(fx):
    seed_many(fx, 45)
    t = Pty(fx, PAGING)
    t.expect(PROMPT)
    t.send(b"q\n")
    rc, out = t.finish()
    check(shown(out, 11323, "I") and shown(out, 11324, "I") and "f20" not in out,
          "quit after the first page", out)
    check(rc == 255 and "VEQ1074I" in out, "reported as stopped by the user", out)


def test_pipe_does_not_page(fx):
    seed_many(fx, 45)
    rc, out, err = fx.run_split(PAGING)
    check(rc == 0, "exit status", out + err)
    check(PROMPT not in out and CLEAR not in out and out.count(HEADING) == 1,
          "no prompt, no clear, one heading", out)
    check(all(("/home/many/f%02d" % i) in out for i in range(45)), "every object listed", out)


TESTS = {name[5:]: fn for name, fn in globals().items() if name.startswith("test_")}


if __name__ == "__main__":
    sys.exit(hvkc_e2e.run_main(TESTS, QueryFixture))
