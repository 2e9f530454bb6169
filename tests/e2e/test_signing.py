# SPDX-License-Identifier: GPL-2.0-or-later
"""bundor-repo keygen, sign and verify against the real minisign: keys and
signatures pass both ways, and verify reports each kind of tampering."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from bundor_remote import build_dir

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), os.pardir, os.pardir))
DATA = os.path.join(SOURCE, "tests", "data")


def run(*args, stdin=""):
    """(exit status, output lines) of a command, stdout and stderr together."""
    ran = subprocess.run(list(args), input=stdin, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True, timeout=120)
    return ran.returncode, ran.stdout.splitlines()


class SigningTest(unittest.TestCase):
    def setUp(self):
        self.tool = os.path.join(build_dir(), "src", "repo", "bundor-repo")
        self.base = tempfile.mkdtemp(prefix="bundor-sign-")
        self.addCleanup(shutil.rmtree, self.base, True)

    def repo(self, *args, stdin=""):
        return run(self.tool, *args, stdin=stdin)

    def at(self, name):
        return os.path.join(self.base, name)

    def tree(self, fixture="repo-tree"):
        """A copy of a fixture tree with its listings written."""
        root = self.at("tree")
        shutil.copytree(os.path.join(DATA, fixture), root)
        status, output = self.repo("index", root)
        self.assertEqual(status, 0, output)
        return root

    def keygen(self, name, passphrase=None):
        args = ["keygen", self.at(name)] + ([] if passphrase else ["--no-password"])
        stdin = f"{passphrase}\n{passphrase}\n" if passphrase else ""
        status, output = self.repo(*args, stdin=stdin)
        self.assertEqual(status, 0, output)
        return self.at(name + ".key"), self.at(name + ".pub")

    def signed_tree(self, key, stdin=""):
        root = self.tree()
        status, output = self.repo("sign", root, "--key", key, stdin=stdin)
        self.assertEqual(status, 0, output)
        return root


class Interchange(SigningTest):
    def test_minisign_signs_with_keygen_keys(self):
        for passphrase in (None, "a passphrase"):
            with self.subTest(protected=bool(passphrase)):
                key, pub = self.keygen("k" if passphrase else "open", passphrase)
                message = self.at("message")
                with open(message, "w") as file:
                    file.write("signed\n")
                status, output = run("minisign", "-S", "-s", key, "-m", message,
                                     stdin=f"{passphrase}\n" if passphrase else "")
                self.assertEqual(status, 0, output)
                status, output = run("minisign", "-V", "-p", pub, "-m", message)
                self.assertEqual(status, 0, output)

    def test_minisign_verifies_what_sign_wrote(self):
        cases = {"keygen key": lambda: self.keygen("k", "pass"),
                 "minisign key": self.minisign_key}
        for name, make in cases.items():
            with self.subTest(name):
                key, pub = make()
                root = self.signed_tree(key, stdin="pass\n")
                status, output = run("minisign", "-V", "-p", pub,
                                     "-m", os.path.join(root, "E2.sum"))
                self.assertEqual(status, 0, output)
                self.assertIn("Trusted comment: timestamp:", output[-1])
                shutil.rmtree(root)

    def minisign_key(self):
        key, pub = self.at("m.key"), self.at("m.pub")
        status, output = run("minisign", "-G", "-W", "-p", pub, "-s", key)
        self.assertEqual(status, 0, output)
        return key, pub

    def test_verify_accepts_what_minisign_signed(self):
        key, pub = self.keygen("k")
        root = self.signed_tree(key)
        for name, legacy in {"prehashed": [], "legacy": ["-l"]}.items():
            with self.subTest(name):
                status, output = run("minisign", "-S", *legacy, "-s", key,
                                     "-m", os.path.join(root, "E2.sum"))
                self.assertEqual(status, 0, output)
                status, output = self.repo("verify", root, "--pub", pub)
                self.assertEqual((status, output),
                                 (0, [f"{root}: verified with key {self.key_id(pub)}"]))

    @staticmethod
    def key_id(pub):
        with open(pub) as file:
            return file.readline().split()[-1]


class Verify(SigningTest):
    def setUp(self):
        super().setUp()
        self.key, self.pub = self.keygen("k")
        self.root = self.signed_tree(self.key)

    def change(self, name, edit):
        path = os.path.join(self.root, name)
        with open(path, "rb") as file:
            data = file.read()
        with open(path, "wb") as file:
            file.write(edit(data))
        return path

    def test_each_kind_of_tampering_is_reported(self):
        flip = lambda data: bytes([data[0] ^ 1]) + data[1:]
        cases = {
            "package file": ("games/chess/chess.pkg", flip, "its SHA-256 does not match its sum"),
            "package file grown": ("hello/hello.pkg", lambda d: d + b"x",
                                   "20 bytes, its sum says 19"),
            "screenshot": ("games/chess/screens/0.png", flip, "its SHA-256 does not match"),
            "listing": ("games/E2.list", flip, "its SHA-256 does not match"),
            "i.nfo": ("Tools/notes/i.nfo", flip, "its SHA-256 does not match"),
            "index": ("E2.idx", flip, "E2.idx: its SHA-256 does not match"),
            "child sum": ("games/arcade/E2.sum", lambda d: d.replace(b" 1", b" 2", 1),
                          "/games/arcade/E2.sum does not match its entry"),
            "root sum": ("E2.sum", lambda d: d.replace(b"serial=", b"serial=1"),
                         "E2.sum.minisig: does not verify E2.sum with key"),
            "signature": ("E2.sum.minisig", lambda d: d.replace(b"trusted comment: ",
                                                                b"trusted comment: x"),
                          "E2.sum.minisig: does not verify E2.sum with key"),
        }
        for name, (path, edit, message) in cases.items():
            with self.subTest(name):
                original = os.path.join(self.base, "original")
                shutil.copyfile(self.change(path, lambda d: d), original)
                self.change(path, edit)
                status, output = self.repo("verify", self.root, "--pub", self.pub)
                self.assertEqual(status, 1, output)
                self.assertTrue(any(message in line for line in output), output)
                shutil.copyfile(original, os.path.join(self.root, path))
        status, output = self.repo("verify", self.root, "--pub", self.pub)
        self.assertEqual(status, 0, output)

    def test_another_key_and_an_expired_root(self):
        _, other = self.keygen("other")
        status, output = self.repo("verify", self.root, "--pub", other)
        self.assertEqual(status, 1)
        self.assertRegex(output[0], r"E2.sum.minisig: signed by key [0-9A-F]{16}, not by ")
        # An old expiry signed anew by the same key is still refused.
        self.change("E2.sum", lambda d: re.sub(rb"expires=\S+", b"expires=2020-01-01T00:00:00Z", d))
        run("minisign", "-S", "-s", self.key, "-m", os.path.join(self.root, "E2.sum"))
        status, output = self.repo("verify", self.root, "--pub", self.pub)
        self.assertEqual((status, output),
                         (1, [f"{self.root}/E2.sum: expired on 2020-01-01T00:00:00Z"]))


class Sign(SigningTest):
    def test_header_and_serial(self):
        key, _ = self.keygen("k")
        root = self.tree()
        serials = []
        for _ in range(2):
            status, output = self.repo("sign", root, "--key", key, "--days", "7", "--name", "demo",
                                       "--mirror", "http://mirror.example/bundor")
            self.assertEqual(status, 0, output)
            with open(os.path.join(root, "E2.sum")) as file:
                header = dict(line.rstrip("\n").split("=", 1) for line in file if "=" in line[:20])
            serials.append(int(header["serial"]))
        self.assertEqual(header["repository"], "demo")
        self.assertEqual(header["mirror"], "http://mirror.example/bundor/")
        self.assertLess(serials[0], serials[1])

    def test_refuses_a_tree_with_problems_unless_forced(self):
        key, pub = self.keygen("k")
        root = self.tree("repo-bad")
        status, output = self.repo("sign", root, "--key", key)
        self.assertEqual(status, 1)
        self.assertIn("bundor-repo: not signing a tree with problems (--force signs it anyway)",
                      output)
        self.assertFalse(os.path.exists(os.path.join(root, "E2.sum.minisig")))
        status, output = self.repo("sign", "--force", root, "--key", key)
        self.assertEqual(status, 0, output)
        self.assertEqual(self.repo("verify", root, "--pub", pub)[0], 0)

    def test_names_a_sum_cannot_hold_are_left_out(self):
        key, pub = self.keygen("k")
        root = self.tree()
        os.mkdir(os.path.join(root, "bad\x01name"))
        with open(os.path.join(root, "bad\x01name", "i.nfo"), "w") as info:
            info.write("E2=p.pkg\n")
        with open(os.path.join(root, "E2.list"), "a") as listing:
            listing.write("bad\x01name\n")
        status, output = self.repo("sign", "--force", root, "--key", key)
        self.assertEqual(status, 0, output)
        left_out = f"{root}/bad\x01name/i.nfo: left out, a sum cannot hold its name"
        self.assertTrue(any(line.startswith(left_out) for line in output), output)
        status, output = self.repo("verify", root, "--pub", pub)
        self.assertEqual((status, output),
                         (1, [f"{root}/bad\x01name/i.nfo: /E2.sum does not list bad\x01name/E2.sum"]))

    def test_demo_signed_with_its_key(self):
        root = self.at("demo")
        subprocess.run([sys.executable, os.path.join(SOURCE, "demo", "make-repo.py"), root,
                        "--sign", self.tool], check=True, stdout=subprocess.DEVNULL)
        status, output = self.repo("verify", root, "--pub", os.path.join(SOURCE, "demo", "demo.pub"))
        self.assertEqual(status, 0, output)

    def test_usage(self):
        key, pub = self.keygen("k")
        root = self.tree()
        cases = {
            "sign without key": ["sign", root],
            "sign without directory": ["sign", "--key", key],
            "key given twice": ["sign", root, "--key", key, "--key", key],
            "days not a number": ["sign", root, "--key", key, "--days", "soon"],
            "mirror of another scheme": ["sign", root, "--key", key, "--mirror", "file:///x"],
            "verify without key": ["verify", root],
            "verify with a bad key": ["verify", root, "--pub", root + "/E2.list"],
            "keygen without name": ["keygen", "--no-password"],
        }
        for name, args in cases.items():
            with self.subTest(name):
                status, output = self.repo(*args)
                self.assertEqual(status, 2, output)
        status, output = self.repo("keygen", "--no-password", self.at("k"))
        self.assertEqual(status, 1, output)
        self.assertIn("exists already", output[0])


if __name__ == "__main__":
    unittest.main()
