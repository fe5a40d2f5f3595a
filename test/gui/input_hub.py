#!/usr/bin/env python3
"""Real input against gui_demo_hub: xdotool opens the File menu by its mnemonic and clicks an entry, shows a
notebook page, drags the paned separator to both limits and the middle, and picks a path in the file
selection box; screenshots are written on the way. Run on a display of its own under a window manager:
    with-xvfb.sh --wm input_hub.py GUI_DEMO_HUB SCREENSHOT_DIR
"""
import os
import queue
import subprocess
import sys
import tempfile
import threading
import time


class Demo:
    def __init__(self, program, scratch):
        self.proc = subprocess.Popen([program, "--input", "--path", os.path.join(scratch, "notes.txt")], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, bufsize=1)
        self.lines = queue.Queue()
        self.missing = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def next_line(self, timeout):
        line = self.lines.get(timeout=timeout)
        if line is None:
            raise RuntimeError("the demo ended early with status %s" % self.proc.wait())
        if line.startswith("missing "):
            self.missing.append(line[8:])
        return line

    def expect(self, wanted, timeout=15):
        """The next line that starts with wanted, skipping the reports in between."""
        end = time.time() + timeout
        while True:
            left = end - time.time()
            if left <= 0:
                raise RuntimeError("no '%s' from the demo" % wanted)
            try:
                line = self.next_line(left)
            except queue.Empty:
                continue
            if line.startswith(wanted):
                return line

    def where(self):
        self.proc.stdin.write("where\n")
        self.proc.stdin.flush()
        return self.collect()

    def collect(self, timeout=15):
        places = {}
        end = time.time() + timeout
        while True:
            line = self.next_line(max(0.1, end - time.time()))
            if line == "idle":
                return places
            if line.startswith("where "):
                _, name, x, y, w, h = line.split(" ")
                places[name] = (int(x), int(y), int(w), int(h))


def xdo(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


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
    places = demo.where()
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
    return int(demo.expect("split ").split(" ")[1])


def run(program, shots, scratch):
    os.makedirs(shots, exist_ok=True)
    demo = Demo(program, scratch)
    try:
        places = demo.collect(timeout=30)
        shot(shots, "hub")
        # mwm gives the keyboard focus to the window clicked.
        click(places["pathlabel"])
        time.sleep(0.3)
        alt_key("f")
        demo.expect("pulldown File")
        places = demo.where()
        shot(shots, "hub-menu")
        click(places["open"])
        if demo.expect("entry ") != "entry 1":
            raise RuntimeError("the entry's own callback did not come first with id 1")
        if demo.expect("menu id ") != "menu id 1":
            raise RuntimeError("the menu callback did not get id 1")

        places = demo.where()
        click(places["page3"])
        if demo.expect("page ") != "page 3":
            raise RuntimeError("page button 3 did not show page 3")
        shot(shots, "notebook-p3")

        inner = demo.where()["inner"]
        left = drag(demo, inner[0] - 50)
        right = drag(demo, inner[0] + inner[2] + 50)
        middle = drag(demo, inner[0] + inner[2] // 2)
        if (left, right) != (25, 75) or not 48 <= middle <= 52:
            raise RuntimeError("splits %d %d %d, wanted 25 75 and 48..52" % (left, right, middle))

        places = demo.where()
        click(places["filebutton"])
        end = time.time() + 15
        while "fsbtext" not in places:
            if time.time() > end:
                raise RuntimeError("the file selection box did not open")
            time.sleep(0.2)
            places = demo.where()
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
        got = demo.expect("file ")
        if got != "file " + chosen:
            raise RuntimeError("wanted 'file %s', got '%s'" % (chosen, got))
        label = demo.expect("pathlabel ")
        if label != "pathlabel " + chosen:
            raise RuntimeError("the path label shows '%s'" % label)

        places = demo.where()
        click(places["pathlabel"])
        alt_key("f")
        demo.expect("pulldown File")
        click(demo.where()["exit"])
        demo.expect("menu id 3")
        status = demo.proc.wait(timeout=20)
        if demo.missing:
            raise RuntimeError("missing texts: %s" % demo.missing)
        if status != 0:
            raise RuntimeError("the demo ended with status %d" % status)
        return 0
    except Exception as e:
        print("input_hub: %s" % e, file=sys.stderr)
        if demo.proc.poll() is None:
            demo.proc.kill()
            demo.proc.wait()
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
