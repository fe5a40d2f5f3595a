#!/usr/bin/env python3
"""Real input against gui_demo_dialog: xdotool types, clicks and hovers where the demo says its
widgets are, and the demo's event lines must show what the controls made of it.

usage: input_dialog.py GUI_DEMO_DIALOG   (on a display of its own with a window manager:
       test/tools/with-xvfb.sh --wm)
"""
import os
import select
import subprocess
import sys
import time

SECRET = "s3cret"


class Demo:
    def __init__(self, program):
        self.proc = subprocess.Popen([program, "--input"], stdout=subprocess.PIPE)
        self.pending = b""
        self.seen = []
        self.where = {}

    # One line of the demo's output, or None at its end or after timeout seconds. The pipe is
    # read raw: a buffered reader would hide lines from select.
    def line(self, timeout):
        end = time.monotonic() + timeout
        while b"\n" not in self.pending:
            left = end - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if not ready:
                return None
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            if not chunk:
                return None
            self.pending += chunk
        raw, self.pending = self.pending.split(b"\n", 1)
        text = raw.decode("utf-8", "replace")
        self.seen.append(text)
        words = text.split()
        if words and words[0] == "where" and len(words) == 6:
            self.where[words[1]] = tuple(int(v) for v in words[2:])
        return text

    def wait_for(self, prefix, timeout=10.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            text = self.line(end - time.monotonic())
            if text is None:
                break
            if text.startswith(prefix):
                return text
        raise AssertionError("no line starting %r; seen: %r" % (prefix, self.seen[-10:]))

    def centre(self, name):
        x, y, w, h = self.where[name]
        return x + w // 2, y + h // 2


def xdo(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def click(demo, name, times=1):
    x, y = demo.centre(name)
    xdo("mousemove", x, y, "click", "--repeat", times, "--delay", 80, 1)
    time.sleep(0.3)


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def main():
    demo = Demo(sys.argv[1])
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

        # Bubble help: shown below the middle of the button once the pointer rests, hidden on leave.
        x, y, w, h = demo.where["push"]
        xdo("mousemove", x + w // 2, y + h // 2)
        shown = demo.wait_for("bubble shown", 5.0).split()
        check((int(shown[2]), int(shown[3])) == (x + w // 2, y + h),
              "bubble at %s,%s, expected %d,%d" % (shown[2], shown[3], x + w // 2, y + h))
        xdo("mousemove", x + w // 2, y - 40)
        demo.wait_for("bubble hidden", 5.0)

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
        status = demo.proc.wait(timeout=10)
        check(status == 0, "demo exit status %d" % status)
        check(not any(SECRET in text for text in demo.seen), "the password appeared in the output")
    finally:
        if demo.proc.poll() is None:
            demo.proc.kill()
            demo.proc.wait()
    print("input_dialog: passed")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except AssertionError as e:
        print("input_dialog: " + str(e), file=sys.stderr)
        sys.exit(1)
