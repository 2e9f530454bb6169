# SPDX-License-Identifier: GPL-2.0-or-later
"""Servers added on the phone end to end: Add server, Edit server and Delete
server in the server list's menu, the line typed with the keypad (a URL's
characters on key 1, "#" between letters and digits) or the remote's text
command, taken by Ok, refused with a notice when it names no server, left by
Back; server.ini written with its other lines and comments as they were."""

import shutil
import tempfile
import unittest

from bundor_remote import HttpServer, MainMenu
from test_browse import BrowseCase, server_item, write_tree

LIST_BEFORE = "# my servers\nhttp://127.0.0.1:9/old\n\n# work ones, kept\r\n"
# Qt's key codes: the digit keys and "#", as the phone's keypad has them.
DIGIT = {str(d): f"0x{0x30 + d:x}" for d in range(10)}
HASH = "0x23"
# Key 1 of a URL, from its first character on.
URL_KEY = "./:-_~"


def keypad(text):
    """The keys that type text (digits and URL_KEY's characters) into a URL
    entry that types Latin letters: "#" twice reaches digits, once more
    letters (where key 1 carries URL_KEY); the alphabet's change ends the
    character before."""
    keys, digits = [], False
    for char in text:
        if char.isdigit():
            keys += [] if digits else [HASH, HASH]
            keys.append(DIGIT[char])
            digits = True
        else:
            keys += [HASH] if digits else []
            keys += [DIGIT["1"]] * (URL_KEY.index(char) + 1)
            digits = False
    if digits:
        keys.append(HASH)
    return keys


def entry(text, alphabet="abc"):
    return {"open": True, "text": text, "alphabet": alphabet}


class ServerEdits(BrowseCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="bundor-server-")
        self.addCleanup(shutil.rmtree, self.root)
        write_tree(self.root, {"E2.list": "hello\n", "repo/E2.list": "chess\n"})
        self.url = self.enterContext(HttpServer(self.root)).url
        self.bundor = self.install([], record=False)
        self.bundor.write("server.ini", LIST_BEFORE)
        self.bundor.start()

    def server_list(self):
        with open(self.bundor.path("server.ini"), encoding="utf-8", newline="") as file:
            return file.read()

    def assertRows(self, screen, urls, current):
        self.assertEqual(screen["list"]["items"], [server_item(url) for url in urls])
        self.assertEqual(screen["list"]["current"], current)
        self.assertEqual(screen["softkeys"], ["Options", "Quit"])

    def open_entry(self, menu_entry, text, title):
        self.bundor.choose_menu(menu_entry)
        screen = self.bundor.dump()
        self.assertEqual(screen["entry"], entry(text))
        self.assertEqual(screen["softkeys"], ["Back", "Ok"])
        self.assertEqual(screen["info"], [{"text": title, "id": "path"}])
        self.assertNotIn("menu", screen)
        return screen

    def test_added_with_the_keypad_edited_and_deleted(self):
        bundor = self.bundor
        menu = bundor.dump()["menu"]["items"]
        self.assertEqual([(i["id"], i["text"], i["enabled"]) for i in menu
                          if i["id"] in (MainMenu.AddServer, MainMenu.EditServer,
                                         MainMenu.DeleteServer)],
                         [(MainMenu.AddServer, "Add server", True),
                          (MainMenu.EditServer, "Edit server", True),
                          (MainMenu.DeleteServer, "Delete server", True)])
        self.open_entry(MainMenu.AddServer, "http://", "Add server")
        host = self.url[len("http://"):]
        bundor.key(*keypad(host))
        self.assertEqual(bundor.dump()["entry"], entry(self.url))
        bundor.key("soft2")
        self.assertRows(bundor.dump(), ["http://127.0.0.1:9/old", self.url], 1)
        self.assertEqual(self.server_list(), LIST_BEFORE + self.url + "\n")
        # The server added is one to enter, and Back leads to the list again.
        self.assertListing(self.choose(self.url), ["hello"])
        self.assertRows(self.back(), ["http://127.0.0.1:9/old", self.url], 1)

        # Edited: the line as written, typed on; back deletes a character.
        self.open_entry(MainMenu.EditServer, self.url, "Edit server")
        bundor.send("text /repox")
        bundor.key("back")
        self.assertEqual(bundor.dump()["entry"], entry(self.url + "/repo"))
        bundor.key("soft2")
        repo = self.url + "/repo"
        self.assertRows(bundor.dump(), ["http://127.0.0.1:9/old", repo], 1)
        self.assertEqual(self.server_list(), LIST_BEFORE + repo + "\n")
        self.assertListing(self.choose(repo), ["chess"])
        self.back()

        # Deleted: the list as it was before, its comments and blank line too.
        bundor.choose_menu(MainMenu.DeleteServer)
        self.assertRows(bundor.dump(), ["http://127.0.0.1:9/old"], 0)
        self.assertEqual(self.server_list(), LIST_BEFORE)

    def test_bad_line_refused_and_back_leaves_the_list(self):
        bundor = self.bundor
        for menu_entry, text, title in ((MainMenu.AddServer, "http://", "Add server"),
                                        (MainMenu.EditServer, "http://127.0.0.1:9/old",
                                         "Edit server")):
            with self.subTest(title):
                self.open_entry(menu_entry, text, title)
                bundor.send("text  my server")
                bundor.key("select")
                screen = bundor.dump()
                self.assertEqual(screen["entry"], entry(text + " my server"))
                self.assertEqual(screen["info"][1], {"text": "Not a server URL", "id": ""})
                self.assertEqual(self.server_list(), LIST_BEFORE)
                bundor.key("soft1")
                screen = bundor.dump()
                self.assertFalse(screen["entry"]["open"])
                self.assertRows(screen, ["http://127.0.0.1:9/old"], 0)
                self.assertEqual(self.server_list(), LIST_BEFORE)


if __name__ == "__main__":
    unittest.main()
