#!/usr/bin/env python3
"""Real input against gui_demo_lists: xdotool presses, drags, holds below and opens the popup menu of
the failed-object list where the demo says it is, and the demo's lines must show exactly the reports
the cell list owes its owner. Every check waits on the demo's answers ("sync" handles all the events
the input caused first); the only timed step is the one-second hold that lets the list scroll.

usage: input_lists.py GUI_DEMO_LISTS   (on a display of its own with a window manager:
       test/tools/with-xvfb.sh --wm)
"""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from guidriver import Demo, xdo  # noqa: E402


def clicks(lines):
    return [l for l in lines if l.startswith("click ")]


class Reasons:
    """Rows of the failed-object list on the screen, from the demo's where and rows lines."""

    def __init__(self, demo):
        self.x, self.y, self.w, self.h = demo.where["reasons"]
        rows = next(l for l in reversed(demo.seen) if l.startswith("rows reasons ")).split()
        self.cell, self.full, self.partial = int(rows[2]), int(rows[3]), int(rows[4])

    def point(self, row, top=0):
        return self.x + 100, self.y + (row - top) * self.cell + self.cell // 2


def drag_within(demo, reasons):
    x, y = reasons.point(5)
    xdo("mousemove", x, y)
    xdo("mousedown", 1)
    xdo("mousemove", x, reasons.point(9)[1])
    xdo("mouseup", 1)
    got = clicks(demo.sync())
    wanted = ["click 5 1", "click 6 2", "click 7 2", "click 8 2", "click 9 2"]
    if got != wanted:
        raise AssertionError("press 5, drag to 9, release: %r, wanted %r" % (got, wanted))


def popup(demo, reasons):
    x, y = reasons.point(4)
    xdo("mousemove", x, y)
    # Held while the menu comes up and released on the entry: a quick click would leave it to the
    # toolkit's timing whether the menu stays posted.
    xdo("mousedown", 3)
    shown = demo.until("menu shown")
    if clicks(shown):
        raise AssertionError("the popup press reported %r" % clicks(shown))
    if "popup2" not in demo.where:
        raise AssertionError("the menu's second entry is not on the screen: %r" % shown)
    px, py = demo.centre("popup2")
    xdo("mousemove", px, py)
    xdo("mouseup", 3)
    chosen = demo.until("popup ")
    lines = chosen + demo.sync()
    if chosen[-1] != "popup 4 1":
        raise AssertionError("the second entry reported %r, wanted 'popup 4 1'" % chosen[-1])
    if clicks(lines) or [l for l in lines if l.startswith("popup ")] != ["popup 4 1"]:
        raise AssertionError("choosing the entry gave %r" % lines)


def hold_below(demo, reasons):
    visible = reasons.full + reasons.partial
    x, y = reasons.point(2)
    xdo("mousemove", x, y)
    xdo("mousedown", 1)
    first = clicks(demo.sync())
    if first != ["click 2 1"]:
        raise AssertionError("the press on row 2 gave %r" % first)
    xdo("mousemove", x, reasons.y + reasons.h + 30)
    # The list scrolls a row every tenth of a second while the pointer rests below it.
    time.sleep(1.0)
    xdo("mouseup", 1)
    lines = [l for l in demo.sync() if l.startswith(("top ", "click "))]
    if not lines or lines[0] != "top 1":
        raise AssertionError("moving below did not scroll first: %r" % lines[:5])
    last = 1 + visible - 1
    wanted = ["top 1"] + ["click %d 2" % r for r in range(3, last + 1)]
    if lines[:len(wanted)] != wanted:
        raise AssertionError("the first scroll reported %r, wanted %r" % (lines[:len(wanted)], wanted))
    rest = lines[len(wanted):]
    if len(rest) % 2 or len(rest) < 4:
        raise AssertionError("after the first scroll: %r" % rest)
    for k in range(0, len(rest), 2):
        top = 2 + k // 2
        pair = [rest[k], rest[k + 1]]
        if pair != ["top %d" % top, "click %d 2" % (top + visible - 1)]:
            raise AssertionError("tick %d gave %r, wanted top %d and its new last row" % (k // 2 + 1, pair, top))
    # Released below the cells: nothing more, and no timer left to scroll on.
    time.sleep(0.5)
    after = demo.sync()
    if [l for l in after if l.startswith(("top ", "click "))]:
        raise AssertionError("after the release: %r" % after)
    return 1 + len(rest) // 2


def run(program):
    with tempfile.TemporaryFile() as errors:
        demo = Demo([program, "--input"], stderr=errors)
        try:
            demo.wait_for("idle", timeout=60)
            if "texts listsdialog 0" not in demo.seen:
                raise AssertionError("missing texts: %r" % [l for l in demo.seen if l.startswith("texts")])
            if any(l.startswith("click ") or l.startswith("top ") for l in demo.seen):
                raise AssertionError("reports before any input: %r" % demo.seen)
            reasons = Reasons(demo)
            drag_within(demo, reasons)
            popup(demo, reasons)
            ticks = hold_below(demo, reasons)
            demo.send("quit")
            status = demo.finish()
        except Exception:
            demo.finish(timeout=1)
            errors.seek(0)
            sys.stderr.write(errors.read().decode("utf-8", "replace"))
            raise
        errors.seek(0)
        stderr = errors.read().decode("utf-8", "replace")
    if status != 0:
        raise AssertionError("the demo ended with %d: %s" % (status, stderr))
    if "Warning" in stderr:
        raise AssertionError("Xt warnings: %s" % stderr)
    return ticks


def main():
    if len(sys.argv) != 2:
        print("usage: input_lists.py GUI_DEMO_LISTS", file=sys.stderr)
        return 2
    try:
        ticks = run(sys.argv[1])
    except AssertionError as e:
        print("input_lists: %s" % e, file=sys.stderr)
        return 1
    print("input_lists: drag, popup and %d scrolls while held below as wanted" % ticks)
    return 0


if __name__ == "__main__":
    sys.exit(main())
