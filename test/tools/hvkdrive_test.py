#!/usr/bin/env python3
# The click-through driver's missing-text scan over "texts" answers: each marker the code can
# produce and a label left empty are rejected, sound texts pass.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hvkdrive  # noqa: E402

REJECTED = ["??15999??", "?123?", "", "?????", "Status: ??00020?? left", "?7?"]
PASSED = ["Backup Client", "Really?", "Is 5 ok?", "a?b", "100 %", "?x?", "Question 1?", "(?)"]


def main():
    failures = []
    for text in REJECTED:
        if hvkdrive.missing_texts(["Backup Client", text]) != [text]:
            failures.append("not rejected: %r" % text)
    for text in PASSED:
        if hvkdrive.missing_texts([text]):
            failures.append("rejected: %r" % text)
    for f in failures:
        sys.stderr.write(f + "\n")
    if not failures:
        print("ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
