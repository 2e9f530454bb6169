# SPDX-License-Identifier: GPL-2.0-or-later
"""The download queue through the remote control, against a server of the
tests' own whose packages are held mid-way until a test lets them go: Hide
and browsing while a package downloads, packages queued behind it and
installed in turn, Cancel from the Downloads list, the marks of a package
installed behind a page or a folder listed anew, Update all, and the queue
kept across a restart and a kill."""

import hashlib
import os
import time
import unittest

import installer_log

from bundor_remote import DownloadMenu, MainMenu, PageMenu
from slowhttp import Route, SlowHttpServer
from test_downloads import INSTALLED, PACKAGE, Session, info

QUEUED = [{"icon": "res/img/warning.png", "id": ""}, {"text": "Queued", "id": ""}]
CANCELLED = [{"icon": "res/img/warning.png", "id": ""}, {"text": "Cancel of downloading", "id": ""}]
NAMES = ("game", "other", "third")
HELD_AT = 80000  # more than the 64 KiB worth continuing


def routes(held=("game",), hashed=False):
    """A root of three packages and two folders; the held packages wait at HELD_AT."""
    found = {"/E2.list": Route(b"".join(name.encode() + b"\n" for name in NAMES) +
                               b"/arcade\n/puzzle\n"),
             "/arcade/E2.list": Route(b"pacman\n"),
             "/puzzle/E2.list": Route(b"tetris\n")}
    for name in NAMES:
        found[f"/{name}/i.nfo"] = info(f"{name}.mpkg", hashed=hashed)
        found[f"/{name}/{name}.mpkg"] = Route(PACKAGE, hold_at=HELD_AT if name in held else None)
    return found


class QueueSession(Session):
    def __init__(self, test, routes, **options):
        super().__init__(test, routes, stall_seconds=120, **options)

    def texts(self):
        return [item["text"] for item in self.bundor.dump()["list"]["items"]]

    @staticmethod
    def icons(screen):
        """The list's rows as text: icon."""
        return {item["text"]: item.get("icon") for item in screen["list"]["items"]}

    def queue(self, screen=None):
        """The dump's queue as (name, state) pairs."""
        screen = screen or self.bundor.urgent_dump()
        return [(entry["name"], entry["state"]) for entry in screen.get("queue", [])]

    def start_hidden(self, name):
        """Confirms package name, waits for its download and hides it."""
        self.open_package(name)
        self.bundor.post("key soft2")
        self.wait_for_progress()
        self.test.assertEqual(self.bundor.urgent_dump()["softkeys"][0], "Hide")
        self.test.assertEqual(self.bundor.urgent("key soft1"), "ok")
        self.test.assertEqual(self.bundor.reply(), "ok")

    def queue_package(self, name):
        self.open_package(name)
        self.bundor.key("soft2")
        self.test.assertEqual(self.bundor.dump()["info"], QUEUED)

    def until_queue(self, states):
        return self.bundor.until(lambda screen: self.queue(screen) == states)

    def cancel_offered(self):
        """Whether the Downloads list's menu, opened on the highlighted row, offers Cancel."""
        self.bundor.key("soft1")
        menu = self.bundor.dump()["menu"]
        self.test.assertTrue(menu["open"])
        self.bundor.key("back")
        return [item["enabled"] for item in menu["items"] if item["id"] == DownloadMenu.Cancel]

    def gate_installer(self):
        """Restarts Bundor with an installer that waits for the test's gate
        before it installs; the file it notes each start in, and the gate."""
        started = self.bundor.path("started")
        gate = self.bundor.path("gate")
        self.bundor.write("gated.sh", f'echo "$1" >> {started}\n'
                          f'while [ ! -e {gate} ]; do sleep 0.05; done\n'
                          f'printf "%s\\n" "$1" >> {self.install_log}\n')
        with open(self.bundor.path("Bundor.cfg")) as file:
            settings = file.read()
        self.bundor.write("Bundor.cfg", "".join(
            f"InstallerLine = sh {self.bundor.path('gated.sh')} %1\n"
            if line.startswith("InstallerLine") else line + "\n"
            for line in settings.splitlines()))
        self.bundor.restart()
        return started, gate

    def package_path(self, name):
        return self.cache(f"/{name}/{name}.mpkg")

    def part_size(self, name):
        try:
            return os.path.getsize(self.package_path(name) + ".part")
        except FileNotFoundError:
            return None


class Background(unittest.TestCase):
    def test_hide_leaves_the_download_to_the_background_while_browsing(self):
        files = routes()
        session = QueueSession(self, files)
        session.open_server()
        session.start_hidden("game")
        screen = session.bundor.dump()
        self.assertEqual((screen["window"], screen["softkeys"]), ("mainWidget", ["Options", "Quit"]))
        self.assertNotIn("progress", screen)
        self.assertEqual(session.queue(screen), [("game", "downloading")])
        # Plain commands do not wait for it: two folders and a page meanwhile.
        for folder, entry in (("/arcade", "pacman"), ("/puzzle", "tetris")):
            session.open_package(folder)
            self.assertIn(entry, session.texts())
            session.bundor.key("back")
        session.open_package("other")
        self.assertEqual(session.bundor.dump()["window"], "iWidget")
        session.bundor.choose_menu(PageMenu.Cancel)
        # Clear cache leaves the package that downloads alone.
        session.bundor.until(lambda screen: session.part_size("game") == HELD_AT)
        session.bundor.choose_menu(MainMenu.ClearCache)
        self.assertEqual(session.part_size("game"), HELD_AT)
        self.assertFalse(os.path.exists(session.cache("/other/i.nfo")))
        self.assertEqual(session.installed(), [])
        files["/game/game.mpkg"].release()
        session.bundor.until(lambda screen: screen["info"] == INSTALLED)
        self.assertEqual(session.queue(), [("game", "installed")])
        self.assertEqual(session.installed(), [session.package_path("game")])
        self.assertEqual(session.server.ranges("/game/game.mpkg"), [None])

    def test_hidden_download_shows_in_the_title(self):
        files = routes()
        files["/E2.idx"] = Route(b"\tgame\t1.0\tA game\n\tother\t1.0\tAnother\n")
        session = QueueSession(self, files)
        session.open_server()
        session.start_hidden("game")
        # After the path, as the Downloads list has it, once held mid-way,
        # and on its row in its folder and in results.
        screen = session.bundor.until(lambda screen: screen["info"][-1] == {"text": "78%", "id": "queue"})
        self.assertEqual([entry["id"] for entry in screen["info"]], ["path", "queue"])
        self.assertEqual(screen["queue"][0]["received"], HELD_AT)
        self.assertEqual([item.get("note") for item in screen["list"]["items"]],
                         [None, "78%", None, None, None, None])
        # Listed anew, the row has it again.
        session.open_package("/arcade")
        session.bundor.key("back")
        self.assertEqual(session.bundor.dump()["list"]["items"][1].get("note"), "78%")
        # So do Find's results, the dump as the screen.
        session.bundor.choose_menu(MainMenu.Find)
        self.assertEqual([item.get("note") for item in session.bundor.dump()["list"]["items"]],
                         ["78%", None])
        session.bundor.key("back")
        files["/game/game.mpkg"].release()
        session.bundor.until(lambda screen: screen["info"] == INSTALLED)
        screen = session.bundor.until(lambda screen: [e["id"] for e in screen["info"]] == ["path"])
        self.assertNotIn("note", screen["list"]["items"][1])

    def test_quit_with_downloads_for_the_next_start_says_so_once(self):
        # (what runs, whether Quit tells that downloads go on next start)
        for case, told in (("a download", True), ("an installer alone", False),
                           ("one fetched behind an installer", True)):
            with self.subTest(case):
                files = routes()
                session = QueueSession(self, files)
                # The quit waits for an installer that runs: held until the gate opens.
                gate = session.gate_installer()[1] if case != "a download" else None
                session.open_server()
                session.start_hidden("game")
                if gate:
                    files["/game/game.mpkg"].release()
                    session.until_queue([("game", "installing")])
                if case == "one fetched behind an installer":
                    session.queue_package("other")
                    session.until_queue([("game", "installing"), ("other", "fetched")])
                if told:
                    session.bundor.key("soft2")
                    self.assertEqual(session.bundor.dump()["info"],
                                     [{"icon": "res/img/warning.png", "id": ""},
                                      {"text": "Downloads go on next start", "id": ""}])
                session.bundor.post("key soft2")
                if gate:
                    session.bundor.write("gate", "")
                self.assertEqual(session.bundor.exit_status(), 0)

    def three_queued(self):
        """The files and a session in which game downloads hidden, held, and
        the other two wait behind it."""
        files = routes()
        session = QueueSession(self, files)
        session.open_server()
        session.start_hidden("game")
        session.queue_package("other")
        session.queue_package("third")
        return files, session

    def test_packages_queued_behind_one_are_installed_in_turn(self):
        files, session = self.three_queued()
        self.assertEqual(session.queue(), [("game", "downloading"), ("other", "waiting"),
                                           ("third", "waiting")])
        files["/game/game.mpkg"].release()
        session.until_queue([(name, "installed") for name in NAMES])
        self.assertEqual(session.installed(), [session.package_path(name) for name in NAMES])
        # The folder shown follows each install at once, the highlight where the user left it.
        session.bundor.until(lambda screen: [session.icons(screen)[name] for name in NAMES] ==
                             ["res/img/installed.png"] * len(NAMES) and
                             screen["list"]["current"] == 3)
        # Only the last install's package stays in the cache.
        self.assertEqual([os.path.exists(session.package_path(name)) for name in NAMES],
                         [False, False, True])

    def test_queue_state_kept_whole_on_a_full_disk(self):
        files = routes()
        session = QueueSession(self, files, tmpfs=True)
        session.open_server()
        session.start_hidden("game")
        session.queue_package("other")
        state = session.bundor.path("queue.state")
        with open(state, "rb") as file:
            before = file.read()
        self.assertEqual(before.count(b"\n"), 2)
        session.bundor.fill_disk()
        session.queue_package("third")
        with open(state, "rb") as file:
            self.assertEqual(file.read(), before)
        self.assertIn("/queue.state: not written, the file before is kept: No space left on device",
                      session.bundor.stderr())
        # The queue itself goes on.
        files["/game/game.mpkg"].release()
        session.until_queue([(name, "installed") for name in NAMES])

    def test_cancel_from_the_downloads_list(self):
        files, session = self.three_queued()
        session.bundor.until(lambda screen: screen["queue"][0]["received"] == HELD_AT)
        session.bundor.choose_menu(MainMenu.Downloads)
        self.assertEqual(session.texts(), ["game: 78%", "other: Waiting", "third: Waiting"])
        # The waiting one, then the running one: each told as a cancelled download.
        for row in (1, 0):
            session.bundor.key(*["up"] * 2, *["down"] * row, "select")
            self.assertTrue(session.bundor.dump()["menu"]["open"])
            self.assertEqual(session.bundor.dump()["menu"]["current"], DownloadMenu.Cancel)
            session.bundor.key("select")
            session.bundor.until(lambda screen: screen["info"] == CANCELLED)
            session.bundor.wait(1100)
        session.until_queue([("game", "cancelled"), ("other", "cancelled"),
                             ("third", "installed")])
        self.assertEqual(session.texts(), ["game: Cancelled", "other: Cancelled",
                                           "third: Installed"])
        self.assertEqual(session.installed(), [session.package_path("third")])
        self.assertEqual(session.server.ranges("/other/other.mpkg"), [])
        self.assertFalse(os.path.exists(session.package_path("game") + ".part"))
        self.assertEqual(session.cancel_offered(), [False])
        # Seen ended and left, they leave the list and the dump.
        session.bundor.key("back")
        session.until_queue([])
        session.bundor.choose_menu(MainMenu.Downloads)
        self.assertEqual(session.texts(), [])


class Servers(unittest.TestCase):
    def test_packages_of_two_servers_each_from_its_own(self):
        first = routes()
        second = routes(held=())
        session = QueueSession(self, first)
        other = self.enterContext(SlowHttpServer(second))
        session.bundor.write("server.ini", f"{session.server.url}\n{other.url}\n")
        session.bundor.restart()
        session.open_server()
        session.start_hidden("game")
        session.bundor.until(lambda screen: session.part_size("game") == HELD_AT)
        # Another server empties the cache, but for the package that downloads.
        session.bundor.key("back", "down")
        session.open_server()
        self.assertEqual(session.part_size("game"), HELD_AT)
        session.queue_package("other")
        first["/game/game.mpkg"].release()
        session.until_queue([("game", "installed"), ("other", "installed")])
        self.assertEqual(session.server.ranges("/game/game.mpkg"), [None])
        self.assertEqual(session.server.ranges("/other/other.mpkg"), [])
        self.assertEqual(other.ranges("/other/other.mpkg"), [None])
        with open(session.bundor.path("installed.state")) as file:
            # A record's file follows it on a line of its own.
            recorded = [line.split("\t")[:3] for line in file if not line.startswith("\t")]
        self.assertEqual(recorded, [[session.server.url + "/", "", "game"],
                                    [other.url + "/", "", "other"]])


class Marks(unittest.TestCase):
    """A package installed behind the screen marks its own row, whatever the
    window does when its install ends."""

    ROOT = {"..": "res/img/back.png", "game": "res/img/installed.png",
            "other": "res/img/pkg.png", "third": "res/img/pkg.png",
            "/arcade": "res/img/folder.png", "/puzzle": "res/img/folder.png"}

    def test_install_ending_while_a_page_is_shown(self):
        # The page above the folder, or above the Installed list, which then lists it first.
        for under in ("folder", "Installed"):
            with self.subTest(under=under):
                files = routes()
                session = QueueSession(self, files)
                host = session.server.url[len("http://"):]
                if under == "Installed":
                    session.bundor.write("installed.state", f"{session.server.url}/\t\tother\t1.0"
                                         "\t\t2026-12-20T09:30:05Z\n")
                    self.assertEqual(session.bundor.restart(), 0)
                session.open_server()
                session.start_hidden("game")
                if under == "Installed":
                    session.bundor.choose_menu(MainMenu.InstalledList)
                    session.bundor.key("select")
                else:
                    session.open_package("other")
                files["/game/game.mpkg"].release()
                session.until_queue([("game", "installed")])
                self.assertEqual(session.bundor.dump()["window"], "iWidget")
                session.bundor.choose_menu(PageMenu.Cancel)
                screen = session.bundor.dump()
                current = screen["list"]["items"][screen["list"]["current"]]["text"]
                if under == "Installed":
                    self.assertEqual([item["text"] for item in screen["list"]["items"]],
                                     [f"game @ {host}", f"other 1.0 @ {host}"])
                    self.assertEqual(current, f"other 1.0 @ {host}")
                else:
                    self.assertEqual(session.icons(screen), self.ROOT)
                    self.assertEqual(current, "other")
                session.bundor.stop()

    def test_install_ending_while_its_folder_is_listed_again(self):
        files = routes()
        session = QueueSession(self, files)
        session.open_server()
        session.start_hidden("game")
        # Cleared, the root's listing is fetched again, and held once a byte came.
        files["/E2.list"] = Route(files["/E2.list"].data, hold_at=1)
        session.bundor.choose_menu(MainMenu.ClearCache)
        session.bundor.post("key select")
        session.wait_for_progress()
        files["/game/game.mpkg"].release()
        session.until_queue([("game", "installed")])
        files["/E2.list"].release()
        self.assertEqual(session.bundor.reply(), "ok")
        self.assertEqual(session.icons(session.bundor.dump()), self.ROOT)


class UpdateAll(unittest.TestCase):
    def test_update_all_queues_every_listed_update(self):
        files = routes(held=())
        files["/E2.idx"] = Route(b"".join(b"\t%s\t2.0\tA game\n" % name.encode()
                                          for name in NAMES))
        for name in NAMES:
            files[f"/{name}/i.nfo"].data += b"version=2.0\n"
        session = QueueSession(self, files)
        # Two of the three installed at an older version.
        session.bundor.write("installed.state", "".join(
            f"{session.server.url}/\t\t{name}\t1.0\t\t2026-12-20T09:30:05Z\n"
            for name in ("game", "third")))
        session.bundor.restart()
        session.open_server()
        # The index is read by a Find at the root; Updates is offered after it.
        session.bundor.choose_menu(MainMenu.Find)
        session.bundor.key("back")
        session.bundor.choose_menu(MainMenu.Updates)
        self.assertEqual(session.texts(), ["game", "third"])
        session.bundor.choose_menu(MainMenu.UpdateAll)
        self.assertEqual(session.bundor.dump()["info"], QUEUED)
        session.until_queue([("game", "installed"), ("third", "installed")])
        self.assertEqual(session.installed(),
                         [session.package_path("game"), session.package_path("third")])
        # Updated, they leave the Updates list shown.
        session.bundor.until(lambda screen: session.texts() == [])


class Kept(unittest.TestCase):
    def test_queue_kept_across_a_restart_and_a_kill(self):
        for how in ("restart", "kill"):
            with self.subTest(how=how):
                files = routes(hashed=True)
                session = QueueSession(self, files)
                session.open_server()
                session.start_hidden("game")
                session.queue_package("other")
                session.bundor.until(lambda screen: session.part_size("game") == HELD_AT)
                if how == "kill":
                    session.bundor.kill()
                    session.bundor.start()
                else:
                    session.bundor.restart()
                # Listed again, and started again once their server is chosen.
                self.assertEqual(session.queue(), [("game", "waiting"), ("other", "waiting")])
                files["/game/game.mpkg"].release()
                session.open_server()
                session.until_queue([("game", "installed"), ("other", "installed")])
                self.assertEqual(session.server.ranges("/game/game.mpkg"),
                                 [None, f"bytes={HELD_AT}-"])
                with open(session.package_path("other"), "rb") as file:
                    self.assertEqual(hashlib.sha256(file.read()).digest(),
                                     hashlib.sha256(PACKAGE).digest())
                self.assertEqual(session.installed(),
                                 [session.package_path("game"), session.package_path("other")])
                session.bundor.stop()

    def test_installer_outlives_a_kill_and_runs_again_only_when_asked(self):
        files = routes(hashed=True)
        session = QueueSession(self, files)
        started, gate = session.gate_installer()
        session.open_server()
        session.start_hidden("game")
        files["/game/game.mpkg"].release()
        session.until_queue([("game", "installing")])
        session.bundor.until(lambda screen: os.path.exists(started))
        # An installer that runs is never cut: its row offers no Cancel.
        session.bundor.choose_menu(MainMenu.Downloads)
        self.assertEqual(session.texts(), ["game: Installing"])
        session.bundor.key("select")
        self.assertFalse(session.bundor.dump()["menu"]["open"])
        self.assertEqual(session.cancel_offered(), [False])
        # Nor by Bundor's death: let go after it, the install ends.
        session.bundor.kill()
        session.bundor.write("gate", "")
        deadline = time.monotonic() + 20
        while not session.installed() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(session.installed(), [session.package_path("game")])
        # Its end unseen, it is listed as interrupted, and its server's
        # choice, a restart included, runs nothing.
        session.bundor.start()
        for step in ("start", "server chosen", "restart"):
            with self.subTest(step):
                if step == "server chosen":
                    session.open_server()
                elif step == "restart":
                    session.bundor.restart()
                self.assertEqual(session.queue(), [("game", "interrupted")])
        self.assertEqual(installer_log.lines(started), [session.package_path("game")])
        # Select on its row offers Install again, which runs it on the file kept.
        session.bundor.choose_menu(MainMenu.Downloads)
        self.assertEqual(session.texts(), ["game: Interrupted"])
        self.assertEqual(session.cancel_offered(), [True])
        session.bundor.key("select")
        menu = session.bundor.dump()["menu"]
        self.assertTrue(menu["open"])
        self.assertEqual(menu["current"], DownloadMenu.InstallAgain)
        session.bundor.key("select")
        session.until_queue([("game", "installed")])
        self.assertEqual(installer_log.lines(started), [session.package_path("game")] * 2)
        self.assertEqual(session.installed(), [session.package_path("game")] * 2)
        self.assertEqual(session.server.ranges("/game/game.mpkg"), [None])
        session.bundor.stop()


if __name__ == "__main__":
    unittest.main()
