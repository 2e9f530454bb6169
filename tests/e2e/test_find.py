# SPDX-License-Identifier: GPL-2.0-or-later
"""Find in a folder end to end: the find field filters the listing as it is
typed (digit keys by multi-tap, in Latin or, with the Russian interface,
Cyrillic letters; typed text through the remote's text command), back
restores the whole listing and its highlight, select opens the highlighted
match; and going up keeps the highlight on the folder left. At the root of
a server indexed by bundor-repo, Find looks through every folder."""

import shutil
import subprocess
import tempfile
import unittest

from bundor_remote import HttpServer, MainMenu, PageMenu, repo_tool
from test_browse import BACK, BrowseCase, item, write_tree
from test_realwindow import VirtualDisplay

ROOT = ["/games", "/Игры", "hello", "HELP me", "пакет", "Пакеты-2", "zeta"]
TREE = {
    "E2.list": "".join(e + "\n" for e in ROOT),
    "games/E2.list": "//arcade\n//puzzle\nsnake\n",
    "games/arcade/E2.list": "pong\n",
    "games/puzzle/E2.list": "",
    "Игры/E2.list": "змейка\n",
    "HELP me/i.nfo": "info=Help\nversion=1.0\nE2=help.pkg\n",
}
# The digit keys' Qt key codes: multi-tap, as on the phone.
DIGIT = {str(d): f"0x{0x30 + d:x}" for d in range(10)}


def closed(text="", alphabet="abc"):
    return {"open": False, "text": text, "alphabet": alphabet}


def opened(text, alphabet="abc"):
    return {"open": True, "text": text, "alphabet": alphabet}


class FindCase(BrowseCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="bundor-server-")
        self.addCleanup(shutil.rmtree, self.root)
        write_tree(self.root, TREE)
        self.url = self.enterContext(HttpServer(self.root)).url

    def start(self, cfg="[Setting]\nLanguage = en\n"):
        bundor = self.install([self.url], cfg=cfg)
        bundor.start()
        self.choose(self.url)
        return bundor

    def open_find(self, alphabet="abc"):
        self.bundor.choose_menu(MainMenu.Find)
        screen = self.bundor.dump()
        self.assertEqual(screen["find"], opened("", alphabet))
        return screen

    def cancel_page(self):
        """Leaves the package page by its menu's Cancel."""
        self.bundor.choose_menu(PageMenu.Cancel)

    def tap(self, digits):
        """Presses the digit keys in turn (a repeated digit is one more tap)."""
        self.bundor.key(*(DIGIT[d] for d in digits))

    def shown(self, screen):
        return [entry["text"] for entry in screen["list"]["items"]]

    def assertHighlight(self, screen, text):
        items = screen["list"]["items"]
        self.assertEqual(items[screen["list"]["current"]]["text"], text)


class Filtering(FindCase):
    def test_typing_filters_and_back_restores(self):
        bundor = self.start()
        self.assertEqual(bundor.dump()["find"], closed())
        self.choose("zeta")
        self.assertEqual(self.open_find()["menu"]["items"][2],
                         {"id": MainMenu.Find, "text": "Find", "enabled": True})
        # (what to type, the field's text, the entries shown after "..")
        steps = [
            (lambda: self.tap("44" "33"), "he", ["hello", "HELP me"]),
            (lambda: bundor.send("text LP"), "heLP", ["HELP me"]),
            (lambda: bundor.send("text  m"), "heLP m", ["HELP me"]),
            (lambda: self.tap("0"), "heLP m ", []),
            (lambda: bundor.key(*["back"] * 5), "he", ["hello", "HELP me"]),
            (lambda: bundor.send("text zz"), "hezz", []),
            (lambda: bundor.key(*["back"] * 4), "", ROOT),
        ]
        for typing, text, entries in steps:
            with self.subTest(text=text):
                typing()
                screen = bundor.dump()
                self.assertEqual(screen["find"], opened(text))
                self.assertEqual(screen["list"]["items"], [BACK] + [item(e) for e in entries])
                # Where nothing but ".." is left, the list says so.
                self.assertEqual(screen["list"].get("nomatch"),
                                 "Nothing found" if text and not entries else None)
                if text and entries:
                    # The highlight on the first match.
                    self.assertEqual(screen["list"]["current"], 1)
        # Back on the empty field closes it: the whole listing, highlighted as before.
        bundor.key("back")
        screen = bundor.dump()
        self.assertEqual(screen["find"], closed())
        self.assertEqual(self.shown(screen), [".."] + ROOT)
        self.assertHighlight(screen, "zeta")
        # The keys are the list's again: back goes up to the server list.
        bundor.key("back")
        self.assertServerList(bundor.dump(), [self.url])

    def test_cyrillic_with_the_russian_interface(self):
        ways = {
            # п: 5 four times; а: 2 once; к: 4 three times.
            "multi-tap": lambda: self.tap("5555" "2" "444"),
            "text": lambda: self.bundor.send("text ПАК"),
        }
        for way, typing in ways.items():
            with self.subTest(way):
                bundor = self.start(cfg="[Setting]\nLanguage = ru\n")
                ru = self.texts(bundor.path("lang/ru.lng"))
                self.assertEqual(self.open_find("абв")["menu"]["items"][2]["text"], ru["FIND"])
                typing()
                screen = bundor.dump()
                self.assertEqual(self.shown(screen), ["..", "пакет", "Пакеты-2"])
                self.assertHighlight(screen, "пакет")
                # и, then г: the first letters of 4 and 2; and 9's letters then its digit.
                bundor.key("back", "back", "back")
                self.tap("4" "2222")
                self.assertEqual(self.shown(bundor.dump()), ["..", "/Игры"])
                bundor.key("back", "back")
                bundor.send("text -")
                self.tap("22222")
                screen = bundor.dump()
                self.assertEqual(screen["find"], opened("-2", "абв"))
                self.assertEqual(self.shown(screen), ["..", "Пакеты-2"])
                bundor.stop()

    def test_alphabet_key_reaches_latin_names_in_russian(self):
        bundor = self.start(cfg="[Setting]\nLanguage = ru\n")
        self.open_find("абв")
        # (keys, the field, the entries shown after ".."): "#" goes Latin,
        # then digits alone, then back to Cyrillic.
        steps = [
            (["0x23"] + [DIGIT[d] for d in "44" "33"], opened("he", "abc"), ["hello", "HELP me"]),
            (["back", "back", "0x23", DIGIT["2"], DIGIT["2"]], opened("22", "123"), []),
            (["back", "back", "0x23"] + [DIGIT[d] for d in "5555"], opened("п", "абв"),
             ["пакет", "Пакеты-2"]),
        ]
        for keys, field, entries in steps:
            with self.subTest(field=field):
                bundor.key(*keys)
                screen = bundor.dump()
                self.assertEqual(screen["find"], field)
                self.assertEqual(self.shown(screen), [".."] + entries)
        # A field opened anew starts with the interface's letters.
        bundor.key("0x23", "back", "back")
        self.open_find("абв")

    def test_select_opens_the_highlighted_match(self):
        bundor = self.start()
        self.open_find()
        bundor.send("text me")
        self.assertHighlight(bundor.dump(), "/games")
        self.new_calls()
        bundor.key("down", "select")
        # The package shown second, not the second row of the listing.
        self.assertEqual(self.new_calls(), [self.info_fetch(self.url, "HELP me")])
        self.assertEqual(bundor.dump()["window"], "iWidget")
        self.cancel_page()
        # Back from its page, the matches are still shown and the field takes the keys.
        screen = bundor.dump()
        self.assertEqual((screen["window"], screen["find"]), ("mainWidget", opened("me")))
        self.assertEqual(self.shown(screen), ["..", "/games", "HELP me"])
        self.assertHighlight(screen, "HELP me")
        bundor.key("back")
        screen = bundor.dump()
        self.assertEqual(screen["find"], opened("m"))
        self.assertHighlight(screen, "/games")
        bundor.key("select")
        screen = bundor.dump()
        self.assertEqual(screen["find"], closed())
        self.assertListing(screen, ["//arcade", "//puzzle", "snake"])
        # Left by going up, the folder stays highlighted.
        bundor.key("back")
        screen = bundor.dump()
        self.assertEqual(self.shown(screen), [".."] + ROOT)
        self.assertHighlight(screen, "/games")

    @staticmethod
    def texts(path):
        with open(path, encoding="utf-8") as file:
            pairs = [line.split("=", 1) for line in file if "=" in line]
        return {key.strip(): value.strip() for key, value in pairs}


class GoingUp(FindCase):
    def test_highlight_stays_on_the_folder_left(self):
        bundor = self.start()
        for up in ("back key", "back item"):
            with self.subTest(up):
                self.choose("/games")
                self.choose("//puzzle")
                screen = self.back() if up == "back key" else self.choose("..")
                self.assertListing(screen, ["//arcade", "//puzzle", "snake"])
                self.assertHighlight(screen, "//puzzle")
                screen = self.back() if up == "back key" else self.choose("..")
                self.assertHighlight(screen, "/games")
        self.choose("/Игры")
        self.assertHighlight(self.back(), "/Игры")


class AfterAnInstall(FindCase):
    TREE = {
        "E2.list": "/archive\n/games\nhello\n",
        "archive/E2.list": "old\n",
        "games/E2.list": "//arcade\nsnake\n",
        "games/arcade/E2.list": "",
        "hello/i.nfo": "info=Hello\nversion=1.0\nE2=hello.pkg\n",
        "hello/hello.pkg": "package",
    }

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="bundor-server-")
        self.addCleanup(shutil.rmtree, self.root)
        write_tree(self.root, self.TREE)
        self.url = self.enterContext(HttpServer(self.root)).url

    def test_back_goes_up_in_the_folders_opened_after(self):
        self.walk(self.start("[Setting]\nLanguage = en\nInstallerLine = true %1\n"))

    @unittest.skipUnless(shutil.which("Xvfb"), "needs Xvfb (Debian package xvfb)")
    def test_back_goes_up_in_a_window_that_is_not_active(self):
        # No window manager on the display: the window never becomes active,
        # as in the demo's own Xvfb.
        display = self.enterContext(VirtualDisplay())
        bundor = self.install([self.url], cfg="[Setting]\nLanguage = en\nInstallerLine = true %1\n")
        bundor.platform = "xcb"
        bundor.start(env={"DISPLAY": display.env["DISPLAY"]})
        self.choose(self.url)
        self.walk(bundor)

    def walk(self, bundor):
        """Find, a package installed from the matches, the field emptied
        but open, a folder chosen: back goes up from there and below."""
        self.open_find()
        self.tap("44" "33")
        self.assertEqual(self.shown(bundor.dump()), ["..", "hello"])
        bundor.key("select")
        self.assertEqual(bundor.dump()["window"], "iWidget")
        bundor.key("soft2")
        screen = bundor.dump()
        self.assertEqual((screen["window"], screen["info"][1]["text"]), ("mainWidget", "Installed"))
        bundor.key("back", "back")
        screen = bundor.dump()
        self.assertEqual(screen["find"], opened(""))
        self.assertEqual(self.shown(screen), ["..", "/archive", "/games", "hello"])
        bundor.key("down")
        self.choose("/archive")
        self.assertEqual(self.shown(bundor.dump()), ["..", "old"])
        screen = self.back()
        self.assertEqual(self.shown(screen), ["..", "/archive", "/games", "hello"])
        self.assertHighlight(screen, "/archive")
        self.choose("/games")
        self.assertEqual(self.back()["list"]["items"][1]["text"], "/archive")
        self.choose("/games")
        self.choose("//arcade")
        self.assertEqual(self.shown(self.back()), ["..", "//arcade", "snake"])
        self.assertEqual(self.shown(self.back()), ["..", "/archive", "/games", "hello"])


def info(text):
    return f"info={text}\nversion=1.0\nE2=p.pkg\n"


INDEXED = {
    "hello/i.nfo": info("Hello"),
    "games/snake/i.nfo": info("Snake"),
    "games/arcade/pong/i.nfo": info("Pong"),
    "games/arcade/pinball/i.nfo": info("Pinball"),
}


class WholeServer(FindCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="bundor-server-")
        self.addCleanup(shutil.rmtree, self.root)
        write_tree(self.root, INDEXED)
        subprocess.run([*repo_tool(), "index", self.root], check=True, stdout=subprocess.DEVNULL)
        self.url = self.enterContext(HttpServer(self.root)).url

    def test_results_open_their_page_and_lead_back(self):
        bundor = self.start()
        # Each its name first, then its folder.
        every = ["hello", "snake · games", "pinball · games/arcade", "pong · games/arcade"]
        self.assertEqual(self.shown(self.open_find()), every)
        bundor.send("text qq")
        self.assertEqual(bundor.dump()["list"], {"current": -1, "items": [],
                                                 "nomatch": "Nothing found"})
        bundor.key("back", "back")
        bundor.send("text p")
        self.assertEqual(self.shown(bundor.dump()), every[2:])
        bundor.send("text on")
        self.new_calls()
        bundor.key("select")
        # The page of the package in its own folder, as browsing there gives it.
        self.assertEqual(self.new_calls(), [self.fetch(
            "games/arcade/pong/i.nfo", self.requested_url(self.url, "games/arcade/pong/i.nfo"))])
        screen = bundor.dump()
        self.assertEqual(screen["window"], "iWidget")
        self.assertIn("Pong", screen["labels"][1])
        self.cancel_page()
        screen = bundor.dump()
        self.assertEqual((screen["window"], screen["find"]), ("mainWidget", opened("pon")))
        self.assertEqual(self.shown(screen), ["pong · games/arcade"])
        # Back on the empty field: the root listing, and the index is not fetched again.
        bundor.key(*["back"] * 4)
        screen = bundor.dump()
        self.assertEqual(screen["find"], closed())
        self.assertListing(screen, ["/games", "hello"])
        self.open_find()
        self.assertEqual(self.new_calls(), [])
        # Below the root, Find keeps to the folder.
        bundor.key("back")
        self.choose("/games")
        self.assertEqual(self.shown(self.open_find()), ["..", "//arcade", "snake"])

    def test_a_long_row_is_cut_in_its_folder_and_keeps_the_name(self):
        folder = "games/arcade/shooters/vertical/classics/of/the/eighties"
        name = "an-unusually-long-package-name-that-fills-a-whole-row-alone"
        write_tree(self.root, {f"{folder}/asteroids/i.nfo": info("Asteroids"),
                               f"tools/{name}/i.nfo": info("Long")})
        subprocess.run([*repo_tool(), "index", self.root], check=True, stdout=subprocess.DEVNULL)
        self.start()
        # The painted text ("cut") of each row too long for the screen.
        cuts = {entry["text"]: entry.get("cut") for entry in self.open_find()["list"]["items"]}
        self.assertEqual(cuts["snake · games"], None)
        # The name whole, the folder's start and end about the ellipsis.
        head, _, tail = cuts[f"asteroids · {folder}"].partition("…")
        self.assertEqual(head[:12], "asteroids · ")
        self.assertTrue(head[12:] and folder.startswith(head[12:]), head)
        self.assertTrue(tail and folder.endswith(tail), tail)
        # A name that does not fit alone is cut at its end, without its folder.
        cut = cuts[f"{name} · tools"]
        self.assertTrue(cut.endswith("…") and name.startswith(cut[:-1]), cut)

    def test_right_key_of_bundors_own_lists_goes_back(self):
        # snake installed at 0.9: Updates lists it.
        bundor = self.install([self.url], cfg="[Setting]\nLanguage = en\n")
        bundor.write("installed.state", f"{self.url}/\tgames\tsnake\t0.9\t\t2027-01-01T00:00:00Z\n")
        bundor.start()
        self.choose(self.url)
        # (the folder it is opened from, the menu entry that opens it)
        lists = {"Find's results": ("", MainMenu.Find), "Updates": ("games", MainMenu.Updates),
                 "Downloads": ("games", MainMenu.Downloads)}
        for name, (folder, entry) in lists.items():
            with self.subTest(name):
                if folder:
                    self.choose("/" + folder)
                opened_from = self.shown(bundor.dump())
                bundor.choose_menu(entry)
                self.assertEqual(bundor.dump()["softkeys"], ["Options", "Back"])
                bundor.key("soft2")
                screen = bundor.dump()
                self.assertEqual((screen["window"], screen["softkeys"]),
                                 ("mainWidget", ["Options", "Quit"]))
                self.assertEqual(self.shown(screen), opened_from)
                if folder:
                    bundor.key("back")


if __name__ == "__main__":
    unittest.main()
