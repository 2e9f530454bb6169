# SPDX-License-Identifier: GPL-2.0-or-later
"""Downloads the user can watch and stop, with the shipped busybox wget fetch
command against a throttled server of the tests' own: progress, Cancel by
soft key and back, quitting and being killed mid-download, the stall limit,
the size caps, resuming a cut package, and keys pressed meanwhile."""

import hashlib
import os
import tempfile
import time
import unittest

import installer_log
from bundor_remote import Bundor, PageMenu
from slowhttp import Route, SlowHttpServer

LIST_ERROR = [{"icon": "res/img/error.png", "id": ""},
              {"text": "Error of getting package list", "id": ""}]
INFO_ERROR = [{"icon": "res/img/error.png", "id": ""},
              {"text": "Error of getting information", "id": ""}]
PACK_ERROR = [{"icon": "res/img/error.png", "id": ""},
              {"text": "Error of getting package", "id": ""}]
STALLED = [{"icon": "res/img/error.png", "id": ""}, {"text": "Download stalled", "id": ""}]
SUCESS = [{"icon": "res/img/warning.png", "id": ""}, {"text": "Sucess", "id": ""}]
NO_SPACE = [{"icon": "res/img/error.png", "id": ""}, {"text": "Not enough space", "id": ""}]
CANCELLED = [{"icon": "res/img/warning.png", "id": ""},
             {"text": "Cancel of downloading", "id": ""}]
INSTALLED = [{"icon": "res/img/warning.png", "id": ""}, {"text": "Installed", "id": ""}]

SLOW = 4000  # bytes per second: a 40 kB file takes 10 s
PACKAGE = bytes(range(256)) * 400  # 100 kB, more than the 64 KiB worth continuing


def info(file, data=PACKAGE, hashed=False, screens=0):
    lines = f"info=A game\nE2={file}\nbytes={len(data)}\nscreens={screens}\n"
    if hashed:
        lines += f"sha256={hashlib.sha256(data).hexdigest()}\n"
    return Route(lines.encode())


class Session:
    """Bundor with the shipped fetch command on a SlowHttpServer of routes,
    an installer that records its argument, and stall_seconds of stall limit."""

    def __init__(self, test, routes, stall_seconds=30, fetcher="busybox wget -q -O %1 %2",
                 settings="", stderr_bytes=0, tmpfs=False):
        self.test = test
        self.server = test.enterContext(SlowHttpServer(routes))
        self.bundor = Bundor()
        test.addCleanup(self.bundor.stop)
        if tmpfs:
            self.bundor.put_on_tmpfs()
        self.install_log = os.path.join(self.bundor.base, "installed")
        self.bundor.write("Bundor.cfg", (
            f"[Setting]\nWgetLine = {fetcher}\n"
            f"InstallerLine = sh -c 'printf \"%s\\n\" \"$0\" >> {self.install_log}' %1\n"
            f"StallSeconds = {stall_seconds}\nLanguage = en\n{settings}"))
        self.bundor.write("server.ini", self.server.url + "\n")
        # Bundor's stderr is appended to this file.
        with open(self.bundor.log_path, "ab") as log:
            log.truncate(stderr_bytes)
        self.bundor.start()

    def cache(self, path=""):
        return self.bundor.path("cache/" + path)

    def installed(self):
        return installer_log.lines(self.install_log)

    def open_server(self):
        self.bundor.key("select")
        # The listing's "Sucess" gives way after 1500 ms.
        self.bundor.wait(1600)

    def move_to(self, name):
        listing = self.bundor.dump()["list"]
        steps = [item["text"] for item in listing["items"]].index(name) - listing["current"]
        self.bundor.key(*["down" if steps > 0 else "up"] * abs(steps))

    def open_package(self, name):
        self.move_to(name)
        self.bundor.key("select")

    def open_screenshots(self):
        self.bundor.key("soft1")
        while self.bundor.dump()["menu"]["current"] != PageMenu.Screenshots:
            self.bundor.key("down")

    def wait_for_progress(self, least=1):
        """Waits until the running download has least bytes; its progress."""
        return self.bundor.until(
            lambda screen: (screen.get("progress") or {}).get("received", 0) >= least)["progress"]

    def children(self):
        """Processes other than Bundor whose command line names its program directory."""
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as file:
                    line = file.read()
            except OSError:
                continue
            if self.bundor.dir.encode() in line and (self.bundor.process is None or
                                                     int(pid) != self.bundor.process.pid):
                found.append(line.replace(b"\0", b" ").decode("utf-8", "replace"))
        return found

    def parts(self):
        return [os.path.join(top, name) for top, _, names in os.walk(self.cache())
                for name in names if name.endswith(".part")]


def running(pid):
    """Whether process pid runs (a zombie has ended)."""
    try:
        with open(f"/proc/{pid}/stat") as file:
            return file.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError):
        return False


def package_routes(package_route, file="game.mpkg", **info_options):
    return {"/E2.list": Route(b"game\nother\n"),
            "/game/i.nfo": info(file, **info_options),
            "/game/" + file: package_route}


class Progress(unittest.TestCase):
    def test_progress_grows_with_the_total(self):
        session = Session(self, package_routes(Route(PACKAGE, rate=25000)))
        session.open_server()
        session.open_package("game")
        session.bundor.post("key soft2")
        first = session.wait_for_progress()
        self.assertEqual(first["total"], len(PACKAGE))
        later = session.wait_for_progress(first["received"] + 1)
        self.assertEqual(later["total"], len(PACKAGE))
        screen = session.bundor.urgent_dump()
        self.assertEqual(screen["softkeys"][1], "Cancel")
        self.assertEqual(session.bundor.reply(), "ok")
        self.assertEqual(session.bundor.dump()["info"], INSTALLED)
        self.assertNotIn("progress", session.bundor.dump())
        self.assertEqual(session.bundor.dump()["softkeys"][1], "Quit")
        self.assertEqual(session.installed(), [session.cache("/game/game.mpkg")])


class Cancel(unittest.TestCase):
    SHOT = b"\x89PNG" + b"\0" * 60000

    def routes(self, slow=None):
        # Each file big enough to take seconds when it is the slow one.
        routes = {"/E2.list": Route(b"game\n" + b"other\n" * 8000),
                  "/game/i.nfo": info("game.mpkg", screens=1),
                  "/game/game.mpkg": Route(PACKAGE),
                  "/game/screens/0.png": Route(self.SHOT)}
        routes["/game/i.nfo"].data += b"pad=" + b"x" * 40000 + b"\n"
        if slow:
            routes[slow].rate = SLOW
        return routes

    def test_cancel_by_soft_key_and_back_in_every_download(self):
        # step: the slow file, its cache path, how the step is reached up to its
        # last key, that key, the window showing the notice and the one after
        steps = {
            "listing": ("/E2.list", "/list", lambda session: None, "mainWidget", "mainWidget"),
            "information": ("/game/i.nfo", "/game/i.nfo",
                            lambda session: (session.open_server(), session.move_to("game")),
                            "mainWidget", "mainWidget"),
            # The viewer shows the notice over its own screen, then closes onto the page.
            "screenshot": ("/game/screens/0.png", "/game/screens/0.png",
                           lambda session: (session.open_server(), session.open_package("game"),
                                            session.open_screenshots()), "sWidget", "iWidget"),
            "package": ("/game/game.mpkg", "/game/game.mpkg",
                        lambda session: (session.open_server(), session.open_package("game"),
                                         session.bundor.post("key soft2")),
                        "mainWidget", "mainWidget"),
        }
        for step, (slow, cached, reach, window, after) in steps.items():
            for key in ("soft2", "back"):
                with self.subTest(step=step, key=key):
                    session = Session(self, self.routes(slow))
                    reach(session)
                    if step != "package":
                        session.bundor.post("key select")
                    session.wait_for_progress()
                    before = session.bundor.urgent_dump()
                    self.assertEqual(session.bundor.urgent("key " + key), "ok")
                    self.assertEqual(session.bundor.reply(), "ok")
                    # The step's own "Sucess" may show for a moment before it.
                    screen = session.bundor.until(lambda screen: screen.get("info") != SUCESS)
                    self.assertEqual(screen["window"], window)
                    self.assertEqual(screen["info"], CANCELLED)
                    self.assertEqual(screen.get("list"), before.get("list"))
                    self.assertFalse(os.path.exists(session.cache(cached)))
                    self.assertEqual(session.parts(), [])
                    self.assertEqual(session.installed(), [])
                    self.assertEqual(session.children(), [])
                    # The notice's 1000 ms, then the window after it.
                    session.bundor.wait(1300)
                    screen = session.bundor.dump()
                    self.assertEqual(screen["window"], after)
                    self.assertNotEqual(screen.get("info"), CANCELLED)
                    session.bundor.stop()

    def test_viewer_opened_again_after_a_cancel_shows_no_notice(self):
        routes = self.routes("/game/screens/0.png")
        session = Session(self, routes)
        session.open_server()
        session.open_package("game")
        session.open_screenshots()
        session.bundor.post("key select")
        session.wait_for_progress()
        self.assertEqual(session.bundor.urgent("key back"), "ok")
        self.assertEqual(session.bundor.reply(), "ok")
        session.bundor.until(lambda screen: screen["window"] == "iWidget")
        routes["/game/screens/0.png"].rate = None
        session.open_screenshots()
        session.bundor.key("select")
        screen = session.bundor.dump()
        self.assertEqual((screen["window"], screen["info"]), ("sWidget", []))
        self.assertTrue(os.path.exists(session.cache("/game/screens/0.png")))

    def test_quitting_or_being_killed_mid_download_leaves_no_fetcher(self):
        # A fetch command run through the shell is the shell's child, not Bundor's.
        for how, fetcher in (("quit", "busybox wget -q -O %1 %2"),
                             ("killed", "busybox wget -q -O %1 %2"),
                             ("killed", "busybox wget -q -O %1 %2 || false")):
            with self.subTest(how=how, fetcher=fetcher):
                session = Session(self, self.routes("/game/game.mpkg"), fetcher=fetcher)
                session.open_server()
                session.open_package("game")
                # Urgent, so that no command waits for the download when the input ends.
                self.assertEqual(session.bundor.urgent("key soft2"), "ok")
                session.wait_for_progress()
                self.assertNotEqual(session.children(), [])
                if how == "killed":
                    session.bundor.process.kill()
                    session.bundor.process.wait()
                elif how == "quit":
                    self.assertEqual(session.bundor.close(), 0)
                else:
                    # SIGKILL: Bundor does nothing more, its lifeline ends them.
                    session.bundor.kill()
                deadline = time.monotonic() + 20
                while session.children() and time.monotonic() < deadline:
                    time.sleep(0.05)
                self.assertEqual(session.children(), [])
                self.assertEqual(session.installed(), [])
                session.bundor.stop()


    def test_a_deaf_fetcher_and_its_setsid_helper_end_with_cancel_quitting_and_a_kill(self):
        # The package's fetcher ignores SIGTERM and starts a helper in a session of its own.
        scripts = self.enterContext(tempfile.TemporaryDirectory())
        helper = os.path.join(scripts, "helper")
        script = os.path.join(scripts, "fetch.sh")
        with open(script, "w") as file:
            file.write('case "$2" in *.mpkg) ;; *) exec busybox wget -q -O "$1" "$2" ;; esac\n'
                       "trap '' TERM\n"
                       f"setsid sleep 300 & echo $! > {helper}\n"
                       'busybox wget -q -O "$1" "$2"\n'
                       "while :; do sleep 0.1; done\n")
        for how in ("cancel", "quit", "kill"):
            with self.subTest(how=how):
                session = Session(self, self.routes("/game/game.mpkg"),
                                  fetcher=f"sh {script} %1 %2")
                session.open_server()
                session.open_package("game")
                self.assertEqual(session.bundor.urgent("key soft2"), "ok")
                session.wait_for_progress()
                with open(helper) as file:
                    helper_pid = int(file.read())
                if how == "cancel":
                    self.assertEqual(session.bundor.urgent("key soft2"), "ok")
                    # Answered while the deaf fetcher still runs: nothing waits for it.
                    self.assertEqual(session.bundor.urgent_dump()["window"], "mainWidget")
                    self.assertNotEqual(session.children(), [])
                    self.assertEqual(session.bundor.dump()["info"], CANCELLED)
                elif how == "quit":
                    self.assertEqual(session.bundor.close(), 0)
                else:
                    # SIGKILL: Bundor does nothing more, its lifeline ends them.
                    session.bundor.kill()
                deadline = time.monotonic() + 20
                while running(helper_pid) and time.monotonic() < deadline:
                    time.sleep(0.05)
                self.assertFalse(running(helper_pid))
                self.assertEqual(session.children(), [])
                session.bundor.stop()


class Limits(unittest.TestCase):
    def test_stalled_server_is_stopped(self):
        session = Session(self, package_routes(Route(PACKAGE, stall_after=10000)),
                          stall_seconds=1)
        session.open_server()
        session.open_package("game")
        started = time.monotonic()
        session.bundor.key("soft2")
        self.assertLess(time.monotonic() - started, 10)
        self.assertEqual(session.bundor.dump()["info"], STALLED)
        self.assertEqual(session.parts(), [])
        self.assertEqual(session.installed(), [])
        self.assertEqual(session.children(), [])

    def test_trickling_server_cannot_hold_a_piped_script(self):
        # 300 bytes a second: never silent, far short of 1 KiB a second.
        session = Session(self, package_routes(Route(PACKAGE, rate=300)), stall_seconds=2)
        session.open_server()
        session.open_package("game")
        session.bundor.post("key soft2")
        session.wait_for_progress()
        # The input ends with the download running: it is carried out, and
        # the stall rule ends it long before the 5 minutes the file would take.
        started = time.monotonic()
        self.assertEqual(session.bundor.close(timeout=30), 0)
        self.assertLess(time.monotonic() - started, 30)
        self.assertEqual(session.parts(), [])
        self.assertEqual(session.installed(), [])
        self.assertEqual(session.children(), [])

    def test_not_enough_space_fetches_nothing(self):
        # A size no disk here holds (2 PB), under a MaxPackageMiB that allows it.
        huge = 2 * 10**15
        for lines, settings in ((f"bytes={huge}\n", f"MaxPackageMiB = {huge >> 20}\n"),
                                ("", f"MaxPackageMiB = {huge >> 20}\n")):
            with self.subTest(bytes_line=bool(lines)):
                routes = package_routes(Route(PACKAGE))
                routes["/game/i.nfo"] = Route(f"info=A game\nE2=game.mpkg\n{lines}".encode())
                session = Session(self, routes, settings=settings)
                session.open_server()
                session.open_package("game")
                session.bundor.key("soft2")
                self.assertEqual(session.bundor.dump()["info"], NO_SPACE)
                self.assertNotIn("/game/game.mpkg",
                                 [path for path, _ in session.server.requests])
                self.assertEqual(session.installed(), [])
                session.bundor.stop()

    def test_endless_files_are_stopped_at_their_cap(self):
        cases = {
            "listing": ({"/E2.list": Route(endless=True)}, [], LIST_ERROR),
            "information": ({"/E2.list": Route(b"game\n"), "/game/i.nfo": Route(endless=True)},
                            [], INFO_ERROR),
            "package past its bytes line": (package_routes(Route(PACKAGE, endless=True)),
                                            ["soft2"], PACK_ERROR),
        }
        for case, (routes, keys, notice) in cases.items():
            with self.subTest(case):
                session = Session(self, routes)
                if case == "listing":
                    session.bundor.key("select")
                else:
                    session.open_server()
                    session.open_package("game")
                session.bundor.key(*keys)
                self.assertEqual(session.bundor.dump()["info"], notice)
                self.assertEqual([name for _, _, names in os.walk(session.cache())
                                  for name in names if name not in ("list", "i.nfo")], [])
                self.assertEqual(session.installed(), [])
                session.bundor.stop()


class Stderr(unittest.TestCase):
    def test_every_fetch_works_with_bundor_stderr_a_large_file(self):
        # The shipped fetch command, which writes its progress to stderr,
        # with Bundor's stderr appended to a file past every cap.
        routes = package_routes(Route(PACKAGE))
        session = Session(self, routes, fetcher="busybox wget -O %1 %2", stderr_bytes=20 << 20)
        session.open_server()
        session.open_package("game")
        session.bundor.key("soft2")
        self.assertEqual(session.bundor.dump()["info"], INSTALLED)
        self.assertEqual(session.installed(), [session.cache("/game/game.mpkg")])
        self.assertGreaterEqual(os.path.getsize(session.bundor.log_path), 20 << 20)


class Resume(unittest.TestCase):
    def cut_download(self, routes):
        session = Session(self, routes, stall_seconds=1)
        session.open_server()
        session.open_package("game")
        session.bundor.key("soft2")
        self.assertEqual(session.bundor.dump()["info"], STALLED)
        part = session.cache("/game/game.mpkg.part")
        self.assertEqual(os.path.getsize(part), 80000)
        return session, part

    def test_cut_package_is_continued_and_checked(self):
        for tampered in (False, True):
            with self.subTest(tampered=tampered):
                route = Route(PACKAGE, stall_after=80000)
                session, part = self.cut_download(package_routes(route, hashed=True))
                if tampered:
                    with open(part, "r+b") as file:
                        file.write(b"spliced")
                route.stall_after = None
                session.bundor.wait(2000)
                session.bundor.key("select", "soft2")
                self.assertEqual(session.bundor.dump()["info"], INSTALLED)
                with open(session.cache("/game/game.mpkg"), "rb") as file:
                    self.assertEqual(file.read(), PACKAGE)
                self.assertEqual(session.server.ranges("/game/game.mpkg"),
                                 [None, "bytes=80000-"] + ([None] if tampered else []))
                self.assertEqual(session.installed(), [session.cache("/game/game.mpkg")])
                session.bundor.stop()

    def test_without_a_hash_a_cut_package_starts_over(self):
        route = Route(PACKAGE, stall_after=80000)
        session = Session(self, package_routes(route), stall_seconds=1)
        session.open_server()
        session.open_package("game")
        session.bundor.key("soft2")
        self.assertEqual(session.parts(), [])
        route.stall_after = None
        session.bundor.wait(2000)
        session.bundor.key("select", "soft2")
        self.assertEqual(session.server.ranges("/game/game.mpkg"), [None, None])
        self.assertEqual(session.installed(), [session.cache("/game/game.mpkg")])


class Input(unittest.TestCase):
    def test_keys_pressed_during_a_fetch_are_dropped(self):
        routes = package_routes(Route(PACKAGE, rate=50000))
        routes["/game/i.nfo"].rate = 20
        routes["/other/i.nfo"] = info("other.mpkg")
        routes["/other/other.mpkg"] = Route(b"the other package")
        session = Session(self, routes)
        session.open_server()
        session.move_to("game")
        session.bundor.post("key select")
        session.wait_for_progress()
        for key in ("down", "select", "up", "down", "select"):
            self.assertEqual(session.bundor.urgent("key " + key), "ok")
        self.assertEqual(session.bundor.reply(), "ok")
        self.assertEqual(session.bundor.dump()["window"], "iWidget")
        session.bundor.post("key soft2")
        session.wait_for_progress()
        # The left soft key reads Hide meanwhile: it is no key to drop.
        for key in ("down", "select", "up"):
            self.assertEqual(session.bundor.urgent("key " + key), "ok")
        self.assertEqual(session.bundor.reply(), "ok")
        self.assertEqual(session.bundor.dump()["window"], "mainWidget")
        self.assertEqual(session.installed(), [session.cache("/game/game.mpkg")])
        self.assertEqual(session.server.ranges("/other/i.nfo"), [])


class PackageFiles(unittest.TestCase):
    def test_package_file_names(self):
        cases = {
            "in a subfolder": ("files/game.mpkg", INSTALLED, "/game/files/game.mpkg"),
            "the package directory": (".", PACK_ERROR, None),
            "a folder": ("screens/", PACK_ERROR, None),
            "absolute": ("/game.mpkg", PACK_ERROR, None),
            "above the package": ("../game.mpkg", PACK_ERROR, None),
        }
        for case, (file, notice, installed) in cases.items():
            with self.subTest(case):
                session = Session(self, package_routes(Route(PACKAGE), file=file))
                session.open_server()
                session.open_package("game")
                session.bundor.key("soft2")
                self.assertEqual(session.bundor.dump()["info"], notice)
                self.assertEqual(session.installed(),
                                 [session.cache(installed)] if installed else [])
                session.bundor.stop()

    def test_only_the_last_installed_package_is_kept(self):
        routes = package_routes(Route(PACKAGE))
        routes["/other/i.nfo"] = info("other.mpkg", data=b"the other package")
        routes["/other/other.mpkg"] = Route(b"the other package")
        session = Session(self, routes)
        session.open_server()
        session.open_package("game")
        session.bundor.key("soft2")
        self.assertTrue(os.path.exists(session.cache("/game/game.mpkg")))
        session.open_package("other")
        session.bundor.key("soft2")
        self.assertFalse(os.path.exists(session.cache("/game/game.mpkg")))
        self.assertTrue(os.path.exists(session.cache("/other/other.mpkg")))
        self.assertTrue(os.path.exists(session.cache("/game/i.nfo")))
        self.assertTrue(os.path.exists(session.cache("list")))


if __name__ == "__main__":
    unittest.main()
