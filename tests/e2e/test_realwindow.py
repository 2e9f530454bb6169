# SPDX-License-Identifier: GPL-2.0-or-later
"""Bundor in a real X window on Xvfb, driven by X key events from xdotool
instead of the remote control."""

import os
import select
import shutil
import struct
import subprocess
import tempfile
import time
import unittest

from bundor_remote import Bundor

TIMEOUT = 30
TOOLS = ("Xvfb", "xdotool", "xwd")


class VirtualDisplay:
    """An Xvfb server of the phone's screen size on the first free display."""

    def __enter__(self):
        self.log = tempfile.TemporaryFile()
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "240x320x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        os.close(write)
        number = b""
        deadline = time.monotonic() + TIMEOUT
        try:
            # Xvfb writes the display number once it accepts clients.
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([read], [], [], max(0, deadline - time.monotonic()))
                chunk = os.read(read, 16) if ready else b""
                if not chunk:
                    output = self.output()
                    self.__exit__()
                    raise RuntimeError("Xvfb did not start:\n" + output)
                number += chunk
        finally:
            os.close(read)
        self.env = {**os.environ, "DISPLAY": ":" + number.decode().strip()}
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()
        self.log.close()

    def output(self):
        self.log.seek(0)
        return self.log.read().decode("utf-8", "replace")

    def run(self, *args, timeout=TIMEOUT):
        """Runs an X client on this display; its standard output."""
        done = subprocess.run(args, env=self.env, timeout=timeout,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if done.returncode != 0:
            raise AssertionError(f"{' '.join(args)} failed: {done.stderr.decode(errors='replace')}")
        return done.stdout

    def picture(self, window):
        """The window's pixels, one bytes value per row, from an xwd dump."""
        data = self.run("xwd", "-silent", "-id", window)
        header = struct.unpack(">25I", data[:100])
        header_size, width, height = header[0], header[4], header[5]
        bytes_per_pixel, bytes_per_line, colours = header[11] // 8, header[12], header[19]
        start = header_size + colours * 12
        return [data[start + row * bytes_per_line:start + row * bytes_per_line +
                     width * bytes_per_pixel] for row in range(height)], bytes_per_pixel

    def colour_count(self, window):
        rows, step = self.picture(window)
        return len({row[i:i + step] for row in rows for i in range(0, len(row), step)})


@unittest.skipUnless(all(shutil.which(tool) for tool in TOOLS),
                     "needs Xvfb, xdotool and xwd (Debian packages xvfb, xdotool, x11-apps)")
class RealWindowTest(unittest.TestCase):
    def wait_until(self, condition, what):
        deadline = time.monotonic() + TIMEOUT
        while not condition():
            if time.monotonic() > deadline:
                self.fail(f"{what} within {TIMEOUT} s\n--- Bundor's output ---\n{self.output()}")
            time.sleep(0.05)

    def output(self):
        self.log.seek(0)
        return self.log.read().decode("utf-8", "replace")

    def test_menu_quit_with_x_keys(self):
        with VirtualDisplay() as display, Bundor() as bundor, tempfile.TemporaryFile() as log:
            self.log = log
            # A real window: the xcb platform, whatever CTest sets for the other tests.
            env = bundor.environment({"DISPLAY": display.env["DISPLAY"], "QT_QPA_PLATFORM": "xcb"})
            program = subprocess.Popen([bundor.path("Bundor")], cwd=bundor.dir, env=env,
                                       stdin=subprocess.DEVNULL, stdout=log, stderr=log)
            try:
                try:
                    window = display.run("xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                         str(program.pid)).split()[0].decode()
                except subprocess.TimeoutExpired:
                    self.fail("no window came up\n" + self.output())
                # The server list, its icons, the title bar and the soft keys.
                self.wait_until(lambda: display.colour_count(window) >= 8,
                                "the window was not painted")
                before = display.picture(window)
                display.run("xdotool", "windowfocus", "--sync", window, "key", "F1")
                self.wait_until(lambda: display.picture(window) != before,
                                "F1 did not open the menu")
                # The menu opens on its first entry; up wraps round to Quit, the last.
                display.run("xdotool", "key", "Up", "Return")
                try:
                    status = program.wait(TIMEOUT)
                except subprocess.TimeoutExpired:
                    self.fail("Quit did not end the program\n" + self.output())
                self.assertEqual(status, 0, self.output())
            finally:
                if program.poll() is None:
                    program.kill()
                program.wait()


if __name__ == "__main__":
    unittest.main()
