"""What the Python end-to-end tests share: a program on a pseudo-terminal of its own, and check()."""
import fcntl
import os
import pty
import select
import signal
import struct
import termios
import time


def check(cond, what, output=""):
    if not cond:
        raise AssertionError(what + ("\n--- output ---\n" + output if output else ""))


class Pty:
    """A program on a pseudo-terminal of its own, as its controlling terminal and standard input.
    With background, it runs in a process group of its own, which is not the terminal's foreground
    group; with a size, the terminal has that many rows and columns."""

    def __init__(self, program, fx, args, background=False, size=None, timeout=20):
        self.program = program
        self.timeout = timeout
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(fx.dir)
            if background:
                child = os.fork()
                if child == 0:
                    os.setpgid(0, 0)
                    os.execve(program, [program] + args, fx.env())
                _, status = os.waitpid(child, 0)
                os._exit(os.waitstatus_to_exitcode(status) & 0xFF)
            os.execve(program, [program] + args, fx.env())
        if size is not None:
            rows, cols = size
            fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.out = b""

    def expect(self, text, timeout=None):
        end = time.time() + (timeout or self.timeout)
        while text.encode() not in self.out:
            left = end - time.time()
            if left <= 0:
                raise AssertionError("no %r in output:\n%s" % (text, self.out.decode(errors="replace")))
            r, _, _ = select.select([self.fd], [], [], left)
            if r:
                try:
                    chunk = os.read(self.fd, 65536)
                except OSError:
                    chunk = b""
                if not chunk:
                    raise AssertionError("ended before %r:\n%s" % (text, self.out.decode(errors="replace")))
                self.out += chunk

    def wait_echo_off(self, timeout=10):
        # The prompt is written just before the terminal is switched; wait for the switch.
        end = time.time() + timeout
        while self.echo_on():
            if time.time() > end:
                raise AssertionError("echo stays on at the password prompt:\n" +
                                     self.out.decode(errors="replace"))
            time.sleep(0.02)

    def send(self, data):
        os.write(self.fd, data)

    def echo_on(self):
        return bool(termios.tcgetattr(self.fd)[3] & termios.ECHO)

    def finish(self, timeout=None):
        """Waits for the program's end; returns its exit code and all it wrote."""
        end = time.time() + (timeout or self.timeout)
        while True:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                break
            if time.time() > end:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
                raise AssertionError("%s did not end:\n%s" % (os.path.basename(self.program),
                                                              self.out.decode(errors="replace")))
            r, _, _ = select.select([self.fd], [], [], 0.1)
            if r:
                try:
                    self.out += os.read(self.fd, 65536)
                except OSError:
                    pass
        try:
            while True:
                r, _, _ = select.select([self.fd], [], [], 0.1)
                if not r:
                    break
                chunk = os.read(self.fd, 65536)
                if not chunk:
                    break
                self.out += chunk
        except OSError:
            pass
        try:
            self.echo_at_end = self.echo_on()
        except termios.error:
            self.echo_at_end = None
        os.close(self.fd)
        return os.waitstatus_to_exitcode(status), self.out.decode(errors="replace")
