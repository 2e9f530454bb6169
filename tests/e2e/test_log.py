# SPDX-License-Identifier: GPL-2.0-or-later
"""Bundor.log in the program directory: what a failed command last wrote
and why a file was refused, read after the notice the user saw; and the log
kept to its size."""

import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from bundor_remote import Bundor, HttpServer, MainMenu, repo_tool

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), os.pardir, os.pardir))
DEMO = os.path.join(SOURCE, "demo")
PACKAGE = "games/chess/chess-2.1.tar.gz"  # the demo's, signed, then changed
INSTALLER = ("echo \"unpacking $1\"\n"
             "echo 'installer: no room left on /ezxlocal' >&2\n"
             "case $1 in *fails*) exit 3 ;; esac\n")

# Each package: its i.nfo, whether its file lies on the server, and the lines
# the log holds once Ok on its page has failed (each one part of a line).
CASES = {
    "gone": ("E2=gone.mpkg\n", False,
             ["/gone/gone.mpkg: the fetch failed; the fetch command ended with status 1",
              "  wget: server returned error: HTTP/1.1 404 Not Found"]),
    "fails": ("E2=fails.mpkg\n", True,
              ["fails.mpkg: the installer ended with status 3",
               "  unpacking ", "  installer: no room left on /ezxlocal"]),
    "tampered": ("E2=tampered.mpkg\nsha256=" + hashlib.sha256(b"other bytes\n").hexdigest() +
                 "\n", True,
                 ["tampered.mpkg: its sha256 is not the one its i.nfo gives; refused"]),
    "short": ("E2=short.mpkg\nbytes=999\n", True,
              ["/short/short.mpkg: 14 bytes came, not the 999 bytes; the fetch command ended with"
               " status 0"]),
}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as file:
        file.write(data.encode("utf-8") if isinstance(data, str) else data)


class Log(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="bundor-log-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.bundor = Bundor()
        self.addCleanup(self.bundor.stop)

    def log(self):
        try:
            with open(self.bundor.path("Bundor.log"), encoding="utf-8") as file:
                return file.read()
        except FileNotFoundError:
            return ""

    def start(self, url, cfg=""):
        installer = os.path.join(self.bundor.base, "install.sh")
        write(installer, INSTALLER)
        self.bundor.write("Bundor.cfg", f"[Setting]\nInstallerLine = sh {installer} %1\n{cfg}")
        self.bundor.write("server.ini", url + "\n")
        self.bundor.start()
        self.bundor.key("select")

    def open_row(self, name):
        listing = self.bundor.dump()["list"]
        steps = [item["text"] for item in listing["items"]].index(name) - listing["current"]
        self.bundor.key(*["down" if steps > 0 else "up"] * abs(steps), "select")

    def test_failed_commands_and_refusals_are_logged(self):
        write(os.path.join(self.root, "E2.list"), "".join(name + "\n" for name in CASES))
        for name, (info, present, _) in CASES.items():
            write(os.path.join(self.root, name, "i.nfo"), info)
            if present:
                write(os.path.join(self.root, name, name + ".mpkg"), b"package bytes\n")
        with HttpServer(self.root) as server:
            self.start(server.url)
            for name, (_, _, expected) in CASES.items():
                with self.subTest(name):
                    before = len(self.log())
                    self.open_row(name)
                    self.bundor.key("soft2")
                    self.assertEqual(self.bundor.dump()["info"][0]["icon"], "res/img/error.png")
                    entry = self.log()[before:]
                    for part in expected:
                        self.assertIn(part, entry)
                    self.assertRegex(entry, r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ ")
                # A server without an index costs no line: its absence is an answer.
            before = len(self.log())
            self.bundor.choose_menu(MainMenu.Find)
            self.assertEqual(self.log()[before:], "")

    def test_signed_file_that_does_not_match_is_logged(self):
        tree = os.path.join(self.root, "signed")
        subprocess.run([sys.executable, os.path.join(DEMO, "make-repo.py"), tree], check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run([*repo_tool(), "sign", "--force", tree, "--name", "demo", "--key",
                        os.path.join(DEMO, "demo.key")], check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(tree, PACKAGE), "r+b") as file:
            first = file.read(1)
            file.seek(0)
            file.write(bytes([first[0] ^ 1]))
        with open(os.path.join(DEMO, "demo.pub"), "rb") as key:
            self.bundor.write("keys/demo.pub", key.read())
        with HttpServer(tree) as server:
            self.start(server.url)
            self.open_row("/games")
            self.open_row("chess")
            self.bundor.key("soft2")
            self.assertEqual(self.bundor.dump()["info"][1]["text"], "Signature check failed")
        self.assertIn(f"{PACKAGE}: its SHA-256 is not the signed one; refused", self.log())


if __name__ == "__main__":
    unittest.main()
