# SPDX-License-Identifier: GPL-2.0-or-later
"""Signed servers on the installed program: a demo-like tree signed with the
demo key, served by busybox httpd behind a tampering proxy of the tests' own,
browsed and installed from; each kind of file rewritten in flight is caught
before use; refused roots, unknown keys, RequireSigned and mirrors; a package changed on
the server and signed again is marked and listed under Updates."""

import glob
import hashlib
import html
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

import installer_log
import pngfiles
from bundor_remote import Bundor, HttpServer, MainMenu, PageMenu, repo_tool
from tamperproxy import TamperProxy, flip

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), os.pardir, os.pardir))
DEMO = os.path.join(SOURCE, "demo")
DEMO_KEY = os.path.join(DEMO, "demo.key")
DEMO_PUB = os.path.join(DEMO, "demo.pub")
TOOL = repo_tool()

PACKAGE = "games/chess/chess-2.1.tar.gz"
BAD_SIGNATURE = [{"icon": "res/img/error.png", "id": ""},
                 {"text": "Signature check failed", "id": ""}]
UNSIGNED = [{"icon": "res/img/error.png", "id": ""}, {"text": "Unsigned server", "id": ""}]
CHANGED = [{"icon": "res/img/error.png", "id": ""},
           {"text": "Server signature changed", "id": ""}]
CHECK_DATE = [{"icon": "res/img/error.png", "id": ""},
              {"text": "Check the phone's date", "id": ""}]
PACK_ERROR = [{"icon": "res/img/error.png", "id": ""},
              {"text": "Error of getting package", "id": ""}]
LIST_ERROR = [{"icon": "res/img/error.png", "id": ""},
              {"text": "Error of getting package list", "id": ""}]
# The notice once the installer has exited with status 0.
INSTALLED = [{"icon": "res/img/warning.png", "id": ""}, {"text": "Installed", "id": ""}]

WORK = None
SIGNED = None  # the demo tree signed with the demo key
OTHER_RELEASE = None  # the same, chess at another version, signed again


def make_tree(name, *sign, hashes=False):
    """The demo repository written to WORK/name, its pages' sha256= and
    bytes= lines written when hashes, signed with bundor-repo's arguments
    sign when given."""
    root = os.path.join(WORK, name)
    subprocess.run([sys.executable, os.path.join(DEMO, "make-repo.py"), root,
                    *(["--hashes", shlex.join(TOOL)] if hashes else [])],
                   check=True, stdout=subprocess.DEVNULL)
    if sign:
        subprocess.run([*TOOL, "sign", "--force", root, "--name", "demo", *sign], check=True,
                       stdout=subprocess.DEVNULL)
    return root


def faked_clock(offset):
    """The environment that sets a program's clock off by offset ("-3d"),
    its timers left alone."""
    library = glob.glob("/usr/lib/*/faketime/libfaketime.so.1")
    if not library:
        raise unittest.SkipTest("faketime is not installed (tools/deps.sh e2e)")
    # Under the sanitizers the preloaded library comes before their runtime.
    asan = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
    return {"LD_PRELOAD": library[0], "FAKETIME": offset, "FAKETIME_DONT_FAKE_MONOTONIC": "1",
            "FAKETIME_DONT_RESET": "1", "ASAN_OPTIONS": asan}


def sign_tree(root, key, *options, env=None):
    subprocess.run([*TOOL, "sign", "--force", root, "--name", "demo", "--key", key, *options],
                   check=True, stdout=subprocess.DEVNULL, env={**os.environ, **(env or {})})


def keygen(name):
    """A new key pair WORK/name.key and .pub; the path without the suffix."""
    path = os.path.join(WORK, name)
    subprocess.run([*TOOL, "keygen", path, "--no-password"], check=True,
                   stdout=subprocess.DEVNULL)
    return path


def key_id(pub):
    with open(pub) as file:
        return file.readline().split()[-1]


def read(path):
    with open(path, "rb") as file:
        return file.read()


def setUpModule():
    global WORK, SIGNED, OTHER_RELEASE
    WORK = tempfile.mkdtemp(prefix="bundor-trust-")
    # The pages give their package files' hashes themselves, as the demo's do.
    SIGNED = make_tree("signed", "--key", DEMO_KEY, hashes=True)
    OTHER_RELEASE = make_tree("other-release")
    set_version(OTHER_RELEASE, "9.9")
    subprocess.run([*TOOL, "sign", "--force", OTHER_RELEASE, "--name", "demo", "--key", DEMO_KEY],
                   check=True, stdout=subprocess.DEVNULL)


def split_root(root):
    """E2.root of the tree at root as minisign sees it: what the signature
    covers in a file of its own (its path), the signature beside it (".minisig")."""
    lines = read(os.path.join(root, "E2.root")).split(b"\n")
    part = os.path.join(WORK, os.path.basename(root) + ".signed-part")
    with open(part, "wb") as file:
        file.write(b"\n".join(lines[4:]))
    with open(part + ".minisig", "wb") as file:
        file.write(b"\n".join(lines[:4]) + b"\n")
    return part


def set_version(root, version):
    """chess's i.nfo in the tree at root at another version."""
    info = os.path.join(root, "games", "chess", "i.nfo")
    with open(info, encoding="utf-8") as file:
        text = re.sub(r"(?m)^version *=.*$", "version=" + version, file.read())
    with open(info, "w", encoding="utf-8") as file:
        file.write(text)


def tearDownModule():
    shutil.rmtree(WORK, ignore_errors=True)


def swap_proof(data):
    """A signed page whose proof's first sibling is on the other side."""
    if data.startswith(b"proof=l"):
        return data.replace(b"proof=l", b"proof=r", 1)
    return data.replace(b"proof=r", b"proof=l", 1)


class TrustCase(unittest.TestCase):
    """Bundor trusting the demo key, on servers given as base URLs, with an
    installer that records its calls."""

    def start(self, *servers, cfg="", keys=(DEMO_PUB,), state=None, env=None, tmpfs=False):
        self.bundor = Bundor()
        self.addCleanup(self.bundor.stop)
        if tmpfs:
            self.bundor.put_on_tmpfs()
        self.install_log = os.path.join(self.bundor.base, "installed")
        installer = os.path.join(self.bundor.base, "install.sh")
        with open(installer, "w") as script:
            script.write(f"printf '%s\\n' \"$1\" >> {self.install_log}\n")
        self.bundor.write("Bundor.cfg", f"[Setting]\nInstallerLine = sh {installer} %1\n"
                                        f"Language = en\n{cfg}")
        self.bundor.write("server.ini", "".join(url + "\n" for url in servers))
        for pub in keys:
            self.bundor.write("keys/" + os.path.basename(pub), read(pub))
        if state is not None:
            self.bundor.write("serials.state", state)
        self.bundor.start(env=env)
        return self.bundor

    def installed(self):
        return installer_log.lines(self.install_log)

    def cached(self, path):
        return os.path.exists(os.path.join(self.bundor.dir, "cache", path))

    def choose(self, text):
        """Selects the list item with that text; the screen after."""
        screen = self.bundor.dump()
        texts = [entry["text"] for entry in screen["list"]["items"]]
        self.assertIn(text, texts)
        steps = texts.index(text) - screen["list"]["current"]
        self.bundor.key(*["down" if steps > 0 else "up"] * abs(steps))
        self.bundor.key("select")
        return self.bundor.dump()

    def texts(self, screen):
        return [entry["text"] for entry in screen["list"]["items"]]

    def rechoose(self, phone, url):
        """Starts phone again and chooses url: the listing, or the notice of a refusal."""
        self.bundor = phone
        phone.restart()
        screen = self.choose(url)
        return self.texts(screen) if screen["info"][0].get("icon") != "res/img/error.png" \
            else screen["info"]

    def open_chess(self, server=None):
        """From the server list (or the root, without server) to chess's page; the page."""
        if server:
            self.assertIn("/games", self.texts(self.choose(server)))
        self.assertIn("chess", self.texts(self.choose("/games")))
        page = self.choose("chess")
        self.assertEqual(page["window"], "iWidget")
        return page

    def install_chess(self, server=None):
        """Browses to chess and confirms; the screen after."""
        self.open_chess(server)
        self.bundor.key("soft2")
        return self.bundor.dump()

    def assertInstalled(self, tree):
        package = os.path.join(self.bundor.dir, "cache", PACKAGE)
        self.assertEqual(self.installed(), [f"{self.bundor.dir}/cache/{PACKAGE}"])
        self.assertEqual(read(package), read(os.path.join(tree, PACKAGE)))


def plain_cache_path(path):
    """Where the plain file of a server's path lies in the cache."""
    return (path.lstrip("/").replace("E2.signed", "list").replace("E2.list", "list")
            .replace("i.signed", "i.nfo"))


class SignedServer(TrustCase):
    def test_browsed_and_installed_one_request_a_step(self):
        with HttpServer(SIGNED) as server, TamperProxy(server.url) as proxy:
            self.start(proxy.url)
            page = self.open_chess(proxy.url)
            self.assertNotIn("Unsigned", page["labels"][1])
            # The last line above the question names the repository the root signs.
            self.assertIn("<hr>Signed: demo<br><b>", page["labels"][1])
            self.bundor.key("soft2")
            screen = self.bundor.dump()
            self.assertEqual(screen["info"], INSTALLED)
            self.assertInstalled(SIGNED)
            # Marked at once, not only when the folder is listed again.
            self.assertEqual({item["text"]: item["icon"] for item in screen["list"]["items"]}
                             ["chess"], "res/img/installed.png")
            # As many requests as unsigned browsing: each step one file, the
            # root listing inside the root.
            self.assertEqual(proxy.requests, ["/E2.root", "/games/E2.signed",
                                              "/games/chess/i.signed", "/" + PACKAGE])
            # The plain files are cached, and their pages beside them for the next visit.
            for path in ("list", "games/list", "games/chess/i.nfo", "games/list.signed",
                         "games/chess/i.nfo.signed"):
                self.assertTrue(self.cached(path), path)

    def test_each_file_rewritten_in_flight_is_caught(self):
        # What is tampered, how, the steps up to it from the server list, and
        # where a refused server choice leaves the list.
        root_refused = lambda test, url: test.choose(url)
        to_folder = lambda t, url: (t.choose(url), t.choose("/games"))
        to_page = lambda t, url: (t.choose(url), t.choose("/games"), t.choose("chess"))
        other_release = read(os.path.join(OTHER_RELEASE, "games", "chess", "i.signed"))
        # A page whose hash the root holds has no proof: one added is another page.
        add_proof = lambda d: b"proof=l" + b"A" * 43 + b"\n" + d
        cases = {
            "listing": ("/games/E2.signed", flip, to_folder),
            "listing's proof": ("/games/E2.signed", add_proof, to_folder),
            "i.nfo": ("/games/chess/i.signed", flip, to_page),
            "page's proof": ("/games/chess/i.signed", add_proof, to_page),
            "package's size in its page": ("/games/chess/i.signed",
                                           lambda d: d.replace(b"bytes=255", b"bytes=256", 1),
                                           to_page),
            # Another package's hash, for a package the proxy would send in its place.
            "package's hash in its page": ("/games/chess/i.signed",
                                           lambda d: re.sub(rb"sha256=[0-9a-f]+", b"sha256="
                                                            + hashlib.sha256(b"x").hexdigest()
                                                            .encode(), d, count=1), to_page),
            "page of another release": ("/games/chess/i.signed", lambda d: other_release, to_page),
            "package file": ("/" + PACKAGE, flip, lambda t, url: t.install_chess(url)),
            "package file longer": ("/" + PACKAGE, lambda d: d + b"x",
                                    lambda t, url: t.install_chess(url)),
            "package file shorter": ("/" + PACKAGE, lambda d: d[:-1],
                                     lambda t, url: t.install_chess(url)),
            "root": ("/E2.root", lambda d: d.replace(b"games/E2.list", b"games/E2.lisT"),
                     root_refused),
            "root listing": ("/E2.root", lambda d: d + b"extra\n", root_refused),
            "signature": ("/E2.root",
                          lambda d: d.replace(b"trusted comment: ", b"trusted comment: x"),
                          root_refused),
        }
        # The package file's hash and size come from the page's own lines.
        entries = read(os.path.join(SIGNED, "games", "chess", "i.signed")).split(b"\n\n")[0]
        self.assertNotIn(os.path.basename(PACKAGE).encode(), entries)
        with HttpServer(SIGNED) as server:
            for name, (path, edit, steps) in cases.items():
                with self.subTest(name), TamperProxy(server.url, path, edit) as proxy:
                    self.start(proxy.url)
                    steps(self, proxy.url)
                    screen = self.bundor.dump()
                    self.assertEqual(screen["window"], "mainWidget")
                    self.assertEqual(screen["info"], BAD_SIGNATURE)
                    self.assertIn(path, proxy.requests)
                    self.assertFalse(self.cached(plain_cache_path(path)))
                    self.assertEqual(self.installed(), [])
                    if steps is root_refused:
                        self.assertEqual(self.texts(screen), [proxy.url])
                    self.bundor.stop()

    def test_screenshot_rewritten_in_flight_is_not_drawn(self):
        # A screenshot comes as its signed copy: its proof, then the picture.
        shot = "/games/chess/screens/0.png.signed"
        edits = {"picture": lambda d: d[:-1] + bytes([d[-1] ^ 1]),
                 "proof": swap_proof}
        for name, edit in edits.items():
            with self.subTest(name), HttpServer(SIGNED) as server, \
                    TamperProxy(server.url, shot, edit) as proxy:
                self.start(proxy.url)
                self.open_chess(proxy.url)
                self.bundor.key("soft1", "select")
                self.assertEqual(self.bundor.dump()["window"], "sWidget")
                self.assertIn(shot, proxy.requests)
                self.assertFalse(self.cached("games/chess/screens/0.png"))
                picture = pngfiles.Picture.load(self.shot())
                self.assertEqual(picture.pixel(120, 150), (0, 0, 0))
                # The next one is sound, and drawn.
                self.bundor.key("right")
                self.assertTrue(self.cached("games/chess/screens/1.png"))
                self.assertNotEqual(pngfiles.Picture.load(self.shot()).pixel(120, 150), (0, 0, 0))
                self.bundor.stop()

    def shot(self):
        path = os.path.join(self.bundor.base, "shot.png")
        self.assertEqual(self.bundor.shot(path), "ok")
        return path


class RefusedRoot(TrustCase):
    def test_refused_roots(self):
        def changed(root):
            # Signed by the trusted key, then changed: the signature no longer holds.
            with open(os.path.join(root, "E2.root"), "a") as signed:
                signed.write("extra\n")

        def expired(root):
            part = split_root(root)
            text = re.sub(rb"expires=\S+", b"expires=2020-01-01T00:00:00Z", read(part))
            with open(part, "wb") as file:
                file.write(text)
            os.remove(part + ".minisig")
            subprocess.run(["minisign", "-S", "-s", DEMO_KEY, "-m", part], check=True,
                           stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
            with open(os.path.join(root, "E2.root"), "wb") as file:
                file.write(read(part + ".minisig") + read(part))

        def serial(root):
            return int(re.search(rb"serial=(\d+)", read(os.path.join(root, "E2.root")))[1])

        cases = {
            "changed root": (changed, lambda root: None),
            "expired root": (expired, lambda root: None),
            "older serial": (lambda root: None,
                             lambda root: f"{key_id(DEMO_PUB)} {serial(root) + 1} demo\n"),
        }
        for name, (change, state) in cases.items():
            with self.subTest(name):
                root = os.path.join(WORK, name)
                shutil.copytree(SIGNED, root)
                change(root)
                with HttpServer(root) as server:
                    self.start(server.url, state=state(root))
                    screen = self.choose(server.url)
                    self.assertEqual(screen["info"], BAD_SIGNATURE)
                    self.assertEqual(self.texts(screen), [server.url])
                    self.assertFalse(self.cached("E2.root"))
                    self.bundor.stop()

    def test_equal_serial_is_accepted_and_a_newer_one_recorded(self):
        with HttpServer(SIGNED) as server:
            serial = int(re.search(rb"serial=(\d+)", read(os.path.join(SIGNED, "E2.root")))[1])
            self.start(server.url, state=f"{key_id(DEMO_PUB)} {serial} demo\n")
            self.assertIn("/games", self.texts(self.choose(server.url)))
            self.bundor.stop()
            self.start(server.url, state=f"{key_id(DEMO_PUB)} {serial - 1} demo\n")
            self.assertIn("/games", self.texts(self.choose(server.url)))
            # Written anew in the form of one serial a repository.
            self.assertEqual(read(self.bundor.path("serials.state")).decode(),
                             f"{serial} demo\n")


class UnsignedServer(TrustCase):
    def test_unknown_key_browses_as_unsigned_with_its_id(self):
        other = os.path.join(WORK, "other")
        subprocess.run([*TOOL, "keygen", other, "--no-password"], check=True,
                       stdout=subprocess.DEVNULL)
        root = make_tree("other-key", "--key", other + ".key")
        with HttpServer(root) as server:
            self.start(server.url)
            page = self.open_chess(server.url)
            self.assertIn(f"Unsigned server: key {key_id(other + '.pub')}, its .pub goes in "
                          "keys/<br>", page["labels"][1])
            self.bundor.key("soft2")
            self.assertEqual(self.bundor.dump()["info"], INSTALLED)
            self.assertInstalled(root)

    def test_require_signed_refuses_unsigned_packages_only(self):
        root = make_tree("unsigned")
        for required, keys in ((True, (DEMO_PUB,)), (True, ()), (False, (DEMO_PUB,))):
            with self.subTest(required=required, keys=len(keys)), HttpServer(root) as server:
                self.start(server.url, cfg=f"RequireSigned = {int(required)}\n", keys=keys)
                page = self.open_chess(server.url)
                # Without any trusted key every server is unsigned: nothing to tell.
                self.assertEqual("Unsigned server<br>" in page["labels"][1], bool(keys))
                self.bundor.key("soft2")
                if required:
                    self.assertEqual(self.bundor.dump()["info"], UNSIGNED)
                    self.assertEqual(self.installed(), [])
                    self.assertFalse(self.cached(PACKAGE))
                else:
                    self.assertInstalled(root)
                self.bundor.stop()

    def test_require_signed_installs_from_signed_servers(self):
        with HttpServer(SIGNED) as server:
            self.start(server.url, cfg="RequireSigned = 1\n")
            self.install_chess(server.url)
            self.assertInstalled(SIGNED)


class Mirrors(TrustCase):
    def test_broken_primary_falls_back_to_the_mirror(self):
        root = os.path.join(WORK, "mirrored")
        shutil.copytree(SIGNED, root)
        with HttpServer(root) as mirror:
            subprocess.run([*TOOL, "sign", "--force", root, "--name", "demo", "--key", DEMO_KEY,
                            "--mirror", mirror.url + "/"], check=True, stdout=subprocess.DEVNULL)
            # A dead primary fails at once: browsed and installed through the
            # mirror. A stalled one takes StallSeconds a file: one folder.
            for broken in ("dead", "stalled"):
                with self.subTest(broken), HttpServer(root) as primary, \
                        TamperProxy(primary.url) as proxy:
                    self.start(proxy.url, cfg="StallSeconds = 1\n")
                    self.choose(proxy.url)
                    # The primary breaks once its root is read.
                    proxy.broken = broken
                    if broken == "dead":
                        self.install_chess()
                        self.assertInstalled(root)
                    else:
                        self.assertIn("chess", self.texts(self.choose("/games")))
                    self.assertEqual(proxy.requests, ["/E2.root"])
                    self.bundor.stop()


class SecondVisit(TrustCase):
    def browse(self, url):
        """Server, games, chess's page and back, tools: chess's page."""
        self.choose(url)
        self.choose("/games")
        page = self.choose("chess")
        self.bundor.choose_menu(PageMenu.Cancel)
        self.choose("..")
        self.assertIn("//network", self.texts(self.choose("/tools")))
        return page

    def test_only_what_changed_is_fetched_after_a_restart(self):
        root = make_tree("second-visit", "--key", DEMO_KEY)
        with HttpServer(root) as server, TamperProxy(server.url) as proxy:
            self.start(proxy.url)
            self.browse(proxy.url)
            self.assertEqual(len(proxy.requests), 4)
            # chess changes on the server, signed again; the phone comes back.
            set_version(root, "9.9")
            subprocess.run([*TOOL, "sign", "--force", root, "--name", "demo", "--key", DEMO_KEY],
                           check=True, stdout=subprocess.DEVNULL)
            self.bundor.restart()
            proxy.requests.clear()
            page = self.browse(proxy.url)
            # The root, and the changed page as it is asked for; the listing
            # of games, which holds it, is the same and used again, and so is
            # tools.
            self.assertEqual(proxy.requests, ["/E2.root", "/games/chess/i.signed"])
            self.assertIn("9.9", page["labels"][1])
            # A kept page lists its package's files: installed without its page fetched.
            self.bundor.restart()
            proxy.requests.clear()
            self.choose(proxy.url)
            self.choose("/games")
            self.choose("chess")
            self.bundor.key("soft2")
            self.assertEqual(self.bundor.dump()["info"], INSTALLED)
            self.assertEqual(proxy.requests, ["/E2.root", "/" + PACKAGE])
            # Clear cache keeps today's rule: everything is fetched again (but
            # the root, judged in this run).
            self.bundor.key("back")
            self.bundor.choose_menu(MainMenu.ClearCache)
            proxy.requests.clear()
            self.browse(proxy.url)
            self.assertEqual(proxy.requests, ["/games/E2.signed", "/games/chess/i.signed",
                                              "/tools/E2.signed"])


class SignedMarks(TrustCase):
    def test_row_and_title_marked_once_entered_signed(self):
        plain_tree = make_tree("marks-unsigned")
        with HttpServer(SIGNED) as signed, HttpServer(plain_tree) as plain:
            self.start(signed.url, plain.url)

            def icons():
                return {e["text"]: e["icon"] for e in self.bundor.dump()["list"]["items"]}

            def title(url):
                self.choose(url)
                self.bundor.wait(1600)  # "Sucess" gives way to the path
                info = self.bundor.dump()["info"]
                self.bundor.key("back")
                return [entry.get("icon", entry["id"]) for entry in info]

            plain_icons = {signed.url: "res/img/http.png", plain.url: "res/img/http.png"}
            self.assertEqual(icons(), plain_icons)
            self.assertEqual(title(signed.url), ["res/img/signed.png", "path"])
            self.assertEqual(title(plain.url), ["path"])
            self.assertEqual(icons(), {**plain_icons, signed.url: "res/img/http-signed.png"})
            # Forgotten, it is a new server again.
            self.bundor.key("up")
            self.bundor.choose_menu(MainMenu.ForgetKey)
            self.assertEqual(icons(), plain_icons)


class Pinned(TrustCase):
    """A server entered signed stays signed: whatever else is served at its
    URL, or at its mirror's once entered itself, is refused until the user
    forgets its key."""

    def forget_key(self, url):
        screen = self.bundor.dump()
        steps = self.texts(screen).index(url) - screen["list"]["current"]
        self.bundor.key(*["down" if steps > 0 else "up"] * abs(steps))
        self.bundor.choose_menu(MainMenu.ForgetKey)
        self.assertEqual(self.bundor.dump()["info"],
                         [{"icon": "res/img/warning.png", "id": ""},
                          {"text": "Server key forgotten", "id": ""}])

    def test_downgrade_refused_for_the_server_and_its_mirror(self):
        other_key = keygen("pin-other")
        cases = {
            "signature stripped": lambda proxy, trees: setattr(
                proxy, "edit", lambda data: None) or setattr(proxy, "path", "/E2.root"),
            "unknown key": lambda proxy, trees: setattr(proxy, "upstream", trees["other key"]),
            "another repository": lambda proxy, trees: setattr(proxy, "upstream",
                                                               trees["tools"]),
            "failing signature": lambda proxy, trees: setattr(
                proxy, "edit", lambda d: d.replace(b"E2.list", b"E2.lisT")) or setattr(
                proxy, "path", "/E2.root"),
        }
        tools = make_tree("pin-tools")
        subprocess.run([*TOOL, "sign", "--force", tools, "--name", "tools", "--key", DEMO_KEY],
                       check=True, stdout=subprocess.DEVNULL)
        with HttpServer(make_tree("pin-other-key", "--key", other_key + ".key")) as other, \
                HttpServer(tools) as tools_server:
            trees = {"other key": other.url, "tools": tools_server.url}
            for name, tamper in cases.items():
                for chosen in ("server", "mirror"):
                    with self.subTest(name, chosen=chosen):
                        self.downgrade(name, chosen, tamper, trees)

    def downgrade(self, name, chosen, tamper, trees):
        root = os.path.join(WORK, f"pin-{name}-{chosen}")
        shutil.copytree(SIGNED, root)
        with HttpServer(root) as upstream, TamperProxy(upstream.url) as primary, \
                TamperProxy(upstream.url) as mirror:
            sign_tree(root, DEMO_KEY, "--mirror", mirror.url + "/")
            self.start(primary.url, mirror.url)
            # A mirror is judged by its own record: it is entered itself too.
            self.assertIn("/games", self.texts(self.choose(primary.url)))
            self.bundor.key("back")
            self.assertIn("/games", self.texts(self.choose(mirror.url)))
            # The next day the path to the phone serves another tree.
            proxy = primary if chosen == "server" else mirror
            tamper(proxy, trees)
            self.bundor.restart()
            screen = self.choose(proxy.url)
            self.assertEqual(screen["info"], CHANGED)
            self.assertEqual(self.texts(screen), [primary.url, mirror.url])
            self.assertFalse(self.cached("E2.root"))
            # Forgotten, it is a new server: taken as it is now, a signature
            # by a trusted key that fails still refused.
            self.forget_key(proxy.url)
            screen = self.choose(proxy.url)
            if name == "failing signature":
                self.assertEqual(screen["info"], BAD_SIGNATURE)
            else:
                self.assertIn("/games", self.texts(screen))
            if name == "signature stripped":
                self.bundor.key("back")
                self.assertIn("Unsigned server<br>", self.open_chess(proxy.url)["labels"][1])
                self.bundor.key("soft2")
                self.assertEqual(self.bundor.dump()["info"], INSTALLED)
            self.bundor.stop()

    def test_state_with_a_bad_line_keeps_the_pin_and_the_serial(self):
        serial = int(re.search(rb"serial=(\d+)", read(os.path.join(SIGNED, "E2.root")))[1])
        with HttpServer(SIGNED) as server, TamperProxy(server.url) as proxy:
            self.start(proxy.url)
            self.choose(proxy.url)
            pins = read(self.bundor.path("pins.state"))
            self.assertTrue(pins.startswith(proxy.url.encode() + b"/ "), pins)
            self.bundor.write("pins.state", b"garbage\n" + pins + b"\x00\n")
            self.bundor.write("serials.state",
                              f"nonsense\n{key_id(DEMO_PUB)} {serial + 1} demo\n12\n")
            self.bundor.restart()
            # The serial kept refuses the root as older than one seen.
            self.assertEqual(self.choose(proxy.url)["info"], BAD_SIGNATURE)
            self.bundor.write("serials.state", "nonsense\n")
            proxy.path, proxy.edit = "/E2.root", lambda data: None
            self.bundor.restart()
            self.assertEqual(self.choose(proxy.url)["info"], CHANGED)
            self.assertEqual(self.installed(), [])


class OwnServerOnly(TrustCase):
    """A root speaks for its own server: the mirrors a root by a second
    trusted key names never re-pin the games server, nor fill the table."""

    def test_another_root_naming_the_server_as_its_mirror_changes_nothing(self):
        second = keygen("second")
        one, many = make_tree("tools-one"), make_tree("tools-many")
        demo_key = read(DEMO_PUB).splitlines()[1].decode()
        with HttpServer(SIGNED) as games, TamperProxy(games.url) as to_games:
            for tree, mirrors in ((one, [to_games.url + "/"]),
                                  (many, [f"http://127.0.0.1:9/m{i}/" for i in range(299)] +
                                   [to_games.url + "/"])):
                listed = [arg for url in mirrors for arg in ("--mirror", url)]
                subprocess.run([*TOOL, "sign", "--force", tree, "--name", "tools", "--key",
                                second + ".key", *listed], check=True, stdout=subprocess.DEVNULL)
            with HttpServer(one) as tools_one, HttpServer(many) as tools_many:
                cases = {"games entered first": (tools_one, [to_games.url, tools_one.url]),
                         "tools entered first": (tools_one, [tools_one.url, to_games.url]),
                         "games, then 300 mirrors": (tools_many, [to_games.url, tools_many.url]),
                         "300 mirrors, then games": (tools_many, [tools_many.url, to_games.url])}
                for name, (tools, order) in cases.items():
                    with self.subTest(name):
                        to_games.upstream, to_games.path = games.url, None
                        self.start(to_games.url, tools.url, keys=(DEMO_PUB, second + ".pub"))
                        for url in order:
                            self.assertIn("/games", self.texts(self.choose(url)))
                            self.bundor.key("back")
                        pins = read(self.bundor.path("pins.state")).decode().splitlines()
                        self.assertIn(f"{to_games.url}/ {demo_key} demo", pins)
                        self.assertLessEqual(sum(" mirror-of " in line for line in pins), 8)
                        # The games root is taken as before...
                        self.bundor.restart()
                        self.assertIn("/games", self.texts(self.choose(to_games.url)))
                        # ...and the tools tree by the second key refused at its URL,
                        # and so is its root stripped.
                        to_games.upstream = tools.url
                        self.bundor.restart()
                        self.assertEqual(self.choose(to_games.url)["info"], CHANGED)
                        to_games.upstream = games.url
                        to_games.path, to_games.edit = "/E2.root", lambda data: None
                        self.assertEqual(self.choose(to_games.url)["info"], CHANGED)
                        self.bundor.stop()


class ServerLineKey(TrustCase):
    def test_key_on_the_line_pins_the_server_without_keys(self):
        """server.ini's line as the repository's web page gives it (bundor-repo
        html: the URL and E2.pub's key): entered signed with keys/ empty; a
        tree signed by another key at that URL refused, on a phone that
        entered it before and on one that never did."""
        other_key = keygen("line-other")
        other = make_tree("line-other-key", "--key", other_key + ".key")
        self.assertEqual(read(os.path.join(SIGNED, "E2.pub")), read(DEMO_PUB))
        with HttpServer(SIGNED) as server, HttpServer(other) as stranger, \
                TamperProxy(server.url) as proxy:
            subprocess.run([*TOOL, "html", SIGNED, "--url", proxy.url], check=True,
                           stdout=subprocess.DEVNULL)
            page = read(os.path.join(SIGNED, "index.html")).decode()
            line = html.unescape(re.search(r'<pre class="server-line"[^>]*>([^<]*)</pre>', page)[1])
            self.assertEqual(line, f"{proxy.url} key={read(DEMO_PUB).splitlines()[1].decode()}")
            # Typed on a keypad, with a blank too many on each side.
            self.start(line.replace(" ", "  ") + " ", keys=())
            self.assertEqual(self.texts(self.bundor.dump()), [proxy.url])
            page = self.open_chess(proxy.url)
            self.assertIn("<hr>Signed: demo<br><b>", page["labels"][1])
            self.assertEqual(proxy.requests[:2], ["/E2.root", "/games/E2.signed"])
            visited = self.bundor
            proxy.upstream = stranger.url
            self.assertEqual(self.rechoose(visited, proxy.url), CHANGED)
            self.start(line, keys=())
            self.assertEqual(self.choose(proxy.url)["info"], CHANGED)
            self.assertFalse(os.path.exists(self.bundor.path("pins.state")))


class Caps(TrustCase):
    """The signed size lowers a download's cap, never lifts it."""

    def test_package_and_listing_over_their_caps_are_not_fetched(self):
        def big_package(root):
            with open(os.path.join(root, PACKAGE), "wb") as package:
                package.write(os.urandom(3 << 20))

        def big_listing(root):
            with open(os.path.join(root, "games", "E2.list"), "ab") as listing:
                listing.write(b"x" * (17 << 20) + b"\n")

        cases = {
            "package over MaxPackageMiB": (big_package, "/" + PACKAGE, self.install_chess,
                                           PACK_ERROR),
            "listing over 16 MiB": (big_listing, "/games/E2.signed",
                                    lambda url: (self.choose(url), self.choose("/games"))[1],
                                    LIST_ERROR),
        }
        for name, (grow, path, steps, notice) in cases.items():
            with self.subTest(name):
                root = make_tree("caps-" + name.split()[0])
                grow(root)
                sign_tree(root, DEMO_KEY)
                with HttpServer(root) as server, TamperProxy(server.url) as proxy:
                    self.start(proxy.url, cfg="MaxPackageMiB = 1\n")
                    self.assertEqual(steps(proxy.url)["info"], notice)
                    self.assertIn(path, proxy.requests)
                    self.assertEqual(self.installed(), [])
                    self.assertFalse(self.cached(plain_cache_path(path)))
                    self.bundor.stop()


class CacheLimit(TrustCase):
    """CacheMiB holds every file of the cache but the package files: a
    screenshot's signed copy counts as much as its picture."""

    PACKAGES = [f"p{n}" for n in range(6)]
    SHOTS = 4  # 24 screenshots in all, each some 75 KiB, twice over with its signed copy

    def tree(self):
        root = os.path.join(WORK, "shots")
        files = {"E2.list": b"/games\n",
                 "games/E2.list": "".join(name + "\n" for name in self.PACKAGES).encode()}
        for n, name in enumerate(self.PACKAGES):
            files[f"games/{name}/i.nfo"] = (f"info=Shots {n}\nversion=1.0\nsize=1 Kb\n"
                                            f"lng=English\nE2={name}.mpkg\n"
                                            f"screens={self.SHOTS}\n").encode()
            files[f"games/{name}/{name}.mpkg"] = b"package\n"
            for k in range(self.SHOTS):
                files[f"games/{name}/screens/{k}.png"] = pngfiles.noisy(160, 160,
                                                                        n * self.SHOTS + k)
        for path, data in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "wb") as file:
                file.write(data)
        sign_tree(root, DEMO_KEY)
        return root

    def counted_bytes(self):
        """The bytes of the cache's files but the package files."""
        cache = os.path.join(self.bundor.dir, "cache")
        return sum(os.path.getsize(os.path.join(top, name))
                   for top, _, names in os.walk(cache) for name in names
                   if not name.endswith(".mpkg"))

    def test_screenshots_and_their_signed_copies_stay_within_the_limit(self):
        limit = 1 << 20
        with HttpServer(self.tree()) as server:
            self.start(server.url, cfg="CacheMiB = 1\n")
            self.choose(server.url)
            self.choose("/games")
            for name in self.PACKAGES:
                self.assertEqual(self.choose(name)["window"], "iWidget")
                self.bundor.choose_menu(PageMenu.Screenshots)
                for k in range(self.SHOTS):
                    with self.subTest(package=name, screenshot=k):
                        self.assertEqual(self.bundor.dump()["window"], "sWidget")
                        self.assertTrue(self.cached(f"games/{name}/screens/{k}.png.signed"))
                        self.assertLessEqual(self.counted_bytes(), limit)
                    if k + 1 < self.SHOTS:
                        self.bundor.key("right")
                self.bundor.key("back", "back")
            self.assertLessEqual(self.counted_bytes(), limit)
            # The pictures of the package seen last stay, their signed copies with them.
            for k in range(self.SHOTS):
                self.assertTrue(self.cached(f"games/{self.PACKAGES[-1]}/screens/{k}.png.signed"))
            self.assertFalse(self.cached(f"games/{self.PACKAGES[0]}/screens/0.png.signed"))


class Dates(TrustCase):
    def test_serial_two_days_ahead_is_refused(self):
        root = make_tree("future")
        sign_tree(root, DEMO_KEY, env=faked_clock("+2d"))
        with HttpServer(root) as server:
            self.start(server.url)
            screen = self.choose(server.url)
            self.assertEqual(screen["info"], CHECK_DATE)
            self.assertEqual(self.texts(screen), [server.url])

    def test_clock_set_back_does_not_revive_an_expired_root(self):
        # Signed three days ago for a day: expired two days ago.
        old = make_tree("expired-old")
        sign_tree(old, DEMO_KEY, "--days", "1", env=faked_clock("-3d"))
        with HttpServer(SIGNED) as current, HttpServer(old) as server:
            # A phone whose clock is set back three days takes it...
            self.start(server.url, env=faked_clock("-3d"))
            self.assertIn("/games", self.texts(self.choose(server.url)))
            self.bundor.stop()
            # ...unless it has seen a root signed today.
            self.start(current.url, server.url)
            self.assertIn("/games", self.texts(self.choose(current.url)))
            self.bundor.restart(env=faked_clock("-3d"))
            screen = self.choose(server.url)
            self.assertEqual(screen["info"], BAD_SIGNATURE)
            self.assertFalse(self.cached("E2.root"))


class FullDisk(TrustCase):
    def test_state_files_are_written_whole_or_kept(self):
        other = make_tree("full-disk-other")
        subprocess.run([*TOOL, "sign", "--force", other, "--name", "other", "--key", DEMO_KEY],
                       check=True, stdout=subprocess.DEVNULL)
        names = ("pins.state", "serials.state", "installed.state")
        with HttpServer(SIGNED) as first, TamperProxy(first.url) as proxy, \
                HttpServer(other) as second:
            self.start(proxy.url, second.url, tmpfs=True)
            self.install_chess(proxy.url)
            self.assertInstalled(SIGNED)
            before = {name: read(self.bundor.path(name)) for name in names}
            self.bundor.fill_disk()
            # Another repository, its serial and pin new, and a package
            # installed and queued: each state file written on a full disk.
            self.bundor.key("back", "back")
            self.assertEqual(self.install_chess(second.url)["info"], INSTALLED)
            self.assertEqual(len(self.installed()), 2)
            for name in names:
                self.assertEqual(read(self.bundor.path(name)), before[name], name)
            self.assertFalse(os.path.exists(self.bundor.path("queue.state")))
            for name in (*names, "queue.state"):
                self.assertIn(f"/{name}: not written, the file before is kept: "
                              "No space left on device", self.bundor.stderr())
            # The pin held: a stripped root is still refused, the disk still full.
            proxy.path, proxy.edit = "/E2.root", lambda data: None
            self.bundor.restart()
            self.assertEqual(self.choose(proxy.url)["info"], CHANGED)


class Rotation(TrustCase):
    def test_keys_handed_over(self):
        new_key = keygen("rotate-b")
        root = make_tree("rotate", "--key", DEMO_KEY)
        with HttpServer(root) as server:
            # One phone pins the server before the hand-over...
            missed = self.start(server.url)
            self.choose(server.url)
            # ...the next root, by the old key, names the new one...
            sign_tree(root, DEMO_KEY, "--next-key", new_key + ".pub")
            self.assertIn(b"\nkey=" + read(new_key + ".pub").splitlines()[1] + b"\n",
                          read(os.path.join(root, "E2.root")))
            followed = self.start(server.url)
            self.choose(server.url)
            # ...and the next is signed by the new key alone, as minisign reads it.
            sign_tree(root, new_key + ".key")
            subprocess.run(["minisign", "-Vq", "-p", new_key + ".pub", "-m", split_root(root)],
                           check=True)
            self.assertIn("/games", self.rechoose(followed, server.url))
            self.install_chess()
            self.assertInstalled(root)
            self.assertEqual(self.rechoose(missed, server.url), CHANGED)
            # A root by the retired key is refused by the phone that followed.
            sign_tree(root, DEMO_KEY)
            self.assertEqual(self.rechoose(followed, server.url), CHANGED)

    def test_replay_by_either_kept_key_refused(self):
        second = keygen("keep-both")
        root = make_tree("keep-both")
        # An hour ago by the demo key, naming the second; now by the second, naming both.
        sign_tree(root, DEMO_KEY, "--next-key", second + ".pub", env=faked_clock("-1h"))
        older = read(os.path.join(root, "E2.root"))
        with HttpServer(root) as server, TamperProxy(server.url) as proxy:
            self.start(proxy.url)
            self.assertIn("/games", self.texts(self.choose(proxy.url)))
            sign_tree(root, second + ".key", "--next-key", DEMO_PUB)
            self.bundor.restart()
            self.assertIn("/games", self.texts(self.choose(proxy.url)))
            # The demo key's older root, replayed while the pin still holds that key.
            proxy.path, proxy.edit = "/E2.root", lambda data: older
            self.bundor.restart()
            self.assertEqual(self.choose(proxy.url)["info"], BAD_SIGNATURE)
            serial = re.search(rb"serial=(\d+)", read(os.path.join(root, "E2.root")))[1]
            self.assertEqual(read(self.bundor.path("serials.state")), serial + b" demo\n")


class Updates(TrustCase):
    def test_changed_package_is_marked_and_listed(self):
        root = make_tree("updates")
        sign = [*TOOL, "sign", "--force", root, "--name", "demo", "--key", DEMO_KEY]
        for tool in ([*TOOL, "index", root], sign):
            subprocess.run(tool, check=True, stdout=subprocess.DEVNULL)
        with HttpServer(root) as server:
            self.start(server.url)
            self.install_chess(server.url)
            self.back()
            self.assertEqual(self.icons(self.choose("/games"))["chess"], "res/img/installed.png")
            # A new version signed on the server; the phone comes back with an empty cache.
            set_version(root, "9.9")
            for tool in ([*TOOL, "index", root], sign):
                subprocess.run(tool, check=True, stdout=subprocess.DEVNULL)
            shutil.rmtree(os.path.join(self.bundor.dir, "cache"))
            os.mkdir(os.path.join(self.bundor.dir, "cache"))
            self.bundor.restart()
            self.choose(server.url)
            # The root holds the hash of each page of a small folder: the row
            # is marked at once, before its page is fetched; the list of
            # Updates has it from the index.
            self.assertEqual(self.icons(self.choose("/games"))["chess"], "res/img/update.png")
            # Find's results mark it as its folder does.
            self.bundor.key("back")
            found = self.menu(MainMenu.Find)
            self.assertEqual(self.icons(found)["chess · games"], "res/img/update.png")
            self.bundor.key("soft2")
            self.choose("/games")
            updates = self.menu(MainMenu.Updates)
            self.assertEqual(self.texts(updates), ["chess · games"])
            self.assertEqual(self.icons(updates)["chess · games"], "res/img/update.png")
            self.assertEqual(updates["info"], [{"text": "Updates", "id": "path"}])
            page = self.choose("chess · games")
            self.assertIn("9.9", page["labels"][1])
            self.menu(PageMenu.Cancel)
            self.assertEqual(self.texts(self.bundor.dump()), ["chess · games"])
            # Updated, the package leaves the list, which keeps its title.
            self.choose("chess · games")
            self.bundor.key("soft2")
            screen = self.bundor.dump()
            self.assertEqual((screen["info"], self.texts(screen)), (INSTALLED, []))
            self.bundor.until(lambda shown: shown["info"] == [{"text": "Updates", "id": "path"}])
            # Back from the list: the folder it was opened from, marked as installed.
            self.assertEqual(self.icons(self.back())["chess"], "res/img/installed.png")

    def test_installed_marks_another_servers_kept_tree(self):
        root = make_tree("kept-tree")
        for tool in ([*TOOL, "index", root],
                     [*TOOL, "sign", "--force", root, "--name", "demo", "--key", DEMO_KEY]):
            subprocess.run(tool, check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(root, "games", "chess", "i.nfo"), encoding="utf-8") as file:
            version = re.search(r"(?m)^version *= *(.*)$", file.read()).group(1)
        # What the first server's last visit left: its index, read by Find,
        # or its root, whose hash of chess's page is not the recorded one.
        for kept, recorded, sum_hash, find, icon in (
                ("index", "1.0", "", True, "res/img/update.png"),
                ("root", version, "0" * 64, False, "res/img/update.png"),
                ("both the same", version, "", True, "res/img/installed.png")):
            with self.subTest(kept=kept), HttpServer(root) as server, \
                    HttpServer(SIGNED) as other:
                self.start(server.url, other.url)
                self.bundor.write("installed.state", f"{server.url}/\tgames\tchess\t{recorded}"
                                  f"\t\t2027-01-01T00:00:00Z{sum_hash and chr(9) + sum_hash}\n")
                self.bundor.restart()
                self.choose(server.url)
                if find:
                    self.menu(MainMenu.Find)
                    self.bundor.key("soft2")
                self.back()
                self.choose(other.url)
                listed = self.menu(MainMenu.InstalledList)
                self.assertEqual(self.icons(listed),
                                 {f"games/chess {recorded} @ {server.url[len('http://'):]}": icon})
                self.bundor.stop()

    def menu(self, entry):
        """Chooses the options menu's entry; the screen after."""
        self.bundor.choose_menu(entry)
        return self.bundor.dump()

    def back(self):
        self.bundor.key("back")
        return self.bundor.dump()

    def icons(self, screen):
        return {item["text"]: item.get("icon") for item in screen["list"]["items"]}


if __name__ == "__main__":
    unittest.main()
