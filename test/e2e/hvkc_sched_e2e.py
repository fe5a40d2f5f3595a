#!/usr/bin/env python3
# hvkc SCHEDULE against a stand-in server of its own: polling and prompted mode, results, start notices, listing.
import os
import random
import socket
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hvkc_e2e as base  # noqa: E402

check = base.check


class SchedFixture(base.Fixture):
    """The base fixture with a schedule log in the test's directory; the scheduler ends after
    the first schedule it runs (SCHEDCOMPLETEACTION QUIT), so every run of hvkc ends by itself."""

    def __init__(self):
        super().__init__()
        self.log = os.path.join(self.dir, "sched.log")
        self.extra = ["SCHEDLOGNAME %s" % self.log, "SCHEDCOMPLETEACTION QUIT",
                      "ERRORLOGNAME %s" % os.path.join(self.dir, "error.log")]

    def options(self, *lines):
        self.write_options("secret")
        with open(os.path.join(self.dir, "hvk.sys"), "a") as f:
            for line in self.extra + list(lines):
                f.write(line + "\n")

    def ctl_out(self, *args):
        p = subprocess.run([base.HVKSERV, "ctl", "--store", self.store] + list(args),
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        return p.returncode, p.stdout.decode(errors="replace")

    def add(self, name, *args):
        rc, out = self.ctl_out("schedule", "add", "NODE1", name, *args)
        check(rc == 0, "schedule add %s" % name, out)

    def results(self):
        rc, out = self.ctl_out("schedule", "results", "NODE1")
        check(rc == 0, "schedule results", out)
        return {line.split()[1]: line for line in out.splitlines() if line.strip()}

    def sched_log(self):
        try:
            return open(self.log).read()
        except OSError:
            return ""

    def path(self, name):
        return os.path.join(self.dir, name)


def free_port():
    for _ in range(50):
        port = random.randint(20000, 32767)
        s = socket.socket()
        try:
            s.bind(("127.0.0.1", port))
            return port
        except OSError:
            continue
        finally:
            s.close()
    raise RuntimeError("no free port")


def ping_verb(node):
    data = node.encode()
    return struct.pack(">HBBHH", 8 + len(data), 38, 0xA5, 0, len(data)) + data


def send_ping(port, node, source):
    s = socket.socket()
    try:
        s.bind((source, 0))
        s.connect(("127.0.0.1", port))
        s.sendall(ping_verb(node))
    finally:
        s.close()


def wait_for(pred, timeout, what, out_fn):
    end = time.time() + timeout
    while not pred():
        if time.time() > end:
            raise AssertionError("timed out waiting for %s:\n%s" % (what, out_fn()))
        time.sleep(0.1)


def test_polling_command_results(fx):
    # A Command action due now, its own pre-schedule command, and the post-schedule command of
    # the options file; then a command that fails.
    fx.options("POSTSCHEDULECMD \"touch %s\"" % fx.path("post"))
    fx.add("TOUCHIT", "--action", "command", "--objects", "touch %s" % fx.path("marker"),
           "--options", "-PRESCHEDULECMD='touch %s'" % fx.path("pre"), "--unit", "onetime")
    rc, out = fx.run(["schedule"], timeout=60)
    check(rc == 0, "hvkc schedule ends with 0", out)
    for f in ("pre", "marker", "post"):
        check(os.path.exists(fx.path(f)), "%s was made" % f, out)
    for text in ("VEQ1235I", "Schedule Name:         TOUCHIT", "VEQ1238I",
                 "VEQ1282I Running the command: touch %s" % fx.path("marker"),
                 "VEQ1283I The command ended with status 0.", "VEQ1266I", "VEQ1333I", "VEQ1276I"):
        check(text in out, "output shows %r" % text, out)
    log = fx.sched_log()
    for text in ("VEQ1235I", "Querying the server for a pending schedule.", "VEQ1282I",
                 "VEQ1266I Schedule 'TOUCHIT' completed successfully.", "VEQ1276I"):
        check(text in log, "schedule log shows %r" % text, log)
    check(log.splitlines()[0][:2].isdigit(), "log lines start with the date", log)
    res = fx.results()
    check("success=yes result=0" in res.get("TOUCHIT", ""), "server recorded success", str(res))
    check("starts=1" in res["TOUCHIT"], "one start notice", res["TOUCHIT"])

    os.unlink(fx.path("post"))
    fx.add("FAILIT", "--action", "command", "--objects", "exit 3", "--unit", "onetime")
    rc, out = fx.run(["schedule"], timeout=60)
    check(rc == 0, "hvkc schedule ends with 0", out)
    check("VEQ1283I The command ended with status 3." in out, "status shown", out)
    check("VEQ1512E Schedule 'FAILIT' failed with result 3." in out, "failure shown", out)
    check("VEQ1266I" not in out, "no success message", out)
    res = fx.results()
    check("success=no result=3" in res.get("FAILIT", ""), "server recorded the failure", str(res))
    check(os.path.exists(fx.path("post")), "post-schedule command ran after a failure too", out)
    check("Schedule 'FAILIT' failed with result 3." in fx.sched_log(), "failure logged", fx.sched_log())


def test_scheduled_incremental(fx):
    # The server's schedule runs a real backup: the files reach the server, the statistics go to
    # the schedule log, and the result is recorded.
    data = fx.path("data")
    os.makedirs(os.path.join(data, "sub"))
    for name, text in (("a.txt", "alpha\n"), ("sub/b.txt", "beta\n")):
        with open(os.path.join(data, name), "w") as f:
            f.write(text)
    fx.options()
    fx.add("NIGHTLY", "--action", "incremental", "--objects", data + "/",
           "--options", "-subdir=yes", "--unit", "onetime")
    rc, out = fx.run(["schedule"], timeout=90)
    check(rc == 0, "hvkc schedule ends with 0", out)
    check("sub/b.txt [Sent]" in out, "the scheduled incremental sent the files", out)
    log = fx.sched_log()
    check("Total number of objects backed up" in log, "statistics in the schedule log", log)
    res = fx.results()
    check("success=yes result=0" in res.get("NIGHTLY", ""), "server recorded success", str(res))
    p = subprocess.run([base.HVKSERV, "ctl", "--store", fx.store, "object", "NODE1", "0",
                        data + "/sub/", "b.txt"], stdout=subprocess.PIPE)
    check(p.returncode == 0 and len(p.stdout) > 0, "the server holds b.txt's data")


def test_refused_start_notice(fx):
    # A refused start notice: nothing runs and nothing is reported (the completion action still
    # ends this run); the next run finds the schedule pending still and runs it.
    fx.options()
    fx.add("ONCE", "--action", "command", "--objects", "echo run >> %s" % fx.path("runs"),
           "--unit", "onetime")
    check(fx.ctl("knob", "refuse-startop", "on") == 0, "knob set", "")
    rc, out = fx.run(["schedule"], timeout=60)
    check(rc == 0, "hvkc schedule ends with 0", out)
    check("VEQ1814E The server did not accept the start of schedule 'ONCE'." in out, "1814", out)
    check("VEQ1815I" in out, "1815", out)
    check("VEQ1282I" not in out and "VEQ1267I" not in out, "nothing ran or was reported", out)
    check(not os.path.exists(fx.path("runs")), "the command did not run", out)
    check("ONCE" not in fx.results(), "no result on the server", str(fx.results()))
    rc, out = fx.run(["schedule"], timeout=60)
    check(rc == 0 and "VEQ1814E" not in out, "second run", out)
    check(open(fx.path("runs")).read() == "run\n", "the command ran once", out)
    res = fx.results()
    check("starts=1" in res["ONCE"] and "success=yes" in res["ONCE"], "one accepted start", str(res))


def test_mode_disagreement(fx):
    # A schedule the server runs in neither mode: the client says so and waits to retry; an
    # interrupt during that wait ends it.
    fx.options()
    fx.add("NEITHER", "--action", "command", "--objects", "touch %s" % fx.path("marker"),
           "--unit", "onetime", "--mode", "3")
    p = subprocess.Popen([base.HVKC, "schedule"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         env=fx.env(), cwd=fx.dir)
    out = b""
    try:
        end = time.time() + 30
        os.set_blocking(p.stdout.fileno(), False)
        while b"VEQ1029E" not in out and time.time() < end:
            chunk = p.stdout.read()
            if chunk:
                out += chunk
            time.sleep(0.1)
        text = out.decode(errors="replace")
        check("VEQ1819E" in text, "neither mode shown", text)
        check("VEQ1029E" in text, "then the retry message", text)
        p.terminate()
        p.wait(timeout=20)
        rest = p.stdout.read()
        out += rest or b""
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
    check(p.returncode != 0, "interrupted scheduler ends with a failure", out.decode(errors="replace"))
    check(not os.path.exists(fx.path("marker")), "nothing ran", "")
    check("NEITHER" not in fx.results(), "nothing reported", "")


def test_prompted_mode(fx):
    # The client waits for the server's prompt; prompts from another address and for another
    # node are ignored; the server's prompt at the window's start runs the schedule.
    port = free_port()
    fx.options("SCHEDMODE PROMPTED", "TCPCLIENTADDRESS 127.0.0.1", "TCPCLIENTPORT %d" % port)
    fx.add("PROMPTIT", "--action", "command", "--objects", "touch %s" % fx.path("marker"),
           "--unit", "onetime", "--start", "+8s")
    outfile = open(fx.path("hvkc.out"), "wb")
    p = subprocess.Popen([base.HVKC, "schedule"], stdout=outfile, stderr=subprocess.STDOUT,
                         env=fx.env(), cwd=fx.dir)
    out = lambda: open(fx.path("hvkc.out"), errors="replace").read()  # noqa: E731
    try:
        wait_for(lambda: "VEQ1338I" in out(), 20, "the wait for the server", out)
        send_ping(port, "NODE1", "127.0.0.2")
        wait_for(lambda: "VEQ1398W" in out(), 10, "the refused peer", out)
        send_ping(port, "OTHERNODE", "127.0.0.1")
        time.sleep(0.5)
        check(not os.path.exists(fx.path("marker")), "nothing ran before the window", out())
        p.wait(timeout=60)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
        outfile.close()
    text = out()
    check(p.returncode == 0, "hvkc schedule ends with 0", text)
    check(os.path.exists(fx.path("marker")), "the prompt ran the schedule", text)
    check("'127.0.0.2'" in text, "the refused peer is named", text)
    check(text.count("VEQ1235I") == 2, "queried once before and once after the prompt", text)
    log = fx.sched_log()
    check("TCP/IP accepted connection from server." in log, "accepted connection logged", log)
    check("VEQ1398W" in log, "refusal logged", log)
    server_log = open(os.path.join(fx.dir, "server.log")).read()
    check("prompt to 127.0.0.1:%d sent" % port in server_log, "the server prompted", server_log)
    res = fx.results()
    check("success=yes result=0" in res.get("PROMPTIT", ""), "server recorded success", str(res))


def test_prompted_wait_interrupted(fx):
    # An interrupt ends the wait for the server's prompt, and the listener goes with the process.
    port = free_port()
    fx.options("SCHEDMODE PROMPTED", "TCPCLIENTADDRESS 127.0.0.1", "TCPCLIENTPORT %d" % port)
    fx.add("LATER", "--action", "command", "--objects", "touch %s" % fx.path("marker"),
           "--unit", "onetime", "--start", "+30")
    outfile = open(fx.path("hvkc.out"), "wb")
    p = subprocess.Popen([base.HVKC, "schedule"], stdout=outfile, stderr=subprocess.STDOUT,
                         env=fx.env(), cwd=fx.dir)
    out = lambda: open(fx.path("hvkc.out"), errors="replace").read()  # noqa: E731
    try:
        wait_for(lambda: "VEQ1338I" in out(), 20, "the wait for the server", out)
        time.sleep(0.5)
        p.terminate()
        p.wait(timeout=10)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
        outfile.close()
    check(p.returncode != 0, "an interrupted scheduler ends with a failure", out())
    check("VEQ1159" in out() or p.returncode == 255, "ended by its clean-up", out())
    s = socket.socket()
    try:
        check(s.connect_ex(("127.0.0.1", port)) != 0, "nothing listens any more", out())
    finally:
        s.close()
    check(not os.path.exists(fx.path("marker")), "nothing ran", out())


def test_external_timer(fx):
    # With a timer file the scheduler writes its next wake-up and ends instead of sleeping; the
    # next run started with the file's EXECUTE goes straight to the schedule.
    fx.options()
    timer = fx.path("timer")
    fx.add("SOON", "--action", "command", "--objects", "touch %s" % fx.path("marker"),
           "--unit", "onetime", "--start", "+30", "--duration", "2", "--duration-unit", "hours")
    rc, out = fx.run(["schedule", timer], timeout=60)
    check(rc == 0, "hvkc schedule with a timer file", out)
    lines = open(timer).read().split("\n")
    check(lines[0] == "30 EXECUTE", "sleep length and execute-on-wake", str(lines))
    check(lines[1] == "SOON" and lines[2] == "Command", "schedule name and action", str(lines))
    check(lines[3] == "touch %s" % fx.path("marker"), "the objects", str(lines))
    check(not os.path.exists(fx.path("marker")), "nothing ran yet", out)
    check("VEQ1276I" in out and "VEQ1238I" not in out, "ended without running", out)

    fx.add("NOW", "--action", "command", "--objects", "touch %s" % fx.path("now"),
           "--unit", "onetime")
    rc, out = fx.run(["schedule", timer], timeout=60)
    check(rc == 0, "second run", out)
    check(os.path.exists(fx.path("now")), "the pending schedule ran at once", out)
    check("success=yes" in fx.results().get("NOW", ""), "and was reported", str(fx.results()))

    # EXECUTE with nothing pending any more runs and reports nothing.
    check(fx.ctl("schedule", "delete", "NODE1", "SOON") == 0, "schedule deleted", "")
    with open(timer, "w") as f:
        f.write("5 EXECUTE\n")
    rc, out = fx.run(["schedule", timer], timeout=60)
    check(rc == 0 and "VEQ1238I" not in out and "VEQ1267I" not in out, "nothing ran", out)
    check(sorted(fx.results()) == ["NOW"], "no new result", str(fx.results()))
    check(open(timer).read().startswith("720\n"), "the next query in 12 hours", open(timer).read())


def test_log_pruned_after_run(fx):
    # After each executed schedule the schedule log keeps SCHEDLOGRETENTION days; with S the
    # pruned lines go to the save file beside it.
    fx.options("SCHEDLOGRETENTION 3,S")
    old = "01/02/20   10:00:00 an entry of long ago\n"
    with open(fx.log, "w") as f:
        f.write(old)
    fx.add("TOUCHIT", "--action", "command", "--objects", "touch %s" % fx.path("marker"),
           "--unit", "onetime")
    rc, out = fx.run(["schedule"], timeout=60)
    check(rc == 0, "hvkc schedule", out)
    log = fx.sched_log()
    check("of long ago" not in log, "the old entry was pruned", log)
    check("VEQ1282I" in log, "this run's entries stay", log)
    saved = open(fx.path("hvksched.pru")).read()
    check(old in saved, "the pruned entry was saved", saved)


def test_query_schedule(fx):
    fx.options()
    rc, out = fx.run(["query", "schedule"])
    check(rc == 0, "query schedule without schedules", out)
    check("VEQ1273I" in out, "none defined", out)
    fx.add("DAILY", "--action", "incremental", "--objects", "/home /usr", "--options",
           "-subdir=yes", "--description", "Daily backup", "--start", "2030-01-02 03:04:05",
           "--period", "1", "--unit", "days", "--duration", "2", "--duration-unit", "hours",
           "--priority", "3")
    fx.add("WEEKLY", "--action", "command", "--objects", "true", "--start", "2030-01-02 03:04:05",
           "--period", "1", "--unit", "weeks", "--duration", "1", "--duration-unit", "indefinite")
    rc, out = fx.run(["query", "schedule"])
    check(rc == 0, "query schedule", out)
    for text in ("Schedule Name: DAILY", "Description: Daily backup", "Action: Incremental",
                 "Options: -subdir=yes", "Objects: /home /usr", "Priority: 3",
                 "Duration: 2 Hours \n", "Period: 1 Day \n", "Day of Week: Any",
                 "Schedule Name: WEEKLY", "Action: Command", "Duration: Indefinite\n",
                 "Period: 1 Week  \n", "Next Execution: "):
        check(text in out, "listing shows %r" % text, out)
    check(out.index("DAILY") < out.index("WEEKLY"), "in name order", out)


TESTS = {name[5:]: fn for name, fn in globals().items() if name.startswith("test_")}


if __name__ == "__main__":
    sys.exit(base.run_main(TESTS, SchedFixture))
