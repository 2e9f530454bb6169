# SPDX-License-Identifier: GPL-2.0-or-later
"""Packages on the installed program against a real HTTP server: the
information page, download and installation, the screenshot viewer, pages
made of untrusted server text, and the about page."""

import collections
import datetime
import hashlib
import os
import re
import shutil
import tempfile
import time
import unittest
import urllib.parse

import installer_log
import pngfiles
from bundor_remote import Bundor, HttpServer, MainMenu, PageMenu, stand_in

RED = (200, 30, 40)
GREEN = (30, 160, 60)
BLACK = (0, 0, 0)


def gradient(x, y):
    return (x % 256, y % 256, 90 + 40 * (x // 256) + 80 * (y // 256))


def noise(x, y):
    return ((x * 7 + y * 13) % 256, (x * y) % 256, (x + y * 3) % 256)


QUESTION = "<b>Download and install now?</b>"
FOUR_LINE_PAGE = ("<b>Description</b>:<br>Puzzle<hr><b>Size</b>: 120 Kb<br>"
                  "<b>Version</b>: 1.0<br><b>Language</b>: English<hr>" + QUESTION)
PACKAGE_FILE = "Tom's game.mpkg"
HUGE_ROWS = 20000
NEWS_FILE = b"news package\n"
NEWS_PAGE = ("<b>Description</b>:<br>Notes<hr><b>What's new</b>:<br>Faster <b>sync</b><hr>"
             "<b>Version</b>: 2.1<br>{installed}" + QUESTION)

# The server's packages, in the order of its root listing. "noinfo" has no directory.
PACKAGES = {
    "puzzle": {"i.nfo": "version=1.0\ninfo=Puzzle\nsize=120 Kb\nlng=English\n"},
    "game": {"i.nfo": f"info=A game\nE2={PACKAGE_FILE}\n", PACKAGE_FILE: b"package bytes\n"},
    "broken": {"i.nfo": "info=Gone\nE2=missing.mpkg\n"},
    "noinfo": {},
    "shots": {"i.nfo": "info=Pictures\nscreens=4\n",
              "screens/0.png": lambda: pngfiles.solid(200, 150, RED),
              "screens/1.png": lambda: pngfiles.solid(239, 319, GREEN),
              "screens/2.png": lambda: pngfiles.pattern(320, 480, gradient)},
    # 7000 x 7000 fits Qt's own allocation limit but not the viewer's.
    "faulty": {"i.nfo": "screens=99999999999\n",
               "screens/0.png": lambda: pngfiles.bomb(7000),
               "screens/1.png": lambda: pngfiles.truncated(pngfiles.pattern(200, 150, noise))},
    "three": {"i.nfo": "screens=three\n"},
    "negative": {"i.nfo": "screens=-2\n"},
    "ru-last": {"i.nfo": "info=Hello\ninfo.ru=Privet\n"},
    "ru-first": {"i.nfo": "info.ru=Privet\ninfo=Hello\n"},
    "markup": {"i.nfo": lambda: (
        "info=<img src=\"/dev/zero\"><img src=/proc/self/environ>"
        f"<img src=\"{SERVER_ROOT}/shots/screens/0.png\"><b>bold</b><br/>"
        "<table width=20000 border=1><tr><td>cell</td></tr></table><font size=7>big</font>\n")},
    "huge": {"i.nfo": lambda: ("info=<table width=20000>" + "<tr><td>x</td></tr>" * HUGE_ROWS
                               + "</table>" + "y" * (512 << 10) + "\n")},
    "news": {"i.nfo": ("info=Notes\nchanges=Faster <b>sync</b><img src=\"/dev/zero\">\n"
                       "changes.ru=Быстрее\nchanges.de=Schneller\nversion=2.1\nE2=news.mpkg\n"
                       f"sha256={hashlib.sha256(NEWS_FILE).hexdigest()}\n"),
             "news.mpkg": NEWS_FILE},
}

SERVER_ROOT = None
SERVER = None


def setUpModule():
    global SERVER_ROOT, SERVER
    SERVER_ROOT = tempfile.mkdtemp(prefix="bundor-packages-")
    with open(os.path.join(SERVER_ROOT, "E2.list"), "w") as listing:
        listing.write("".join(name + "\n" for name in PACKAGES))
    for package, files in PACKAGES.items():
        for name, content in files.items():
            content = content() if callable(content) else content
            path = os.path.join(SERVER_ROOT, package, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as file:
                file.write(content.encode("utf-8") if isinstance(content, str) else content)
    SERVER = HttpServer(SERVER_ROOT).__enter__()


def tearDownModule():
    SERVER.__exit__(None, None, None)
    shutil.rmtree(SERVER_ROOT, ignore_errors=True)


def server_file(path):
    with open(os.path.join(SERVER_ROOT, path), "rb") as file:
        return file.read()


class Session:
    """One running program on the test server, browsing its root, with the
    fetch and installer commands replaced by scripts that record their
    arguments NUL-terminated (the fetch script then downloads for real)."""

    def __init__(self, test, language="en", settle=True, installer_status=0, own_texts=False,
                 state=None):
        """own_texts keeps the language files (else the texts are English
        whatever the language); state is the state file's content at start."""
        self.test = test
        self.bundor = Bundor()
        test.addCleanup(self.bundor.stop)
        base = self.bundor.base
        self.fetch_log = os.path.join(base, "fetched")
        self.install_log = os.path.join(base, "installed")
        fetch, install = os.path.join(base, "fetch.sh"), os.path.join(base, "install.sh")
        with open(fetch, "w") as script:
            # busybox wget sends blanks raw, which the server refuses.
            script.write(f"printf '%s\\0' \"$2\" >> {self.fetch_log}\n"
                         "exec busybox wget -q -O \"$1\" \"$(printf '%s' \"$2\" | sed 's/ /%20/g')\"\n")
        with open(install, "w") as script:
            script.write(installer_log.RECORD_CALL.format(log=self.install_log) +
                         f"exit {installer_status}\n")
        self.bundor.write("Bundor.cfg", f"[Setting]\nWgetLine = sh {fetch} %1 %2\n"
                                        f"InstallerLine = sh {install} %1\nLanguage = {language}\n")
        # English interface texts whatever the language, so that pages compare as written here.
        if not own_texts:
            self.bundor.remove("lang/ru.lng")
        self.bundor.write("server.ini", SERVER.url + "\n")
        if state is not None:
            self.bundor.write("installed.state", state)
        self.bundor.start()
        self.open_server(settle)

    def open_server(self, settle=True):
        self.bundor.key("select")
        if settle:
            # The listing's own notice gives way after 1500 ms.
            self.bundor.wait(1600)

    def restart(self):
        """Quits the program and starts it again on the same directory, at the server's root."""
        self.test.assertEqual(self.bundor.restart(), 0)
        self.open_server()

    def state(self):
        """The state file's records, each as its list of fields and, last, the
        file its installer was handed (the line after it); none without the file."""
        try:
            with open(self.bundor.path("installed.state"), "rb") as file:
                lines = [line.split("\t") for line in file.read().decode("utf-8").splitlines()]
        except FileNotFoundError:
            return None
        records = []
        for fields in lines:
            if fields[0]:
                records.append(fields)
            else:
                records[-1].append(fields[1])
        return records

    def icons(self):
        """The listing's rows as text: icon."""
        return {item["text"]: item["icon"] for item in self.dump()["list"]["items"]}

    def dump(self):
        return self.bundor.dump()

    def key(self, *names):
        self.bundor.key(*names)

    def fetched(self):
        """The paths fetched so far: the URLs without the server's base URL, their names decoded."""
        try:
            with open(self.fetch_log, "rb") as log:
                urls = log.read().decode("utf-8").split("\0")[:-1]
        except FileNotFoundError:
            return []
        return [urllib.parse.unquote(url[len(SERVER.url):]) if url.startswith(SERVER.url) else url
                for url in urls]

    def installed(self):
        """The installer's calls so far, each as its list of arguments."""
        return installer_log.calls(self.install_log)

    def markers(self):
        """The information page's debug lines so far."""
        return [line for line in self.bundor.stderr().splitlines()
                if line in ("0", "1", "2", "3", "4")]

    def open_package(self, name):
        """Chooses a package of the listing; the screen that follows."""
        listing = self.dump()["list"]
        steps = [item["text"] for item in listing["items"]].index(name) - listing["current"]
        self.key(*["down" if steps > 0 else "up"] * abs(steps))
        self.key("select")
        return self.dump()

    def choose(self, entry):
        """Opens the screen's options menu and chooses the entry with that id."""
        self.bundor.choose_menu(entry)

    def cancel(self):
        self.choose(PageMenu.Cancel)

    def shot(self, name):
        path = os.path.join(self.bundor.base, name + ".png")
        self.test.assertEqual(self.bundor.shot(path), "ok")
        return pngfiles.Picture.load(path)

    def proc(self, name):
        with open(f"/proc/{self.bundor.process.pid}/{name}") as file:
            return file.read()

    def assert_notice(self, text, icon, ms):
        """The notice is shown and, when it has a delay, gives way to the path
        text once the delay is over, not before."""
        notice = [{"icon": icon, "id": ""}, {"text": text, "id": ""}]
        self.test.assertEqual(self.dump()["info"], notice)
        self.bundor.wait(ms // 2 if ms else 1500)
        self.test.assertEqual(self.dump()["info"], notice)
        if ms:
            self.bundor.wait(ms // 2 + 300)
            self.test.assertEqual([entry["id"] for entry in self.dump()["info"]], ["path"])


# The desktop's Backspace, the phone's back key, by its Qt key code.
BACKSPACE = "0x1000003"


def menu(screenshots_enabled):
    return [{"id": PageMenu.Screenshots, "text": "Screenshots", "enabled": screenshots_enabled},
            {"id": PageMenu.Cancel, "text": "Cancel", "enabled": True},
            {"id": PageMenu.AddFavourite, "text": "Add to favourites", "enabled": True},
            {"id": PageMenu.RemoveFavourite, "text": "Remove from favourites", "enabled": False}]


class PackagePage(unittest.TestCase):
    def test_four_line_file(self):
        session = Session(self)
        page = session.open_package("puzzle")
        self.assertEqual(page["window"], "iWidget")
        self.assertTrue(page["fullscreen"])
        self.assertEqual(page["softkeys"], ["Options", "Ok"])
        self.assertEqual(page["menu"], {"open": False, "current": -1, "items": menu(False)})
        header, text = page["labels"]
        icon = urllib.parse.quote(f"{session.bundor.dir}/Bundor.png")
        self.assertIn(f"<img src=\"file://{icon}\" width=\"48\" height=\"48\">", header)
        self.assertIn("<b>Bundor 0.3b</b>", header)
        self.assertEqual(text, FOUR_LINE_PAGE)
        self.assertEqual(session.markers(), ["0", "1", "2", "2", "2", "2", "3"])

        # No "E2" line: confirming installs nothing, and says so.
        session.key("soft2")
        self.assertEqual(session.dump()["window"], "mainWidget")
        self.assertEqual(session.markers()[-1], "4")
        session.assert_notice("Error of getting package", "res/img/error.png", 2000)
        self.assertEqual(session.fetched(), ["/E2.list", "/puzzle/i.nfo"])
        self.assertEqual(session.installed(), [])

        # The cached information file is shown again without a fetch.
        self.assertEqual(session.open_package("puzzle")["labels"][1], FOUR_LINE_PAGE)
        session.cancel()
        self.assertEqual(session.fetched(), ["/E2.list", "/puzzle/i.nfo"])

    def test_description_in_the_interface_language(self):
        for language, description in (("ru", "Privet"), ("de", "Hello"), ("RU", "Hello")):
            with self.subTest(language=language):
                session = Session(self, language)
                for package in ("ru-last", "ru-first"):
                    self.assertEqual(session.open_package(package)["labels"][1],
                                     f"<b>Description</b>:<br>{description}<hr>" + QUESTION)
                    session.cancel()

    def test_screenshot_entry_needs_a_positive_count(self):
        session = Session(self)
        for package, enabled in (("three", False), ("negative", False), ("shots", True),
                                 ("faulty", True)):
            with self.subTest(package=package):
                self.assertEqual(session.open_package(package)["menu"]["items"], menu(enabled))
                session.cancel()
                self.assertEqual(session.dump()["window"], "mainWidget")

    def test_waiting_page_sleeps(self):
        session = Session(self)
        session.open_package("puzzle")

        def cpu_seconds():
            fields = session.proc("stat").rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

        before = cpu_seconds()
        session.bundor.wait(3000)
        used = cpu_seconds() - before
        self.assertEqual(session.dump()["window"], "iWidget")
        self.assertLess(used, 0.3, f"{used:.2f} s of CPU in 3 s of waiting on the page")


class EndOfInput(unittest.TestCase):
    @staticmethod
    def seconds_to_close(session):
        began = time.monotonic()
        status = session.bundor.close()
        return status, time.monotonic() - began

    def test_program_ends_at_once_on_the_page_and_in_the_viewer(self):
        # What ending costs anyway (under the sanitizers, the leak check at
        # exit is most of it), taken on the folder's list with no timer running.
        session = Session(self)
        session.open_package("shots")
        session.cancel()
        session.bundor.wait(1500)
        status, baseline = self.seconds_to_close(session)
        self.assertEqual(status, 0)
        for screen, keys in (("iWidget", ()), ("sWidget", ("soft1", "select"))):
            with self.subTest(screen):
                session = Session(self)
                session.open_package("shots")
                session.key(*keys)
                self.assertEqual(session.dump()["window"], screen)
                status, ended = self.seconds_to_close(session)
                self.assertEqual(status, 0)
                # The page's cancel notice has a timer of a second: ending
                # must not wait for it. Waiting would cost that whole second
                # more than the baseline; a loaded machine costs less.
                self.assertLess(ended - baseline, 0.9)


class Installation(unittest.TestCase):
    def test_confirmed_package_is_fetched_on_every_confirmation(self):
        session = Session(self)
        # The file's name is not plain text: it is fetched and installed under its stand-in.
        package = f"{session.bundor.dir}/cache/" + stand_in(f"/game/{PACKAGE_FILE}")
        for confirmation in (1, 2):
            with self.subTest(confirmation=confirmation):
                session.open_package("game")
                session.key("soft2")
                session.assert_notice("Installed", "res/img/warning.png", 2000)
                self.assertEqual(session.installed(), [[package]] * confirmation)
                with open(package, "rb") as file:
                    self.assertEqual(file.read(), server_file(f"game/{PACKAGE_FILE}"))
        self.assertEqual(session.fetched(), ["/E2.list", "/game/i.nfo",
                                             f"/game/{PACKAGE_FILE}", f"/game/{PACKAGE_FILE}"])

    def test_cancel_fetches_nothing(self):
        # The menu's Cancel, and back as the phone's key, the desktop's Backspace and the remote's.
        ways = {"menu": lambda session: session.cancel(),
                "back": lambda session: session.key("back"),
                "Backspace": lambda session: session.key(BACKSPACE)}
        for way, leave in ways.items():
            with self.subTest(way):
                session = Session(self)
                session.open_package("game")
                leave(session)
                self.assertEqual(session.dump()["window"], "mainWidget")
                session.assert_notice("Cancel of downloading", "res/img/warning.png", 1000)
                self.assertNotIn("4", session.markers())
                self.assertEqual(session.fetched(), ["/E2.list", "/game/i.nfo"])
                self.assertEqual(session.installed(), [])

    def test_missing_package_file(self):
        session = Session(self)
        session.open_package("broken")
        session.key("soft2")
        session.assert_notice("Error of getting package", "res/img/error.png", 2000)
        self.assertEqual(session.fetched(), ["/E2.list", "/broken/i.nfo", "/broken/missing.mpkg"])
        self.assertEqual(session.installed(), [])

    def test_failure_right_after_the_listing_stays_its_own_time(self):
        # The download fails about 1 s after the listing's "Sucess" (1500 ms),
        # whose time runs out while the failure is shown.
        session = Session(self, settle=False)
        session.open_package("broken")
        session.bundor.wait(600)
        session.key("soft2")
        session.assert_notice("Error of getting package", "res/img/error.png", 2000)

    def test_missing_information_file(self):
        session = Session(self)
        self.assertEqual(session.open_package("noinfo")["window"], "mainWidget")
        session.assert_notice("Error of getting information", "res/img/error.png", 2000)
        self.assertEqual(session.markers(), [])
        self.assertEqual(session.fetched(), ["/E2.list", "/noinfo/i.nfo"])


class Installed(unittest.TestCase):
    def install_news(self, session, notice, icon):
        session.open_package("news")
        session.key("soft2")
        session.assert_notice(notice, icon, 2000)
        self.assertEqual(session.installed(), [[f"{session.bundor.dir}/cache//news/news.mpkg"]])

    def test_install_is_recorded_and_marked_after_a_restart(self):
        session = Session(self)
        before = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
        self.install_news(session, "Installed", "res/img/warning.png")
        [record] = session.state()
        self.assertEqual(record[:5], [SERVER.url + "/", "", "news", "2.1",
                                      hashlib.sha256(NEWS_FILE).hexdigest()])
        self.assertEqual(record[-1], f"{session.bundor.dir}/cache//news/news.mpkg")
        when = datetime.datetime.strptime(record[5], "%Y-%m-%dT%H:%M:%S%z")
        self.assertLessEqual(before, when)
        self.assertLessEqual(when, datetime.datetime.now(datetime.timezone.utc))

        session.restart()
        icons = session.icons()
        self.assertEqual(icons["news"], "res/img/installed.png")
        self.assertEqual({icons[name] for name in PACKAGES if name != "news"}, {"res/img/pkg.png"})
        self.assertEqual(session.open_package("news")["labels"][1],
                         NEWS_PAGE.format(installed="<b>Installed</b>: 2.1<br>"))
        session.cancel()
        self.assertEqual(session.open_package("puzzle")["labels"][1], FOUR_LINE_PAGE)

    def test_failed_installer_records_nothing(self):
        session = Session(self, installer_status=1)
        self.install_news(session, "Installation failed", "res/img/error.png")
        self.assertIsNone(session.state())
        session.restart()
        self.assertEqual(session.icons()["news"], "res/img/pkg.png")
        self.assertEqual(session.open_package("news")["labels"][1], NEWS_PAGE.format(installed=""))

    def test_state_file_line_that_cannot_be_read_costs_that_line(self):
        record = f"{SERVER.url}/\t\tpuzzle\t1.0\t\t2026-01-02T03:04:05Z\n".encode()
        # The state, and whether puzzle's record survives it.
        cases = {
            "a line that is not a record": (b"game\n" + record, True),
            "not UTF-8": (record.replace(b"puzzle", b"\xff\xfe") + record, True),
            "cut short": (record + record[:-9], True),
            "binary": (bytes(range(256)) * 64, False),
        }
        for case, (state, kept) in cases.items():
            with self.subTest(case):
                session = Session(self, state=state)
                self.assertEqual(session.icons()["puzzle"],
                                 "res/img/installed.png" if kept else "res/img/pkg.png")
                self.install_news(session, "Installed", "res/img/warning.png")
                self.assertEqual([fields[2] for fields in session.state()],
                                 ["puzzle", "news"] if kept else ["news"])


class Changes(unittest.TestCase):
    def test_heading_in_the_interface_language(self):
        russian = ("<b>Описание</b>:<br>Notes<hr><b>Что нового</b>:<br>Быстрее<hr>"
                   "<b>Версия</b>: 2.1<br><b>Загрузить и установить?</b>")
        for language, page in (("en", NEWS_PAGE.format(installed="")), ("ru", russian)):
            with self.subTest(language=language):
                session = Session(self, language, own_texts=True)
                self.assertEqual(session.open_package("news")["labels"][1], page)


class Viewer(unittest.TestCase):
    def open_viewer(self, session):
        session.choose(PageMenu.Screenshots)
        screen = session.dump()
        self.assertEqual((screen["window"], screen["fullscreen"]), ("sWidget", True))

    def assert_blank_above_bar(self, picture):
        self.assertEqual({colour for row in picture.region(1, 1, 238, 292) for colour in row},
                         {BLACK})

    def test_paging_placement_bar_and_cache(self):
        session = Session(self)
        session.open_package("shots")
        self.open_viewer(session)

        small = session.shot("0")
        for x, y in ((20, 85), (219, 234)):
            self.assertEqual(small.pixel(x, y), RED)
        for x, y in ((19, 85), (20, 84), (220, 234), (219, 235)):
            self.assertNotEqual(small.pixel(x, y), RED)

        session.key("right")
        nearly = session.shot("1")
        for x, y in ((0, 0), (238, 0), (0, 290), (238, 290)):
            self.assertEqual(nearly.pixel(x, y), GREEN)
        for x, y in ((239, 100), (100, 319)):
            self.assertNotEqual(nearly.pixel(x, y), GREEN)

        session.key("right")
        large = session.shot("2")
        for x, y in ((0, 0), (239, 0), (130, 280), (239, 290)):
            self.assertEqual(large.pixel(x, y), gradient(x, y))

        # Screenshot 3 is not on the server: the frame is drawn without it.
        session.key("right")
        missing = session.shot("3")
        self.assert_blank_above_bar(missing)

        session.key("right")
        self.assertEqual(session.shot("0 again"), small)
        session.key("left")
        self.assertEqual(session.shot("3 again"), missing)
        session.key("left")
        self.assertEqual(session.shot("2 again"), large)

        # F1 hides the bar, which uncovers the screenshot's bottom; F1 again brings it back.
        session.key("soft1")
        bare = session.shot("2 without bar")
        self.assertEqual(bare.region(0, 290, 240, 30),
                         [[gradient(x, y) for x in range(240)] for y in range(290, 320)])
        session.key("soft1")
        self.assertEqual(session.shot("2 with bar"), large)

        # F2 goes back to the page; the viewer opens afresh, from cached files.
        session.key("soft1", "soft2")
        page = session.dump()
        self.assertEqual((page["window"], page["softkeys"]), ("iWidget", ["Options", "Ok"]))
        self.open_viewer(session)
        self.assertEqual(session.shot("0 reopened"), small)
        self.assertEqual(session.fetched()[2:], [f"/shots/screens/{n}.png" for n in (0, 1, 2, 3, 3)])

    def test_back_closes_as_the_right_key_does(self):
        session = Session(self)
        session.open_package("shots")
        for key in ("back", BACKSPACE):
            with self.subTest(key):
                self.open_viewer(session)
                session.key(key)
                page = session.dump()
                self.assertEqual((page["window"], page["softkeys"]), ("iWidget", ["Options", "Ok"]))

    def test_faulty_screenshots(self):
        session = Session(self)
        session.open_package("faulty")
        before = int(session.proc("status").split("VmHWM:")[1].split()[0])
        self.open_viewer(session)
        self.assert_blank_above_bar(session.shot("bomb"))
        grown = int(session.proc("status").split("VmHWM:")[1].split()[0]) - before
        self.assertLess(grown, 64 * 1024, f"peak memory grew by {grown} kB")

        session.key("left")
        self.assert_blank_above_bar(session.shot("last"))
        session.key("right", "right")
        session.shot("truncated")
        session.key("left", "left")
        self.assertEqual(session.dump()["window"], "sWidget")
        self.assertEqual(session.fetched()[2:], ["/faulty/screens/0.png",
                                                 "/faulty/screens/2147483646.png",
                                                 "/faulty/screens/1.png",
                                                 "/faulty/screens/2147483646.png"])


class UntrustedPage(unittest.TestCase):
    def test_markup_works_without_loading_anything(self):
        session = Session(self)
        text = session.open_package("markup")["labels"][1]
        self.assertEqual(text, "<b>Description</b>:<br><b>bold</b><br><table border=\"1\"><tr>"
                               "<td>cell</td></tr></table><font size=\"7\">big</font><hr>" + QUESTION)
        # The header's icon is still there, whole: its cell on the left holds the
        # icon's own main colours, as many pixels of each as the icon file has.
        def colours(picture, size):
            return collections.Counter(colour for row in picture.region(0, 0, size, size)
                                       for colour in row if colour != BLACK)
        icon = colours(pngfiles.Picture.load(session.bundor.path("Bundor.png")), 48)
        cell = colours(session.shot("header"), 70)
        main = [colour for colour, _ in icon.most_common(3)]
        self.assertEqual([cell[colour] for colour in main], [icon[colour] for colour in main])
        session.key("soft2")
        self.assertEqual(session.dump()["window"], "mainWidget")

    def test_pathological_page_is_cut_down(self):
        session = Session(self)
        page = session.open_package("huge")
        self.assertEqual(page["window"], "iWidget")
        text = page["labels"][1]
        self.assertLessEqual(len(text), 70 * 1024)
        self.assertLessEqual(text.count("<td>"), 400)
        self.assertNotIn("20000", text)
        session.key("down", "down", "up")
        session.cancel()
        self.assertEqual(session.dump()["window"], "mainWidget")


class About(unittest.TestCase):
    ENGLISH = ("<p>With this application you can download and install applications from "
               "http, ftp servers, previewing information about them</p>")
    RUSSIAN = ("<p>Благодаря данному приложению вы сможете скачивать и устанавливать "
               "приложения с http, ftp серверов, предварительно просмотрев информацию о них</p>")

    def open_about(self, session):
        session.choose(MainMenu.About)
        return session.dump()

    def test_paragraph_by_language(self):
        for language, paragraph in (("ru", self.RUSSIAN), ("RU", self.ENGLISH),
                                    ("en", self.ENGLISH)):
            with self.subTest(language=language):
                session = Session(self, language)
                about = self.open_about(session)
                self.assertEqual(about["window"], "iWidget")
                # Then the data this run and all runs brought (the texts are English here).
                self.assertRegex(about["labels"][1], "^" + re.escape(paragraph) +
                                 '<p style="font-size: 10px">Data used: this run \\d+ bytes, '
                                 'in all \\d+ bytes</p>$')
                self.assertEqual(about["softkeys"], ["", "Close"])
                session.key("soft1")
                self.assertEqual(session.dump()["window"], "iWidget")
                self.assertNotIn("menu", session.dump())
                session.key("soft2")
                self.assertEqual(session.dump()["window"], "mainWidget")

    def test_russian_page_fits_on_the_screen(self):
        # The longest the data line gets on a phone: a gigabyte in all.
        session = Session(self, "ru", own_texts=True)
        # Killed, so that it does not write its own total over this one.
        session.bundor.kill()
        session.bundor.write("data.state", "1048576000\n")
        session.bundor.start()
        session.open_server()
        text = self.open_about(session)["labels"][1]
        self.assertTrue(text.startswith(self.RUSSIAN), text)
        self.assertRegex(text, "Трафик: сеанс \\d+ (Б|Кб), всего 1000.0 Мб</p>$")
        # Down scrolls a page taller than the screen; this one stays.
        before = session.bundor.path("../before.png")
        self.assertEqual(session.bundor.shot(before), "ok")
        session.key("down", "down")
        after = session.bundor.path("../after.png")
        self.assertEqual(session.bundor.shot(after), "ok")
        with open(before, "rb") as first, open(after, "rb") as second:
            self.assertEqual(first.read(), second.read())

    def test_back_closes_it(self):
        session = Session(self)
        for key in ("back", BACKSPACE):
            with self.subTest(key):
                self.assertEqual(self.open_about(session)["window"], "iWidget")
                session.key(key)
                screen = session.dump()
                self.assertEqual(screen["window"], "mainWidget")
                # Closing the page is all back does there: the listing stays.
                self.assertEqual(screen["list"]["items"][0]["text"], "..")

    def test_header_icon_in_any_program_directory(self):
        for name in ("my prog", 'say "hi"'):
            with self.subTest(name=name):
                bundor = Bundor()
                self.addCleanup(bundor.stop)
                moved = os.path.join(bundor.base, name)
                os.rename(bundor.dir, moved)
                bundor.dir = moved
                bundor.start()
                bundor.choose_menu(MainMenu.About)
                self.assertEqual(bundor.dump()["window"], "iWidget")
                path = os.path.join(bundor.base, "about.png")
                self.assertEqual(bundor.shot(path), "ok")
                # The icon's own colours at the header's top left, not a placeholder's
                # (which is grey, so greys do not count).
                icon = pngfiles.Picture.load(bundor.path("Bundor.png"))
                colours = {colour for row in icon.region(0, 0, 48, 48) for colour in row
                           if max(colour) - min(colour) > 16}
                logo = pngfiles.Picture.load(path).region(0, 0, 80, 80)
                shown = sum(colour in colours for row in logo for colour in row)
                self.assertGreater(shown, 48 * 48 // 4)

    def test_package_page_after_about_has_its_own_look(self):
        session = Session(self)
        session.open_package("puzzle")
        before = session.shot("page")
        session.cancel()
        self.open_about(session)
        self.assertNotEqual(session.shot("about"), before)
        session.key("soft2")
        page = session.open_package("puzzle")
        self.assertEqual((page["softkeys"], page["menu"]["items"]), (["Options", "Ok"], menu(False)))
        self.assertEqual(session.shot("page again"), before)


if __name__ == "__main__":
    unittest.main()
