# SPDX-License-Identifier: GPL-2.0-or-later
"""Browsing package servers end to end: the server list, directory listings,
the download cache, navigation, hostile and non-ASCII names, and the
interface language, on the installed program with real HTTP and FTP servers
on loopback."""

import os
import shlex
import shutil
import socket
import tempfile
import threading
import unittest

from bundor_remote import Bundor, FtpServer, HttpServer, free_port, server_url, stand_in

BACK = {"icon": "res/img/back.png", "text": ".."}
SUCESS = [{"icon": "res/img/warning.png", "id": ""}, {"text": "Sucess", "id": ""}]
LIST_ERROR = [{"icon": "res/img/error.png", "id": ""},
              {"text": "Error of getting package list", "id": ""}]
CHOISE_SERVER = [{"text": "Choise server", "id": "path"}]
# Just longer than "Sucess" stays.
SUCESS_EXPIRED_MS = 1600

# Settings without "WgetLine": the built-in fetch command.
DEFAULT_CFG = "[Setting]\nLanguage = en\n"

# Records each call's argument count and arguments, NUL-terminated, then
# fetches as the built-in command does.
RECORDER = """#!/bin/sh
printf '%s\\0' "$#" "$@" >> {log}
exec busybox wget -O "$1" "$2"
"""


def folder(entry):
    return {"icon": "res/img/folder.png", "text": entry}


def package(entry):
    return {"icon": "res/img/pkg.png", "text": entry}


def item(entry):
    return folder(entry) if entry.startswith("/") else package(entry)


def server_item(url):
    icon = "res/img/ftp.png" if url.startswith("ftp://") else "res/img/http.png"
    return {"icon": icon, "text": url}


def path_text(text):
    return [{"text": text, "id": "path"}]


def write_tree(root, files):
    """Writes {relative path: text} below root, as UTF-8."""
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as file:
            file.write(text)


def snapshot(top, skip):
    """Every path below top (but the paths in skip and what lies below them)
    with its mode and, for files, size and modification time."""
    state = {}
    for folder_path, folders, files in os.walk(top):
        folders[:] = [f for f in folders if os.path.join(folder_path, f) not in skip]
        for name in folders + files:
            path = os.path.join(folder_path, name)
            if path in skip:
                continue
            info = os.lstat(path)
            # A directory's time changes with its entries, the cache's among them.
            state[path] = ((info.st_mode,) if os.path.isdir(path) else
                           (info.st_mode, info.st_size, info.st_mtime_ns))
    return state


def files_below(top):
    return sorted(os.path.relpath(os.path.join(d, f), top)
                  for d, _, names in os.walk(top) for f in names)


class BrowseCase(unittest.TestCase):
    """A test that installs the program, with helpers to walk its lists and
    to see what the fetch command was asked."""

    def install(self, servers, record=True, cfg=DEFAULT_CFG):
        self.bundor = Bundor()
        self.addCleanup(self.bundor.stop)
        self.log = os.path.join(self.bundor.base, "fetches")
        if record:
            recorder = os.path.join(self.bundor.base, "fetch.sh")
            with open(recorder, "w") as file:
                file.write(RECORDER.format(log=shlex.quote(self.log)))
            os.chmod(recorder, 0o755)
            cfg += f"WgetLine = {recorder} %1 %2\n"
        self.bundor.write("Bundor.cfg", cfg)
        self.bundor.write("server.ini", "".join(line + "\n" for line in servers))
        self.seen = 0
        return self.bundor

    @property
    def cache(self):
        return self.bundor.path("cache")

    def calls(self):
        """Every fetch command run so far, as tuples of argument bytes."""
        try:
            with open(self.log, "rb") as file:
                fields = file.read().split(b"\0")[:-1]
        except FileNotFoundError:
            return []
        calls = []
        while fields:
            count = int(fields[0])
            calls.append(tuple(fields[1:1 + count]))
            del fields[:1 + count]
        return calls

    def new_calls(self):
        """The fetch commands run since the last call of this function."""
        calls = self.calls()
        fresh, self.seen = calls[self.seen:], len(calls)
        return fresh

    def fetch(self, local, url):
        """A fetch command's arguments: the download goes beside local first."""
        return ((self.bundor.dir + "/cache/" + stand_in(local) + ".part").encode(), url.encode())

    @staticmethod
    def requested_url(base, path):
        return server_url(base + "/", path)

    def listing_fetch(self, base, cur_dir):
        return self.fetch(cur_dir + "/list", self.requested_url(base, cur_dir + "/E2.list"))

    def info_fetch(self, base, name):
        return self.fetch("/" + name + "/i.nfo", self.requested_url(base, "/" + name + "/i.nfo"))

    def choose(self, text):
        """Moves to the list item with that text, selects it; the screen after."""
        screen = self.bundor.dump()
        texts = [entry["text"] for entry in screen["list"]["items"]]
        self.assertIn(text, texts)
        target = texts.index(text)
        current = screen["list"]["current"]
        for _ in range(abs(target - current)):
            self.bundor.key("down" if target > current else "up")
        self.assertEqual(self.bundor.dump()["list"]["current"], target)
        self.bundor.key("select")
        return self.bundor.dump()

    def back(self):
        self.bundor.key("back")
        return self.bundor.dump()

    def assertServerList(self, screen, servers):
        self.assertEqual(screen["list"]["items"], [server_item(url) for url in servers])
        self.assertEqual(screen["info"], CHOISE_SERVER)

    def assertListing(self, screen, entries, info=None):
        """The list shows a directory with these entries; and info shows this
        notice, when given (a notice's timer may already have put the path
        text back after a few steps)."""
        self.assertEqual(screen["list"]["items"], [BACK] + [item(e) for e in entries])
        if info is not None:
            self.assertEqual(screen["info"], info)


ROOT = ["/games", "/tools", "hello"]
GAMES = ["//arcade", "snake"]
TREE = {
    "E2.list": "".join(e + "\n" for e in ROOT),
    "games/E2.list": "".join(e + "\n" for e in GAMES),
    "games/arcade/E2.list": "pong\n",
    # "tools" has no listing.
    "mirror/E2.list": "mirrored\n",
}


class ServerBrowsing:
    """The same checks against each kind of server (Server)."""

    Server = None

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="bundor-server-")
        self.addCleanup(shutil.rmtree, self.root)
        write_tree(self.root, TREE)
        self.url = self.enterContext(self.Server(self.root)).url

    def test_listing_fetched_once_then_from_the_cache(self):
        bundor = self.install([self.url])
        bundor.start()
        self.assertServerList(bundor.dump(), [self.url])
        self.assertListing(self.choose(self.url), ROOT, info=SUCESS)
        self.assertEqual(self.new_calls(), [self.listing_fetch(self.url, "")])
        self.assertListing(self.choose("/games"), GAMES, info=SUCESS)
        self.assertEqual(self.new_calls(), [self.listing_fetch(self.url, "games")])
        for step in ("back item", "back key"):
            with self.subTest(step):
                self.assertListing(self.choose("..") if step == "back item" else self.back(),
                                   ROOT)
                self.assertServerList(self.back(), [self.url])
                self.assertListing(self.choose(self.url), ROOT)
                self.assertListing(self.choose("/games"), GAMES)
                self.assertEqual(self.new_calls(), [])

    def test_server_choice_clears_the_cache_only_on_a_switch(self):
        mirror = self.url + "/mirror"
        bundor = self.install([self.url, mirror])
        # Left by an earlier run with the same server.
        bundor.write("cache//list", "stale\n")
        bundor.write("cache/planted", "")
        bundor.start()
        self.assertListing(self.choose(self.url), ROOT)
        self.assertEqual(self.new_calls(), [self.listing_fetch(self.url, "")])
        self.assertEqual(files_below(self.cache), ["list"])
        self.choose("/games")
        self.assertEqual(self.new_calls(), [self.listing_fetch(self.url, "games")])
        self.back()
        self.back()
        self.assertListing(self.choose(self.url), ROOT)
        self.assertEqual(self.new_calls(), [])
        self.assertEqual(files_below(self.cache), ["games/list", "list"])
        self.back()
        self.assertListing(self.choose(mirror), ["mirrored"])
        self.assertEqual(self.new_calls(), [self.listing_fetch(mirror, "")])
        self.assertEqual(files_below(self.cache), ["list"])
        # Back in the server list, the highlight is on the server last chosen.
        self.assertEqual(self.back()["list"]["current"], 1)

    def test_clear_cache_from_the_menu_keeps_the_directory(self):
        bundor = self.install([self.url])
        bundor.start()
        self.choose(self.url)
        self.choose("/games")
        self.assertListing(self.choose("//arcade"), ["pong"])
        self.new_calls()
        bundor.key("soft1")
        self.assertEqual(bundor.dump()["menu"]["items"][0]["text"], "Clear cache")
        bundor.key("select")
        screen = bundor.dump()
        self.assertServerList(screen, [self.url])
        self.assertFalse(screen["menu"]["open"])
        self.assertEqual(os.listdir(self.cache), [])
        self.assertListing(self.back(), GAMES)
        self.assertListing(self.back(), ROOT)
        self.assertEqual(self.new_calls(), [self.listing_fetch(self.url, "games"),
                                            self.listing_fetch(self.url, "")])

    def test_back_at_the_root_reads_the_server_list_again(self):
        bundor = self.install([self.url])
        bundor.start()
        self.choose(self.url)
        self.assertListing(self.choose("/games"), GAMES)
        self.assertListing(self.choose("//arcade"), ["pong"])
        self.assertListing(self.choose(".."), GAMES)
        self.assertListing(self.back(), ROOT)
        other = "ftp://127.0.0.1:9/other"
        bundor.write("server.ini", f"{self.url}\n{other}\n")
        self.assertServerList(self.choose(".."), [self.url, other])
        bundor.write("server.ini", f"{other}\n")
        self.choose(self.url)
        self.assertServerList(self.back(), [other])

    def test_listing_errors(self):
        closed = f"{self.Server.scheme}://127.0.0.1:{free_port()}"
        missing = self.url + "/nothere"
        bundor = self.install([closed, missing, self.url], record=False)
        bundor.start()
        for url in (closed, missing):
            with self.subTest(url):
                self.assertListing(self.choose(url), [], info=LIST_ERROR)
                self.assertServerList(self.back(), [closed, missing, self.url])
        self.assertListing(self.choose(self.url), ROOT)
        self.assertListing(self.choose("/tools"), [], info=LIST_ERROR)
        self.assertListing(self.choose(".."), ROOT, info=SUCESS)
        self.assertEqual(files_below(self.cache), ["list"])

    def test_path_text_after_the_notice(self):
        long_name = "a-folder-whose-name-is-far-too-long-for-the-title-bar"
        write_tree(self.root, {"E2.list": f"/{long_name}\n", f"{long_name}/E2.list": "x\n"})
        bundor = self.install([self.url], record=False)
        bundor.start()
        self.choose(self.url)
        bundor.wait(SUCESS_EXPIRED_MS)
        self.assertEqual(bundor.dump()["info"], path_text(self.url + "/"))
        self.assertListing(self.choose("/" + long_name), ["x"], info=SUCESS)
        bundor.wait(SUCESS_EXPIRED_MS)
        [shown] = bundor.dump()["info"]
        self.assertEqual(shown["id"], "path")
        full = self.url + "/" + long_name
        self.assertTrue(shown["text"].startswith("..."), shown)
        self.assertLess(len(shown["text"]), len(full))
        self.assertTrue(full.endswith(shown["text"][3:]), shown)

    def test_utf8_names(self):
        write_tree(self.root, {"E2.list": "/игры\nпакет\n", "игры/E2.list": "змейка\n"})
        bundor = self.install([self.url])
        bundor.start()
        self.assertListing(self.choose(self.url), ["/игры", "пакет"])
        self.new_calls()
        if self.url.startswith("ftp"):
            # busybox wget hands an FTP server the percent-escapes as they
            # stand: a name that is not plain text is not found there.
            self.assertListing(self.choose("/игры"), [], info=LIST_ERROR)
            self.assertEqual(self.new_calls(), [self.listing_fetch(self.url, "игры")])
            return
        self.assertListing(self.choose("/игры"), ["змейка"], info=SUCESS)
        self.assertEqual(self.new_calls(), [self.listing_fetch(self.url, "игры")])
        self.assertEqual(files_below(self.cache), ["list", "игры/list"])
        bundor.wait(SUCESS_EXPIRED_MS)
        self.assertEqual(bundor.dump()["info"], path_text(self.url + "/игры"))

    def test_hostile_names_stay_single_arguments(self):
        shell = ["it's", 'say "hi"', "$(touch pwned-dollar)", "`touch pwned-tick`",
                 "a;touch pwned-semi", "a|touch pwned-pipe", "a&touch pwned-amp",
                 "a>pwned-redirect", "'$(touch pwned-q)'", '"; touch pwned-dq; "', "'\\''",
                 "%1", "x%2y", "%1%2%3", "two  blanks", " leading blank", "tab\there", "*",
                 "~", "$HOME", "a\\b", "#hash", "пакет", "naïve ünï"]
        folders = shell + ["/leading-slash"]
        packages = shell + ["x/y"]
        refused = ["..", "../../escaped", "x/..", "a/../../../escaped-deep", "../"]
        entries = (["/" + name for name in folders + refused] + packages
                   + [name for name in refused if name != ".."])
        write_tree(self.root, {"E2.list": "".join(e + "\n" for e in entries)})
        hostile_url = self.url + "/$(touch pwned-url);`touch pwned-url2`|'\"&"
        bundor = self.install([self.url, hostile_url])
        skip = {self.cache, self.log, bundor.log_path, bundor.path("Bundor.log")}
        before = snapshot(bundor.base, skip)
        bundor.start()
        self.assertListing(self.choose(self.url), entries)
        self.new_calls()
        for entry in entries:
            with self.subTest(entry=entry):
                is_folder = entry.startswith("/")
                name = entry[1:] if is_folder else entry
                screen = self.choose(entry)
                self.assertEqual(screen["window"], "mainWidget")
                if name in refused:
                    self.assertEqual(self.new_calls(), [])
                    self.assertListing(screen, entries)
                elif is_folder:
                    self.assertEqual(self.new_calls(), [self.listing_fetch(self.url, name)])
                    self.assertListing(screen, [])
                    self.assertListing(self.back(), entries)
                    self.assertEqual(self.new_calls(), [])
                else:
                    self.assertEqual(self.new_calls(), [self.info_fetch(self.url, name)])
                    self.assertListing(screen, entries)
        self.back()
        self.choose(hostile_url)
        # The user's own URL reaches the command with its path percent-encoded too.
        self.assertEqual(self.new_calls(), [self.fetch(
            "/list", server_url(self.url, hostile_url[len(self.url):] + "//E2.list"))])
        self.assertEqual(snapshot(bundor.base, skip), before)


class HttpBrowsing(ServerBrowsing, BrowseCase):
    Server = HttpServer


class FtpBrowsing(ServerBrowsing, BrowseCase):
    Server = FtpServer


class CutTransfer(BrowseCase):
    def test_leaves_nothing_in_the_cache(self):
        body = b"/games\nhello\n"
        listener = socket.create_server(("127.0.0.1", 0))
        self.addCleanup(listener.close)
        served = []

        def serve():
            while True:
                try:
                    connection, _ = listener.accept()
                except OSError:
                    return
                with connection:
                    connection.recv(65536)
                    connection.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: %d\r\n\r\n"
                                       % (len(body) * 10) + body)
                served.append(True)

        threading.Thread(target=serve, daemon=True).start()
        url = "http://127.0.0.1:%d" % listener.getsockname()[1]
        bundor = self.install([url], record=False)
        bundor.start()
        self.assertListing(self.choose(url), [], info=LIST_ERROR)
        self.assertEqual(served, [True])
        self.assertEqual(files_below(self.cache), [])


class CacheLimitWalk(BrowseCase):
    """A walk through folders with large listings keeps the cache within
    CacheMiB, the least recently used listings going first."""

    FOLDERS = [f"f{i}" for i in range(10)]
    # 150 lines of 4000 bytes: three such listings fit in 2 MiB, four do not.
    ENTRIES = 150

    def listing(self, name):
        return [f"{name}-{n:03}-" + "x" * 3992 for n in range(self.ENTRIES)]

    def test_walk_keeps_the_cache_within_its_limit(self):
        root = tempfile.mkdtemp(prefix="bundor-server-")
        self.addCleanup(shutil.rmtree, root)
        tree = {"E2.list": "".join(f"/{name}\n" for name in self.FOLDERS)}
        for name in self.FOLDERS:
            tree[f"{name}/E2.list"] = "".join(e + "\n" for e in self.listing(name))
        write_tree(root, tree)
        url = self.enterContext(HttpServer(root)).url
        limit = 2 << 20
        bundor = self.install([url], cfg=DEFAULT_CFG + "CacheMiB = 2\n")
        bundor.start()
        self.choose(url)
        for name in self.FOLDERS:
            with self.subTest(name):
                screen = self.choose("/" + name)
                self.assertEqual(len(screen["list"]["items"]), self.ENTRIES + 1)
                self.assertEqual(screen["list"]["items"][1], item(self.listing(name)[0]))
                self.assertIn(f"{name}/list", files_below(self.cache))
                self.assertLessEqual(self.cache_bytes(), limit)
                self.back()
        # The three folders entered last stay, with the root listing shown now.
        self.assertEqual(files_below(self.cache), ["f7/list", "f8/list", "f9/list", "list"])
        self.new_calls()
        self.assertEqual(len(self.choose("/f8")["list"]["items"]), self.ENTRIES + 1)
        self.assertEqual(self.new_calls(), [])
        self.back()
        # A listing that went is fetched again when its folder is entered.
        screen = self.choose("/f0")
        self.assertEqual(screen["list"]["items"][1], item(self.listing("f0")[0]))
        self.assertEqual(self.new_calls(), [self.listing_fetch(url, "f0")])
        self.assertLessEqual(self.cache_bytes(), limit)

    def cache_bytes(self):
        return sum(os.path.getsize(os.path.join(self.cache, f)) for f in files_below(self.cache))


class LinkedCache(BrowseCase):
    def test_clearing_keeps_the_link_and_follows_none_below(self):
        root = tempfile.mkdtemp(prefix="bundor-server-")
        self.addCleanup(shutil.rmtree, root)
        write_tree(root, TREE)
        server = self.enterContext(HttpServer(root))
        bundor = self.install([server.url])
        card = os.path.join(bundor.base, "card")
        outside = os.path.join(bundor.base, "outside")
        write_tree(bundor.base, {"card/stale/list": "stale\n", "outside/kept": "kept"})
        os.symlink(card, self.cache)
        os.symlink(outside, os.path.join(card, "folder"))
        os.symlink(os.path.join(outside, "kept"), os.path.join(card, "file"))
        bundor.start()
        self.assertListing(self.choose(server.url), ROOT)
        self.assertEqual(os.readlink(self.cache), card)
        self.assertEqual(files_below(card), ["list"])
        bundor.key("soft1", "select")
        self.assertServerList(bundor.dump(), [server.url])
        self.assertEqual(os.readlink(self.cache), card)
        self.assertEqual(os.listdir(card), [])
        self.assertEqual(files_below(outside), ["kept"])


class HostileProgramDirectory(BrowseCase):
    def test_commands_reach_only_the_cache(self):
        # Cut at its first blank, each name is the directory "decoy".
        names = {
            "ascii": "decoy it's \"a\" $(touch pwned) `touch pwned2`;|&>x %1 %2 *",
            "non-ascii": "decoy пакет ünï it's $(touch pwned) %1",
        }
        root = tempfile.mkdtemp(prefix="bundor-server-")
        self.addCleanup(shutil.rmtree, root)
        write_tree(root, TREE)
        server = self.enterContext(HttpServer(root))
        for case, name in names.items():
            with self.subTest(case):
                bundor = self.install([server.url])
                moved = os.path.join(bundor.base, name)
                os.rename(bundor.dir, moved)
                bundor.dir = moved
                write_tree(bundor.base, {"decoy/cache/kept": "kept"})
                bundor.write("cache/planted", "")
                skip = {self.cache, self.log, bundor.log_path, bundor.path("Bundor.log")}
                before = snapshot(bundor.base, skip)
                bundor.start()
                self.assertServerList(bundor.dump(), [server.url])
                self.assertListing(self.choose(server.url), ROOT)
                self.assertEqual(self.new_calls(), [self.listing_fetch(server.url, "")])
                self.assertEqual(files_below(self.cache), ["list"])
                bundor.key("soft1", "select")
                self.assertServerList(bundor.dump(), [server.url])
                self.assertEqual(os.listdir(self.cache), [])
                self.assertEqual(snapshot(bundor.base, skip), before)
                bundor.stop()


class Languages(BrowseCase):
    def test_russian_texts(self):
        cases = {
            "Language=ru, no server.ini": ("[Setting]\nLanguage = ru\n", {}, False),
            "LANG=ru_RU.UTF-8": ("[Setting]\n", {"LC_ALL": "", "LC_MESSAGES": "",
                                                  "LANG": "ru_RU.UTF-8"}, True),
        }
        for case, (cfg, env, with_servers) in cases.items():
            with self.subTest(case):
                bundor = self.install(["http://127.0.0.1:9/a"], record=False, cfg=cfg)
                ru = self.texts(bundor.path("lang/ru.lng"))
                if not with_servers:
                    bundor.remove("server.ini")
                bundor.start(env=env)
                screen = bundor.dump()
                self.assertEqual(screen["softkeys"], [ru["OPTIONS"], ru["QUIT"]])
                self.assertEqual([e.get("text") for e in screen["menu"]["items"]],
                                 [ru["CLEAR_CACHE"], f"{ru['GPRS_SWITCH']} {ru['ON']}",
                                  ru["FIND"], ru["REFRESH"], ru["UPDATES"], ru["WHATS_NEW"],
                                  ru["UPDATE_ALL"], ru["DOWNLOADS"],
                                  ru["INSTALLED_LIST"], ru["FAVOURITES"], ru["ADD_FAVOURITE"],
                                  ru["REMOVE_FAVOURITE"],
                                  ru["FORGET_KEY"], ru["ADD_SERVER"], ru["EDIT_SERVER"],
                                  ru["DELETE_SERVER"], None, ru["ABOUT"], ru["QUIT"]])
                if with_servers:
                    self.assertEqual(screen["info"], path_text(ru["CHOISE_SERVER"]))
                else:
                    self.assertEqual(screen["info"],
                                     [{"icon": "res/img/error.png", "id": ""},
                                      {"text": ru["SERVER_LIST_EMPTY"], "id": ""}])
                    self.assertEqual(screen["list"]["items"], [])
                bundor.stop()

    def test_long_notices_are_read_whole(self):
        """The widest failure notices of each language: smaller, and if that is
        not enough, scrolled once to their end within the notice's time. The
        Russian ones are worded to fit without scrolling."""
        root = tempfile.mkdtemp(prefix="bundor-server-")
        self.addCleanup(shutil.rmtree, root)
        # "nolist" has no listing, "noinfo" no information file.
        write_tree(root, {"E2.list": "/nolist\nnoinfo\n"})
        server = self.enterContext(HttpServer(root))
        for language, english in (("en", True), ("ru", False)):
            bundor = self.install([server.url], record=False,
                                  cfg=f"[Setting]\nLanguage = {language}\n")
            ru = self.texts(bundor.path("lang/ru.lng"))
            bundor.start()
            natural = bundor.dump()["infofit"]["size"]
            self.choose(server.url)
            for entry, key, english_text in (
                    ("/nolist", "LIST_ERROR", "Error of getting package list"),
                    ("noinfo", "INFO_ERROR", "Error of getting information")):
                with self.subTest(language=language, notice=key):
                    bundor.wait(SUCESS_EXPIRED_MS)
                    self.assertEqual(bundor.dump()["infofit"],
                                     {"size": natural, "overflow": 0, "offset": 0})
                    screen = self.choose(entry)
                    text = english_text if english else ru[key]
                    self.assertEqual(screen["info"], [{"icon": "res/img/error.png", "id": ""},
                                                      {"text": text, "id": ""}])
                    fit = screen["infofit"]
                    self.assertTrue(11 <= fit["size"] <= natural, fit)
                    if not english:
                        self.assertEqual(fit["overflow"], 0)
                    # Polled within the notice's 2000 ms: the end shows before it goes.
                    for _ in range(20):
                        if bundor.dump()["infofit"]["offset"] == fit["overflow"]:
                            break
                        bundor.wait(80)
                    self.assertEqual(bundor.dump()["info"][1]["text"], text)
                    self.assertEqual(bundor.dump()["infofit"]["offset"], fit["overflow"])
                    if entry.startswith("/"):
                        bundor.key("back")
            bundor.stop()

    @staticmethod
    def texts(path):
        with open(path, encoding="utf-8") as file:
            pairs = [line.split("=", 1) for line in file if "=" in line]
        return {key.strip(): value.strip() for key, value in pairs}


if __name__ == "__main__":
    unittest.main()
