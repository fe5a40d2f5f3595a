"""The driver's side of the demo programs' line channel (test/gui/channel.h): start a demo, read its
event lines as they come, send it commands, give it real input through xdotool; and screenshots read
back pixel by pixel. Waits are on the demo's lines, never on time alone.
"""
import os
import select
import subprocess
import time


class Demo:
    def __init__(self, argv, stderr=None):
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=stderr)
        self.pending = b""
        self.seen = []
        self.where = {}

    def line(self, timeout):
        """The demo's next line, or None at its end or after timeout seconds. The pipe is read raw:
        a buffered reader would hide lines from select."""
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

    def wait_for(self, prefix, timeout=15.0):
        """The next line starting with prefix; the lines before it are kept in seen."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            text = self.line(end - time.monotonic())
            if text is None:
                if self.proc.poll() is not None:
                    break
                continue
            if text.startswith(prefix):
                return text
        raise AssertionError("no line starting %r; last lines: %r" % (prefix, self.seen[-12:]))

    def until(self, prefix, timeout=15.0):
        """Every line up to and including the next one starting with prefix."""
        start = len(self.seen)
        self.wait_for(prefix, timeout)
        return self.seen[start:]

    def send(self, command):
        self.proc.stdin.write((command + "\n").encode())
        self.proc.stdin.flush()

    def sync(self, timeout=15.0):
        """The lines the demo printed until it had handled every event queued before this call."""
        self.send("sync")
        return self.until("idle", timeout)[:-1]

    def places(self, timeout=15.0):
        """The where lines up to the next "idle", as a dict of their own (self.where keeps every
        place ever reported)."""
        fresh = {}
        for text in self.until("idle", timeout):
            words = text.split()
            if words and words[0] == "where" and len(words) == 6:
                fresh[words[1]] = tuple(int(v) for v in words[2:])
        return fresh

    def refresh_where(self, timeout=15.0):
        """Asks the demo where its widgets are now: the places it reported this time."""
        self.send("where")
        return self.places(timeout)

    def none_within(self, prefix, timeout):
        """A line starting with prefix that came within timeout seconds, or None."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            text = self.line(end - time.monotonic())
            if text is not None and text.startswith(prefix):
                return text
        return None

    def centre(self, name):
        x, y, w, h = self.where[name]
        return x + w // 2, y + h // 2

    def finish(self, timeout=20):
        """The demo's exit status; None when it had to be killed after timeout seconds."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None


def xdo(*args):
    """Runs xdotool and then asks it where the pointer is: that answer comes only after the server
    has handled the input, so a following "sync" of the demo sees every event it caused (not
    after "type", whose text runs to the end of the command)."""
    words = [str(a) for a in args]
    # "type" takes every word after it as text to type.
    if "type" not in words:
        words.append("getmouselocation")
    subprocess.run(["xdotool"] + words, check=True, stdout=subprocess.DEVNULL)


class Picture:
    """A PNG read back as 8-bit RGB through convert's PPM output."""

    def __init__(self, path):
        data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                              stdout=subprocess.PIPE).stdout
        fields, at = [], 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            if data[at:at + 1] == b"#":
                at = data.index(b"\n", at)
                continue
            start = at
            while not data[at:at + 1].isspace():
                at += 1
            fields.append(data[start:at])
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("%s: not an 8-bit PPM" % path)
        self.width, self.height = int(fields[1]), int(fields[2])
        self.rgb = data[at + 1:at + 1 + self.width * self.height * 3]
        if len(self.rgb) != self.width * self.height * 3:
            raise ValueError("%s: short picture" % path)

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return self.rgb[i] << 16 | self.rgb[i + 1] << 8 | self.rgb[i + 2]
