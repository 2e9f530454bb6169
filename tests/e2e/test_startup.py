# SPDX-License-Identifier: GPL-2.0-or-later
"""Which directory the installed program takes as its own, and one running
program for each program directory."""

import errno
import os
import subprocess
import tempfile
import unittest

from bundor_remote import Bundor, REPLY_TIMEOUT


class ProgramDirectory(unittest.TestCase):
    def setUp(self):
        self.bundor = Bundor()
        self.addCleanup(self.bundor.stop)

    def test_started_by_name_from_path(self):
        bundor = self.bundor
        bundor.write("server.ini", "http://127.0.0.1:9/installed\n")
        with tempfile.TemporaryDirectory() as elsewhere:
            ran = os.path.join(elsewhere, "ran")
            with open(os.path.join(elsewhere, "Bundor.cfg"), "w") as cfg:
                cfg.write(f"[Setting]\nWgetLine = touch {ran} %1 %2\n")
            with open(os.path.join(elsewhere, "server.ini"), "w") as servers:
                servers.write("http://127.0.0.1:9/elsewhere\n")
            kept = os.path.join(elsewhere, "cache", "keep")
            os.makedirs(os.path.dirname(kept))
            open(kept, "w").close()

            bundor.start(cwd=elsewhere, by_name=True)
            texts = [item["text"] for item in bundor.dump()["list"]["items"]]
            self.assertEqual(texts, ["http://127.0.0.1:9/installed"])
            # The first choice of a server empties the cache and fetches its listing.
            bundor.key("select")
            bundor.dump()
            self.assertTrue(os.path.exists(kept))
            self.assertFalse(os.path.exists(ran))
            self.assertTrue(os.path.isdir(bundor.path("cache")))
            self.assertEqual(bundor.close(), 0)

    def test_directory_name_not_utf8(self):
        bundor = self.bundor
        base = os.fsencode(bundor.base)
        directory = os.path.join(base, b"prog\xff")
        os.rename(os.fsencode(bundor.dir), directory)
        # Where a lossy decoding of the name would lead.
        kept = os.path.join(base, "prog\ufffd".encode(), b"cache", b"keep")
        os.makedirs(os.path.dirname(kept))
        open(kept, "w").close()

        ran = subprocess.run([os.path.join(directory, b"Bundor"), "-platform", "offscreen",
                              "-remote"], input=b"dump\nkey select\ndump\n",
                             capture_output=True, timeout=REPLY_TIMEOUT,
                             env=bundor.environment(None))
        self.assertNotEqual(ran.returncode, 0)
        self.assertEqual(ran.stdout, b"")
        self.assertIn(b"program directory's name is not valid UTF-8", ran.stderr)
        self.assertTrue(os.path.exists(kept))
        self.assertFalse(os.path.exists(os.path.join(directory, b"cache")))

    def test_one_program_for_each_directory(self):
        first = self.bundor
        # Made when it is missing, as in a directory put together by hand.
        first.remove("Bundor.lock")
        first.start()
        first.dump()
        for by_name in (False, True):
            with self.subTest(by_name=by_name):
                env = {"PATH": first.dir + os.pathsep + os.environ["PATH"]}
                second = subprocess.run(first.command(by_name=by_name), cwd="/",
                                        input=b"dump\nkey select\n", capture_output=True,
                                        timeout=REPLY_TIMEOUT, env=first.environment(env))
                self.assertEqual(second.returncode, 1)
                self.assertEqual(second.stdout, b"")
                self.assertIn(f"Bundor is already running from {first.dir}/\n".encode(),
                              second.stderr)
        self.assertEqual(first.dump()["window"], "mainWidget")
        self.assertTrue(os.path.isfile(first.path("Bundor.lock")))
        self.assertEqual(first.close(), 0)
        # The lock goes with the program.
        status, replies = first.session(["dump"])
        self.assertEqual((status, len(replies)), (0, 1))

    def test_lock_file_that_cannot_be_locked_refuses_the_start(self):
        bundor = self.bundor
        lock = bundor.path("Bundor.lock")
        elsewhere = os.path.join(bundor.base, "elsewhere")
        cases = {
            # A link would let a second program lock the file it names apart from this one.
            "link to a file": (lambda: (open(elsewhere, "w").close(),
                                        os.symlink(elsewhere, lock)), "it is a symbolic link"),
            "dangling link": (lambda: os.symlink(os.path.join(bundor.base, "none"), lock),
                              "it is a symbolic link"),
            "directory": (lambda: os.mkdir(lock), os.strerror(errno.EISDIR)),
            "FIFO": (lambda: os.mkfifo(lock), "it is not a regular file"),
        }
        for case, (make, reason) in cases.items():
            with self.subTest(case):
                if os.path.isdir(lock) and not os.path.islink(lock):
                    os.rmdir(lock)
                bundor.remove("Bundor.lock")
                make()
                ran = subprocess.run(bundor.command(), cwd="/", input=b"dump\n",
                                     capture_output=True, timeout=REPLY_TIMEOUT,
                                     env=bundor.environment(None))
                self.assertEqual((ran.returncode, ran.stdout), (1, b""))
                self.assertIn(f"Bundor: cannot lock {lock}: {reason}\n".encode(), ran.stderr)


if __name__ == "__main__":
    unittest.main()
