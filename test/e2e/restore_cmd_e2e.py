#!/usr/bin/env python3
# RESTORE and RETRIEVE of hvkc against a stand-in server of their own: what comes back is compared with what was backed up or archived.
import os
import re
import select
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hvkc_e2e as base  # noqa: E402

check = base.check
OLD = 1500000000  # a fixed past time, so that restored times cannot be "now" by accident


def stat_value(out, text):
    m = re.search(text + r":\s+([0-9,]+)", out)
    return int(m.group(1).replace(",", "")) if m else None


def write(path, data, mode=0o644, mtime=OLD):
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)
    os.utime(path, (mtime, mtime))


def make_tree(root):
    """Files with their own modes and times, a hard-link group, symbolic links, a sparse file."""
    os.makedirs(os.path.join(root, "sub", "deep"))
    write(os.path.join(root, "a.txt"), b"alpha\n" * 100, 0o640, OLD + 1)
    write(os.path.join(root, "b.bin"), os.urandom(150000), 0o600, OLD + 2)
    write(os.path.join(root, "exec.sh"), b"#!/bin/sh\necho hi\n", 0o755, OLD + 3)
    write(os.path.join(root, "empty"), b"", 0o444, OLD + 4)
    write(os.path.join(root, "sub", "c.txt"), b"gamma\n", 0o604, OLD + 5)
    write(os.path.join(root, "sub", "deep", "d.txt"), b"delta" * 3000, 0o600, OLD + 6)
    write(os.path.join(root, "sub", "hard1"), b"linked data\n" * 50, 0o640, OLD + 7)
    os.link(os.path.join(root, "sub", "hard1"), os.path.join(root, "hard2"))
    os.link(os.path.join(root, "sub", "hard1"), os.path.join(root, "sub", "deep", "hard3"))
    os.symlink("a.txt", os.path.join(root, "link"))
    os.symlink("../nowhere/at/all", os.path.join(root, "sub", "dangling"))
    with open(os.path.join(root, "sparse"), "wb") as f:
        f.write(b"head")
        f.seek(8 << 20)
        f.write(b"tail")
    os.chmod(os.path.join(root, "sparse"), 0o644)
    os.utime(os.path.join(root, "sparse"), (OLD + 8, OLD + 8))
    if os.geteuid() == 0:
        os.chown(os.path.join(root, "sub", "c.txt"), 1234, 5678)
    os.chmod(os.path.join(root, "sub", "deep"), 0o750)
    for d, t in (("sub/deep", OLD + 20), ("sub", OLD + 21)):
        os.utime(os.path.join(root, d), (t, t))


def tree_facts(root):
    """Relative name -> the facts a restore must give back."""
    facts = {}
    inodes = {}
    for dirpath, dirnames, filenames in os.walk(root):
        for name in dirnames + filenames:
            p = os.path.join(dirpath, name)
            rel = os.path.relpath(p, root)
            st = os.lstat(p)
            if os.path.islink(p):
                facts[rel] = ("link", os.readlink(p))
                continue
            entry = {"mode": oct(st.st_mode), "mtime": int(st.st_mtime)}
            if os.geteuid() == 0:
                entry["owner"] = (st.st_uid, st.st_gid)
            if not os.path.isdir(p):
                entry["size"] = st.st_size
                entry["nlink"] = st.st_nlink
                inodes.setdefault(st.st_ino, []).append(rel)
            facts[rel] = entry
    groups = sorted(sorted(g) for g in inodes.values() if len(g) > 1)
    return facts, groups


def diff_r(a, b):
    p = subprocess.run(["diff", "-r", "--no-dereference", a, b], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT)
    return p.returncode, p.stdout.decode(errors="replace")


def same_tree(src, out, what, output=""):
    rc, text = diff_r(src, out)
    check(rc == 0, what + ": diff -r finds differences", text + output)
    fs, gs = tree_facts(src)
    fo, go = tree_facts(out)
    wrong = ["%s: %s != %s" % (k, fs[k], fo.get(k)) for k in sorted(fs) if fs[k] != fo.get(k)]
    wrong += ["%s: not in the source" % k for k in sorted(fo) if k not in fs]
    check(not wrong, what + ": modes, times, owners or links differ", "\n".join(wrong) + output)
    check(gs == go, what + ": hard-link groups %s, restored %s" % (gs, go), output)


def backed_up_tree(fx):
    src = os.path.join(fx.dir, "src")
    make_tree(src)
    rc, out = fx.run(["incremental", src + "/", "-subdir=yes"], timeout=120)
    check(rc == 0, "incremental exits 0, got %d" % rc, out)
    return src


def classic_server(fx):
    # Without function 6 the server offers no restore without query: the classic path serves.
    check(fx.ctl("knob", "function-map-bit6", "off") == 0, "knob function-map-bit6 off")


def restore(fx, src, out, *options, timeout=120):
    return fx.run(["restore", src + "/*", out + "/", "-subdir=yes"] + list(options),
                  timeout=timeout)


def test_tree(fx):
    classic_server(fx)
    src = backed_up_tree(fx)
    top = os.path.join(fx.dir, "out")
    rc, text = restore(fx, src, top)
    check(rc == 0, "restore exits 0, got %d" % rc, text)
    check("Restoring" in text and "[Done]" in text, "per-object lines shown", text)
    # PRESERVEPATH subtree, the default, keeps the source path's last component.
    check(os.listdir(top) == ["src"], "the tree lands in out/src: %s" % os.listdir(top), text)
    out = os.path.join(top, "src")
    same_tree(src, out, "restored tree", text)
    # Holes stay holes: the 8 MiB file takes no more room than the source's.
    s_blocks = os.lstat(os.path.join(src, "sparse")).st_blocks
    o_blocks = os.lstat(os.path.join(out, "sparse")).st_blocks
    check(o_blocks <= s_blocks + 16, "sparse file kept sparse (%d blocks, source %d)"
          % (o_blocks, s_blocks), text)
    restored = stat_value(text, "objects restored")
    check(restored is not None and restored >= 12, "statistics count the objects (%s)" % restored, text)
    check(not [n for n in os.listdir(out) if n.startswith(".hvkrst.")], "no temporary files left")
    # Output to a pipe: no percentage patterns, no backspaces.
    check("\b" not in text and "%>" not in text, "no progress on a pipe", text)
    # NOBASE drops that component: the destination itself is the tree.
    flat = os.path.join(fx.dir, "flat")
    rc, text = restore(fx, src, flat, "-preservepath=nobase")
    check(rc == 0, "restore -preservepath=nobase exits 0, got %d" % rc, text)
    same_tree(src, flat, "tree restored with nobase", text)


def test_no_query_tree(fx):
    # The server offers the restore without query (its default): the same tree comes back
    # from the stream the server drives.
    src = backed_up_tree(fx)
    top = os.path.join(fx.dir, "out")
    rc, text = restore(fx, src, top)
    check(rc == 0, "restore exits 0, got %d" % rc, text)
    same_tree(src, os.path.join(top, "src"), "tree restored without query", text)
    check(not [n for n in os.listdir(os.path.join(top, "src")) if n.startswith(".hvkrst.")],
          "no temporary files left")


def test_single_file_and_errors(fx):
    classic_server(fx)
    src = backed_up_tree(fx)
    out = os.path.join(fx.dir, "one")
    os.makedirs(out)
    rc, text = fx.run(["restore", os.path.join(src, "sub", "deep", "d.txt"), out + "/"], timeout=60)
    check(rc == 0, "single-file restore exits 0, got %d" % rc, text)
    with open(os.path.join(src, "sub", "deep", "d.txt"), "rb") as a, \
            open(os.path.join(out, "d.txt"), "rb") as b:
        check(a.read() == b.read(), "the single file comes back", text)
    # Another node whose data this node may not see without a rule; it has a policy set.
    check(fx.ctl("node", "add", "OTHER", "otherpw") == 0, "node OTHER added")
    cases = [
        (["restore"], "VEQ1079E"),
        (["restore", src + "/*/a.txt", out + "/"], "VEQ1081E"),
        (["restore", src + "/nothing-like-this*", out + "/"], "VEQ1092E"),
        (["restore", src + "/a.txt", out + "/", "-pitdate=01/01/2020"], "VEQ1093E"),
        (["restore", src + "/*", os.path.join(out, "file.txt")], "VEQ1082E"),
        (["restore", src + "/*", "-fromnode=OTHER"], "VEQ1906E"),
    ]
    # RESTART RESTORE with nothing kept for a restart: 11046 (shown as 1046) and 121.
    rc, text = fx.run(["restart", "restore"], timeout=60)
    check(rc == 121 and "VEQ1046I" in text, "restart restore with none kept, rc %d" % rc, text)
    for args, msg in cases:
        rc, text = fx.run(args, timeout=60)
        check(msg in text, "%s shows %s, rc %d" % (" ".join(args), msg, rc), text)
        if msg != "VEQ1092E":
            check(rc != 0, "%s fails, rc %d" % (" ".join(args), rc), text)


def test_pick(fx):
    classic_server(fx)
    src = backed_up_tree(fx)
    # Cancelled at the pick list: nothing is restored.
    out = os.path.join(fx.dir, "picked")
    os.makedirs(out)
    p = base.Pty(fx, ["restore", src + "/*", out + "/", "-pick"])
    base.expect_n(p, "Command: ", 1)
    p.send(b"q\n")
    rc, text = p.finish(timeout=60)
    check(rc == 0 and os.listdir(out) == [], "a cancelled pick restores nothing, rc %d" % rc, text)
    # Everything chosen and confirmed: the same files as a plain restore of the operand.
    p = base.Pty(fx, ["restore", src + "/*", out + "/", "-pick"])
    base.expect_n(p, "Command: ", 1)
    p.send(b"+\n")
    base.expect_n(p, "Command: ", 2)
    p.send(b"O\n")
    rc, text = p.finish(timeout=120)
    check(rc == 0, "restore of the picked objects exits 0, got %d" % rc, text)
    with open(os.path.join(src, "a.txt"), "rb") as a, \
            open(os.path.join(out, "src", "a.txt"), "rb") as b:
        check(a.read() == b.read(), "a picked file comes back", text)


def test_replace_no_yes(fx):
    classic_server(fx)
    src = backed_up_tree(fx)
    top = os.path.join(fx.dir, "out")
    out = os.path.join(top, "src")
    rc, text = restore(fx, src, top)
    check(rc == 0, "first restore exits 0, got %d" % rc, text)
    local = {"a.txt": b"changed locally\n", "sub/deep/d.txt": b"also changed\n"}
    for name, data in local.items():
        write(os.path.join(out, name), data, 0o600, OLD + 100)
    os.unlink(os.path.join(out, "exec.sh"))
    rc, text = restore(fx, src, top, "-replace=no")
    check(rc == 0, "restore -replace=no exits 0, got %d" % rc, text)
    for name, data in local.items():
        with open(os.path.join(out, name), "rb") as f:
            check(f.read() == data, "%s is not replaced" % name, text)
    # Five-digit message ids are shown without their first digit.
    check("VEQ1134I The file" in text, "the kept files are named (11134)", text)
    check(os.path.exists(os.path.join(out, "exec.sh")), "a missing file is restored", text)
    # YES replaces what is writable; the read-only "empty" is asked about (skipped here, which
    # counts as a failure), ALL replaces it too.
    write(os.path.join(out, "empty"), b"local", 0o444, OLD + 100)
    rc, text = fx.run(["restore", src + "/*", top + "/", "-subdir=yes", "-replace=yes"],
                      stdin=b"3\n", timeout=120)
    check(rc == 4, "restore -replace=yes with one object skipped exits 4, got %d" % rc, text)
    check(text.count("An answer is needed") == 1 and "/src/empty is denied" in text,
          "only the read-only file is asked about", text)
    for name in ("a.txt", "sub/deep/d.txt"):
        check(content(os.path.join(out, name)) == content(os.path.join(src, name)),
              "%s replaced" % name, text)
    check(content(os.path.join(out, "empty")) == b"local", "the skipped file is kept", text)
    rc, text = restore(fx, src, top, "-replace=all")
    check(rc == 0, "restore -replace=all exits 0, got %d" % rc, text)
    same_tree(src, out, "tree after -replace=all", text)


def answer_prompts(fx, src, top, plan):
    """Restores with -replace=prompt on a terminal; plan(i, name) gives the i-th answer."""
    t = base.Pty(fx, ["restore", src + "/*", top + "/", "-replace=prompt"])
    asked = []
    seen = 0
    try:
        while True:
            end = time.time() + 60
            while True:
                text = t.out.decode(errors="replace")
                pos = text.find("Your choice (1-4, or 6 to stop): ", seen)
                if pos >= 0 or time.time() > end:
                    break
                r, _, _ = select.select([t.fd], [], [], 0.2)
                if r:
                    try:
                        chunk = os.read(t.fd, 4096)
                    except OSError:
                        chunk = b""
                    if not chunk:
                        return asked, t.finish()
                    t.out += chunk
                else:
                    pid, _ = os.waitpid(t.pid, os.WNOHANG)
                    if pid == t.pid:
                        os.close(t.fd)
                        return asked, (None, t.out.decode(errors="replace"))
            if pos < 0:
                return asked, t.finish()
            names = re.findall(r"(?:The (?:file|directory) (\S+) exists\.|Access to (\S+) is denied)",
                               text[seen:pos])
            names = ["".join(n) for n in names]
            seen = pos + 10
            name = names[-1] if names else "?"
            answer = plan(len(asked), name)
            asked.append((name, answer))
            t.send(answer.encode() + b"\n")
    except BaseException:
        try:
            os.kill(t.pid, signal.SIGKILL)
        except OSError:
            pass
        raise


def content(path):
    with open(path, "rb") as f:
        return f.read()


def test_replace_prompt(fx):
    classic_server(fx)
    src = backed_up_tree(fx)
    dest = os.path.join(fx.dir, "out")
    out = os.path.join(dest, "src")
    rc, text = restore(fx, src, dest)
    check(rc == 0, "first restore exits 0, got %d" % rc, text)
    top = ["a.txt", "b.bin", "exec.sh", "empty", "sparse"]

    def spoil():
        for name in top:
            os.chmod(os.path.join(out, name), 0o644)
            write(os.path.join(out, name), b"local " + name.encode(), 0o644, OLD + 200)

    def outcome(name):
        return "src" if content(os.path.join(out, name)) == content(os.path.join(src, name)) \
            else "local"

    # 1 replace this, 3 skip this, then 2 replace all: nothing more is asked.
    spoil()
    answers = ["1", "3", "2"]
    asked, (rc, text) = answer_prompts(fx, src, dest, lambda i, n: answers[i] if i < 3 else "6")
    check(len(asked) == 3, "three questions before replace-all, asked %s" % asked, text)
    check(rc == 0, "restore with answers 1, 3, 2 exits 0, got %s" % rc, text)
    skipped = os.path.basename(asked[1][0])
    for name in top:
        want = "local" if name == skipped else "src"
        check(outcome(name) == want, "%s ends %s (answers %s)" % (name, want, asked), text)
    # 4 skip all: every existing file stays as it is.
    spoil()
    asked, (rc, text) = answer_prompts(fx, src, dest, lambda i, n: "4" if i == 0 else "6")
    check(len(asked) == 1 and rc == 0, "skip-all asks once and ends 0: %s, rc %s" % (asked, rc), text)
    check(all(outcome(n) == "local" for n in top), "skip-all keeps every file", text)
    # 6 stop: the command ends at once with the user's stop, files untouched.
    asked, (rc, text) = answer_prompts(fx, src, dest, lambda i, n: "6")
    check(len(asked) == 1, "stop asked once: %s" % asked, text)
    check(rc not in (0, None) and "VEQ1074I" in text, "stop ends non-zero with 1074, rc %s" % rc, text)
    check(all(outcome(n) == "local" for n in top), "stop changes nothing", text)


def backup_and_sleep(fx, src):
    rc, out = fx.run(["incremental", src + "/", "-subdir=yes"], timeout=120)
    check(rc == 0, "incremental exits 0, got %d" % rc, out)
    time.sleep(2.1)


def test_pitdate_and_inactive(fx):
    src = os.path.join(fx.dir, "src")
    os.makedirs(src)
    write(os.path.join(src, "v.txt"), b"version one\n")
    write(os.path.join(src, "gone.txt"), b"deleted later\n")
    backup_and_sleep(fx, src)
    between = time.localtime()
    time.sleep(2.1)
    write(os.path.join(src, "v.txt"), b"version two, longer\n", 0o644, OLD + 50)
    os.unlink(os.path.join(src, "gone.txt"))
    backup_and_sleep(fx, src)
    # A point in time between the two backups gives the first versions back (function 6 on).
    pit = os.path.join(fx.dir, "pit")
    rc, text = fx.run(["restore", src + "/*", pit + "/", "-pitdate=" + time.strftime("%m/%d/%Y", between),
                       "-pittime=" + time.strftime("%H:%M:%S", between)], timeout=60)
    check(rc == 0, "point-in-time restore exits 0, got %d" % rc, text)
    check(content(os.path.join(pit, "src", "v.txt")) == b"version one\n", "the older version", text)
    check(content(os.path.join(pit, "src", "gone.txt")) == b"deleted later\n", "the file deleted since", text)
    classic_server(fx)
    act = os.path.join(fx.dir, "act")
    rc, text = fx.run(["restore", src + "/*", act + "/"], timeout=60)
    check(rc == 0 and not os.path.exists(os.path.join(act, "src", "gone.txt")),
          "active versions only by default, rc %d" % rc, text)
    check(content(os.path.join(act, "src", "v.txt")) == b"version two, longer\n", "the active version", text)
    lat = os.path.join(fx.dir, "lat")
    rc, text = fx.run(["restore", src + "/*", lat + "/", "-inactive", "-latest"], timeout=60)
    check(rc == 0, "restore -inactive -latest exits 0, got %d" % rc, text)
    check(content(os.path.join(lat, "src", "v.txt")) == b"version two, longer\n", "the latest of v.txt", text)
    check(content(os.path.join(lat, "src", "gone.txt")) == b"deleted later\n", "the inactive file too", text)


def test_archive_retrieve(fx):
    classic_server(fx)
    src = os.path.join(fx.dir, "src")
    os.makedirs(os.path.join(src, "sub"))
    write(os.path.join(src, "x.txt"), b"archived as d1\n", 0o640, OLD + 9)
    write(os.path.join(src, "sub", "y.txt"), b"y of d1\n", 0o600, OLD + 10)
    rc, text = fx.run(["archive", src + "/*", "-subdir=yes", "-description=d1"], timeout=60)
    check(rc == 0, "archive d1 exits 0, got %d" % rc, text)
    first, _ = tree_facts(src)
    saved = os.path.join(fx.dir, "saved")
    subprocess.run(["cp", "-a", src, saved], check=True)
    write(os.path.join(src, "x.txt"), b"archived as d2, different\n", 0o644, OLD + 11)
    rc, text = fx.run(["archive", src + "/*", "-subdir=yes", "-description=d2"], timeout=60)
    check(rc == 0, "archive d2 exits 0, got %d" % rc, text)
    out = os.path.join(fx.dir, "out")
    rc, text = fx.run(["retrieve", src + "/*", out + "/", "-subdir=yes", "-description=d1"],
                      timeout=60)
    check(rc == 0, "retrieve d1 exits 0, got %d" % rc, text)
    check("Retrieving" in text, "retrieve lines shown", text)
    rc2, d = diff_r(saved, os.path.join(out, "src"))
    check(rc2 == 0, "the d1 copies come back", d + text)
    got, _ = tree_facts(os.path.join(out, "src"))
    for name in ("x.txt", "sub/y.txt"):
        check(got[name]["mode"] == first[name]["mode"] and got[name]["mtime"] == first[name]["mtime"],
              "%s keeps mode and time: %s vs %s" % (name, got[name], first[name]), text)
    check(stat_value(text, "objects retrieved") is not None, "retrieve statistics", text)


def test_killed_restore(fx):
    classic_server(fx)
    src = os.path.join(fx.dir, "src")
    os.makedirs(src)
    names = ["f%02d.bin" % i for i in range(8)]
    for n in names:
        write(os.path.join(src, n), os.urandom(3 << 20), 0o640, OLD + 30)
    rc, text = fx.run(["incremental", src + "/", "-subdir=yes"], timeout=180)
    check(rc == 0, "incremental exits 0, got %d" % rc, text)
    out = os.path.join(fx.dir, "out")
    os.makedirs(out)
    old = {}
    for n in names[::2]:  # half the files exist with other contents
        old[n] = os.urandom(1 << 20)
        write(os.path.join(out, n), old[n], 0o600, OLD + 40)
    check(fx.ctl("knob", "delay-ms", "15") == 0, "knob delay-ms")
    log = open(os.path.join(fx.dir, "killed.out"), "wb")
    p = subprocess.Popen([base.HVKC, "restore", src + "/*", out + "/", "-replace=yes",
                          "-preservepath=nobase"],
                         stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                         env=fx.env(), cwd=fx.dir)
    # Kill once some objects are complete and others are on the way.
    end = time.time() + 90
    while time.time() < end and p.poll() is None:
        if open(os.path.join(fx.dir, "killed.out"), "rb").read().count(b"[Done]") >= 2:
            break
        time.sleep(0.05)
    time.sleep(0.4)
    running = p.poll() is None
    p.send_signal(signal.SIGKILL)
    p.wait()
    log.close()
    text = open(os.path.join(fx.dir, "killed.out"), "rb").read().decode(errors="replace")
    check(running, "the restore was still running when killed", text)
    for n in names:
        path = os.path.join(out, n)
        if not os.path.exists(path):
            continue
        data = content(path)
        check(data == content(os.path.join(src, n)) or data == old.get(n),
              "%s is either untouched or complete after the kill (%d bytes)" % (n, len(data)), text)
    for n in old:
        check(os.path.exists(os.path.join(out, n)), "an existing file never disappears: %s" % n, text)
    check(fx.ctl("knob", "delay-ms", "0") == 0, "knob delay-ms 0")
    rc, text = fx.run(["restore", src + "/*", out + "/", "-replace=yes", "-preservepath=nobase"],
                      timeout=180)
    check(rc == 0, "the second restore exits 0, got %d" % rc, text)
    rc2, d = diff_r(src, out)
    check(rc2 == 0, "the second restore completes the tree", d + text)
    left = [n for n in os.listdir(out) if n.startswith(".hvkrst.")]
    check(not left, "the dead restore's temporary files are gone: %s" % left, text)


# Names a server may send under the restored directory: (high-level part below it, low-level
# name, None when the object is restored as it stands, else the message number of its refusal
# and a piece of the message's text). "file/" is a regular file of the restored tree.
HOSTILE = [
    (b"../", b"up1", 14038, b"component"),
    (b"../../", b"up2", 14038, b"component"),
    (b"a/../../", b"up3", 14038, b"component"),
    (b"../x/", b"up4", 14038, b"component"),
    (b"a/b/../../../", b"up5", 14038, b"component"),
    (b"./", b"dot1", 14038, b"component"),
    (b"a/./", b"dot2", 14038, b"component"),
    (b"", b"..", 14038, b"component"),
    (b"", b".", 14038, b"component"),
    (b"a//", b"empty", None, None),
    (b"file/", b"under", 14029, b"not a directory"),
    (b"", b"\xc3\xa9t\xc3\xa9", None, None),
    # Longer than 1024 bytes once under the destination: Linux takes it.
    (b"d" * 250 + b"/" + b"e" * 250 + b"/" + b"f" * 250 + b"/", b"l" * 250, None, None),
    (b"", b"...", None, None),
    (b"..x/", b"dots", None, None),
    (b"e\x1bsc/../", b"up6", 14038, b"e\\x1bsc"),
    (b"", b"new\nline", None, None),
    (b"", b"tab\tname", None, None),
    (b"", b"esc\x1b[31m", None, None),
    (b"ctl\x01/", b"x", None, None),
    (b"", b"del\x7f", None, None),
    (b"", b"bad\xff\xfe", None, None),
    (b"", b"x" * 254, None, None),
    (b" /", b" ", None, None),
    (b"~/", b"-rf", None, None),
    (b"a\\b/", b"back\\slash", None, None),
]


REAL = b"real data\n"


def seed_hostile(fx, src):
    """The hostile names as backup versions below src, each with its own data."""
    p = subprocess.run([base.HVKSERV, "ctl", "--store", fx.store, "filespace", "list", "NODE1"],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    fs = None
    for line in p.stdout.decode().splitlines():
        for word in line.split():
            if word.startswith("/") and src.startswith(word.rstrip("/") + "/") and \
                    (fs is None or len(word) > len(fs)):
                fs = word
    check(fs is not None, "the file space of %s" % src, p.stdout.decode())
    hl = (src[len(fs.rstrip("/")):] + "/").encode()
    # The stored form of a backed-up file is the payload every hostile name gets.
    p = subprocess.run([base.HVKSERV, "ctl", "--store", fx.store, "object", "NODE1", "1",
                        hl.decode(), "real.txt"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    check(p.returncode == 0 and p.stdout, "the stored payload of real.txt", p.stderr.decode())
    data = os.path.join(fx.dir, "payload")
    with open(data, "wb") as f:
        f.write(p.stdout)
    for sub, ll, _, _ in HOSTILE:
        r = subprocess.run([base.HVKSERV.encode(), b"ctl", b"--store", fx.store.encode(), b"seed",
                            b"backup", b"NODE1", fs.encode(), hl + sub, ll, b"--inserted",
                            b"2026-01-01 10:00:00", b"--data", data.encode(), b"--size",
                            b"%d" % len(REAL)],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        check(r.returncode == 0, "seeded %r %r" % (sub, ll), r.stdout.decode(errors="replace"))


def hostile_names(fx, classic):
    """Each hostile name is refused for its reason or restored as it stands; the stream stays in
    step, the rest of the tree comes back, and the run ends with the failed-object exit code."""
    src = os.path.join(fx.dir, "src")
    os.makedirs(src)
    write(os.path.join(src, "file"), b"a plain file\n")
    write(os.path.join(src, "real.txt"), REAL)
    rc, text = fx.run(["incremental", src + "/", "-subdir=yes"], timeout=120)
    check(rc == 0, "incremental exits 0, got %d" % rc, text)
    seed_hostile(fx, src)
    # What a sound restore gives: the tree as backed up, and each name it may make.
    want = os.path.join(fx.dir, "want")
    subprocess.run(["cp", "-a", src, want], check=True)
    for sub, ll, msg, _ in HOSTILE:
        if msg is None:
            d = os.path.join(want.encode(), sub)
            os.makedirs(d, exist_ok=True)
            with open(os.path.join(d, ll), "wb") as f:
                f.write(REAL)
    refused = [h for h in HOSTILE if h[2] is not None]
    if classic:
        classic_server(fx)
    for mode, extra in (("prompting", ["-tapeprompt=yes"]), ("quiet", ["-quiet"])):
        top = os.path.join(fx.dir, "out-" + mode)
        start = time.monotonic()
        rc, text = restore(fx, src, top, *extra, timeout=180)
        took = time.monotonic() - start
        raw = text.encode(errors="surrogateescape")
        check(took < 120, "%s: the restore ends (%.1f s), no re-open loop" % (mode, took), text)
        check("re-open" not in text, "%s: the stream stays in step, no re-open" % mode, text)
        check(rc == 4, "%s: the failed-object exit code, got %d" % (mode, rc), text)
        failed = stat_value(text, "objects failed")
        check(failed == len(refused), "%s: %s failed, %d refused" % (mode, failed, len(refused)), text)
        rc2, d = diff_r(want, os.path.join(top, "src"))
        check(rc2 == 0, "%s: the rest is restored as sent" % mode, d + text)
        check(not os.path.exists(os.path.join(fx.dir, "up1")) and
              not os.path.exists(os.path.join(top, "up2")), "%s: nothing outside" % mode, text)
        for sub, ll, msg, why in refused:
            # Message 14038 shows as VEQ4038E.
            lines = [l for l in text.splitlines() if ("VEQ%dE" % (msg - 10000)) in l]
            shown = [l for l in lines if why.decode() in l and ll.decode() in l]
            check(shown, "%s: %r %r refused with VEQ%dE naming %r and the reason" %
                  (mode, sub, ll, msg, ll), text)


def test_hostile_names_no_query(fx):
    hostile_names(fx, False)


def test_hostile_names_classic(fx):
    hostile_names(fx, True)


Y2040 = 2208988800        # 2040-01-01 00:00:00 UTC
Y2100 = 4133894400        # 2100-12-31 00:00:00 UTC
LAST = 0xFFFFFFFF         # 2106-02-07 06:28:15 UTC: the last second the 32-bit fields hold
Y2477 = 16000000000       # beyond them


def test_dates_after_2038(fx):
    src = os.path.join(fx.dir, "dated")
    os.makedirs(os.path.join(src, "d2040"))
    write(os.path.join(src, "f2040.txt"), b"forty\n", mtime=Y2040)
    write(os.path.join(src, "f2100.txt"), b"hundred\n" * 10, mtime=Y2100)
    write(os.path.join(src, "d2040", "last.txt"), b"last\n", mtime=LAST)
    os.utime(os.path.join(src, "d2040"), (Y2040 + 5, Y2040 + 5))
    late = os.path.join(src, "late.txt")
    write(late, b"late\n")
    try:
        os.utime(late, (Y2477, Y2477))
    except OSError:
        os.unlink(late)          # a file system that cannot hold it: the rest still counts
        late = None
    rc, out = fx.run(["incremental", src + "/", "-subdir=yes"], timeout=120)
    check(rc == 0, "incremental exits 0, got %d" % rc, out)
    names = ["f2040.txt", "f2100.txt", "d2040/last.txt", "d2040"] + (["late.txt"] if late else [])
    check(all(re.search(re.escape(os.path.join(src, n)) + r" \[Sent\]", out) for n in names),
          "every object sent", out)
    if late:
        # Beyond 2106: stored as the last second, and said once, naming the file.
        check(out.count("VEQ1827W") == 1 and late in out, "one warning names late.txt", out)
    else:
        check("VEQ1827W" not in out, "no warning without a time out of range", out)
    # Unchanged: nothing is sent again, nothing warned (the comparison is on the stored form).
    rc, out = fx.run(["incremental", src + "/", "-subdir=yes"], timeout=120)
    check(rc == 0 and stat_value(out, "objects backed up") == 0 and "VEQ1827W" not in out,
          "an unchanged incremental sends nothing, rc %d" % rc, out)
    for name, mode in (("classic", "off"), ("no-query", "on")):
        check(fx.ctl("knob", "function-map-bit6", mode) == 0, "knob function-map-bit6 " + mode)
        top = os.path.join(fx.dir, "out-" + name)
        rc, text = restore(fx, src, top)
        check(rc == 0, "%s restore exits 0, got %d" % (name, rc), text)
        dst = os.path.join(top, "dated")
        for rel, want in (("f2040.txt", Y2040), ("f2100.txt", Y2100), ("d2040/last.txt", LAST),
                          ("d2040", Y2040 + 5), ("late.txt", LAST if late else None)):
            if want is None:
                continue
            st = os.stat(os.path.join(dst, rel))
            check(int(st.st_mtime) == want and (rel == "d2040" or int(st.st_atime) == want),
                  "%s: %s restored with mtime %d atime %d, want %d"
                  % (name, rel, int(st.st_mtime), int(st.st_atime), want), text)
    # The server's seeding and dump read the same unsigned field.
    fsid = subprocess.run([base.HVKSERV, "ctl", "--store", fx.store, "filespace", "add", "NODE1",
                           "/seeded"], stdout=subprocess.PIPE).returncode
    check(fsid == 0, "file space /seeded added")
    p = subprocess.run([base.HVKSERV, "ctl", "--store", fx.store, "seed", "backup", "NODE1",
                        "/seeded", "/seeded/", "x.txt", "--inserted", "2026-01-01 00:00:00",
                        "--mtime", "2100-12-31 12:00:00"], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT)
    check(p.returncode == 0, "seeded with a date in 2100", p.stdout.decode(errors="replace"))
    p = subprocess.run([base.HVKSERV, "ctl", "--store", fx.store, "seed", "backup", "NODE1",
                        "/seeded", "/seeded/", "y.txt", "--inserted", "2026-01-01 00:00:00",
                        "--mtime", "2200-01-01 00:00:00"], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT)
    check(p.returncode == 1, "a seed date the field cannot hold is refused",
          p.stdout.decode(errors="replace"))
    p = subprocess.run([base.HVKSERV, "ctl", "--store", fx.store, "dump"], stdout=subprocess.PIPE)
    text = p.stdout.decode(errors="replace")
    check("mtime=2100-12-31 12:00:00" in text, "dump shows the seeded date", text)
    dumped = time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(Y2040))
    check("mtime=" + dumped in text, "dump shows the backed-up 2040 date", text)
    check(not re.search(r"mtime=19[0-6]", text), "no date came back before 1970", text)


def test_nothing_found(fx):
    # A restore that matches nothing reports 1092 and, as the command's own rules give it,
    # ends with 0: nothing failed and nothing is written.
    src = backed_up_tree(fx)
    dest = os.path.join(fx.dir, "none")
    os.makedirs(dest)
    for mode in ("off", "on"):
        check(fx.ctl("knob", "function-map-bit6", mode) == 0, "knob function-map-bit6 " + mode)
        for operand in (src + "/NOSUCHFILE.txt", src + "/nothing-like-this*",
                        src + "/sub/*.none"):
            rc, text = fx.run(["restore", operand, dest + "/", "-subdir=yes"], timeout=60)
            check(rc == 0 and "VEQ1092E" in text and os.listdir(dest) == [],
                  "bit6 %s: %s gives 1092 and 0, rc %d" % (mode, operand, rc), text)


def gui_tree(root):
    """The GUI restore tests' tree: 40 small files in two directories, a large file, an empty
    one, a symbolic link and a hard-link pair whose names lie in different directories."""
    os.makedirs(os.path.join(root, "a", "deep"))
    os.makedirs(os.path.join(root, "b"))
    write(os.path.join(root, "big.bin"), bytes((i * 7 + i // 4096) & 255 for i in range(300000)))
    for i in range(20):
        write(os.path.join(root, "a", "f%d" % i), bytes([97 + i]) * (i * 10), 0o644, OLD + i)
        write(os.path.join(root, "b", "g%d" % i), b"g%d" % i, 0o644, OLD + i)
    write(os.path.join(root, "a", "deep", "x"), b"deep")
    write(os.path.join(root, "empty"), b"")
    write(os.path.join(root, "secret"), b"s", 0o600)
    os.symlink("a/f3", os.path.join(root, "link"))
    os.link(os.path.join(root, "b", "g1"), os.path.join(root, "hard"))


def stream_order(root):
    """The objects below root in the order the stand-in server streams them: directories
    first, then by path and name (bytes)."""
    dirs, others = [], []
    for dirpath, dirnames, filenames in os.walk(root):
        for name in dirnames + filenames:
            p = os.path.join(dirpath, name)
            key = (os.fsencode(dirpath) + b"/", os.fsencode(name))
            (dirs if os.path.isdir(p) and not os.path.islink(p) else others).append((key, p))
    return [p for _, p in sorted(dirs)] + [p for _, p in sorted(others)]


def test_no_query_reopen_drops(fx):
    """A stream cut at many points, re-opened at once by the same command: every object comes
    back whole, the hard-link pair as a pair, and the command reports success only then."""
    with open(os.path.join(fx.dir, "hvk.sys"), "a") as f:
        f.write("COMMRESTARTDURATION 1\nCOMMRESTARTINTERVAL 0\n")
    src = os.path.join(fx.dir, "src")
    gui_tree(src)
    rc, out = fx.run(["incremental", src + "/", "-subdir=yes"], timeout=120)
    check(rc == 0, "incremental exits 0, got %d" % rc, out)
    order = stream_order(src)
    first = min(order.index(os.path.join(src, "hard")), order.index(os.path.join(src, "b", "g1")))
    second = max(order.index(os.path.join(src, "hard")), order.index(os.path.join(src, "b", "g1")))
    # Each cut costs the client's wait for a silent peer: a few points, the pair's among them.
    points = [(1, "after 1"), (2, "after 2"), (5, "after 5"), (7, "after 7"),
              (first, "at the pair's first name"), (second, "at the pair's second name")]
    seen = set()
    points = [(n, what) for n, what in points if not (n in seen or seen.add(n))]
    for i, (n, what) in enumerate(points):
        top = os.path.join(fx.dir, "out%d" % i)
        check(fx.ctl("knob", "nqr-drop-after", str(n)) == 0, "knob nqr-drop-after %d" % n)
        rc, text = restore(fx, src, top)
        what = "cut %s (%d)" % (what, n)
        check("(attempt 1)" in text or "VEQ1551I" in text, what + ": the session was re-opened", text)
        check(rc == 0, what + ": restore exits 0, got %d" % rc, text)
        same_tree(src, os.path.join(top, "src"), what, text)
        failed = stat_value(text, "objects failed")
        check(failed == 0, what + ": objects failed %s" % failed, text)
        check(not [n for n in os.listdir(os.path.join(top, "src")) if n.startswith(".hvkrst.")],
              what + ": no temporary files left")


def damage_stored(fx, name):
    """Flips one byte of the stored payload of the active version of the file called name, in
    the server's pack (the server's read check then fails for that object only)."""
    p = subprocess.run([base.HVKSERV, "ctl", "--store", fx.store, "dump"], stdout=subprocess.PIPE)
    text = p.stdout.decode(errors="replace")
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.split() and line.split()[-1] == name or (" " + name + " ") in line + " ":
            for follow in lines[i + 1:i + 4]:
                m = re.search(r"data=(\S+)@(\d+)", follow)
                if m:
                    pack = os.path.join(fx.store, "data", m.group(1))
                    # Behind the pack's 16-byte object header: the payload's second byte.
                    at = int(m.group(2)) + 17
                    with open(pack, "r+b") as f:
                        f.seek(at)
                        b = f.read(1)
                        f.seek(at)
                        f.write(bytes([b[0] ^ 0x55]))
                    return
    check(False, "a packed version of %s in the dump" % name, text)


def test_damaged_object(fx):
    """One object whose stored copy is damaged fails by name; every other one comes back."""
    src = os.path.join(fx.dir, "src")
    os.makedirs(os.path.join(src, "sub"))
    for i in range(12):
        write(os.path.join(src, "f%02d.txt" % i), b"file %d\n" % i * (40 + i), 0o644, OLD + i)
    write(os.path.join(src, "sub", "s.txt"), b"below\n" * 30)
    os.symlink("f01.txt", os.path.join(src, "link"))
    rc, text = fx.run(["incremental", src + "/", "-subdir=yes"], timeout=120)
    check(rc == 0, "incremental exits 0, got %d" % rc, text)
    damage_stored(fx, "f03.txt")
    want = os.path.join(fx.dir, "want")
    subprocess.run(["cp", "-a", src, want], check=True)
    os.unlink(os.path.join(want, "f03.txt"))
    for mode in ("on", "off"):
        check(fx.ctl("knob", "function-map-bit6", mode) == 0, "knob function-map-bit6 " + mode)
        what = "no-query" if mode == "on" else "classic"
        top = os.path.join(fx.dir, "out-" + what)
        rc, text = restore(fx, src, top)
        check(rc == 4, "%s: the failed-object exit code, got %d" % (what, rc), text)
        shown = [l for l in text.splitlines() if "VEQ4040E" in l and "f03.txt" in l]
        check(shown and "damaged" in shown[0], "%s: f03.txt named as damaged on the server" % what,
              text)
        check("VEQ1028E" not in text and "VEQ1161W" not in text,
              "%s: no unexpected error, the restore completes" % what, text)
        check(stat_value(text, "objects failed") == 1, "%s: one object failed" % what, text)
        rc2, d = diff_r(want, os.path.join(top, "src"))
        check(rc2 == 0, "%s: every other object is restored" % what, d + text)
        check(not os.path.exists(os.path.join(top, "src", "f03.txt")),
              "%s: nothing of the damaged object is left" % what, text)


def test_link_in_destination(fx):
    """A symbolic link in the destination where the backup has a directory: nothing is written
    through it, what lies below it is refused by name, the rest is restored, nothing is asked."""
    src = os.path.join(fx.dir, "src")
    for d in ("lnk", "zdir"):
        os.makedirs(os.path.join(src, d))
    for rel in ("a.txt", "y.txt", "lnk/in.txt", "zdir/z.txt"):
        write(os.path.join(src, rel), rel.encode() + b"\n")
    rc, text = fx.run(["incremental", src + "/", "-subdir=yes"], timeout=120)
    check(rc == 0, "incremental exits 0, got %d" % rc, text)
    outside = os.path.join(fx.dir, "outside")
    os.makedirs(outside)
    for mode in ("on", "off"):
        check(fx.ctl("knob", "function-map-bit6", mode) == 0, "knob function-map-bit6 " + mode)
        what = "no-query" if mode == "on" else "classic"
        top = os.path.join(fx.dir, "dst-" + what)
        os.makedirs(os.path.join(top, "src"))
        link = os.path.join(top, "src", "lnk")
        os.symlink(outside, link)
        rc, text = restore(fx, src, top)
        check(rc == 4, "%s: the failed-object exit code, got %d" % (what, rc), text)
        check(os.listdir(outside) == [], "%s: nothing written through the link" % what, text)
        check(os.path.islink(link) and os.readlink(link) == outside, "%s: the link stays" % what,
              text)
        check("An answer is needed" not in text and "denied" not in text,
              "%s: nothing asked without a terminal" % what, text)
        shown = [l for l in text.splitlines() if "VEQ4029E" in l]
        check(shown and all(link in l for l in shown),
              "%s: each refusal names the path below the link" % what, text)
        check(any(os.path.join(link, "in.txt") in l for l in shown),
              "%s: lnk/in.txt is refused by name" % what, text)
        for rel in ("a.txt", "y.txt", "zdir/z.txt"):
            path = os.path.join(top, "src", rel)
            check(os.path.isfile(path) and content(path) == rel.encode() + b"\n",
                  "%s: %s is restored" % (what, rel), text)
        failed = stat_value(text, "objects failed")
        check(failed == len(shown), "%s: %s failed, %d refused" % (what, failed, len(shown)), text)


def test_nul_in_name(fx):
    """A stored name holding a NUL is refused by both restore paths alike, by name; it is never
    cut into a shorter name."""
    import sqlite3
    src = os.path.join(fx.dir, "src")
    os.makedirs(os.path.join(src, "sub"))
    write(os.path.join(src, "a.txt"), b"a\n")
    write(os.path.join(src, "sub", "nulXcut"), b"named with a NUL\n")
    write(os.path.join(src, "sub", "z.txt"), b"z\n")
    rc, text = fx.run(["incremental", src + "/", "-subdir=yes"], timeout=120)
    check(rc == 0, "incremental exits 0, got %d" % rc, text)
    db = sqlite3.connect(os.path.join(fx.store, "catalog.db"), timeout=30)
    with db:
        n = db.execute("UPDATE object SET ll = ? WHERE ll = ?",
                       (b"nul\x00cut", b"nulXcut")).rowcount
    db.close()
    check(n == 1, "the stored name changed to hold a NUL (%d rows)" % n)
    for mode in ("on", "off"):
        check(fx.ctl("knob", "function-map-bit6", mode) == 0, "knob function-map-bit6 " + mode)
        what = "no-query" if mode == "on" else "classic"
        top = os.path.join(fx.dir, "out-" + what)
        rc, text = restore(fx, src, top)
        check(rc == 4, "%s: the failed-object exit code, got %d" % (what, rc), text)
        shown = [l for l in text.splitlines() if "VEQ4039E" in l and "nul\\x00cut" in l]
        check(shown, "%s: the name is refused with VEQ4039E, its NUL shown" % what, text)
        check(sorted(os.listdir(os.path.join(top, "src", "sub"))) == ["z.txt"],
              "%s: nothing cut to a shorter name: %s" % (what, os.listdir(os.path.join(top, "src", "sub"))),
              text)
        check(content(os.path.join(top, "src", "a.txt")) == b"a\n", "%s: the rest is restored" % what,
              text)
        check(stat_value(text, "objects failed") == 1, "%s: one object failed" % what, text)


def test_restart_after_cut(fx):
    """RESTART RESTORE of a stream cut before any server transaction committed: the files the
    cut restore completed are not asked about, the restore completes, and only then is it no
    longer kept; one that stops at a question stays kept."""
    with open(os.path.join(fx.dir, "hvk.sys"), "a") as f:
        f.write("COMMRESTARTDURATION 0\nCOMMRESTARTINTERVAL 0\n")
    src = os.path.join(fx.dir, "src")
    os.makedirs(src)
    for i in range(30):
        write(os.path.join(src, "f%02d.txt" % i), b"file %d\n" % i * (i + 1), 0o640, OLD + i)
    rc, text = fx.run(["incremental", src + "/", "-subdir=yes"], timeout=120)
    check(rc == 0, "incremental exits 0, got %d" % rc, text)
    top = os.path.join(fx.dir, "out")
    out = os.path.join(top, "src")

    def cut_restore(after):
        check(fx.ctl("knob", "nqr-drop-after", str(after)) == 0, "knob nqr-drop-after")
        rc, text = restore(fx, src, top)
        check(rc != 0, "the cut restore fails, rc %d" % rc, text)
        rc, text = fx.run(["query", "restore"], timeout=60)
        check(src + "/*" in text, "the cut restore is kept", text)
        return text

    def kept():
        rc, text = fx.run(["query", "restore"], timeout=60)
        return src + "/*" in text, text

    # A user's own file ahead in the stream: the restart asks about it, stops at the end of
    # input, and the restore stays kept for another restart.
    cut_restore(10)
    done_before = sorted(n for n in os.listdir(out) if not n.startswith("."))
    check(len(done_before) >= 5, "the cut restore wrote files: %s" % done_before)
    write(os.path.join(out, "f25.txt"), b"the user's own\n", 0o600, OLD + 500)
    rc, text = fx.run(["restart", "restore"], stdin=b"1\n", timeout=120)
    asked = re.findall(r"The file (\S+) exists", text)
    check(asked == [os.path.join(out, "f25.txt")],
          "only the user's file is asked about, asked %s" % asked, text)
    check(rc != 0, "the stopped restart does not succeed, rc %d" % rc, text)
    is_kept, qtext = kept()
    check(is_kept, "a restart stopped at a question stays kept", qtext + text)
    # Once the user's file is gone, the restart completes without a question.
    os.unlink(os.path.join(out, "f25.txt"))
    rc, text = fx.run(["restart", "restore"], stdin=b"1\n", timeout=120)
    check(rc == 0, "the restart completes, rc %d" % rc, text)
    check("An answer is needed" not in text and "exists" not in text,
          "nothing asked about what the earlier runs restored", text)
    rc2, d = diff_r(src, out)
    check(rc2 == 0, "the tree is whole after the restart", d + text)
    is_kept, qtext = kept()
    check(not is_kept, "a completed restart is no longer kept", qtext)


def test_server_fails_mid_restore(fx):
    """A server whose restore ends its session on an internal error at the same place every
    time: the command re-opens once, finds the restarted restore lost again with nothing new,
    and ends promptly with the communication failure and a non-zero exit, on both paths;
    what it restored is whole and nothing cut is left under a name."""
    with open(os.path.join(fx.dir, "hvk.sys"), "a") as f:
        f.write("COMMRESTARTINTERVAL 0\n")
    src = os.path.join(fx.dir, "src")
    os.makedirs(src)
    for i in range(12):
        write(os.path.join(src, "f%02d.bin" % i), os.urandom(40000 + i), 0o640, OLD + i)
    rc, text = fx.run(["incremental", src + "/", "-subdir=yes"], timeout=120)
    check(rc == 0, "incremental exits 0, got %d" % rc, text)
    # (path, objects each answer brings before the error): the restart without query begins
    # at object 0 again (no server transaction committed) and skips what it already has.
    cases = [("no-query", 3), ("no-query", 0), ("classic", 0)]
    for i, (path, after) in enumerate(cases):
        what = "%s, failing after %d objects" % (path, after)
        if path == "classic":
            classic_server(fx)
        check(fx.ctl("knob", "restore-fail-after", str(after), "50") == 0,
              "knob restore-fail-after")
        top = os.path.join(fx.dir, "out%d" % i)
        started = time.time()
        try:
            rc, text = restore(fx, src, top, timeout=60)
        except subprocess.TimeoutExpired as e:
            out = (e.output or b"").decode(errors="replace")
            check(False, what + ": hvkc still running after 60 s", out)
        check(fx.ctl("knob", "restore-fail-after", "off") == 0, "knob restore-fail-after off")
        check(rc != 0, what + ": the restore fails, rc %d" % rc, text)
        check(rc == (-50) & 0xFF, what + ": exit code of a failed communication, got %d" % rc, text)
        check("VEQ1017E" in text and "communication failed" in text,
              what + ": the communication failure is reported", text)
        check(text.count("VEQ1551I") == 1, what + ": re-opened once", text)
        check(time.time() - started < 45, what + ": ended promptly", text)
        out = os.path.join(top, "src")
        names = sorted(os.listdir(out)) if os.path.isdir(out) else []
        check(not [n for n in names if n.startswith(".hvkrst.")], what + ": temporary files left",
              str(names))
        for n in names:
            check(content(os.path.join(out, n)) == content(os.path.join(src, n)),
                  what + ": %s is whole" % n, text)
        check(len(names) == after, what + ": %d files restored, %s" % (after, names), text)


TESTS = {name[5:]: fn for name, fn in globals().items() if name.startswith("test_")}


if __name__ == "__main__":
    sys.exit(base.run_main(TESTS))
