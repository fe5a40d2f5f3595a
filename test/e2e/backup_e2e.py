#!/usr/bin/env python3
# INCREMENTAL, SELECTIVE and ARCHIVE of hvkc against a stand-in server of their own; what the server stores is compared with the files.
import difflib
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hvkc_e2e as base  # noqa: E402

check = base.check


def stat_value(out, msg):
    """The value of a statistics line, by its message number's text."""
    m = re.search(msg + r":\s+([0-9,]+)", out)
    return int(m.group(1).replace(",", "")) if m else None


def make_tree(root):
    os.makedirs(os.path.join(root, "sub", "deep"))
    files = {
        "a.txt": b"alpha\n" * 100,
        "b.bin": os.urandom(70000),
        "sub/c.txt": b"gamma\n",
        "sub/deep/d.txt": b"delta" * 3000,
        "empty": b"",
    }
    for name, data in files.items():
        with open(os.path.join(root, name), "wb") as f:
            f.write(data)
    os.symlink("a.txt", os.path.join(root, "link"))
    with open(os.path.join(root, "sparse"), "wb") as f:
        f.seek(1 << 20)
        f.write(b"end")
    return files


def dump(fx):
    p = subprocess.run([base.HVKSERV, "ctl", "--store", fx.store, "dump"],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return p.stdout.decode(errors="replace")


def stored(fx, hl, ll, version=1, archive=False):
    args = [base.HVKSERV, "ctl", "--store", fx.store, "object", "NODE1", "0", hl, ll,
            "--version", str(version)]
    if archive:
        args.append("--archive")
    p = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return p.returncode, p.stdout


def test_incremental_twice(fx):
    root = os.path.join(fx.dir, "data")
    make_tree(root)
    rc, out = fx.run(["incremental", root + "/", "-subdir=yes"], timeout=60)
    check(rc == 0, "first incremental exits 0, got %d" % rc, out)
    for label in ("Normal File-->", "Directory-->", "Symbolic Link-->"):
        check(label in out, "%s shown" % label, out)
    inspected = stat_value(out, "objects inspected")
    sent = stat_value(out, "objects backed up")
    check(inspected is not None and sent is not None and sent >= 8,
          "statistics of the first run (inspected %s, sent %s)" % (inspected, sent), out)
    check("Elapsed processing time" in out, "elapsed time shown", out)
    # Nothing changed: nothing is sent again.
    rc, out = fx.run(["incremental", root + "/", "-subdir=yes"], timeout=60)
    check(rc == 0 and stat_value(out, "objects backed up") == 0,
          "unchanged tree sends nothing, rc %d" % rc, out)
    # Change one file, delete one, chmod one: one sent, one expired, one updated.
    with open(os.path.join(root, "a.txt"), "ab") as f:
        f.write(b"more\n")
    os.unlink(os.path.join(root, "sub", "c.txt"))
    os.chmod(os.path.join(root, "sub", "deep", "d.txt"), 0o600)
    rc, out = fx.run(["incremental", root + "/", "-subdir=yes"], timeout=60)
    check(rc == 0, "third incremental exits 0, got %d" % rc, out)
    check(stat_value(out, "objects backed up") == 1, "only the changed file is sent", out)
    check(stat_value(out, "objects deleted") == 1, "the deleted file is expired", out)
    check(stat_value(out, "objects updated") == 1, "the chmod is an attribute update", out)
    text = dump(fx)
    check("c.txt" in text, "the expired file's versions are kept inactive", text)
    # A new class for one file by an include statement rebinds it; a new owner (as root) is an
    # attribute update; neither sends data.
    with open(os.path.join(fx.dir, "hvk.sys"), "a") as f:
        f.write("INCLUDE %s/a.txt BIGFILES\n" % root)
    updates = 0
    if os.geteuid() == 0:
        os.chown(os.path.join(root, "b.bin"), 1234, 1234)
        updates = 1
    rc, out = fx.run(["incremental", root + "/", "-subdir=yes"], timeout=60)
    check(rc == 0 and stat_value(out, "objects rebound") == 1 and "Rebinding-->" in out,
          "the class change is a rebind, rc %d" % rc, out)
    check(stat_value(out, "objects updated") == updates and stat_value(out, "objects backed up") == 0,
          "the owner change is an update and nothing is sent", out)


def test_whole_tree_vanished_subdir(fx):
    root = os.path.join(fx.dir, "data")
    make_tree(root)
    rc, out = fx.run(["incremental", root + "/", "-subdir=yes"], timeout=60)
    check(rc == 0, "first incremental exits 0, got %d" % rc, out)
    subprocess.run(["rm", "-rf", os.path.join(root, "sub")])
    rc, out = fx.run(["incremental", root + "/*", "-subdir=yes"], timeout=60)
    check(rc == 0, "second incremental exits 0, got %d" % rc, out)
    # sub, sub/c.txt, sub/deep and sub/deep/d.txt are all expired.
    check(stat_value(out, "objects deleted") == 4, "the vanished subtree is expired whole", out)


def test_vanished_base_of_operand(fx):
    root = os.path.join(fx.dir, "data")
    make_tree(root)
    rc, out = fx.run(["incremental", root + "/", "-subdir=yes"], timeout=60)
    check(rc == 0, "first incremental exits 0, got %d" % rc, out)
    listing = ["query", "backup", root + "/*", "-subdir=yes", "-inactive"]
    before = fx.run(listing, timeout=60)[1].splitlines()[7:]
    subprocess.run(["rm", "-rf", os.path.join(root, "sub")])
    # An operand whose directory is gone locally is refused before anything is compared, and
    # the server's versions stay as they were.
    rc, out = fx.run(["incremental", root + "/sub/*", "-subdir=yes"], timeout=60)
    check(rc == 4 and "VEQ1076E" in out, "refused with 1076 and exit 4, got %d" % rc, out)
    after = fx.run(listing, timeout=60)[1].splitlines()[7:]
    check(after == before and any("/sub/deep/d.txt" in l for l in after),
          "nothing changed on the server", "\n".join(after))


def test_selective_and_archive(fx):
    root = os.path.join(fx.dir, "data")
    files = make_tree(root)
    rc, out = fx.run(["selective", os.path.join(root, "a.txt")], timeout=60)
    # The first backup also sends the parent directories the server does not hold yet.
    check(rc == 0 and re.search(r"Normal File--> +600 .*/data/a.txt", out) is not None,
          "selective of one file sends it, rc %d" % rc, out)
    # A selective backup sends the file again, changed or not.
    rc, out = fx.run(["selective", os.path.join(root, "a.txt")], timeout=60)
    check(rc == 0 and stat_value(out, "objects backed up") == 1, "sent again, rc %d" % rc, out)
    target = os.path.join(root, "sub", "deep", "d.txt")
    rc, out = fx.run(["archive", target, "-description=d1", "-deletefiles"], timeout=60)
    check(rc == 0, "archive with delete exits 0, got %d" % rc, out)
    check(stat_value(out, "objects archived") == 6, "the file and its five parent directories archived", out)
    check(not os.path.exists(target), "the archived file was deleted after the commit", out)
    code, payload = stored(fx, root + "/sub/deep/", "d.txt", archive=True)
    check(code == 0 and len(payload) > len(files["sub/deep/d.txt"]) // 50,
          "the archive copy holds data (%d bytes)" % len(payload))


def test_archive_refuses_wild_description(fx):
    root = os.path.join(fx.dir, "data")
    make_tree(root)
    rc, out = fx.run(["archive", os.path.join(root, "a.txt"), "-description=d*"], timeout=60)
    check(rc != 0 and "VEQ1904" in out, "a wildcard description is refused (924), rc %d" % rc, out)
    check(os.path.exists(os.path.join(root, "a.txt")), "nothing deleted", out)


def whole_filespace_sequence(fx, memory_efficient):
    """A directory made a file space of its own, backed up whole three times with changes between."""
    root = os.path.join(fx.dir, "fs")
    make_tree(root)
    with open(os.path.join(fx.dir, "hvk.sys"), "a") as f:
        f.write("VIRTUALMOUNTPOINT %s\n" % root)
        if memory_efficient:
            f.write("MEMORYEFFICIENTBACKUP yes\n")
    rc, out = fx.run(["incremental", root], timeout=60)
    check(rc == 0, "first whole-file-space incremental exits 0, got %d" % rc, out)
    subprocess.run(["rm", "-rf", os.path.join(root, "sub", "deep")])
    with open(os.path.join(root, "a.txt"), "ab") as f:
        f.write(b"changed\n")
    os.mkdir(os.path.join(root, "new"))
    with open(os.path.join(root, "new", "n.txt"), "wb") as f:
        f.write(b"new file\n")
    rc, out = fx.run(["incremental", root], timeout=60)
    check(rc == 0, "second whole-file-space incremental exits 0, got %d" % rc, out)
    check(stat_value(out, "objects deleted") == 2, "deep and d.txt expired", out)
    rc, out = fx.run(["query", "backup", root + "/*", "-subdir=yes", "-inactive"], timeout=60)
    check(rc == 0, "query exits 0, got %d" % rc, out)
    # The server's versions without their dates and the fixture's own directory name.
    lines = [re.sub(r"\d\d/\d\d/\d\d\s+\d\d:\d\d:\d\d", "DATE", l).replace(fx.dir, "X")
             for l in out.splitlines() if root in l]
    return sorted(lines)


class VerbLogFixture(base.Fixture):
    """The server writes every verb it receives and sends to verbs.log."""

    def _start(self):
        self.verblog = os.path.join(self.dir, "verbs.log")
        self.server, self.port = base.e2ecase.start_server(
            base.HVKSERV, self.store, os.path.join(self.dir, "server.log"),
            ["--verb-log", self.verblog])

    def received(self, name, since=0):
        """How many verbs called name the server received after byte since of the log."""
        with open(self.verblog, "rb") as f:
            f.seek(since)
            text = f.read().decode(errors="replace")
        return len(re.findall(r" recv code=\d+ name=%s " % name, text))

    def log_size(self):
        return os.path.getsize(self.verblog) if os.path.exists(self.verblog) else 0


def directory_operand_sequence(fx, memory_efficient):
    """A directory operand with its subdirectories backed up three times with changes between:
    the server's versions afterwards, and the backup queries of the last (unchanged) run."""
    root = os.path.join(fx.dir, "data")
    make_tree(root)
    for i in range(12):
        os.makedirs(os.path.join(root, "many", "m%02d" % i))
        with open(os.path.join(root, "many", "m%02d" % i, "f"), "wb") as f:
            f.write(b"file %d\n" % i)
    if memory_efficient:
        with open(os.path.join(fx.dir, "hvk.sys"), "a") as f:
            f.write("MEMORYEFFICIENTBACKUP yes\n")
    args = ["incremental", root + "/", "-subdir=yes"]
    rc, out = fx.run(args, timeout=60)
    check(rc == 0, "first incremental exits 0, got %d" % rc, out)
    subprocess.run(["rm", "-rf", os.path.join(root, "sub", "deep"),
                    os.path.join(root, "many", "m03")])
    with open(os.path.join(root, "a.txt"), "ab") as f:
        f.write(b"changed\n")
    with open(os.path.join(root, "many", "m07", "f"), "ab") as f:
        f.write(b"changed\n")
    os.mkdir(os.path.join(root, "new"))
    with open(os.path.join(root, "new", "n.txt"), "wb") as f:
        f.write(b"new file\n")
    rc, out = fx.run(args, timeout=60)
    check(rc == 0, "second incremental exits 0, got %d" % rc, out)
    # deep, d.txt, m03 and its file expired; a.txt, m07/f, new and n.txt sent.
    check(stat_value(out, "objects deleted") == 4 and stat_value(out, "objects backed up") == 4,
          "what vanished is expired and what changed is sent", out)
    since = fx.log_size()
    rc, out = fx.run(args, timeout=60)
    check(rc == 0 and stat_value(out, "objects backed up") == 0 and
          stat_value(out, "objects deleted") == 0, "the unchanged tree sends nothing", out)
    queries = fx.received("BackQry", since)
    rc, out = fx.run(["query", "backup", root + "/*", "-subdir=yes", "-inactive"], timeout=60)
    check(rc == 0, "query exits 0, got %d" % rc, out)
    lines = [re.sub(r"\d\d/\d\d/\d\d\s+\d\d:\d\d:\d\d", "DATE", l).replace(fx.dir, "X")
             for l in out.splitlines() if root in l]
    return sorted(lines), queries


def test_directory_operand_both_inventory_modes(fx):
    """A directory operand's files are loaded for its whole subtree at once (a query for the
    directory and one for everything below it), not one query per directory; the one-directory-
    at-a-time load of MEMORYEFFICIENTBACKUP leaves the same server state."""
    first, at_once = directory_operand_sequence(fx, False)
    other = VerbLogFixture()
    try:
        second, per_dir = directory_operand_sequence(other, True)
    finally:
        other.close()
    check(len(first) >= 20, "the versions are listed", "\n".join(first))
    check(first == second, "both inventory modes leave the same server state",
          "\n".join(first) + "\n--- memory-efficient ---\n" + "\n".join(second))
    # Both modes ask the same for the directories above the operand and for the subtree's
    # directories; for the files, two queries against one per directory (15 of them).
    check(per_dir - at_once == 15 - 2,
          "the files take 2 queries at once and 15 one at a time (%d, %d in all)" %
          (at_once, per_dir))


def test_incremental_by_date(fx):
    root = os.path.join(fx.dir, "fs")
    make_tree(root)
    with open(os.path.join(fx.dir, "hvk.sys"), "a") as f:
        f.write("VIRTUALMOUNTPOINT %s\n" % root)
    rc, out = fx.run(["incremental", root], timeout=60)
    check(rc == 0, "whole-file-space incremental exits 0, got %d" % rc, out)
    time.sleep(2)      # dates have whole seconds: the change must be later than the completion
    with open(os.path.join(root, "sub", "c.txt"), "ab") as f:
        f.write(b"changed\n")
    os.unlink(os.path.join(root, "a.txt"))
    rc, out = fx.run(["incremental", root, "-incrbydate"], timeout=60)
    check(rc == 0 and "VEQ1157I" in out, "incremental by date exits 0, rc %d" % rc, out)
    # The changed file, and the root directory whose entry was removed; nothing else.
    check(stat_value(out, "objects backed up") == 2 and "sub/c.txt [Sent]" in out,
          "only what changed since the last incremental is sent", out)
    check(stat_value(out, "objects deleted") == 0, "a deleted file is not expired by date", out)


def test_whole_filespace_both_inventory_modes(fx):
    first = whole_filespace_sequence(fx, False)
    other = base.Fixture()
    try:
        second = whole_filespace_sequence(other, True)
    finally:
        other.close()
    check(len(first) >= 8, "the versions are listed", "\n".join(first))
    check(first == second, "both inventory modes leave the same server state",
          "\n".join(first) + "\n--- memory-efficient ---\n" + "\n".join(second))


def test_whole_filespace_inventory_cut(fx):
    """The whole file space's files are streamed while its top directory is listed: a
    connection lost in the middle of that stream is recovered by opening the session again (the
    changed file sent once, nothing expired); where the session cannot be opened again the run
    fails with its message, and nothing is sent, expired or reported done."""
    root = os.path.join(fx.dir, "fs")
    os.makedirs(os.path.join(root, "sub"))
    for i in range(150):
        with open(os.path.join(root, "f%03d" % i), "wb") as f:
            f.write(b"file %d\n" % i)
    for i in range(30):
        with open(os.path.join(root, "sub", "g%02d" % i), "wb") as f:
            f.write(b"sub file %d\n" % i)
    with open(os.path.join(fx.dir, "hvk.sys"), "a") as f:
        f.write("VIRTUALMOUNTPOINT %s\nCOMMRESTARTDURATION 1\nCOMMRESTARTINTERVAL 0\n" % root)
    args = ["incremental", root]
    rc, out = fx.run(args, timeout=60)
    check(rc == 0 and stat_value(out, "objects backed up") == 182, "first incremental, rc %d" % rc,
          out)
    before = dump(fx)

    # The two directories come first, in a query of their own: 2 + 100 cuts the files' stream.
    with open(os.path.join(root, "f120"), "ab") as f:
        f.write(b"changed\n")
    check(fx.ctl("knob", "drop-in-inventory", "102") == 0, "knob set")
    rc, out = fx.run(args, timeout=60)
    check(rc == 0 and "VEQ1551I" in out, "the load goes on after the lost session, rc %d" % rc,
          out)
    check(stat_value(out, "objects backed up") == 1 and stat_value(out, "objects deleted") == 0 and
          stat_value(out, "objects inspected") == 182, "only the changed file is sent", out)
    after_cut = dump(fx)

    # Cut again, with no session to be opened again: the run fails.
    with open(os.path.join(root, "sub", "g05"), "ab") as f:
        f.write(b"changed\n")
    sys_file = os.path.join(fx.dir, "hvk.sys")
    with open(sys_file) as f:
        options = f.read()
    with open(sys_file, "w") as f:
        f.write(options.replace("COMMRESTARTDURATION 1", "COMMRESTARTDURATION 0"))
    check(fx.ctl("knob", "drop-in-inventory", "102") == 0, "knob set")
    rc, out = fx.run(args, timeout=60)
    check(rc != 0, "a run that lost its inventory does not exit 0", out)
    check(re.search(r"VEQ\d+E", out) is not None and "VEQ1145I" not in out,
          "the failure is named, no success reported", out)
    check(not stat_value(out, "objects backed up") and not stat_value(out, "objects deleted"),
          "nothing is reported sent or expired", out)
    # The run marked its start on the file space, as any backup does, but not an end.
    # Only the objects: the earlier run's statistics may still be reaching the activity log.
    objects = lambda d: d[d.index("# objects"):].split("\n# ")[0]
    now = dump(fx)
    check(objects(now) == objects(after_cut) and
          before.count(" active ") == after_cut.count(" active "),
          "the server holds the objects it held",
          "\n".join(difflib.unified_diff(objects(after_cut).splitlines(),
                                         objects(now).splitlines(), lineterm="")))
    end_mark = lambda d: re.search(r"backup-end=\S+ \S+", d).group(0)
    check(end_mark(now) == end_mark(after_cut), "no backup end is recorded", now)
    rc, out = fx.run(args, timeout=60)
    check(rc == 0 and stat_value(out, "objects backed up") == 1 and
          stat_value(out, "objects deleted") == 0, "the next run sends the changed file", out)


SKIPPED = 77


class SmallStoreFixture(base.Fixture):
    """The server's store on a tmpfs of a few megabytes, so that it fills up."""

    def _start(self):
        os.makedirs(self.store)
        r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=3m", "tmpfs", self.store],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.mounted = r.returncode == 0
        if not self.mounted:
            print("SKIPPED: no tmpfs can be mounted here (%s)" % r.stdout.decode().strip())
            sys.exit(SKIPPED)
        super()._start()

    def close(self):
        if self.server is not None:
            self.server.send_signal(signal.SIGTERM)
            self.server.wait(timeout=30)
            self.server.stdout.close()
            self.server = None
        if getattr(self, "mounted", False):
            subprocess.run(["umount", self.store])
            self.mounted = False
        super().close()


def server_log(fx):
    with open(os.path.join(fx.dir, "server.log"), errors="replace") as f:
        return f.read()


def test_directory_walk_cut_midway(fx):
    """A directory operand's walk loads the files of its whole subtree at once, or (with
    MEMORYEFFICIENTBACKUP) asks the server once per directory, the next query going out before
    the directory is listed: a session lost early in the walk, and an answer broken in the
    middle of the per-directory walk, are both recovered by opening the session again (in the
    subtree load a broken answer ends the run and the next one catches up); the changed files
    are sent once and nothing else changes."""
    walk_cut_midway(fx, False)
    other = base.Fixture()
    try:
        walk_cut_midway(other, True)
    finally:
        other.close()


def walk_cut_midway(fx, memory_efficient):
    root = os.path.join(fx.dir, "data")
    for i in range(12):
        os.makedirs(os.path.join(root, "d%02d" % i))
        for f in ("f1", "f2"):
            with open(os.path.join(root, "d%02d" % i, f), "wb") as out:
                out.write(b"%s of %d\n" % (f.encode(), i))
    with open(os.path.join(fx.dir, "hvk.sys"), "a") as f:
        f.write("COMMRESTARTDURATION 1\nCOMMRESTARTINTERVAL 0\n")
        if memory_efficient:
            f.write("MEMORYEFFICIENTBACKUP yes\n")
    args = ["incremental", root + "/", "-subdir=yes"]
    rc, out = fx.run(args, timeout=60)
    # The tree's 37 objects and the directories above it.
    check(rc == 0 and stat_value(out, "objects backed up") >= 37, "first incremental, rc %d" % rc,
          out)

    def change(d, f, text):
        with open(os.path.join(root, d, f), "ab") as out:
            out.write(text)

    # Sign-on and the directories' inventory take fewer verbs than this; each directory two.
    change("d10", "f1", b"more\n")
    check(fx.ctl("knob", "drop-after-verbs", "20") == 0, "knob set")
    rc, out = fx.run(args, timeout=60)
    check(rc == 0 and "VEQ1551I" in out, "the walk goes on after the lost session, rc %d" % rc, out)
    check(stat_value(out, "objects backed up") == 1 and stat_value(out, "objects deleted") == 0,
          "only the changed file is sent", out)

    change("d11", "f2", b"again\n")
    if not memory_efficient:
        # The subtree's files come in the load before the walk, so a broken answer can only
        # land there: it ends the run as a protocol error, nothing half-sent, and the next
        # run sends the change.
        check(fx.ctl("knob", "bad-magic", "BackQryRespEnhanced2") == 0, "knob set")
        rc, out = fx.run(args, timeout=60)
        check(rc != 0 and "VEQ1026E" in out and stat_value(out, "objects backed up") == 0,
              "a broken answer in the load ends the run, rc %d" % rc, out)
        fx.ctl("knob", "clear")
        rc, out = fx.run(args, timeout=60)
        check(rc == 0 and stat_value(out, "objects backed up") == 1, "the next run sends the change", out)
    else:
        # Slow answers, and an answer broken while the walk runs.
        check(fx.ctl("knob", "delay-ms", "20") == 0, "knob set")
        signons = server_log(fx).count("sign-on of node")
        p = subprocess.Popen([base.HVKC] + args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             env=fx.env(), cwd=fx.dir)
        # Into the walk: counted from this run's sign-on, not from the start of a process that
        # a loaded machine may be slow to run.
        deadline = time.time() + 30
        while server_log(fx).count("sign-on of node") == signons and time.time() < deadline:
            time.sleep(0.02)
        time.sleep(0.3)
        fx.ctl("knob", "bad-magic", "BackQryRespEnhanced2")
        out = p.communicate(timeout=60)[0].decode(errors="replace")
        check(p.returncode == 0, "the walk ends well after a broken answer, rc %d" % p.returncode, out)
        check(stat_value(out, "objects backed up") == 1 and stat_value(out, "objects deleted") == 0,
              "only the changed file is sent", out)
    fx.ctl("knob", "clear")
    rc, out = fx.run(args, timeout=60)
    check(rc == 0 and stat_value(out, "objects backed up") == 0, "nothing left to send", out)
    for d, f in (("d10", "f1"), ("d11", "f2"), ("d05", "f1")):
        with open(os.path.join(root, d, f), "rb") as src:
            want = src.read()
        code, data = stored(fx, "%s/%s/" % (root, d), f)
        check(code == 0 and data.endswith(want), "%s/%s stored as it is" % (d, f), repr(data[:40]))


def test_full_store(fx):
    # The store fills up in the middle of the backup: the server aborts the transactions it
    # cannot hold; their objects are counted failed and the reason is the server's lack of space.
    root = os.path.join(fx.dir, "data")
    os.makedirs(root)
    for i in range(12):
        with open(os.path.join(root, "f%02d.bin" % i), "wb") as f:
            f.write(os.urandom(512 << 10))
    rc, out = fx.run(["selective", root + "/*", "-subdir=yes"], timeout=180)
    inspected = stat_value(out, "objects inspected")
    sent = stat_value(out, "objects backed up")
    failed = stat_value(out, "objects failed")
    p = subprocess.run([base.HVKSERV, "ctl", "--store", fx.store, "dump"], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT)
    held = len(re.findall(r"^NODE1 fs=\d+ type=\d+ ", p.stdout.decode(), re.M))
    print("inspected %s, backed up %s, failed %s, held by the store %d, rc %d" %
          (inspected, sent, failed, held, rc))
    check(rc != 0, "a backup that lost objects does not exit 0", out)
    check(sent == held, "backed up %s = what the store holds %d" % (sent, held), out)
    # Each object that went to the server is counted once: backed up or failed.
    shown = set(re.findall(r"-->\s+[0-9,]+ (\S+) \[", out))
    check(held < 15 and failed is not None and failed > 0 and sent + failed == len(shown),
          "backed up %s + failed %s = the %d objects sent" % (sent, failed, len(shown)), out)
    check("VEQ1311E" in out, "the server's lack of space is named", out)
    check("VEQ1028E" not in out, "no unexpected system error", out)


def test_full_server_answers(fx):
    """While the store's disk is full the server still signs nodes on and answers queries and
    restores (both paths); a backup is told the server has no space, and nothing of it is
    stored. Once there is room again, the same backup goes through."""
    root = os.path.join(fx.dir, "data")
    os.makedirs(root)
    files = {"f%d" % i: os.urandom(3000 + i) for i in range(4)}
    for name, data in files.items():
        with open(os.path.join(root, name), "wb") as f:
            f.write(data)
    rc, out = fx.run(["selective", root + "/*"], timeout=60)
    check(rc == 0, "the backup before the disk fills up, rc %d" % rc, out)
    filler = os.path.join(fx.store, "filler")
    with open(filler, "wb") as f:
        try:
            while True:
                f.write(b"x" * 65536)
                f.flush()
        except OSError:
            pass
    before = dump(fx)
    rc, out = fx.run(["query", "session"], timeout=60)
    check(rc == 0 and "VEQ1109I" in out, "a sign-on on a full server, rc %d" % rc, out)
    rc, out = fx.run(["query", "backup", root + "/*"], timeout=60)
    check(rc == 0 and all(root + "/" + n in out for n in files), "the query lists the files", out)
    # The restore without query (the server keeps no restart entry then), and the classic one
    # (a knob could not be written now: the client is told to leave the other path alone).
    sys_file = os.path.join(fx.dir, "hvk.sys")
    with open(sys_file) as f:
        options = f.read()
    for path in ("no-query", "classic"):
        if path == "classic":
            with open(sys_file, "a") as f:
                f.write("TESTFLAGS DISABLENQR\n")
        dest = os.path.join(fx.dir, "dest-" + path)
        os.makedirs(dest)
        rc, out = fx.run(["restore", root + "/*", dest + "/"], timeout=60)
        check(rc == 0, "%s restore on a full server, rc %d" % (path, rc), out)
        # The source path's last component is kept (PRESERVEPATH subtree).
        for name, data in files.items():
            with open(os.path.join(dest, "data", name), "rb") as f:
                check(f.read() == data, "%s restored whole (%s)" % (name, path))
    with open(sys_file, "w") as f:
        f.write(options)
    with open(os.path.join(root, "new.bin"), "wb") as f:
        f.write(os.urandom(200000))
    rc, out = fx.run(["selective", root + "/new.bin"], timeout=60)
    check(rc != 0 and "VEQ1311E" in out, "the backup is told there is no space, rc %d" % rc, out)
    check(not stat_value(out, "objects backed up"), "nothing is counted backed up", out)
    objects = lambda d: d[d.index("# objects"):].split("\n# ")[0]
    check("new.bin" not in dump(fx) and objects(dump(fx)) == objects(before),
          "nothing of it is stored", dump(fx))
    os.unlink(filler)
    rc, out = fx.run(["selective", root + "/new.bin"], timeout=60)
    check(rc == 0 and stat_value(out, "objects backed up") == 1, "with room again it is stored",
          out)


def test_unreadable_directory(fx):
    """An ordinary user's backup of a tree holding another user's 0700 directory: the
    directory is reported once, by name and reason, counted failed, and the command ends with
    the exit code of failed objects; the directory's own entry is sent once."""
    if os.geteuid() != 0:
        print("SKIPPED: another user's directory needs root to be made")
        sys.exit(SKIPPED)
    import pwd
    user = pwd.getpwnam("nobody")
    top = os.path.join(fx.dir, "tree")
    os.makedirs(os.path.join(top, "locked", "inner"))
    os.makedirs(os.path.join(top, "open"))
    for rel in ("a.txt", "locked/secret.txt", "locked/inner/deep.txt", "open/b.txt"):
        with open(os.path.join(top, rel), "w") as f:
            f.write(rel)
    for d, _, names in os.walk(top):
        for p in [d] + [os.path.join(d, n) for n in names]:
            os.chown(p, user.pw_uid, user.pw_gid)
    locked = os.path.join(top, "locked")
    os.chown(locked, 0, 0)
    os.chmod(locked, 0o700)
    cmd, env = fx.as_user(user.pw_uid, user.pw_gid)
    cases = [
        # (arguments, the summary line of the operand)
        (["incremental", top + "/", "-subdir=yes"], "VEQ1802E"),
        (["incremental", locked + "/", "-subdir=yes"], "VEQ1802E"),
        (["selective", top + "/", "-subdir=yes"], "VEQ1804E"),
    ]
    for args, summary in cases:
        p = subprocess.run(cmd + args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                           cwd="/", timeout=60)
        out = p.stdout.decode(errors="replace")
        what = " ".join(args[:2])
        check(p.returncode == 4, "%s: exit 4 for a failed object, got %d" % (what, p.returncode),
              out)
        check(out.count("VEQ1229E") == 1 and
              "VEQ1229E The directory %s cannot be read (access denied)" % locked in out,
              "%s: the directory is reported once, by name and reason" % what, out)
        check(summary in out and "VEQ1145I" not in out and "VEQ1331I" not in out,
              "%s: no success is reported" % what, out)
        check(stat_value(out, "objects failed") == 1, "%s: one object failed" % what, out)
        check(len(re.findall(re.escape(locked) + r" \[Sent\]", out)) == 1,
              "%s: the directory's entry is sent once" % what, out)
    check("secret.txt" not in dump(fx) and "deep.txt" not in dump(fx),
          "nothing below the directory is stored", dump(fx))


def test_selective_nothing_matched(fx):
    """A selective backup or archive whose operand matches nothing backs nothing up: it says
    so and does not end with 0; a path that does not exist is named in its message."""
    root = os.path.join(fx.dir, "data")
    make_tree(root)
    cases = [
        # (arguments, exit status, messages shown, text that must not be shown)
        (["selective", root + "/nothing-like-this*"], 4, ["VEQ1092E", "VEQ1804E"], None),
        (["selective", root + "/no-such-file.txt"], 4, ["VEQ1092E", "VEQ1804E"], None),
        (["archive", root + "/nothing-like-this*"], 4, ["VEQ1092E", "VEQ1803E"], None),
        (["selective", "/no/such/x.txt"], 4,
         ["VEQ4006E The path of /no/such/x.txt does not exist."], "EXT4"),
        (["selective", root + "/a.txt", root + "/nothing-like-this*"], 4,
         ["VEQ1331I", "VEQ1092E", "VEQ1804E"], None),
        (["selective", root + "/a.txt"], 0, ["VEQ1331I"], "VEQ1092E"),
    ]
    for args, status, shown, absent in cases:
        rc, out = fx.run(args, timeout=60)
        check(rc == status and all(m in out for m in shown) and (absent is None or absent not in out),
              "%s: want %d and %s, got %d" % (" ".join(args), status, shown, rc), out)


TESTS = {name[5:]: fn for name, fn in globals().items() if name.startswith("test_")}


if __name__ == "__main__":
    small = sys.argv[4:5] in (["full_store"], ["full_server_answers"])
    logged = sys.argv[4:5] == ["directory_operand_both_inventory_modes"]
    sys.exit(base.run_main(TESTS, SmallStoreFixture if small else
                           VerbLogFixture if logged else None))
