# SPDX-License-Identifier: GPL-2.0-or-later
"""Hostile servers on loopback against the installed program: huge and
malformed listings and information files, screenshots that are bombs or
cut short, servers that stall, redirect or break off a package download.
Nothing may crash, hang or write outside the cache and the state file,
memory must stay bounded, and no broken package may reach the installer.
The figures (peak memory, packages that reached the installer) go to
stderr."""

import hashlib
import os
import shutil
import socket
import sys
import tempfile
import threading
import unittest

import installer_log
import pngfiles
from bundor_remote import Bundor, HttpServer, server_url, stand_in

# busybox wget has no time limit of its own (and Debian's crashes on -T):
# the stalling servers meet a fetch command with one.
FETCH_LIMIT_S = 5
LIMITED_FETCH = f"timeout {FETCH_LIMIT_S} busybox wget -q -O %1 %2"
# A few times what the program needs with nothing to show; the sanitizers'
# shadow memory and quarantine take several times more.
MEMORY_BOUND_KB = 100 * 1024 * (4 if "ASAN_OPTIONS" in os.environ else 1)

SUCESS = [{"icon": "res/img/warning.png", "id": ""}, {"text": "Sucess", "id": ""}]
LIST_ERROR = [{"icon": "res/img/error.png", "id": ""},
              {"text": "Error of getting package list", "id": ""}]
INSTALLED = [{"icon": "res/img/warning.png", "id": ""}, {"text": "Installed", "id": ""}]
QUESTION = "<b>Download and install now?</b>"


def figure(text):
    print(f"figure: {text}", file=sys.stderr, flush=True)


def peak_kb(bundor):
    with open(f"/proc/{bundor.process.pid}/status") as status:
        return int(status.read().split("VmHWM:")[1].split()[0])


def snapshot(top, skip):
    """Every path below top but those in skip (and below them), with what
    would show a change: mode, and for files size and modification time."""
    state = {}
    for folder, folders, files in os.walk(top):
        folders[:] = [f for f in folders if os.path.join(folder, f) not in skip]
        for name in folders + files:
            path = os.path.join(folder, name)
            if path not in skip:
                info = os.lstat(path)
                state[path] = ((info.st_mode,) if os.path.isdir(path) else
                               (info.st_mode, info.st_size, info.st_mtime_ns))
    return state


class RawServer:
    """An HTTP server on loopback that answers each path with the bytes a
    route gives, however broken, then closes. A route is bytes, a callable
    giving bytes, or (bytes, STALL): the bytes, then nothing until the server
    stops. Unknown paths get a 404."""

    STALL = "stall"

    def __init__(self, routes, host="127.0.0.1"):
        self.routes = routes
        self.host = host
        self.requests = []
        self._stop = threading.Event()
        self._listener = None

    @property
    def url(self):
        return f"http://{self.host}:{self._listener.getsockname()[1]}"

    def __enter__(self):
        self._listener = socket.create_server((self.host, 0))
        threading.Thread(target=self._serve, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._listener.close()

    def _serve(self):
        while True:
            try:
                connection, _ = self._listener.accept()
            except OSError:
                return
            threading.Thread(target=self._answer, args=(connection,), daemon=True).start()

    def _answer(self, connection):
        with connection:
            request = b""
            while b"\r\n\r\n" not in request:
                data = connection.recv(65536)
                if not data:
                    return
                request += data
            path = request.split(b" ")[1].decode("latin-1")
            self.requests.append(path)
            route = self.routes.get(path, response(b"not found\n", status="404 Not Found"))
            route = route() if callable(route) else route
            stall = isinstance(route, tuple)
            try:
                connection.sendall(route[0] if stall else route)
            except OSError:
                return
            if stall:
                self._stop.wait()


def response(body, status="200 OK", version="1.1", headers=None, length=None):
    """A whole HTTP response; length overrides the Content-Length, and
    headers without one (as for HTTP/1.0 close) are given as a list."""
    if headers is None:
        headers = [f"Content-Length: {len(body) if length is None else length}"]
    return (f"HTTP/{version} {status}\r\n" + "".join(h + "\r\n" for h in headers)
            + "Connection: close\r\n\r\n").encode() + body


class HostileCase(unittest.TestCase):
    """A program installed with recording commands: the installer writes each
    file's SHA-256 as it gets it; the fetch command is given."""

    def install(self, url, fetch=LIMITED_FETCH, installer_line="sh {script} %1"):
        self.bundor = Bundor()
        self.addCleanup(self.bundor.stop)
        base = self.bundor.base
        self.install_log = os.path.join(base, "installed")
        installer = os.path.join(base, "install.sh")
        with open(installer, "w") as script:
            script.write(f"sha256sum < \"$1\" | cut -d' ' -f1 >> {self.install_log}\n")
        installer_line = (installer_line(installer) if callable(installer_line)
                          else installer_line.format(script=installer))
        self.bundor.write("Bundor.cfg", f"[Setting]\nWgetLine = {fetch}\n"
                                        f"InstallerLine = {installer_line}\nLanguage = en\n")
        self.bundor.write("server.ini", url + "\n")
        self.outside = snapshot(base, self.skipped())
        self.bundor.start()
        return self.bundor

    def skipped(self):
        base = self.bundor.base
        return {self.bundor.path("cache"), self.bundor.path("installed.state"),
                self.bundor.path("Bundor.log"),
                self.bundor.log_path, self.install_log, os.path.join(base, "shots")}

    def tearDown(self):
        # Checked while the program directory is still there.
        if hasattr(self, "bundor") and self.bundor.process is not None:
            self.assertEqual(snapshot(self.bundor.base, self.skipped()), self.outside)

    def installed(self):
        return installer_log.lines(self.install_log)

    def choose(self, text):
        """Moves to the list item with that text and selects it; the screen after."""
        screen = self.bundor.dump()
        texts = [entry["text"] for entry in screen["list"]["items"]]
        steps = texts.index(text) - screen["list"]["current"]
        self.bundor.key(*["down" if steps > 0 else "up"] * abs(steps))
        self.bundor.key("select")
        # Read before the dump: the JSON of a long list costs the remote
        # control more memory than the list costs the program.
        self.chosen_peak_kb = peak_kb(self.bundor)
        return self.bundor.dump()

    def shot(self, name):
        path = os.path.join(self.bundor.base, "shots", name + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.assertEqual(self.bundor.shot(path), "ok")
        return pngfiles.Picture.load(path)


def tree(files):
    """A temporary server root holding files ({path: bytes})."""
    root = tempfile.mkdtemp(prefix="bundor-hostile-")
    for name, content in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(content)
    return root


class HostileListings(HostileCase):
    def browse(self, listing):
        root = tree({"E2.list": listing})
        self.addCleanup(shutil.rmtree, root)
        server = self.enterContext(HttpServer(root))
        bundor = self.install(server.url)
        return server, bundor, self.choose(server.url)

    def test_huge_listings_are_cut_to_what_a_list_can_hold(self):
        # Under the 16 MiB a listing's download may take.
        short = b"".join(b"/folder-%07d-" % i + b"x" * 86 + b"\n" for i in range(150000))
        folders = b"".join(b"/f%05d\n" % i for i in range(10000))
        cases = {"of 15 MB in short lines": (short, "/folder-0099999-" + "x" * 86),
                 "of one 5 MB line": (b"p" * (5 << 20), None),
                 "of 10000 folders": (folders, "/f09999")}
        for case, (listing, last) in cases.items():
            with self.subTest(case):
                _, bundor, screen = self.browse(listing)
                figure(f"listing {case}: peak memory {self.chosen_peak_kb} kB")
                self.assertLess(self.chosen_peak_kb, MEMORY_BOUND_KB)
                self.assertEqual(screen["info"], SUCESS)
                items = screen["list"]["items"]
                self.assertEqual((len(items), items[-1]["text"]),
                                 (len(listing.splitlines()) + 1 if len(listing) < 1 << 20
                                  else 100001, last) if last else (1, ".."))
                self.tearDown()
                bundor.stop()

    def test_bytes_that_are_not_text(self):
        _, bundor, screen = self.browse(b"/games\r\nhas\0nul\n\xff\xfe\xc3bad\r\n/dir\0cut\nlast")
        texts = [item["text"] for item in screen["list"]["items"]]
        self.assertEqual(texts, ["..", "/games", "has\0nul", "\ufffd\ufffd\ufffdbad", "/dir\0cut",
                                 "last"])
        # A name with NUL is never handed to the shell: the fetch fails at once.
        for entry in ("has\0nul", "/dir\0cut", "\ufffd\ufffd\ufffdbad", "last"):
            with self.subTest(entry=entry):
                screen = self.choose(entry)
                self.assertEqual(screen["window"], "mainWidget")
                if entry.startswith("/"):
                    self.assertEqual(screen["info"], LIST_ERROR)
                    bundor.key("back")
        self.assertEqual(sorted(os.listdir(bundor.path("cache"))),
                         sorted(["list", "\ufffd\ufffd\ufffdbad", "last"]))

    def test_crlf_listing_without_final_newline(self):
        root = tree({"E2.list": b"/games\r\nhello \r\nlast", "games/E2.list": b"snake\r\npong"})
        self.addCleanup(shutil.rmtree, root)
        server = self.enterContext(HttpServer(root))
        self.install(server.url)
        screen = self.choose(server.url)
        self.assertEqual([item["text"] for item in screen["list"]["items"]],
                         ["..", "/games", "hello", "last"])
        screen = self.choose("/games")
        self.assertEqual(screen["info"], SUCESS)
        self.assertEqual([item["text"] for item in screen["list"]["items"]],
                         ["..", "snake", "pong"])

    def test_stalling_server_gives_the_program_back(self):
        server = self.enterContext(RawServer({
            "/E2.list": (b"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n/games\n",
                          RawServer.STALL)}))
        self.install(server.url)
        self.assertEqual(self.choose(server.url)["info"], LIST_ERROR)
        self.assertEqual(os.listdir(self.bundor.path("cache")), [])

    def test_redirects_to_another_address(self):
        target = self.enterContext(RawServer({"/moved/E2.list": response(b"/games\nhello\n")},
                                             host="127.0.0.2"))
        server = self.enterContext(RawServer({
            "/E2.list": response(b"", status="302 Found",
                                  headers=[f"Location: {target.url}/moved/E2.list",
                                           "Content-Length: 0"]),
            "//games/E2.list": response(b"", status="302 Found",
                                        headers=["Location: /games/E2.list", "Content-Length: 0"]),
            "/games/E2.list": response(b"", status="302 Found",
                                       headers=["Location: //games/E2.list", "Content-Length: 0"])}))
        self.install(server.url)
        screen = self.choose(server.url)
        self.assertEqual([item["text"] for item in screen["list"]["items"]],
                         ["..", "/games", "hello"])
        # Redirected in a circle: wget gives up.
        self.assertEqual(self.choose("/games")["info"], LIST_ERROR)
        self.assertEqual(sorted(os.listdir(self.bundor.path("cache"))), ["games", "list"])
        self.assertEqual(os.listdir(self.bundor.path("cache/games")), [])


# The quoting pieces of the unit tests' hostile names that a listing line
# can carry (no line ends, no trailing blank, valid UTF-8).
HOSTILE_PIECES = ["'", "''", '"', "'\\''", "\\", "\\\\", "\\'", "x'`touch canary`'y",
                  "$(touch canary)", "`touch canary`", ";touch canary", "|touch canary",
                  "&touch canary", "&&touch canary", ">canary", "<canary", '"$(touch canary)"',
                  "'$(touch canary)'", "(touch canary)", "{touch,canary}", "*", "?", "[a]", "~",
                  "~root", "${IFS}", "$IFS", "$HOME", "$0", "#", "!", "=", "a=b", "%1", "%2", "%%",
                  "%1 %2 %%", "%10", "-", "--", "-rf", "пакет", "naïve"]
HOSTILE_NAMES = [name for piece in HOSTILE_PIECES for name in (piece, "pkg" + piece)]
# Nothing listens there: the recorder copies from a local tree instead.
RECORDED_SERVER = "ftp://127.0.0.1:9/"
# Copies the file at a URL's path, percent-decoded, below a root.
COPY_DECODED = ("/usr/bin/python3 -c 'import shutil, sys, urllib.parse; "
                "shutil.copy(sys.argv[1] + urllib.parse.unquote(sys.argv[2]), sys.argv[3])'")


class QuotedTemplates(HostileCase):
    """Every hostile name through fetch and installer templates with the
    placeholders bare and quoted by the user: a recorder stands in for both commands and
    the fetch copies from a local tree, so each argument is seen as it came."""

    def run_names(self, fetch_arguments, installer_arguments):
        root = tree({"E2.list": "".join(name + "\n" for name in HOSTILE_NAMES).encode(),
                     **{f"{name}/i.nfo": f"E2=pkg-{name}\n".encode() for name in HOSTILE_NAMES},
                     **{f"{name}/pkg-{name}": b"package" for name in HOSTILE_NAMES}})
        self.addCleanup(shutil.rmtree, root)
        self.bundor = Bundor()
        self.addCleanup(self.bundor.stop)
        self.install_log = os.path.join(self.bundor.base, "calls")
        recorder = os.path.join(self.bundor.base, "record.sh")
        with open(recorder, "w") as script:
            script.write(installer_log.RECORD_CALL.format(log=self.install_log) +
                         f'[ "$1" = -O ] && {COPY_DECODED} "{root}/" "${{3#{RECORDED_SERVER}}}" "$2"\n'
                         "exit 0\n")
        self.bundor.write("Bundor.cfg", f"[Setting]\nWgetLine = sh {recorder} -O {fetch_arguments}\n"
                                        f"InstallerLine = sh {recorder} install "
                                        f"{installer_arguments}\nLanguage = en\n")
        self.bundor.write("server.ini", RECORDED_SERVER + "\n")
        self.outside = snapshot(self.bundor.base, self.skipped())
        self.bundor.start()
        self.choose(RECORDED_SERVER)
        cache = self.bundor.path("cache") + "/"
        # The program keeps a server's base with a "/" of its own at the end.
        url = RECORDED_SERVER + "/"
        expected = [["-O", cache + "/list.part", server_url(url, "E2.list")]]
        for name in HOSTILE_NAMES:
            self.assertEqual(self.choose(name)["window"], "iWidget", name)
            self.bundor.key("soft2")
            info, package = f"/{name}/i.nfo", f"/{name}/pkg-{name}"
            # Each path and URL as plain text: a stand-in, percent-escapes.
            expected += [["-O", cache + stand_in(info) + ".part", server_url(url, info)],
                         ["-O", cache + stand_in(package) + ".part", server_url(url, package)],
                         ["install", cache + stand_in(package)]]
        calls = installer_log.calls(self.install_log)
        figure(f"quoted templates {fetch_arguments} / {installer_arguments}: "
               f"{len(HOSTILE_NAMES)} hostile names, {len(calls) - len(expected)} extra commands")
        self.assertEqual(calls, expected)

    def test_quoted_placeholders_keep_each_name_one_argument(self):
        for fetch, installer in (("%1 %2", "%1"), ("'%1' '%2'", '"%1"'), ('"%1" "%2"', "'%1'")):
            with self.subTest(fetch=fetch, installer=installer):
                self.run_names(fetch, installer)
                self.tearDown()
                self.bundor.stop()


# Templates that hand the values to a second parser, which reads them again
# past the quoting Bundor wrote for the first: {cmd} is the fetch's or the
# installer's command with its placeholders, {args} the placeholders alone,
# {cmd0} and {cmdf} the command with them as "$0 $1" and "$f $g"; {file} a
# file that is there (/dev/null).
SECOND_PARSERS = {
    "sh -c": 'sh -c "{cmd}"',
    "timeout": 'timeout 60 sh -c "{cmd}"',
    "busybox timeout": 'busybox timeout 60 sh -c "{cmd}"',
    "nohup": 'nohup sh -c "{cmd}"',
    "setsid": 'setsid -w sh -c "{cmd}"',
    "command": 'command sh -c "{cmd}"',
    "ionice": 'ionice -c 3 sh -c "{cmd}"',
    "stdbuf": 'stdbuf -o0 sh -c "{cmd}"',
    "time": 'time sh -c "{cmd}"',
    "flock -c": 'flock {file} -c "{cmd}"',
    "xargs sh -c": "echo {args} | xargs sh -c '{cmd0}'",
    "find -exec sh -c": 'find {file} -exec sh -c "{cmd}" \\;',
    "bash --rcfile -c": 'bash --rcfile /dev/null -c "{cmd}"',
    "sh -c inside sh -c": "sh -c 'f=$1; g=$2; sh -c \"{cmdf}\"' sh {args}",
    "trap": "trap '{cmd}' EXIT",
    "eval": "eval {cmd}",
    "awk system()": "awk 'BEGIN {{ system(\"{cmd}\") }}'",
    "busybox awk system()": "busybox awk 'BEGIN {{ system(\"{cmd}\") }}'",
    "python3 os.system()": "/usr/bin/python3 -c 'import os; os.system(\"{cmd}\")'",
}


def second_parser(wrapper, command, placeholders):
    """The template of wrapper around command ("PROGRAM ARGS... {0}")."""
    def put(*names):
        return command.format(" ".join(names))
    return wrapper.format(cmd=put(*placeholders), args=" ".join(placeholders),
                          cmd0=put(*["$0", "$1"][:len(placeholders)]),
                          cmdf=put(*["$f", "$g"][:len(placeholders)]), file="/dev/null")


class SecondParsers(HostileCase):
    """A server's folder, package and package file named to run a command,
    fetched and installed through fetch and installer lines that hand the
    values to a second parser: the names reach it as plain text, so nothing
    of them runs, and the package is still fetched and installed."""

    FOLDER = "f$(touch${IFS}PWNED_dir)"
    PACKAGE = "p$(touch${IFS}PWNED);`touch PWNED_tick`"
    FILE = "g$(touch${IFS}PWNED_inst)'\"$HOME.mpkg"
    CONTENT = b"package of a hostile server"

    def test_no_name_runs_and_the_package_installs(self):
        digest = hashlib.sha256(self.CONTENT).hexdigest()
        root = tree({"E2.list": f"/{self.FOLDER}\n".encode(),
                     f"{self.FOLDER}/E2.list": f"{self.PACKAGE}\n".encode(),
                     f"{self.FOLDER}/{self.PACKAGE}/i.nfo":
                         f"info=x\nE2={self.FILE}\nsha256={digest}\n".encode(),
                     f"{self.FOLDER}/{self.PACKAGE}/{self.FILE}": self.CONTENT})
        self.addCleanup(shutil.rmtree, root)
        server = self.enterContext(HttpServer(root))
        for name, wrapper in SECOND_PARSERS.items():
            with self.subTest(name):
                fetch = second_parser(wrapper, "busybox wget -q -O {0}", ["%1", "%2"])
                self.install(server.url, fetch=fetch, installer_line=lambda script: second_parser(
                    wrapper, f"sh {script} {{0}}", ["%1"]))
                self.assertNotIn("Bundor.cfg", self.bundor.stderr())
                self.choose(server.url)
                self.choose("/" + self.FOLDER)
                self.assertEqual(self.choose(self.PACKAGE)["window"], "iWidget")
                self.bundor.key("soft2")
                self.assertEqual(self.bundor.dump()["info"], INSTALLED)
                self.assertEqual(self.installed(), [digest])
                for top in (self.bundor.base, self.bundor.dir, os.getcwd(), root):
                    self.assertEqual([n for n in os.listdir(top) if n.startswith("PWNED")], [],
                                     top)
                self.tearDown()
                self.bundor.stop()
        figure(f"second parsers: {len(SECOND_PARSERS)} fetch and installer templates, "
               f"no server byte run")


MARKUP = ("<table><tr><td>" * 40 + "cell" + "</td></tr></table>" * 40
          + "<font size=99999>huge</font><span style=\"font-size:99999px\">big</span>"
          + "<img src=\"/dev/zero\"><img src=/etc/passwd><img src=\"file:///proc/self/environ\">"
          + "<a href=\"file:///etc/passwd\">link</a>")


class HostileInformation(HostileCase):
    def open_page(self, info, files=None):
        root = tree({"E2.list": b"pkg\n", "pkg/i.nfo": info, **(files or {})})
        self.addCleanup(shutil.rmtree, root)
        server = self.enterContext(HttpServer(root))
        self.install(server.url)
        self.choose(server.url)
        page = self.choose("pkg")
        self.assertEqual(page["window"], "iWidget")
        return page["labels"][1]

    def test_text_that_is_not_text(self):
        text = self.open_page(b"info=Desc\0ription\r\nsize=\xff\xfe12 Kb\r\nversion=1.0\r\n"
                              b"lng=\xd0\xa0\xd1\x83\xd1\x81\0hidden")
        self.assertEqual(text, "<b>Description</b>:<br>Desc<hr><b>Size</b>: \ufffd\ufffd12 Kb<br>"
                               "<b>Version</b>: 1.0<br><b>Language</b>: Рус<hr>" + QUESTION)

    def test_markup_loads_nothing_and_hides_nothing(self):
        text = self.open_page(("info=" + MARKUP + "\nsize=<!-- 1 Kb\nversion=2.0\n").encode())
        for kept in ("cell", "huge", "big", "link", "<b>Version</b>: 2.0", QUESTION):
            self.assertIn(kept, text)
        for dropped in ("img", "99999", "style", "href", "<table><tr><td><table><tr><td>"
                        "<table><tr><td><table>"):
            self.assertNotIn(dropped, text)
        self.shot("page")
        self.bundor.key("down", "down", "soft2")
        self.assertEqual(self.bundor.dump()["window"], "mainWidget")


class HostileScreenshots(HostileCase):
    def test_bombs_and_cut_pictures(self):
        pictures = {"bomb 7000x7000": pngfiles.bomb(7000),
                    "truncated bomb": pngfiles.truncated(pngfiles.bomb(7000)),
                    "truncated picture": pngfiles.truncated(pngfiles.solid(200, 150, (9, 9, 9)))}
        files = {f"pkg/screens/{n}.png": png for n, png in enumerate(pictures.values())}
        root = tree({"E2.list": b"pkg\n", "pkg/i.nfo": b"screens=3\n", **files})
        self.addCleanup(shutil.rmtree, root)
        server = self.enterContext(HttpServer(root))
        self.install(server.url)
        self.choose(server.url)
        self.choose("pkg")
        before = peak_kb(self.bundor)
        self.bundor.key("soft1", "select")
        for number, name in enumerate(pictures):
            with self.subTest(name):
                self.assertEqual(self.bundor.dump()["window"], "sWidget")
                self.shot(str(number))
                peak = peak_kb(self.bundor)
                figure(f"screenshot {name}: peak memory {peak} kB, {peak - before} kB more "
                       f"than the page before it")
                self.assertLess(peak - before, 64 * 1024)
                self.bundor.key("right")
        self.assertEqual(sorted(os.listdir(self.bundor.path("cache/pkg/screens"))),
                         ["0.png", "1.png", "2.png"])


PACKAGE = bytes(range(256)) * 400
HALF = len(PACKAGE) // 2
BEHAVIOURS = {
    "truncated with Content-Length": response(PACKAGE[:HALF], length=len(PACKAGE)),
    "truncated on an HTTP/1.0 close": response(PACKAGE[:HALF], version="1.0", headers=[]),
    "chunked, truncated": response(b"%x\r\n" % len(PACKAGE) + PACKAGE[:HALF],
                                   headers=["Transfer-Encoding: chunked"]),
    "404": response(b"<h1>404</h1>", status="404 Not Found"),
    "404 over an older cached file": response(b"gone", status="404 Not Found"),
    "stall": (response(PACKAGE[:HALF], length=len(PACKAGE)), RawServer.STALL),
    "more than its Content-Length": response(PACKAGE + PACKAGE, length=HALF),
}
# What busybox wget takes for a whole file: only a sha256 line can tell.
UNDETECTABLE = ["truncated on an HTTP/1.0 close", "more than its Content-Length"]


class BrokenDownloads(HostileCase):
    def confirm(self):
        """Opens the package and confirms; the installer's new calls."""
        before = len(self.installed())
        self.assertEqual(self.choose("game")["window"], "iWidget")
        self.bundor.key("soft2")
        self.assertEqual(self.bundor.dump()["window"], "mainWidget")
        return self.installed()[before:]

    def test_no_broken_package_reaches_the_installer(self):
        good = hashlib.sha256(PACKAGE).hexdigest()
        reached = {False: [], True: []}
        for hashed in (False, True):
            for behaviour, broken in BEHAVIOURS.items():
                with self.subTest(behaviour=behaviour, sha256=hashed):
                    info = b"info=Package\nE2=game.mpkg\n"
                    if hashed:
                        info += b"sha256=" + good.encode() + b"\n"
                    routes = {"/E2.list": response(b"game\n"), "/game/i.nfo": response(info),
                              "/game/game.mpkg": response(PACKAGE)}
                    with RawServer(routes) as server:
                        self.install(server.url)
                        self.choose(server.url)
                        if behaviour == "404 over an older cached file":
                            self.assertEqual(self.confirm(), [good])
                        routes["/game/game.mpkg"] = broken
                        installed = self.confirm()
                        if installed:
                            reached[hashed].append(behaviour)
                        self.tearDown()
                        self.bundor.stop()
            figure(f"package downloads {'with' if hashed else 'without'} a sha256 line: "
                   f"{len(BEHAVIOURS)} broken server behaviours, {len(reached[hashed])} reached "
                   f"the installer with a bad file {reached[hashed]}")
        self.assertEqual(reached, {False: UNDETECTABLE, True: []})

    def test_complete_download_is_installed(self):
        routes = {"/E2.list": response(b"game\n"),
                  "/game/i.nfo": response(b"E2=game.mpkg\nsha256=%s\n"
                                           % hashlib.sha256(PACKAGE).hexdigest().encode()),
                  "/game/game.mpkg": response(PACKAGE)}
        with RawServer(routes) as server:
            self.install(server.url)
            self.choose(server.url)
            self.assertEqual(self.confirm(), [hashlib.sha256(PACKAGE).hexdigest()])
            self.assertEqual(self.bundor.dump()["info"], INSTALLED)


if __name__ == "__main__":
    unittest.main()
