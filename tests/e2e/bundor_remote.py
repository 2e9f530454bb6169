# SPDX-License-Identifier: GPL-2.0-or-later
"""End-to-end testing of Bundor: the installed program driven through its
-remote channel, and package servers on loopback for it to browse.

    with HttpServer(root) as server, Bundor() as bundor:
        bundor.write("server.ini", server.url + "\\n")
        bundor.start()
        bundor.key("select")
        screen = bundor.dump()
        status = bundor.close()

While the program is busy (a download runs), plain commands wait; watch and
steer it with the urgent ones, which are answered at once:

        bundor.post("key select")        # starts a download; its "ok" comes after it
        bundor.until(lambda screen: "progress" in screen)   # the download runs
        progress = bundor.progress()     # {"received": N, "total": N or None}
        bundor.urgent("key back")        # cancels it
        bundor.reply()                   # "ok" of "key select"

The build is found through the environment variable BUNDOR_BUILD_DIR. Every
Bundor object installs the program into a fresh program directory of its own.
A build for another processor runs through BUNDOR_LAUNCHER, the command put
before each of its programs (e.g. "qemu-arm-static -L SYSROOT"), and
BUNDOR_TIME_FACTOR stretches the reply timeout for an emulator's pace.
"""

import atexit
import errno
import functools
import hashlib
import json
import os
import queue
import re
import shlex
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import types
import unittest
import urllib.parse

# How much slower than this machine the programs run (an emulator's pace).
TIME_FACTOR = float(os.environ.get("BUNDOR_TIME_FACTOR", "1"))
# Seconds to wait for one reply; commands that fetch or install take a while.
REPLY_TIMEOUT = 60 * TIME_FACTOR


def _menu_entries():
    """The options menus' entry ids as the program names them (src/menuEntries.h):
    one namespace a menu, e.g. MainMenu.Find."""
    header = os.path.join(os.path.dirname(__file__), "..", "..", "src", "menuEntries.h")
    with open(header, encoding="utf-8") as file:
        text = file.read()
    menus = {}
    for menu, body in re.findall(r"namespace (\w+) \{.*?enum Entry : int \{(.*?)\};", text, re.S):
        menus[menu] = types.SimpleNamespace(
            **{name: int(value) for name, value in re.findall(r"(\w+) = (\d+),", body)})
    return menus


_MENUS = _menu_entries()
MainMenu = _MENUS["MainMenu"]
PageMenu = _MENUS["PageMenu"]
DownloadMenu = _MENUS["DownloadMenu"]


class RemoteError(AssertionError):
    """The program did not answer as expected; the message ends with its stderr."""


@functools.lru_cache(maxsize=None)
def runtime_dir():
    """A runtime directory of this process's own, only its user can enter (as
    a desktop session gives one; Qt warns without it), removed at exit."""
    path = tempfile.mkdtemp(prefix="bundor-runtime-")
    atexit.register(shutil.rmtree, path, True)
    return path


def build_dir():
    path = os.environ.get("BUNDOR_BUILD_DIR")
    if not path:
        raise RemoteError("BUNDOR_BUILD_DIR is not set; point it at the build directory")
    if not os.path.isfile(os.path.join(path, "src", "Bundor")):
        raise RemoteError(f"{path}/src/Bundor does not exist; build the program first")
    return path


def launcher():
    """What starts a program of the build before its path: nothing, or an emulator."""
    return shlex.split(os.environ.get("BUNDOR_LAUNCHER", ""))


def repo_tool():
    """The command line that runs the build's bundor-repo."""
    return launcher() + [os.path.join(build_dir(), "src", "repo", "bundor-repo")]


def mount_tmpfs(folder, size):
    """Mounts a tmpfs of size bytes on folder. Where no tmpfs can be mounted
    (not root) the test is skipped, but under CI (CI=true), which runs as
    root, that fails. The caller unmounts it (umount -l)."""
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", folder],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if mounted.returncode != 0:
        message = "cannot mount a tmpfs: " + mounted.stdout.strip()
        if os.environ.get("CI") == "true":
            raise RemoteError(message)
        raise unittest.SkipTest(message)


def fill_disk(folder):
    """Fills the file system of folder to its last page with a file "filler"."""
    filler = os.open(os.path.join(folder, "filler"), os.O_WRONLY | os.O_CREAT | os.O_APPEND)
    try:
        while True:
            os.write(filler, bytes(4096))
    except OSError as error:
        if error.errno != errno.ENOSPC:
            raise
    finally:
        os.close(filler)


class Bundor:
    """One installed program directory and, once started, one running program."""

    def __init__(self, install=True):
        """install=False leaves the program directory to whatever installs
        the program there (the demo's script)."""
        self.base = tempfile.mkdtemp(prefix="bundor-e2e-")
        self.dir = os.path.join(self.base, "prog")
        self.log_path = os.path.join(self.base, "stderr.log")
        self.process = None
        # "xcb" with DISPLAY in the environment for a real window.
        self.platform = "offscreen"
        self._log = None
        self._replies = None
        self._urgent_replies = None
        self._mounted = False
        if not install:
            return
        try:
            installed = subprocess.run(
                ["cmake", "--install", build_dir(), "--prefix", self.dir],
                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if installed.returncode != 0:
                raise RemoteError("cmake --install failed:\n" + installed.stdout)
        except BaseException:
            shutil.rmtree(self.base, ignore_errors=True)
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def path(self, name):
        """The path of a file relative to the program directory."""
        return os.path.join(self.dir, name)

    def write(self, name, content):
        """Writes a file of the program directory (str as UTF-8, or bytes)."""
        path = self.path(name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        data = content.encode("utf-8") if isinstance(content, str) else content
        with open(path, "wb") as file:
            file.write(data)

    def remove(self, name):
        """Removes a file of the program directory, if there is one."""
        try:
            os.remove(self.path(name))
        except FileNotFoundError:
            pass

    def put_on_tmpfs(self):
        """Moves the program directory onto a tmpfs of its own, a MiB larger
        than what is installed, its cache linked to one beside it: fill_disk()
        then leaves no room for the state files while fetches still land.
        Where no tmpfs can be mounted (not root) the test is skipped, but
        under CI (CI=true), which runs as root, that fails."""
        assert self.process is None, "already started"
        installed = self.dir + ".installed"
        os.rename(self.dir, installed)
        os.mkdir(self.dir)
        size = sum(os.path.getsize(os.path.join(folder, name))
                   for folder, _, names in os.walk(installed) for name in names) + (1 << 20)
        try:
            mount_tmpfs(self.dir, size)
        except unittest.SkipTest:
            os.rmdir(self.dir)
            os.rename(installed, self.dir)
            raise
        self._mounted = True
        shutil.copytree(installed, self.dir, symlinks=True, dirs_exist_ok=True)
        shutil.rmtree(installed)
        cache = os.path.join(self.base, "cache")
        os.mkdir(cache)
        os.symlink(cache, self.path("cache"))

    def fill_disk(self):
        """Fills the tmpfs of put_on_tmpfs() to its last page."""
        assert self._mounted, "not on a tmpfs"
        fill_disk(self.dir)

    def command(self, *args, by_name=False):
        program = "Bundor" if by_name else self.path("Bundor")
        return [*launcher(), program, "-platform", self.platform, "-remote", *args]

    @staticmethod
    def environment(env):
        """The program's environment: English texts whatever the desktop's
        language and a private runtime directory, unless env says otherwise."""
        return {**os.environ, "LC_ALL": "C.UTF-8", "XDG_RUNTIME_DIR": runtime_dir(),
                **(env or {})}

    def start(self, *args, env=None, cwd=None, by_name=False):
        """Starts the program; args go on its command line after -remote, env
        adds to or overrides the environment. cwd is its working directory (the
        program directory unless given); by_name starts it as plain "Bundor",
        found on PATH, with the program directory put first on it."""
        assert self.process is None, "already started"
        if by_name:
            env = {"PATH": self.dir + os.pathsep + os.environ.get("PATH", ""), **(env or {})}
        self._log = open(self.log_path, "ab")
        self.process = subprocess.Popen(
            self.command(*args, by_name=by_name), cwd=cwd or self.dir, env=self.environment(env),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self._log)
        self._replies = queue.Queue()
        self._urgent_replies = queue.Queue()
        threading.Thread(target=self._read_replies,
                         args=(self.process.stdout, self._replies, self._urgent_replies),
                         daemon=True).start()

    @staticmethod
    def _read_replies(stream, replies, urgent_replies):
        # An urgent command's reply is marked with a leading "!": it may pass
        # the reply of a plain command that waits for the program's work.
        for line in stream:
            reply = line.decode("utf-8").rstrip("\n")
            if reply.startswith("!"):
                urgent_replies.put(reply[1:])
            else:
                replies.put(reply)
        replies.put(None)
        urgent_replies.put(None)

    def stderr(self):
        """What the program has written to standard error so far."""
        if self._log:
            self._log.flush()
        try:
            with open(self.log_path, "rb") as file:
                return file.read().decode("utf-8", "replace")
        except FileNotFoundError:
            return ""

    def _fail(self, message):
        tail = "\n".join(self.stderr().splitlines()[-40:])
        raise RemoteError(f"{message}\n--- stderr of Bundor (last lines) ---\n{tail}")

    def post(self, command):
        """Sends one command line without waiting for its reply; reply() takes it."""
        assert self.process is not None, "not started"
        try:
            self.process.stdin.write(command.encode("utf-8") + b"\n")
            self.process.stdin.flush()
        except (BrokenPipeError, ValueError):
            self._fail(f"cannot send {command!r}: the program has ended")

    def _take(self, replies, command, timeout):
        try:
            reply = replies.get(timeout=timeout)
        except queue.Empty:
            self._fail(f"no reply to {command!r} within {timeout} s")
        if reply is None:
            replies.put(None)
            self._fail(f"the program ended (status {self.process.wait()}) "
                       f"without answering {command!r}")
        return reply

    def reply(self, timeout=REPLY_TIMEOUT):
        """The reply line of the oldest plain command posted and not answered yet."""
        return self._take(self._replies, "the posted command", timeout)

    def send(self, command, timeout=REPLY_TIMEOUT):
        """Sends one plain command line and returns its reply line."""
        self.post(command)
        return self._take(self._replies, command, timeout)

    def urgent(self, command, timeout=REPLY_TIMEOUT):
        """Sends command with a leading "!", so that it is carried out even while
        the program is busy, and returns its reply line (without the "!")."""
        self.post("!" + command)
        return self._take(self._urgent_replies, "!" + command, timeout)

    def urgent_reply(self, timeout=REPLY_TIMEOUT):
        """The reply line (without the "!") of the oldest urgent command posted and not answered."""
        return self._take(self._urgent_replies, "the posted urgent command", timeout)

    def answered(self):
        """Whether a plain reply has come that reply() has not taken yet."""
        return not self._replies.empty()

    def urgent_dump(self):
        """The screen state as a dict, even while the program is busy."""
        reply = self.urgent("dump")
        try:
            return json.loads(reply)
        except ValueError:
            self._fail(f"!dump answered {reply!r}")

    def progress(self):
        """While the program is busy, {"received": N, "total": N or None}; else None."""
        return self.urgent_dump().get("progress")

    def until(self, condition, timeout=REPLY_TIMEOUT):
        """Polls the screen with urgent dumps, so also while the program is busy,
        until condition(screen) holds; that screen."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.urgent_dump()
            if condition(screen):
                return screen
            if time.monotonic() > deadline:
                self._fail(f"the screen did not get there within {timeout} s: {screen}")
            self.urgent("wait 20")

    def _expect_ok(self, command, timeout):
        reply = self.send(command, timeout)
        if reply != "ok":
            self._fail(f"{command!r} answered {reply!r}")

    def key(self, *names, timeout=REPLY_TIMEOUT):
        """Presses and releases the keys in turn (up, select, soft1, back, 0x1030, ...)."""
        for name in names:
            self._expect_ok(f"key {name}", timeout)

    def wait(self, ms):
        """Lets the program run for ms milliseconds."""
        self._expect_ok(f"wait {ms}", REPLY_TIMEOUT + ms / 1000)

    def dump(self):
        """The screen state as a dict."""
        reply = self.send("dump")
        try:
            return json.loads(reply)
        except ValueError:
            self._fail(f"dump answered {reply!r}")

    def choose_menu(self, entry):
        """Opens the screen's options menu and chooses the entry with id entry
        (MainMenu.Find, PageMenu.Cancel, ...)."""
        self.key("soft1")
        while self.dump()["menu"]["current"] != entry:
            self.key("down")
        self.key("select")

    def shot(self, path):
        """Asks for a PNG of the display at path; the reply ("ok" or "error ...")."""
        return self.send(f"shot {path}")

    def exit_status(self, timeout=REPLY_TIMEOUT):
        """Waits for the program to end by itself, as after its quit action."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            self._fail(f"the program did not end within {timeout} s")

    def close(self, timeout=REPLY_TIMEOUT):
        """Ends the input, which quits the program; its exit status."""
        try:
            self.process.stdin.close()
        except BrokenPipeError:
            pass
        return self.exit_status(timeout)

    def kill(self):
        """Kills the program (SIGKILL) and waits for its end; start() runs it again."""
        self.process.kill()
        self.process.wait()
        self.process.stdout.close()
        self.process.stdin.close()
        self.process = None
        self._log.close()
        self._log = None

    def restart(self, *args, env=None):
        """Quits the program by ending its input and starts it again on the
        same program directory; the exit status it ended with."""
        status = self.close()
        self.process.stdout.close()
        self.process = None
        self._log.close()
        self._log = None
        self.start(*args, env=env)
        return status

    def session(self, commands, env=None, timeout=REPLY_TIMEOUT):
        """Runs the program once on the given command lines as its whole input,
        as a shell pipe would; (exit status, reply lines)."""
        with open(self.log_path, "ab") as log:
            try:
                ran = subprocess.run(self.command(), cwd=self.dir, env=self.environment(env),
                                     stderr=log, timeout=timeout,
                                     input="".join(c + "\n" for c in commands).encode("utf-8"),
                                     stdout=subprocess.PIPE)
            except subprocess.TimeoutExpired:
                self._fail(f"the session did not end within {timeout} s")
        return ran.returncode, ran.stdout.decode("utf-8").splitlines()

    def stop(self):
        """Kills the program if it still runs and removes the program directory."""
        if self.process is not None:
            if self.process.poll() is None:
                self.process.kill()
            self.process.wait()
            for stream in (self.process.stdin, self.process.stdout):
                try:
                    stream.close()
                except OSError:
                    pass
            self.process = None
        if self._log:
            self._log.close()
            self._log = None
        if self._mounted:
            subprocess.run(["umount", "-l", self.dir], check=True)
            self._mounted = False
        shutil.rmtree(self.base, ignore_errors=True)


PLAIN = frozenset("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/")


def stand_in(path):
    """The path below the cache under which Bundor hands the file at path
    to a command (ServerLayout::plainStandIn): path itself when plain, else
    ".plain/" + the SHA-256 of its normal path, with a plain extension kept."""
    if all(c in PLAIN for c in path):
        return path
    parts = [part for part in path.split("/") if part]
    normal = (None if path.endswith("/") or not parts or "." in parts or ".." in parts
              else "/".join(parts))
    digest = hashlib.sha256((path if normal is None else normal).encode()).hexdigest()
    name = path.split("/")[-1]
    dot = name.rfind(".")
    extension = name[dot + 1:] if dot > 0 else ""
    plain = 0 < len(extension) <= 8 and all(c.isascii() and c.isalnum() for c in extension)
    return ".plain/" + digest + ("." + extension if plain else "")


def server_url(base, path):
    """The URL Bundor asks for: every name percent-encoded, over HTTP and FTP
    alike, and no empty path segment."""
    scheme, rest = base.split("://", 1)
    host, _, base_path = rest.partition("/")
    path = re.sub("/+", "/", f"/{base_path}/" + urllib.parse.quote(path, safe="/"))
    return f"{scheme}://{host}{path}"


def free_port():
    """A TCP port on 127.0.0.1 that nothing listens on right now."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class _Server:
    """A server process on a free loopback port, serving root, as a context manager."""

    scheme = None
    START_TIMEOUT = 15

    def __init__(self, root):
        self.root = os.path.abspath(root)
        self.port = None
        self.process = None
        self.output = None

    @property
    def url(self):
        """The base URL, without a trailing "/"."""
        return f"{self.scheme}://127.0.0.1:{self.port}"

    def command(self):
        raise NotImplementedError

    def __enter__(self):
        self.port = free_port()
        # A file, not a pipe: a server that logs every request would fill a pipe and stall.
        self.output = tempfile.TemporaryFile()
        self.process = subprocess.Popen(self.command(), stdin=subprocess.DEVNULL,
                                        stdout=self.output, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + self.START_TIMEOUT
        while not self._accepts():
            if self.process.poll() is not None or time.monotonic() > deadline:
                output = self._stop()
                raise RuntimeError(f"{self.command()} did not start listening:\n{output}")
            time.sleep(0.05)
        return self

    def __exit__(self, *exc):
        self._stop()

    def _accepts(self):
        try:
            with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                return True
        except OSError:
            return False

    def _stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.output.seek(0)
        output = self.output.read().decode("utf-8", "replace")
        self.output.close()
        return output


class HttpServer(_Server):
    """busybox httpd serving root at http://127.0.0.1:PORT."""

    scheme = "http"

    def command(self):
        return ["busybox", "httpd", "-f", "-p", f"127.0.0.1:{self.port}", "-h", self.root]


class FtpServer(_Server):
    """An anonymous read-only FTP server (pyftpdlib) serving root at ftp://127.0.0.1:PORT."""

    scheme = "ftp"

    def command(self):
        return [sys.executable, "-m", "pyftpdlib", "-i", "127.0.0.1",
                "-p", str(self.port), "-d", self.root]
