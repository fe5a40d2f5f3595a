# The command line shared by the e2e scripts: the programs and directories they are given, then one case run on a fixture of its own.
import os
import sys


def run_case(argv, names, tests, make_fixture, take_paths):
    """argv holds the values named by names (programs and directories), then the case's name.
    take_paths(values) stores them for the script; the case runs on make_fixture(), closed
    afterwards, and a failure shows its message and the end of the fixture's server log.
    0 passed, 1 failed, 2 misused."""
    n = len(names)
    if len(argv) != n + 2 or argv[n + 1] not in tests:
        sys.stderr.write("usage: %s %s {%s}\n" % (os.path.basename(argv[0]), " ".join(names),
                                                  ",".join(tests)))
        return 2
    take_paths(argv[1:n + 1])
    fx = make_fixture()
    try:
        tests[argv[n + 1]](fx)
    except AssertionError as e:
        sys.stderr.write("FAILED: %s\n--- server log ---\n" % e)
        try:
            with open(os.path.join(fx.dir, "server.log")) as f:
                sys.stderr.write(f.read()[-20000:])
        except OSError:
            pass
        return 1
    finally:
        fx.close()
    print("ok")
    return 0


def start_server(hvkserv, store, log_path, extra=()):
    """hvkserv run on store, its log appended to log_path, on a free port that the client's
    TCPPORT can name (1000-32767 only, so the port is picked here, not by the server):
    (process, port)."""
    import random
    import subprocess
    for _ in range(40):
        port = random.randint(20000, 32767)
        with open(log_path, "ab") as log:
            proc = subprocess.Popen([hvkserv, "run", "--store", store, "--port", str(port)] + list(extra),
                                    stdout=subprocess.PIPE, stderr=log)
        if proc.stdout.readline().decode().startswith("port "):
            return proc, port
        proc.wait()
        proc.stdout.close()
    raise RuntimeError("the stand-in server did not start")


def stop_server(proc):
    """Ends a server of start_server: SIGTERM, and SIGKILL when it has not ended in 10 s."""
    import signal
    import subprocess
    if proc is None:
        return
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    proc.stdout.close()
