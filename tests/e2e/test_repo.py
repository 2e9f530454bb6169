# SPDX-License-Identifier: GPL-2.0-or-later
"""bundor-repo on real trees, with the installed tool and program: the
listings that index writes, browsed by Bundor over HTTP; what check reports
and its exit statuses; add-hashes followed by a tampered package file,
which Bundor then refuses to hand to the installer; every command on a tree
with symbolic links, which it never follows; refresh re-signing a root."""

import gzip
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from bundor_remote import Bundor, HttpServer, fill_disk, mount_tmpfs

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), os.pardir, os.pardir))
DATA = os.path.join(SOURCE, "tests", "data")
DEMO_KEY = os.path.join(SOURCE, "demo", "demo.key")
DEMO_PUB = os.path.join(SOURCE, "demo", "demo.pub")
BACK = {"icon": "res/img/back.png", "text": ".."}
LARGER = " is larger than the screen (240×320): the phone shows its top-left part"
PACK_ERROR = [{"icon": "res/img/error.png", "id": ""},
              {"text": "Error of getting package", "id": ""}]


def item(entry):
    icon = "res/img/folder.png" if entry.startswith("/") else "res/img/pkg.png"
    return {"icon": icon, "text": entry}


class RepoTest(unittest.TestCase):
    def setUp(self):
        self.bundor = Bundor()
        self.addCleanup(self.bundor.stop)

    def repo(self, *args, stdin=""):
        """Runs the installed bundor-repo; (exit status, output lines)."""
        ran = subprocess.run([self.bundor.path("bundor-repo"), *args], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True, timeout=60, input=stdin)
        return ran.returncode, ran.stdout.splitlines()

    def tree(self, fixture):
        """A copy of a fixture tree that the test may change."""
        root = os.path.join(tempfile.mkdtemp(prefix="bundor-repo-"), "tree")
        self.addCleanup(shutil.rmtree, os.path.dirname(root), True)
        shutil.copytree(os.path.join(DATA, fixture), root)
        return root

    def on_full_disk(self, root):
        """A copy of the tree at root on a tmpfs of its own, filled to its last page."""
        disk = tempfile.mkdtemp(prefix="bundor-full-")
        self.addCleanup(os.rmdir, disk)
        mount_tmpfs(disk, 1 << 20)
        self.addCleanup(subprocess.run, ["umount", "-l", disk], check=True)
        full = os.path.join(disk, "tree")
        shutil.copytree(root, full)
        fill_disk(disk)
        return full

    def indexed_tree(self):
        root = self.tree("repo-tree")
        status, output = self.repo("index", root)
        self.assertEqual(status, 0, output)
        # Four listings, then the index of the five packages, plain and packed.
        self.assertEqual(len(output), 6, output)
        self.assertEqual(output[0], f"wrote {root}/E2.list: 2 folders, 1 package")
        self.assertEqual(output[-2], f"wrote {root}/E2.idx: 5 packages")
        self.assertRegex(output[-1], rf"^wrote {re.escape(root)}/E2.idx.gz: \d+ bytes$")
        with gzip.open(f"{root}/E2.idx.gz") as packed, open(f"{root}/E2.idx", "rb") as plain:
            self.assertEqual(packed.read(), plain.read())
        return root

    def start(self, server):
        self.record = os.path.join(self.bundor.base, "installed")
        installer = os.path.join(self.bundor.base, "rec.sh")
        with open(installer, "w") as script:
            script.write(f"printf '%s\\0' \"$@\" >> {self.record}\n")
        self.bundor.write("Bundor.cfg", "[Setting]\nWgetLine = busybox wget -q -O %1 %2\n"
                                        f"InstallerLine = sh {installer} %1\nLanguage = en\n")
        self.bundor.write("server.ini", server.url + "\n")
        self.bundor.start()
        self.bundor.key("select")

    def items(self):
        return self.bundor.dump()["list"]["items"]

    def choose(self, text):
        listing = self.bundor.dump()["list"]
        steps = [entry["text"] for entry in listing["items"]].index(text) - listing["current"]
        self.bundor.key(*["down" if steps > 0 else "up"] * abs(steps))
        self.bundor.key("select")

    def installed(self):
        try:
            with open(self.record, "rb") as record:
                return record.read().decode("utf-8").split("\0")[:-1]
        except FileNotFoundError:
            return []


class Index(RepoTest):
    def test_package_added_later_is_listed_and_found(self):
        # A package added to a hand-ordered tree after the first index: index
        # lists it and keeps the order; Bundor shows it where it was added.
        root = self.indexed_tree()
        with open(os.path.join(root, "E2.list"), "w") as listing:
            listing.write("hello\n/Tools\n/games\n")
        os.makedirs(os.path.join(root, "games", "go"))
        with open(os.path.join(root, "games", "go", "i.nfo"), "w") as info:
            info.write("info=The go package\nversion=0.1\nE2=go.pkg\n")
        with open(os.path.join(root, "games", "go", "go.pkg"), "w") as package:
            package.write("go\n")
        status, output = self.repo("check", root)
        self.assertEqual(status, 1)
        self.assertEqual(output, [
            f"{root}/games/E2.list: no listing names the package \"games/go\", so Bundor does "
            "not show it (bundor-repo index adds it)",
            f"{root}/E2.idx: leaves out package \"games/go\" (bundor-repo index writes it anew)"])
        status, output = self.repo("index", root)
        self.assertEqual(status, 0, output)
        self.assertIn(f"kept {root}/E2.list: up to date (--force writes it anew, sorted)", output)
        self.assertIn(f"updated {root}/games/E2.list: added go", output)
        self.assertEqual(self.repo("check", root)[0], 0)
        with HttpServer(root) as server:
            self.start(server)
            self.assertEqual(self.items(), [BACK] + [item(e) for e in ["hello", "/Tools", "/games"]])
            self.choose("/games")
            self.assertEqual(self.items(), [BACK] + [item(e) for e in ["//arcade", "chess", "go"]])

    def test_listings_browsed_end_to_end(self):
        root = self.indexed_tree()
        with HttpServer(root) as server:
            self.start(server)
            levels = {
                "root": ["/games", "/Tools", "hello"],
                "games": ["//arcade", "chess"],
                "arcade": ["snake", "Zap"],
            }
            self.assertEqual(self.items(), [BACK] + [item(e) for e in levels["root"]])
            self.choose("/games")
            self.assertEqual(self.items(), [BACK] + [item(e) for e in levels["games"]])
            self.choose("//arcade")
            self.assertEqual(self.items(), [BACK] + [item(e) for e in levels["arcade"]])
            # Going up cuts the path at its last "/": back through games to the root.
            self.bundor.key("back")
            self.assertEqual(self.items(), [BACK] + [item(e) for e in levels["games"]])
            self.choose("..")
            self.assertEqual(self.items(), [BACK] + [item(e) for e in levels["root"]])
            self.choose("/Tools")
            self.assertEqual(self.items(), [BACK, item("notes")])


class Check(RepoTest):
    def test_exit_statuses(self):
        clean = self.indexed_tree()
        cases = {
            "clean": (["check", clean], 0),
            "problems": (["check", os.path.join(DATA, "repo-bad")], 1),
            "no listing": (["check", os.path.join(DATA, "repo-tree")], 1),
            "no command": ([], 2),
            "unknown command": (["list", clean], 2),
            "no directory": (["check"], 2),
            "two directories": (["check", clean, clean], 2),
            "--force without index": (["check", "--force", clean], 2),
            "not a directory": (["add-hashes", os.path.join(clean, "E2.list")], 2),
        }
        for name, (args, expected) in cases.items():
            with self.subTest(name):
                status, output = self.repo(*args)
                self.assertEqual(status, expected, output)
                if expected == 0:
                    self.assertEqual(output, [f"{clean}: no problems found in 4 folders and 5 packages"])
                if expected == 1:
                    self.assertTrue(output, "problems but no lines")
                if expected == 2:
                    self.assertTrue(output and "bundor-repo" in output[0], output)

    def test_one_line_per_problem_with_file_and_line(self):
        root = os.path.join(DATA, "repo-bad")
        status, output = self.repo("check", root)
        self.assertEqual(status, 1)
        self.assertIn(f"{root}/E2.list:8: duplicate entry \"hello\" (first on line 7)", output)
        self.assertIn(f"{root}/tampered/i.nfo:2: sha256 does not match \"tampered.pkg\" "
                      "(bundor-repo add-hashes writes it anew)", output)
        for line in output:
            self.assertTrue(line.startswith(root + "/"), line)

    def test_demo_repository_has_only_its_deliberate_faults(self):
        # The demo shows the error paths and the cropping of large pictures
        # on purpose; anything else check finds there is a fault of the demo,
        # in its first release and in the next (--update), index included.
        work = tempfile.mkdtemp(prefix="bundor-demo-")
        self.addCleanup(shutil.rmtree, work, True)
        for release, hello in (([], "1.0"), (["--update"], "1.1")):
            with self.subTest(release):
                root = os.path.join(work, "repo" + "".join(release))
                subprocess.run([sys.executable, os.path.join(SOURCE, "demo", "make-repo.py"),
                                root, *release, "--sign", self.bundor.path("bundor-repo")],
                               check=True, stdout=subprocess.DEVNULL)
                status, output = self.repo("check", root)
                self.assertEqual(status, 1)
                self.assertEqual(sorted(line[len(root) + 1:] for line in output), [
                    'E2.list:4: folder "archive" is missing',
                    "games/arcade/asteroids/screens/3.png: warning: 320×480" + LARGER,
                    "games/chess/screens/2.png: warning: 480×640" + LARGER,
                    'games/puzzle/blocks/i.nfo:6: package file "blocks-0.1.tar.gz" is missing',
                    "games/puzzle/sudoku/screens/1.png: warning: 320×480" + LARGER,
                    "themes/sunrise/screens/3.png: warning: 320×480" + LARGER,
                ])
                with open(os.path.join(root, "E2.idx"), encoding="utf-8") as index:
                    lines = index.read().splitlines()
                self.assertEqual(len(lines), 13)
                self.assertTrue(lines[0].startswith(f"\thello\t{hello}\t"), lines[0])


class Messages(RepoTest):
    """What bundor-repo says where a new maintainer goes wrong: each message
    names the next step."""

    def keys(self):
        base = os.path.join(tempfile.mkdtemp(prefix="bundor-keys-"), "k")
        self.addCleanup(shutil.rmtree, os.path.dirname(base), True)
        status, output = self.repo("keygen", "--no-password", base)
        self.assertEqual(status, 0, output)
        return base

    def test_messages(self):
        bare = self.tree("repo-tree")
        clean = self.indexed_tree()
        base = self.keys()
        warned = self.indexed_tree()
        with open(os.path.join(warned, "hello", "i.nfo"), "a") as info:
            info.write("lng=\nsize=40 Kb\n")
        size = os.path.getsize(os.path.join(warned, "hello", "hello.pkg"))
        full = self.on_full_disk(bare)
        unwritten = [f"could not write {full}/{name}: No space left on device" for name in
                     ("E2.list", "games/E2.list", "games/arcade/E2.list", "Tools/E2.list", "E2.idx")]
        cases = {
            "check without listings": (["check", bare], 1, [
                f"{bare}/E2.list: missing (bundor-repo index {bare} writes the listings)"]),
            "sign without listings": (["sign", bare, "--key", base + ".key"], 1, [
                "bundor-repo: not signing a tree with problems (--force signs it anyway)",
                f"{bare}/E2.list: missing (bundor-repo index {bare} writes the listings)"]),
            # Said before the tree is walked.
            "sign with the public key": (["sign", clean, "--key", base + ".pub"], 1, [
                f"{base}.pub: a public key; sign takes the secret key, {base}.key"]),
            "verify with the secret key": (["verify", clean, "--pub", base + ".key"], 1, [
                f"{base}.key: a secret key; verify takes the public key, {base}.pub"]),
            # Each file a full disk leaves no room for is named, with status 1.
            "index on a full disk": (["index", full], 1, [
                *unwritten, f"could not write {full}/E2.idx.gz: cannot read {full}/E2.idx"]),
            "sound tree": (["check", clean], 0, [
                f"{clean}: no problems found in 4 folders and 5 packages"]),
            "warnings": (["check", warned], 0, [
                f"{warned}/hello/i.nfo:4: warning: lng is empty: the page shows \"Languages\" "
                "with none",
                f"{warned}/hello/i.nfo:5: warning: size \"40 Kb\" is far from the size of "
                f"\"hello.pkg\" ({size} bytes)",
                f"{warned}: no problems found in 4 folders and 5 packages"]),
        }
        for name, (args, expected, lines) in cases.items():
            with self.subTest(name):
                self.assertEqual(self.repo(*args), (expected, lines))

    def test_help(self):
        # Each command and each of its options has a line of its own.
        for args in (["--help"], ["-h"], ["help"]):
            with self.subTest(" ".join(args)):
                status, output = self.repo(*args)
                self.assertEqual(status, 0, output)
                self.assertTrue(output[0].startswith("usage: bundor-repo index"), output)
                self.assertIn("       bundor-repo verify [--verbose] DIR --pub FILE", output)
                for command in ("index", "check", "add-hashes", "html", "keygen", "sign",
                                "refresh", "verify", "help [COMMAND]", "--version"):
                    self.assertTrue(any(line.startswith(f"  {command} ") for line in output),
                                    command)
        for args in (["sign", "--help"], ["help", "sign"], ["--help", "sign"]):
            with self.subTest(" ".join(args)):
                status, output = self.repo(*args)
                self.assertEqual(status, 0, output)
                self.assertEqual(output[0], "usage: bundor-repo sign [--force] [--rename] DIR --key "
                                 "FILE [--days N] [--name NAME] [--mirror URL]... "
                                 "[--next-key FILE.pub]...")
                options = [line.split()[0] for line in output if line.startswith("  --")]
                self.assertEqual(options, ["--force", "--rename", "--key", "--days", "--name",
                                           "--mirror", "--next-key"])

    def test_keygen_takes_one_line_of_standard_input(self):
        base = os.path.join(tempfile.mkdtemp(prefix="bundor-keys-"), "k")
        self.addCleanup(shutil.rmtree, os.path.dirname(base), True)
        status, output = self.repo("keygen", base, stdin="secret\n")
        self.assertEqual(status, 0, output)
        root = self.indexed_tree()
        status, output = self.repo("sign", root, "--key", base + ".key", stdin="secret\n")
        self.assertEqual(status, 0, output)
        status, output = self.repo("sign", root, "--key", base + ".key", stdin="wrong\n")
        self.assertEqual(status, 1, output)
        for empty in ("", "\n"):
            with self.subTest(repr(empty)):
                status, output = self.repo("keygen", base + "2", stdin=empty)
                self.assertEqual(status, 1, output)
                self.assertIn("the passphrases are empty or differ", output[0])


def snapshot(top):
    """Every entry below top, links not followed: its kind, size, time and content."""
    state = {}
    for dirpath, dirnames, filenames in os.walk(top):
        for name in dirnames + filenames:
            path = os.path.join(dirpath, name)
            info = os.lstat(path)
            content = b""
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as file:
                    content = file.read()
            state[os.path.relpath(path, top)] = (info.st_mode, info.st_size, info.st_mtime_ns,
                                                 content)
    return state


class StaysInsideItsTree(RepoTest):
    """A signed tree given symbolic links: a folder moved outside and linked
    back, a package file linked to a file outside, a loop up to the root and
    a link from one package to another inside. bundor-repo follows none of
    them (the one inside neither: no link is followed)."""

    def test_links_reported_and_nothing_outside_touched(self):
        outside = tempfile.mkdtemp(prefix="bundor-outside-")
        self.addCleanup(shutil.rmtree, outside, True)
        root = self.indexed_tree()
        status, output = self.repo("sign", "--force", root, "--name", "t", "--key", DEMO_KEY)
        self.assertEqual(status, 0, output)
        shutil.move(os.path.join(root, "Tools"), os.path.join(outside, "Tools"))
        os.symlink(os.path.join(outside, "Tools"), os.path.join(root, "Tools"))
        secret = os.path.join(outside, "secret.pkg")
        with open(secret, "wb") as file:
            file.write(os.urandom(4096))
        secret_hash = hashlib.sha256(open(secret, "rb").read()).hexdigest()
        os.remove(os.path.join(root, "hello", "hello.pkg"))
        os.symlink(secret, os.path.join(root, "hello", "hello.pkg"))
        os.symlink("..", os.path.join(root, "games", "loop"))
        os.symlink("chess", os.path.join(root, "games", "alias"))
        with open(os.path.join(root, "games", "E2.list"), "a") as listing:
            listing.write("//loop\nalias\n")
        # Links no listing or page names: a folder from outside, a file of a
        # package and one in a hidden folder, both to the file outside.
        os.symlink(os.path.join(outside, "Tools"), os.path.join(root, "unlisted"))
        os.symlink(secret, os.path.join(root, "games", "chess", "extra.pkg"))
        os.makedirs(os.path.join(root, ".hidden"), exist_ok=True)
        os.symlink(secret, os.path.join(root, ".hidden", "secret"))
        listed = ("Tools", "hello/hello.pkg", "games/loop", "games/alias")
        links = {name: os.path.join(root, name)
                 for name in (*listed, "unlisted", "games/chess/extra.pkg", ".hidden/secret")}
        before = snapshot(outside)
        # Each command, its exit status and the links it names; index last,
        # since its new listings no longer lead to the links.
        cases = [
            (["check", root], 1, links),
            (["verify", root, "--pub", DEMO_PUB], 1, links),
            (["refresh", root, "--key", DEMO_KEY], 1, ["Tools"]),
            (["add-hashes", root], 1, [*listed, "unlisted"]),
            (["sign", "--force", root, "--name", "t", "--key", DEMO_KEY], 1, links),
            (["index", "--force", root], 0, ["Tools", "games/loop", "games/alias", "unlisted"]),
        ]
        for args, expected, named in cases:
            with self.subTest(args[0]):
                status, output = self.repo(*args)
                self.assertEqual(status, expected, output)
                text = "\n".join(output)
                for name in named:
                    self.assertRegex(
                        text, re.escape(links[name]) + "(:| is)( left out,)? a symbolic link")
                self.assertEqual(snapshot(outside), before)
                for path, (_, _, _, content) in snapshot(root).items():
                    self.assertNotIn(secret_hash.encode(), content, path)
        # The folder outside is no longer indexed either.
        self.assertNotIn(b"notes", open(os.path.join(root, "E2.idx"), "rb").read())


class Maintainer(RepoTest):
    """Where the update routine could go wrong: sign keeps the repository's
    name, refuses to rename it unasked, and index leaves out a name no
    listing can hold."""

    def header(self, root):
        with open(os.path.join(root, "E2.root")) as file:
            return dict(line.rstrip("\n").split("=", 1) for line in file if "=" in line[:20])

    def test_sign_keeps_the_name_and_index_leaves_out_unlistable_names(self):
        root = self.indexed_tree()
        sign = ["sign", root, "--key", DEMO_KEY]
        renamed = (f"bundor-repo: {root}/E2.root names the repository \"mygames\"; signed as "
                   "\"games\", it is refused by every phone that entered the server signed "
                   "(\"Server signature changed\") until its user forgets the server key "
                   "(--rename signs it so)")
        # Each step: its arguments, its exit status, a line it prints (or
        # none) and the repository the root names after it.
        cases = [
            ("first root named by --name", [*sign, "--name", "mygames"], 0, None, "mygames"),
            ("no --name keeps the root's", sign, 0, None, "mygames"),
            ("another --name without --rename", [*sign, "--name", "games"], 1, renamed,
             "mygames"),
            ("--rename", [*sign, "--name", "games", "--rename"], 0, None, "games"),
        ]
        for name, args, expected, line, repository in cases:
            with self.subTest(name):
                status, output = self.repo(*args)
                self.assertEqual(status, expected, output)
                if line:
                    self.assertEqual(output, [line])
                self.assertEqual(self.header(root)["repository"], repository)
        os.makedirs(os.path.join(root, "games", "two\nlines"))
        with open(os.path.join(root, "games", "two\nlines", "i.nfo"), "w") as info:
            info.write("E2=x.pkg\n")
        status, output = self.repo("index", root)
        self.assertEqual(status, 0, output)
        self.assertIn(f"{root}/games/two\\nlines: its name holds a line feed, a carriage return "
                      "or a NUL, which no listing can hold: left out of the listings (rename it)",
                      output)
        with open(os.path.join(root, "games", "E2.list"), "rb") as listing:
            self.assertEqual(listing.read(), b"//arcade\nchess\n")


class Refresh(RepoTest):
    def test_unchanged_root_signed_anew_and_changed_one_refused(self):
        root = self.indexed_tree()
        status, output = self.repo("sign", "--force", root, "--name", "t", "--key", DEMO_KEY,
                                   "--days", "1", "--mirror", "http://127.0.0.1:9/m/")
        self.assertEqual(status, 0, output)
        sums = os.path.join(root, "E2.root")
        before = open(sums, "rb").read()
        status, output = self.repo("refresh", root, "--key", DEMO_KEY, "--days", "30")
        self.assertEqual(status, 0, output)
        after = open(sums, "rb").read()
        serial = lambda text: int(re.search(rb"serial=(\d+)", text)[1])
        self.assertGreater(serial(after), serial(before))
        self.assertNotEqual(re.search(rb"expires=(\S+)", after)[1],
                            re.search(rb"expires=(\S+)", before)[1])
        # The signature's four lines aside, only serial and expiry change.
        strip = lambda text: re.sub(rb"(serial|expires)=\S+\n", b"",
                                    b"\n".join(text.split(b"\n")[4:]))
        self.assertEqual(strip(after), strip(before))
        signed = os.path.join(os.path.dirname(root), "signed-part")
        with open(signed, "wb") as part, open(signed + ".minisig", "wb") as sig:
            part.write(b"\n".join(after.split(b"\n")[4:]))
            sig.write(b"\n".join(after.split(b"\n")[:4]) + b"\n")
        subprocess.run(["minisign", "-Vq", "-p", DEMO_PUB, "-m", signed], check=True)
        self.assertEqual(self.repo("verify", root, "--pub", DEMO_PUB)[0], 0)
        # A folder's signed listing changed by hand: named, and the root left as it was.
        with open(os.path.join(root, "games", "E2.signed"), "a") as child:
            child.write("extra\n")
        status, output = self.repo("refresh", root, "--key", DEMO_KEY)
        self.assertEqual(status, 1, output)
        self.assertIn(f"{root}/games/E2.signed: changed since the tree was signed",
                      "\n".join(output))
        self.assertEqual(open(sums, "rb").read(), after)


class Integrity(RepoTest):
    def test_tampered_package_is_removed_and_never_installed(self):
        root = self.indexed_tree()
        status, output = self.repo("add-hashes", root)
        self.assertEqual(status, 0, output)
        self.assertEqual(self.repo("check", root)[0], 0)
        cached = f"{self.bundor.dir}/cache//hello/hello.pkg"
        with HttpServer(root) as server:
            self.start(server)
            # The file as hashed installs.
            self.choose("hello")
            self.bundor.key("soft2")
            self.assertEqual(self.installed(), [cached])

            with open(os.path.join(root, "hello", "hello.pkg"), "ab") as package:
                package.write(b"tampered\n")
            self.assertEqual(self.repo("check", root)[0], 1)
            # The information file comes from the cache, the package file afresh.
            self.choose("hello")
            self.bundor.key("soft2")
            self.assertEqual(self.bundor.dump()["info"], PACK_ERROR)
            self.assertFalse(os.path.exists(cached))
            self.assertEqual(self.installed(), [cached])
            self.bundor.wait(1000)
            self.assertEqual(self.bundor.dump()["info"], PACK_ERROR)
            self.bundor.wait(1300)
            self.assertEqual([entry["id"] for entry in self.bundor.dump()["info"]], ["path"])
            self.assertEqual(self.installed(), [cached])


if __name__ == "__main__":
    unittest.main()
