# SPDX-License-Identifier: GPL-2.0-or-later
"""A signed server's files kept between visits, on the installed program:
no other server reaches them, and nothing comes back that the new root does
not prove: a page opened from Find after its folder's node changed, an
index kept unpacked after its packed form changed."""

import hashlib
import os
import shutil
import subprocess
import tempfile
import unittest

import test_trust as trust
from bundor_remote import HttpServer, MainMenu, PageMenu
from tamperproxy import TamperProxy
from test_trust import DEMO_KEY, INSTALLED, TOOL, TrustCase


def setUpModule():
    trust.WORK = tempfile.mkdtemp(prefix="bundor-kept-")


def tearDownModule():
    shutil.rmtree(trust.WORK, ignore_errors=True)


def write(root, files):
    for name, content in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as file:
            file.write(content)


def publish(root, gz_only=False):
    """Indexes and signs the tree at root (its index packed only when gz_only)."""
    subprocess.run([*TOOL, "index", root], check=True, stdout=subprocess.DEVNULL)
    if gz_only:
        os.remove(os.path.join(root, "E2.idx"))
    trust.sign_tree(root, DEMO_KEY)


# A folder too large for its pages to be listed in the root: it has a node.
BIG = {"E2.list": "/games\n",
       "games/E2.list": "".join(f"p{n:02}\n" for n in range(20)),
       **{f"games/p{n:02}/i.nfo": f"info=Package {n}\nversion=1.0\nE2=p.pkg\n" for n in range(20)},
       **{f"games/p{n:02}/p.pkg": f"package {n}\n" for n in range(20)}}


class KeptCache(TrustCase):
    def to_servers(self):
        for _ in range(6):
            screen = self.bundor.dump()
            if screen["window"] == "mainWidget" and self.texts(screen)[0].startswith("http://"):
                return
            self.bundor.key("back")
        self.fail("the server list is not reached")

    def find(self, text):
        """Find at the root, text typed, the first result opened: its page."""
        self.bundor.choose_menu(MainMenu.Find)
        self.bundor.send("text " + text)
        self.bundor.key("select")
        page = self.bundor.dump()
        self.assertEqual(page["window"], "iWidget")
        return page

    def test_planted_page_never_shown(self):
        signed = trust.make_tree("planted-signed", "--key", DEMO_KEY, hashes=True)
        hostile = os.path.join(trust.WORK, "hostile")
        with HttpServer(signed) as honest, TamperProxy(honest.url) as proxy:
            # The name of the honest server's kept folder, as Bundor forms it.
            kept = ".kept/" + hashlib.sha256((proxy.url + "/").encode()).hexdigest()
            write(hostile, {"E2.list": f"{kept}/games/chess\n{kept}\n/.kept\n",
                            f"{kept}/games/chess/i.nfo": "info=PLANTED\nversion=6.6\n"})
            with HttpServer(hostile) as evil, TamperProxy(evil.url) as evil_proxy:
                self.start(proxy.url, evil_proxy.url)
                self.open_chess(proxy.url)
                self.to_servers()
                self.choose(evil_proxy.url)
                for entry in (f"{kept}/games/chess", kept, "/.kept"):
                    self.choose(entry)
                    self.assertEqual(self.bundor.dump()["window"], "mainWidget")
                # Refused as a ".." is: nothing asked for.
                self.assertEqual(evil_proxy.requests, ["/E2.root", "/E2.list"])
                self.to_servers()
                for restarted in (False, True):
                    if restarted:
                        self.bundor.restart()
                    page = self.open_chess(proxy.url)
                    self.assertNotIn("PLANTED", page["labels"][1])
                    self.assertIn("Signed: demo", page["labels"][1])
                    self.to_servers()

    def test_page_from_find_follows_its_node(self):
        root = os.path.join(trust.WORK, "big")
        write(root, BIG)
        publish(root)
        with HttpServer(root) as server, TamperProxy(server.url) as proxy:
            self.start(proxy.url)
            self.choose(proxy.url)
            self.assertIn("1.0", self.find("p07")["labels"][1])
            self.assertFalse(self.cached("games/list"))  # opened from Find only
            # 2.0 of p07 published; the phone comes back after a restart.
            write(root, {"games/p07/i.nfo": "info=Package 7\nversion=2.0\nE2=p.pkg\n"})
            publish(root)
            self.bundor.restart()
            proxy.requests.clear()
            self.choose(proxy.url)
            page = self.find("p07")
            self.assertIn("2.0", page["labels"][1])
            self.assertIn("Signed: demo", page["labels"][1])
            self.assertIn("/games/p07/i.signed", proxy.requests)
            self.bundor.key("soft2")
            self.assertEqual(self.bundor.dump()["info"], INSTALLED)

    def test_updates_on_a_packed_index_only(self):
        root = trust.make_tree("gz-only")
        publish(root, gz_only=True)
        with HttpServer(root) as server:
            self.start(server.url)
            self.install_chess(server.url)
            self.to_servers()
            trust.set_version(root, "9.9")
            publish(root, gz_only=True)
            self.bundor.restart()
            self.choose(server.url)
            self.bundor.choose_menu(MainMenu.Updates)
            self.assertEqual(self.texts(self.bundor.dump()), ["chess · games"])


class Refresh(TrustCase):
    def test_refresh_brings_what_was_published_meanwhile(self):
        for signed in (True, False):
            with self.subTest(signed=signed):
                root = trust.make_tree(f"refresh-{signed}")

                def publish_again():
                    subprocess.run([*TOOL, "index", root], check=True, stdout=subprocess.DEVNULL)
                    if signed:
                        trust.sign_tree(root, DEMO_KEY)
                    elif os.path.exists(os.path.join(root, "E2.root")):
                        os.remove(os.path.join(root, "E2.root"))

                publish_again()
                with HttpServer(root) as server:
                    self.start(server.url)
                    self.choose(server.url)
                    self.assertNotIn("newgame", self.texts(self.choose("/games")))
                    write(root, {"games/newgame/i.nfo": "info=New\nversion=1.0\nE2=n.pkg\n",
                                 "games/newgame/n.pkg": "package\n"})
                    publish_again()
                    self.bundor.choose_menu(MainMenu.Refresh)
                    screen = self.bundor.dump()
                    # The folder stays, with the package published meanwhile.
                    self.assertIn("newgame", self.texts(screen))
                    self.assertIn("chess", self.texts(screen))
                    # A folder gone from the server: the root instead.
                    shutil.rmtree(os.path.join(root, "games"))
                    publish_again()
                    self.bundor.choose_menu(MainMenu.Refresh)
                    texts = self.texts(self.bundor.dump())
                    self.assertNotIn("/games", texts)
                    self.assertIn("/tools", texts)
                    self.bundor.stop()


class WhatsNew(TrustCase):
    def test_lists_exactly_the_changed_and_the_added_package(self):
        root = trust.make_tree("news")
        publish(root)
        with HttpServer(root) as server:
            self.start(server.url)
            self.install_chess(server.url)
            self.to_root()
            self.bundor.choose_menu(MainMenu.Find)
            self.bundor.key("back")
            trust.set_version(root, "9.9")
            write(root, {"games/newgame/i.nfo": "info=New\nversion=1.0\nE2=n.pkg\n",
                         "games/newgame/n.pkg": "package\n"})
            publish(root)
            self.bundor.restart()
            self.choose(server.url)
            # Nothing to tell before the visit has the index.
            self.assertFalse(self.entry(MainMenu.WhatsNew)["enabled"])
            self.bundor.choose_menu(MainMenu.Find)
            self.bundor.key("back")
            self.bundor.choose_menu(MainMenu.WhatsNew)
            screen = self.bundor.dump()
            icons = {item["text"]: item.get("icon") for item in screen["list"]["items"]}
            # Marked as in their folder: chess installed, at a newer version.
            self.assertEqual(icons, {"chess · games": "res/img/update.png",
                                     "newgame · games": "res/img/pkg.png"})
            page = self.choose("newgame · games")
            self.assertEqual(page["window"], "iWidget")

    def to_root(self):
        while "/games" not in self.texts(self.bundor.dump()):
            self.bundor.key("back")

    def entry(self, entry):
        return next(item for item in self.bundor.dump()["menu"]["items"]
                    if item.get("id") == entry)


if __name__ == "__main__":
    unittest.main()
