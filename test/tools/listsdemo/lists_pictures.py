#!/usr/bin/env python3
"""Runs gui_demo_lists on its own and reads its two pictures back: the highlighted session row is
filled with the foreground, a header has a separator left of its second column and none at its
first, the cell list without a draw function shows white bars two pixels short of the cell height
with the background between them, and below the last row of a list lies the background.

usage: lists_pictures.py GUI_DEMO_LISTS SHOTS_DIR   (on a display of its own: test/tools/with-xvfb.sh --wm)
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "gui"))
from guidriver import Demo, Picture  # noqa: E402

CELL = 16


class Checks:
    def __init__(self):
        self.failures = []

    def pixel(self, picture, name, place, dx, dy, wanted, what):
        x, y = place[0] + dx, place[1] + dy
        got = picture.at(x, y)
        if got != wanted:
            self.failures.append("%s: %s at %s+%d,%d is %06x, wanted %06x" % (name, what, picture.name, dx, dy,
                                                                             got, wanted))


def check(program, shots):
    with tempfile.TemporaryFile() as errors:
        demo = Demo([program, "--shots", shots], stderr=errors)
        demo.wait_for("idle", timeout=60)
        lines = demo.until("shot lists-restart", timeout=60)
        status = demo.finish()
        errors.seek(0)
        stderr = errors.read().decode("utf-8", "replace")
    if status != 0:
        raise AssertionError("the demo ended with %d: %s" % (status, stderr))
    if "Warning" in stderr:
        raise AssertionError("Xt warnings: %s" % stderr)
    if "texts listsdialog 0" not in demo.seen:
        raise AssertionError("missing texts: %r" % [s for s in demo.seen if s.startswith("texts")] + stderr)
    if "shot lists" not in lines:
        raise AssertionError("no lists.png: %r" % lines)
    colours = next(s for s in demo.seen if s.startswith("colours ")).split()
    fore, back, white = (int(c, 16) for c in colours[1:])
    where = demo.where

    c = Checks()
    for name in ("lists", "lists-restart"):
        picture = Picture(os.path.join(shots, name + ".png"))
        picture.name = name
        # Headers: the policies' first column is 140 wide, the reasons' 560, seen from 40 on.
        c.pixel(picture, "policiesheader", where["policiesheader"], 0, 5, back, "no separator at the first column")
        c.pixel(picture, "policiesheader", where["policiesheader"], 140, 5, fore, "separator")
        c.pixel(picture, "policiesheader", where["policiesheader"], 141, 5, back, "right of the separator")
        c.pixel(picture, "reasonsheader", where["reasonsheader"], 0, 5, back, "no separator at the first column")
        c.pixel(picture, "reasonsheader", where["reasonsheader"], 520, 5, fore, "separator after the offset")
        # No draw function: four bars of 14 white rows, two background rows each, background below.
        for row in range(4):
            for dy in range(CELL - 2):
                c.pixel(picture, "cells", where["cells"], 10, row * CELL + dy, white, "bar of row %d" % row)
            for dy in (CELL - 2, CELL - 1):
                c.pixel(picture, "cells", where["cells"], 10, row * CELL + dy, back, "gap of row %d" % row)
        for dy in range(4 * CELL, where["cells"][3], 7):
            c.pixel(picture, "cells", where["cells"], 10, dy, back, "below the last row")
        # Below the last of three sessions and of ten policies.
        for list_name, rows in (("sessions", 3), ("policies", 10)):
            place = where[list_name]
            for dy in range(rows * CELL, place[3], 11):
                for dx in (5, place[2] // 2, place[2] - 5):
                    c.pixel(picture, list_name, place, dx, dy, back, "below the last row")
        # Session 1 is highlighted in the second picture only; right of its texts the row is bare.
        for dx in range(300, where["sessions"][2] - 2, 6):
            for dy in (1, CELL // 2, CELL - 1):
                wanted = fore if name == "lists-restart" else back
                c.pixel(picture, "sessions", where["sessions"], dx, CELL + dy, wanted, "row 1")
                c.pixel(picture, "sessions", where["sessions"], dx, dy, back, "row 0")
                c.pixel(picture, "sessions", where["sessions"], dx, 2 * CELL + dy, back, "row 2")
    if c.failures:
        raise AssertionError("%d pixels wrong:\n  %s" % (len(c.failures), "\n  ".join(c.failures[:20])))


def main():
    if len(sys.argv) != 3:
        print("usage: lists_pictures.py GUI_DEMO_LISTS SHOTS_DIR", file=sys.stderr)
        return 2
    os.makedirs(sys.argv[2], exist_ok=True)
    try:
        check(sys.argv[1], sys.argv[2])
    except AssertionError as e:
        print("lists_pictures: %s" % e, file=sys.stderr)
        return 1
    print("lists_pictures: both pictures as wanted")
    return 0


if __name__ == "__main__":
    sys.exit(main())
