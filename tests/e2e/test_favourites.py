# SPDX-License-Identifier: GPL-2.0-or-later
"""Favourites end to end: a folder added from the main menu and a package
from its page, listed across servers (server, path), kept in
favourites.state across a restart, and opened on their own server."""

import shutil
import tempfile
import unittest

from bundor_remote import HttpServer, MainMenu, PageMenu
from test_browse import BrowseCase, write_tree

FOLDER = "res/img/folder.png"
PACKAGE = "res/img/pkg.png"


class Favourites(BrowseCase):
    def setUp(self):
        self.servers = []
        for files in ({"E2.list": "/games\n", "games/E2.list": "chess\n",
                       "games/chess/i.nfo": "info=Chess\nversion=2.0\n"},
                      {"E2.list": "snake\n", "snake/i.nfo": "info=Snake\nversion=1.1\n"}):
            root = tempfile.mkdtemp(prefix="bundor-server-")
            self.addCleanup(shutil.rmtree, root)
            write_tree(root, files)
            self.servers.append(self.enterContext(HttpServer(root)).url)
        self.games, self.snakes = self.servers

    def favourites(self):
        self.bundor.choose_menu(MainMenu.Favourites)
        screen = self.bundor.dump()
        self.assertEqual(screen["info"], [{"text": "Favourites", "id": "path"}])
        return [(item["icon"], item["text"]) for item in screen["list"]["items"]]

    def enabled(self, entry):
        self.bundor.key("soft1")
        items = {item["id"]: item.get("enabled") for item in self.bundor.dump()["menu"]["items"]}
        self.bundor.key("back")
        return items[entry]

    def test_added_kept_and_opened_on_their_server(self):
        bundor = self.install(self.servers, record=False)
        bundor.start()
        # A folder of the first server, from the main menu on its row.
        self.choose(self.games)
        self.bundor.key("down")
        self.assertFalse(self.enabled(MainMenu.RemoveFavourite))
        bundor.choose_menu(MainMenu.AddFavourite)
        self.assertTrue(self.enabled(MainMenu.RemoveFavourite))
        self.assertFalse(self.enabled(MainMenu.AddFavourite))
        self.back()
        self.back()
        # A package of the second server, from its page.
        self.choose(self.snakes)
        page = self.choose("snake")
        self.assertEqual(page["window"], "iWidget")
        bundor.choose_menu(PageMenu.AddFavourite)
        bundor.choose_menu(PageMenu.Cancel)
        host = {url: url[len("http://"):] for url in self.servers}
        listed = [(FOLDER, f"/games @ {host[self.games]}"),
                  (PACKAGE, f"snake @ {host[self.snakes]}")]
        self.assertEqual(self.favourites(), listed)
        with open(bundor.path("favourites.state"), encoding="utf-8") as file:
            self.assertEqual(file.read(), f"{self.games}/\tgames\t\n{self.snakes}/\t\tsnake\n")

        # Kept across a restart; the folder opens on its own server.
        self.assertEqual(bundor.restart(), 0)
        self.assertEqual(self.favourites(), listed)
        self.bundor.key("select")
        self.assertListing(bundor.dump(), ["chess"])
        # The package, from the first server's folder, on the second.
        self.assertEqual(self.favourites(), listed)
        self.bundor.key("down", "select")
        page = bundor.dump()
        self.assertEqual(page["window"], "iWidget")
        self.assertIn("Snake", page["labels"][1])
        self.assertFalse(self.enabled(PageMenu.AddFavourite))
        bundor.choose_menu(PageMenu.RemoveFavourite)
        bundor.choose_menu(PageMenu.Cancel)
        self.assertEqual(self.favourites(), listed[:1])


if __name__ == "__main__":
    unittest.main()
