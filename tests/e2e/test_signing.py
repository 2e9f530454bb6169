# SPDX-License-Identifier: GPL-2.0-or-later
"""bundor-repo keygen, sign and verify against the real minisign: keys and
signatures pass both ways, and verify reports each kind of tampering."""

import datetime
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

from bundor_remote import repo_tool

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), os.pardir, os.pardir))
DATA = os.path.join(SOURCE, "tests", "data")


def split_root(root, into):
    """E2.root of the tree at root as minisign sees it: the signed part in
    into, its signature in into + ".minisig"."""
    with open(os.path.join(root, "E2.root"), "rb") as file:
        lines = file.read().split(b"\n")
    with open(into + ".minisig", "wb") as file:
        file.write(b"\n".join(lines[:4]) + b"\n")
    with open(into, "wb") as file:
        file.write(b"\n".join(lines[4:]))


def join_root(root, signed):
    """E2.root of the tree at root made of signed and its minisign signature."""
    with open(signed + ".minisig", "rb") as sig, open(signed, "rb") as part:
        data = sig.read() + part.read()
    with open(os.path.join(root, "E2.root"), "wb") as file:
        file.write(data)


def run(*args, stdin=""):
    """(exit status, output lines) of a command, stdout and stderr together."""
    ran = subprocess.run(list(args), input=stdin, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True, timeout=120)
    return ran.returncode, ran.stdout.splitlines()


class SigningTest(unittest.TestCase):
    def setUp(self):
        self.tool = repo_tool()
        self.base = tempfile.mkdtemp(prefix="bundor-sign-")
        self.addCleanup(shutil.rmtree, self.base, True)

    def repo(self, *args, stdin=""):
        return run(*self.tool, *args, stdin=stdin)

    def header(self, root):
        """The header of the signed root, as a dict."""
        with open(os.path.join(root, "E2.root")) as file:
            return dict(line.rstrip("\n").split("=", 1) for line in file if "=" in line[:20])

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
                split_root(root, self.at("signed"))
                status, output = run("minisign", "-V", "-p", pub, "-m", self.at("signed"))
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
                split_root(root, self.at("signed"))
                os.remove(self.at("signed.minisig"))
                status, output = run("minisign", "-S", *legacy, "-s", key, "-m", self.at("signed"))
                self.assertEqual(status, 0, output)
                join_root(root, self.at("signed"))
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
        listed = "does not match the root"
        add_proof = lambda d: b"proof=l" + b"A" * 43 + b"\n" + d
        not_verified = "E2.root: does not verify with key"
        cases = {
            "package file": ("games/chess/chess.pkg", flip, "its SHA-256 does not match its page"),
            "package file grown": ("hello/hello.pkg", lambda d: d + b"x",
                                   "20 bytes, its page says 19"),
            "screenshot": ("games/chess/screens/0.png", flip, "carries another file than 0.png"),
            "screenshot's signed copy": ("games/chess/screens/0.png.signed",
                                         lambda d: d[:-1] + bytes([d[-1] ^ 1]),
                                         "0.png.signed does not match its package's page"),
            "index": ("E2.idx", flip, "E2.idx: its SHA-256 does not match"),
            # The plain files a plain client reads must be the signed ones.
            "listing": ("games/E2.list", flip, "carries another file than E2.list"),
            "i.nfo": ("Tools/notes/i.nfo", flip, "carries another file than i.nfo"),
            "root listing": ("E2.list", lambda d: d + b"extra\n",
                             "carries another root listing than E2.list"),
            "signed listing": ("games/arcade/E2.signed", lambda d: d + b"extra\n",
                               "games/arcade/E2.signed " + listed),
            "package page": ("games/chess/i.signed", lambda d: d.replace(b" 1", b" 2", 1),
                             "games/chess/i.signed " + listed),
            # A page the root lists has no proof: one added is another page.
            "proof line": ("games/chess/i.signed", add_proof, "games/chess/i.signed " + listed),
            "screenshot's proof line": ("games/chess/screens/0.png.signed", add_proof,
                                        "0.png.signed does not match its package's page"),
            "root": ("E2.root", lambda d: d.replace(b"serial=", b"serial=1"), not_verified),
            "signature": ("E2.root", lambda d: d.replace(b"trusted comment: ",
                                                         b"trusted comment: x"), not_verified),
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
        self.assertRegex(output[0], r"E2.root: signed by key [0-9A-F]{16}, not by ")
        # An old expiry signed anew by the same key is still refused.
        signed = self.at("signed")
        split_root(self.root, signed)
        with open(signed, "rb") as file:
            text = re.sub(rb"expires=\S+", b"expires=2020-01-01T00:00:00Z", file.read())
        with open(signed, "wb") as file:
            file.write(text)
        os.remove(signed + ".minisig")
        run("minisign", "-S", "-s", self.key, "-m", signed)
        join_root(self.root, signed)
        status, output = self.repo("verify", self.root, "--pub", self.pub)
        self.assertEqual((status, output),
                         (1, [f"{self.root}/E2.root: expired on 2020-01-01T00:00:00Z"]))

    def test_verbose_reports_each_folders_overhead(self):
        status, output = self.repo("verify", self.root, "--pub", self.pub, "--verbose")
        self.assertEqual(status, 0, output)
        overhead = {line.split(": ")[0]: int(line.split(": ")[1].split()[0])
                    for line in output if "signing overhead" in line}
        self.assertEqual(set(overhead), {self.root, self.root + "/games",
                                         self.root + "/games/arcade", self.root + "/Tools"})
        def size(*names):
            return sum(os.path.getsize(os.path.join(self.root, name)) for name in names)
        self.assertEqual(overhead[self.root + "/games/arcade"],
                         size("games/arcade/E2.signed", "games/arcade/snake/i.signed",
                              "games/arcade/Zap/i.signed")
                         - size("games/arcade/E2.list", "games/arcade/snake/i.nfo",
                                "games/arcade/Zap/i.nfo"))


class Sign(SigningTest):
    def test_header_and_serial(self):
        key, _ = self.keygen("k")
        root = self.tree()
        serials = []
        for _ in range(2):
            status, output = self.repo("sign", root, "--key", key, "--days", "7", "--name", "demo",
                                       "--mirror", "http://mirror.example/bundor")
            self.assertEqual(status, 0, output)
            header = self.header(root)
            serials.append(int(header["serial"]))
        self.assertEqual(header["repository"], "demo")
        self.assertEqual(header["mirror"], "http://mirror.example/bundor/")
        self.assertLess(serials[0], serials[1])
        # More mirrors than a phone takes are signed all the same, with a warning.
        warning = ("bundor-repo: 9 mirrors given; a phone uses the first 8, the rest are never "
                   "tried")
        for count in (8, 9):
            with self.subTest(mirrors=count):
                mirrors = [arg for i in range(count) for arg in ("--mirror", f"http://m{i}.example/")]
                status, output = self.repo("sign", root, "--key", key, *mirrors)
                self.assertEqual(status, 0, output)
                self.assertEqual(warning in output, count > 8, output)
                with open(os.path.join(root, "E2.root")) as file:
                    self.assertEqual(file.read().count("\nmirror="), count)

    def test_roots_for_many_years(self):
        # Past 2038 and 2106, where 32-bit times end: signed, and verified as current.
        key, pub = self.keygen("k")
        root = self.tree()
        for days in (5000, 36500):
            with self.subTest(days=days):
                status, output = self.repo("sign", root, "--key", key, "--days", str(days))
                self.assertEqual(status, 0, output)
                expires = datetime.datetime.strptime(self.header(root)["expires"],
                                                     "%Y-%m-%dT%H:%M:%SZ")
                self.assertAlmostEqual((expires - datetime.datetime.utcnow()).days, days, delta=1)
                status, output = self.repo("verify", root, "--pub", pub)
                self.assertEqual(status, 0, output)

    def test_small_folders_listed_while_the_root_stays_small(self):
        # Nine folders of 16 pages (a listing and 15 packages): the root lists
        # 128 pages at most, so the last folder gets a node and proofs.
        key, pub = self.keygen("k")
        root = self.at("many")
        for folder in range(9):
            for package in range(15):
                directory = os.path.join(root, f"f{folder}", f"p{package}")
                os.makedirs(directory)
                with open(os.path.join(directory, "i.nfo"), "w") as file:
                    file.write(f"info=p{package}\nE2=p.pkg\n")
                with open(os.path.join(directory, "p.pkg"), "w") as file:
                    file.write("package\n")
        for args in (["index", root], ["sign", root, "--key", key]):
            status, output = self.repo(*args)
            self.assertEqual(status, 0, output)
        with open(os.path.join(root, "E2.root")) as file:
            names = [line.split()[-1] for line in file if line.count(" ") == 2]
        self.assertEqual([name for name in names if name.endswith("E2.signed")],
                         ["f8/E2.signed"])
        # Beside its node, the last folder's listing has its own hash there.
        self.assertEqual(len([name for name in names if name.startswith("f")]), 128 + 2)
        self.assertIn("f8/E2.list", names)
        with open(os.path.join(root, "f8", "p0", "i.signed"), "rb") as file:
            self.assertTrue(file.read().startswith(b"proof="))
        with open(os.path.join(root, "f8", "E2.signed"), "rb") as file:
            self.assertFalse(file.read().startswith(b"proof="))
        with open(os.path.join(root, "f0", "p0", "i.signed"), "rb") as file:
            self.assertFalse(file.read().startswith(b"proof="))
        status, output = self.repo("verify", root, "--pub", pub)
        self.assertEqual(status, 0, output)

    def test_refuses_a_tree_with_problems_unless_forced(self):
        key, pub = self.keygen("k")
        root = self.tree("repo-bad")
        status, output = self.repo("sign", root, "--key", key)
        self.assertEqual(status, 1)
        self.assertIn("bundor-repo: not signing a tree with problems (--force signs it anyway)",
                      output)
        self.assertFalse(os.path.exists(os.path.join(root, "E2.root")))
        status, output = self.repo("sign", "--force", root, "--key", key)
        self.assertEqual(status, 0, output)
        self.assertEqual(self.repo("verify", root, "--pub", pub)[0], 0)

    def test_page_with_its_package_hash_carries_no_entry_for_it(self):
        key, pub = self.keygen("k")
        root = self.tree()
        self.assertEqual(self.repo("add-hashes", root)[0], 0)
        status, output = self.repo("sign", root, "--key", key)
        self.assertEqual(status, 0, output)
        with open(os.path.join(root, "hello", "i.signed"), "rb") as page:
            self.assertTrue(page.read().startswith(b"\n"))  # no entries at all
        self.assertEqual(self.repo("verify", root, "--pub", pub)[0], 0)
        # A page whose lines say another file than the one beside it is not signed.
        with open(os.path.join(root, "hello", "hello.pkg"), "ab") as package:
            package.write(b"changed\n")
        status, output = self.repo("sign", "--force", root, "--key", key)
        self.assertEqual(status, 1)
        self.assertIn(f"{root}/hello/i.nfo: its sha256 or bytes is not its package file's "
                      "(add-hashes writes them anew)", output)

    def test_names_a_page_cannot_hold_are_left_out(self):
        key, pub = self.keygen("k")
        root = self.tree()
        os.mkdir(os.path.join(root, "odd"))
        with open(os.path.join(root, "odd", "i.nfo"), "w") as info:
            info.write("E2=p\x01.pkg\n")
        with open(os.path.join(root, "odd", "p\x01.pkg"), "w") as package:
            package.write("package\n")
        with open(os.path.join(root, "E2.list"), "a") as listing:
            listing.write("odd\n")
        status, output = self.repo("sign", "--force", root, "--key", key)
        self.assertEqual(status, 0, output)
        left_out = f"{root}/odd/p\x01.pkg: left out, a page cannot hold its name"
        self.assertTrue(any(line.startswith(left_out) for line in output), output)
        status, output = self.repo("verify", root, "--pub", pub)
        self.assertEqual((status, output),
                         (1, [f"{root}/odd/p\x01.pkg: no page opened lists odd/p\x01.pkg"]))

    def test_demo_signed_with_its_key(self):
        root = self.at("demo")
        subprocess.run([sys.executable, os.path.join(SOURCE, "demo", "make-repo.py"), root,
                        "--sign", shlex.join(self.tool)], check=True, stdout=subprocess.DEVNULL)
        status, output = self.repo("verify", root, "--pub", os.path.join(SOURCE, "demo", "demo.pub"))
        self.assertEqual(status, 0, output)

    def test_usage(self):
        key, pub = self.keygen("k")
        root = self.tree()
        # Each says what is wrong first.
        cases = {
            "sign without key": (["sign", root], "bundor-repo sign: --key FILE is missing"),
            "sign without directory": (["sign", "--key", key], "bundor-repo sign: DIR is missing"),
            "key given twice": (["sign", root, "--key", key, "--key", key],
                                "bundor-repo sign: --key given more than once"),
            "key without its file": (["sign", root, "--key"], "bundor-repo sign: --key needs its FILE"),
            "unknown option": (["sign", root, "--key", key, "--quick"],
                               "bundor-repo sign: unknown option --quick"),
            "two directories": (["check", root, root], f"bundor-repo check: one DIR only, not also {root}"),
            "days not a number": (["sign", root, "--key", key, "--days", "soon"],
                                  "bundor-repo: --days takes a number of days from 1 to 36500"),
            "mirror of another scheme": (["sign", root, "--key", key, "--mirror", "file:///x"],
                                         "bundor-repo: file:///x/ is no mirror URL (http://, "
                                         "https:// or ftp://, a host of letters, digits, \".\" "
                                         "and \"-\", and a path of letters, digits, \"-._~/\" "
                                         "and %-escapes)"),
            "verify without key": (["verify", root], "bundor-repo verify: --pub FILE is missing"),
            "verify with a bad key": (["verify", root, "--pub", root + "/E2.list"],
                                      f"{root}/E2.list: no \"untrusted comment:\" line"),
            "keygen without name": (["keygen", "--no-password"], "bundor-repo keygen: NAME is missing"),
            "no command": ([], "bundor-repo: no command given (bundor-repo --help lists the commands)"),
            "unknown command": (["frob"], "bundor-repo: unknown command \"frob\" "
                                          "(bundor-repo --help lists the commands)"),
        }
        for name, (args, first) in cases.items():
            with self.subTest(name):
                status, output = self.repo(*args)
                self.assertEqual((status, output[:1]), (2, [first]))
        status, output = self.repo("keygen", "--no-password", self.at("k"))
        self.assertEqual(status, 1, output)
        self.assertIn("exists already", output[0])


if __name__ == "__main__":
    unittest.main()
