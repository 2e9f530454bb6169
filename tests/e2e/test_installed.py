# SPDX-License-Identifier: GPL-2.0-or-later
"""The Installed list end to end: every package of installed.state, of every
server, newest first with its version and its server; a row opens the
package's page from its own server, whose Ok updates it as from its folder,
and the list then shows the version installed. With RemoveLine set, Remove in
the list's and the page's menus runs it on the file installed and drops the
record; without it there is no such entry."""

import os
import shutil
import tempfile
import unittest

import installer_log
from bundor_remote import HttpServer, MainMenu, PageMenu
from test_browse import BrowseCase, write_tree

INSTALLED = "res/img/installed.png"


def notice_text(screen):
    return "".join(entry.get("text", "") for entry in screen["info"] if entry["id"] != "path")


def tree(name, version):
    return {"E2.list": f"{name}\n",
            f"{name}/i.nfo": f"info={name}\nversion={version}\nE2={name}.pkg\n",
            f"{name}/{name}.pkg": f"{name} {version}\n"}


class InstalledList(BrowseCase):
    def setUp(self):
        self.servers = []
        for name, version in (("chess", "2.0"), ("snake", "1.1")):
            root = tempfile.mkdtemp(prefix="bundor-server-")
            self.addCleanup(shutil.rmtree, root)
            write_tree(root, tree(name, version))
            self.servers.append(self.enterContext(HttpServer(root)).url)
        self.chess, self.snake = self.servers
        self.install_log = None

    def start(self, remove_status=None):
        """Bundor with the two records of an earlier Bundor (no file); with
        remove_status, a RemoveLine that logs its call and exits so."""
        bundor = self.install(self.servers, record=False)
        self.install_log = os.path.join(bundor.base, "installed")
        self.remove_log = os.path.join(bundor.base, "removed")
        installer = os.path.join(bundor.base, "install.sh")
        with open(installer, "w") as script:
            script.write(installer_log.RECORD_CALL.format(log=self.install_log))
        cfg = f"[Setting]\nLanguage = en\nInstallerLine = sh {installer} %1\n"
        if remove_status is not None:
            remover = os.path.join(bundor.base, "remove.sh")
            with open(remover, "w") as script:
                script.write(installer_log.RECORD_CALL.format(log=self.remove_log) +
                             f"echo cannot remove >&2\nexit {remove_status}\n")
            cfg += f"RemoveLine = sh {remover} %1\n"
        bundor.write("Bundor.cfg", cfg)
        bundor.write("installed.state",
                     f"{self.chess}/\t\tchess\t1.0\t\t2027-01-01T00:00:00Z\n"
                     f"{self.snake}/\t\tsnake\t1.0\t\t2027-01-02T00:00:00Z\n")
        bundor.start()
        return bundor

    def rows(self, screen):
        return [(item["icon"], item["text"]) for item in screen["list"]["items"]]

    def menu(self):
        """The screen's menu entries, id to whether it is enabled."""
        self.bundor.key("soft1")
        items = {item["id"]: item.get("enabled") for item in self.bundor.dump()["menu"]["items"]}
        self.bundor.key("back")
        return items

    def test_across_two_servers_opened_and_updated(self):
        bundor = self.start()
        bundor.choose_menu(MainMenu.InstalledList)
        screen = bundor.dump()
        host = {url: url[len("http://"):] for url in self.servers}
        self.assertEqual(self.rows(screen), [(INSTALLED, f"snake 1.0 @ {host[self.snake]}"),
                                             (INSTALLED, f"chess 1.0 @ {host[self.chess]}")])
        self.assertEqual(screen["info"], [{"text": "Installed", "id": "path"}])
        self.assertEqual(screen["softkeys"], ["Options", "Back"])
        # Without RemoveLine, no Remove in the list's menu nor the page's.
        self.assertNotIn(MainMenu.Remove, self.menu())

        # The second row's page comes from its own server, none entered before.
        bundor.key("down", "select")
        page = bundor.dump()
        self.assertEqual(page["window"], "iWidget")
        self.assertIn("<b>Version</b>: 2.0", page["labels"][1])
        self.assertIn("<b>Installed</b>: 1.0", page["labels"][1])
        self.assertNotIn(PageMenu.Remove, self.menu())
        bundor.key("soft2")
        bundor.until(lambda screen: screen["window"] == "mainWidget" and
                     screen["list"]["items"][0]["text"].startswith("chess 2.0"))
        self.assertEqual(installer_log.calls(self.install_log),
                         [[f"{bundor.dir}/cache//chess/chess.pkg"]])
        screen = bundor.dump()
        self.assertEqual(self.rows(screen), [(INSTALLED, f"chess 2.0 @ {host[self.chess]}"),
                                             (INSTALLED, f"snake 1.0 @ {host[self.snake]}")])
        self.assertEqual(screen["list"]["current"], 0)

        # Back where the list was opened, then the other server's package.
        bundor.key("soft2")
        self.assertEqual(bundor.dump()["info"], [{"text": "Choise server", "id": "path"}])
        bundor.choose_menu(MainMenu.InstalledList)
        bundor.key("down", "select")
        self.assertIn("<b>Version</b>: 1.1", bundor.dump()["labels"][1])
        bundor.choose_menu(PageMenu.Cancel)
        screen = bundor.dump()
        self.assertEqual((screen["window"], screen["softkeys"]), ("mainWidget", ["Options", "Back"]))
        self.assertEqual(self.rows(screen)[1], (INSTALLED, f"snake 1.0 @ {host[self.snake]}"))

    def test_removed_with_remove_line(self):
        host = {url: url[len("http://"):] for url in self.servers}
        snake = (INSTALLED, f"snake 1.0 @ {host[self.snake]}")
        chess = (INSTALLED, f"chess 2.0 @ {host[self.chess]}")
        folder = [("res/img/back.png", ".."), ("res/img/pkg.png", "chess")]
        # From the list, its page or the page from the folder, whose row then
        # loses its tick; a command that fails keeps the record.
        for where, status, notice, rows in (("list", 0, "Removed", [snake]),
                                            ("page", 0, "Removed", [snake]),
                                            ("folder", 0, "Removed", folder),
                                            ("list", 1, "Removal failed", [chess, snake])):
            with self.subTest(where=where, status=status):
                bundor = self.start(remove_status=status)
                bundor.choose_menu(MainMenu.InstalledList)
                # An earlier Bundor's records know no file: Remove is there, not offered.
                self.assertIs(self.menu()[MainMenu.Remove], False)
                bundor.key("down", "select")
                self.assertIs(self.menu()[PageMenu.Remove], False)
                # Installed again, the record knows its file.
                bundor.key("soft2")
                bundor.until(lambda screen: screen["window"] == "mainWidget" and
                             screen["list"]["items"][0]["text"].startswith("chess 2.0"))
                package = f"{bundor.dir}/cache//chess/chess.pkg"
                if where == "folder":
                    # Back on the server list, into the first server's root.
                    bundor.key("soft2", "select")
                    self.assertEqual(self.rows(bundor.dump())[1], (INSTALLED, "chess"))
                    bundor.key("down")
                if where != "list":
                    bundor.key("select")
                    self.assertEqual(bundor.dump()["window"], "iWidget")
                    bundor.choose_menu(PageMenu.Remove)
                else:
                    bundor.choose_menu(MainMenu.Remove)
                screen = bundor.until(lambda screen: notice_text(screen) == notice)
                self.assertEqual(installer_log.calls(self.remove_log), [[package]])
                self.assertEqual((screen["window"], self.rows(screen)), ("mainWidget", rows))
                with open(bundor.path("installed.state"), encoding="utf-8") as file:
                    self.assertEqual(f"\tchess\t2.0\t" in file.read(), status != 0)
                if status:
                    with open(bundor.path("Bundor.log"), encoding="utf-8") as file:
                        self.assertIn(f"{package}: the remove command ended with status 1\n"
                                      "  cannot remove", file.read())
                bundor.stop()


if __name__ == "__main__":
    unittest.main()
