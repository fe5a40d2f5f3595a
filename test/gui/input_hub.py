#!/usr/bin/env python3
"""Real input against gui_demo_hub: xdotool opens the File menu by its mnemonic and clicks an entry, shows a
notebook page, drags the paned separator to both limits and the middle, and picks a path in the file
selection box; screenshots are written on the way. Run on a display of its own under a window manager:
    with-xvfb.sh --wm input_hub.py GUI_DEMO_HUB SCREENSHOT_DIR
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from guidriver import Demo, xdo  # noqa: E402


def alt_key(key):
    # Held apart: a combined "alt+f" reaches the toolkit without the modifier.
    xdo("keydown", "Alt_L")
    time.sleep(0.1)
    xdo("key", key)
    time.sleep(0.1)
    xdo("keyup", "Alt_L")


def centre(box):
    x, y, w, h = box
    return x + w // 2, y + h // 2


def click(box):
    x, y = centre(box)
    xdo("mousemove", x, y)
    time.sleep(0.1)
    xdo("click", 1)


def shot(shots, name):
    time.sleep(0.4)
    path = os.path.join(shots, name + ".png")
    subprocess.run("xwd -root -silent | convert xwd:- png:'%s'" % path, shell=True, check=True)
    if os.path.getsize(path) == 0:
        raise RuntimeError("empty screenshot " + path)


def drag(demo, to_x):
    places = demo.refresh_where()
    x, y = centre(places["separator"])
    xdo("mousemove", x, y)
    time.sleep(0.1)
    xdo("mousedown", 1)
    step = (to_x - x) // 3
    for k in (1, 2):
        xdo("mousemove", x + k * step, y)
        time.sleep(0.05)
    xdo("mousemove", max(0, min(1279, to_x)), y)
    time.sleep(0.1)
    xdo("mouseup", 1)
    return int(demo.wait_for("split ").split(" ")[1])


def run(program, shots, scratch):
    os.makedirs(shots, exist_ok=True)
    demo = Demo([program, "--input", "--path", os.path.join(scratch, "notes.txt")])
    try:
        places = demo.places(timeout=30)
        shot(shots, "hub")
        # mwm gives the keyboard focus to the window clicked.
        click(places["pathlabel"])
        time.sleep(0.3)
        alt_key("f")
        demo.wait_for("pulldown File")
        places = demo.refresh_where()
        shot(shots, "hub-menu")
        click(places["open"])
        if demo.wait_for("entry ") != "entry 1":
            raise RuntimeError("the entry's own callback did not come first with id 1")
        if demo.wait_for("menu id ") != "menu id 1":
            raise RuntimeError("the menu callback did not get id 1")

        places = demo.refresh_where()
        click(places["page3"])
        if demo.wait_for("page ") != "page 3":
            raise RuntimeError("page button 3 did not show page 3")
        shot(shots, "notebook-p3")

        inner = demo.refresh_where()["inner"]
        left = drag(demo, inner[0] - 50)
        right = drag(demo, inner[0] + inner[2] + 50)
        middle = drag(demo, inner[0] + inner[2] // 2)
        if (left, right) != (25, 75) or not 48 <= middle <= 52:
            raise RuntimeError("splits %d %d %d, wanted 25 75 and 48..52" % (left, right, middle))

        places = demo.refresh_where()
        click(places["filebutton"])
        end = time.time() + 15
        while "fsbtext" not in places:
            if time.time() > end:
                raise RuntimeError("the file selection box did not open")
            time.sleep(0.2)
            places = demo.refresh_where()
        shot(shots, "filesel")
        chosen = os.path.join(scratch, "sub", "chosen.dat")
        # A triple click selects the whole field; typing replaces the selection.
        x, y = centre(places["fsbtext"])
        xdo("mousemove", x, y)
        time.sleep(0.1)
        xdo("click", "--repeat", 3, "--delay", 60, 1)
        time.sleep(0.2)
        xdo("type", "--delay", "20", chosen)
        xdo("key", "Return")
        got = demo.wait_for("file ")
        if got != "file " + chosen:
            raise RuntimeError("wanted 'file %s', got '%s'" % (chosen, got))
        label = demo.wait_for("pathlabel ")
        if label != "pathlabel " + chosen:
            raise RuntimeError("the path label shows '%s'" % label)

        places = demo.refresh_where()
        click(places["pathlabel"])
        alt_key("f")
        demo.wait_for("pulldown File")
        click(demo.refresh_where()["exit"])
        demo.wait_for("menu id 3")
        status = demo.proc.wait(timeout=20)
        missing = [line[8:] for line in demo.seen if line.startswith("missing ")]
        if missing:
            raise RuntimeError("missing texts: %s" % missing)
        if status != 0:
            raise RuntimeError("the demo ended with status %d" % status)
        return 0
    except Exception as e:
        print("input_hub: %s" % e, file=sys.stderr)
        demo.finish(timeout=0)
        return 1


def main():
    if len(sys.argv) != 3:
        print("usage: input_hub.py GUI_DEMO_HUB SCREENSHOT_DIR", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="hvhub-") as scratch:
        os.mkdir(os.path.join(scratch, "sub"))
        open(os.path.join(scratch, "notes.txt"), "w").close()
        return run(sys.argv[1], sys.argv[2], scratch)


if __name__ == "__main__":
    sys.exit(main())
