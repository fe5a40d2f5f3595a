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
