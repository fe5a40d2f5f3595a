#!/usr/bin/env python3
"""Real input against gui_demo_dialog: xdotool types, clicks and hovers where the demo says its
widgets are, and the demo's event lines must show what the controls made of it.

usage: input_dialog.py GUI_DEMO_DIALOG SHOTS_DIR   (on a display of its own with a window
       manager: test/tools/with-xvfb.sh --wm); the demo's pictures stay in a temporary
       directory, bubble.png is copied into SHOTS_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from guidriver import Demo, xdo  # noqa: E402

SECRET = "s3cret"


def click(demo, name, times=1):
    x, y = demo.centre(name)
    xdo("mousemove", x, y, "click", "--repeat", times, "--delay", 80, 1)
    time.sleep(0.3)


def check(condition, what):
    if not condition:
        raise AssertionError(what)


# The colour of one pixel of a PNG as (r, g, b) in 0..255, through ImageMagick.
def pixel(png, x, y):
    out = subprocess.run(["convert", png, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"],
                         check=True, capture_output=True, text=True).stdout
    for text in out.splitlines():
        if text.startswith("0,0:"):
            values = text.split("(", 1)[1].split(")", 1)[0].split(",")
            return tuple(int(float(v.strip().rstrip("%"))) for v in values[:3])
    raise AssertionError("no pixel in %r" % out)


def yellow(rgb):
    r, g, b = rgb
    return r >= 200 and g >= 200 and b <= 160


# Xt warnings name the widget they are about ("Name: ..."); every widget of the demo is ours.
def widget_warnings(path):
    with open(path, errors="replace") as f:
        text = f.read()
    return [line.strip() for line in text.splitlines() if line.strip().startswith("Name:")], text


def main():
    shots = sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    work = tempfile.mkdtemp(prefix="input_dialog-")
    errors_path = os.path.join(work, "stderr")
    errors = open(errors_path, "w")
    demo = Demo([sys.argv[1], "--input", "--shots", work], stderr=errors)
    try:
        demo.wait_for("idle")
        # mwm gives the keyboard focus to the window the first click lands in.
        click(demo, "textline")
        xdo("type", "--delay", 40, "hello")

        # Letters are refused by the integer field; its range is applied when it loses the focus.
        # A triple click selects the whole line (the focus callback's selection is undone by the
        # click's own cursor placement), so typing replaces the text shown.
        click(demo, "intfield", 3)
        xdo("type", "--delay", 40, "x12")
        # The password field keeps the characters behind its asterisks: "abc" is replaced.
        click(demo, "password", 3)
        xdo("type", "--delay", 40, SECRET)
        click(demo, "arrowup")
        click(demo, "radio3")
        demo.wait_for("radio 2")

        # Bubble help: shown below the middle of the first icon-and-text button once the pointer
        # has rested there for 0.8 s, within a driver's generous bound; hidden on leave.
        x, y, w, h = demo.where["icontext"]
        before = time.monotonic()
        xdo("mousemove", x + w // 2, y + h // 2)
        moved = time.monotonic()
        shown = demo.wait_for("bubble shown", 5.0).split()
        arrived = time.monotonic()
        check(arrived - before >= 0.8, "bubble after %.2f s, before the delay" % (arrived - before))
        check(arrived - moved <= 2.0, "bubble only after %.2f s" % (arrived - moved))
        print("input_dialog: bubble shown %.2f s after the pointer arrived" % (arrived - before))
        bx, by = int(shown[2]), int(shown[3])
        check((bx, by) == (x + w // 2, y + h), "bubble at %d,%d, expected %d,%d" % (bx, by, x + w // 2, y + h))
        demo.wait_for("bubble pictured", 10.0)
        png = os.path.join(shots, "bubble.png")
        shutil.copyfile(os.path.join(work, "bubble.png"), png)
        rgb = pixel(png, bx + 2, by + 2)
        check(yellow(rgb), "bubble.png at %d,%d is %r, not yellow" % (bx + 2, by + 2, rgb))
        xdo("mousemove", x + w // 2, y - 40)
        demo.wait_for("bubble hidden", 5.0)

        # A pointer that leaves before the delay brings no box.
        ox, oy = demo.centre("ok")
        xdo("mousemove", ox, oy)
        time.sleep(0.3)
        xdo("mousemove", 1200, 1000)
        early = demo.none_within("bubble shown", 1.2)
        check(early is None, "a bubble came after a 0.3 s rest: %r" % early)

        click(demo, "apply")
        values = demo.wait_for("values").split()
        check(values[1:5] == ["10", "6", "2", str(len(SECRET))], "values after input: %r" % values)
        check(values[5:] == ["hello"], "text line: %r" % values[5:])

        # Return in a text field activates the default button, OK, which brings the question box.
        click(demo, "textline")
        xdo("key", "Return")
        demo.wait_for("where button2")
        click(demo, "button2")
        demo.wait_for("answer 2")
        # The next box: Return activates its default, the first button.
        demo.wait_for("where button2")
        click_on_box = demo.where["button2"]
        # A click beside the buttons gives the box the keyboard focus without pressing one.
        xdo("mousemove", click_on_box[0] + click_on_box[2] // 2, click_on_box[1] - 30, "click", 1)
        xdo("key", "Return")
        demo.wait_for("answer 1")
        # The last: Escape gives the second answer, the one that changes nothing.
        demo.wait_for("where button2")
        click_on_box = demo.where["button2"]
        xdo("mousemove", click_on_box[0] + click_on_box[2] // 2, click_on_box[1] - 30, "click", 1)
        xdo("key", "Escape")
        demo.wait_for("answer 2")
        status = demo.proc.wait(timeout=10)
        check(status == 0, "demo exit status %d" % status)
        check(not any(SECRET in text for text in demo.seen), "the password appeared in the output")
        scans = [text.split() for text in demo.seen if text.startswith("texts ")]
        check([s[1] for s in scans] == ["demodialog", "question", "question", "question"], "windows scanned: %r" % scans)
        check(all(s[2] == "0" for s in scans), "missing texts: %r" % scans)
        errors.close()
        named, text = widget_warnings(errors_path)
        check(not named, "Xt warnings about our widgets: %r" % named)
        check(SECRET not in text, "the password appeared on standard error")
    finally:
        if demo.proc.poll() is None:
            demo.proc.kill()
            demo.proc.wait()
        if not errors.closed:
            errors.close()
        shutil.rmtree(work, ignore_errors=True)
    print("input_dialog: passed")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except AssertionError as e:
        print("input_dialog: " + str(e), file=sys.stderr)
        sys.exit(1)
