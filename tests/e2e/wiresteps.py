# SPDX-License-Identifier: GPL-2.0-or-later
"""What each step of browsing costs on the air: requests and bytes (headers
included) that Bundor receives through a counting proxy (the tests') or
relay (the bench's), signed and unsigned, on the demo tree and on a tree
with a 1,000-package folder; and the visit of the 1k tree, again and again.

    rows = measure(tree_root, steps, [DEMO_PUB])   # [(step, requests, bytes, own)]
"""

import os
import shlex
import subprocess

import pngfiles
from bundor_remote import Bundor, HttpServer, MainMenu, repo_tool
from tamperproxy import TamperProxy

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), os.pardir, os.pardir))
DEMO = os.path.join(SOURCE, "demo")
DEMO_KEY = os.path.join(DEMO, "demo.key")
DEMO_PUB = os.path.join(DEMO, "demo.pub")
TOOL = repo_tool()
FIND_ID = 5
PAGE_CANCEL_ID = 1
# A GPRS link: a round trip a request, about 5 KB a second.
GPRS_ROUND_TRIP = 0.7
GPRS_BYTES_PER_SECOND = 5000


def sign(root):
    subprocess.run([*TOOL, "index", "--force", root], check=True, stdout=subprocess.DEVNULL)
    subprocess.run([*TOOL, "sign", "--force", root, "--name", "demo", "--key", DEMO_KEY],
                   check=True, stdout=subprocess.DEVNULL)


def demo_tree(root):
    """The demo repository at root, its pages hashed, indexed and signed."""
    subprocess.run(["/usr/bin/python3", os.path.join(DEMO, "make-repo.py"), root, "--hashes",
                    shlex.join(TOOL)], check=True,
                   stdout=subprocess.DEVNULL)
    sign(root)
    return root


# A package page of the size real ones have: some 700 bytes of description.
DESCRIPTION = ("A game for the phone, with <b>levels</b> and <i>high scores</i>, saved when a call "
               "comes in. ") * 6


def big_tree(root, packages=1000):
    """A root with a folder of so many packages and a small one, signed."""
    def write(path, text):
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as file:
            file.write(text)
    for n in range(packages):
        write(f"big/p{n:04}/i.nfo",
              f"info=Package {n}. {DESCRIPTION}\nversion=1.{n}\nE2=p{n:04}.pkg\n")
        write(f"big/p{n:04}/p{n:04}.pkg", "package\n")
    write("small/one/i.nfo", "info=The one package\nversion=1.0\nE2=one.pkg\n")
    write("small/one/one.pkg", "package\n")
    sign(root)
    return root


# The steps, as (name, what it does, the plain files it reads).
DEMO_STEPS = [
    ("first choice of the server", lambda b, url: b.choose(url), ["E2.list"]),
    ("open a folder", lambda b, url: b.choose("/games"), ["games/E2.list"]),
    ("package page", lambda b, url: b.choose("chess"), ["games/chess/i.nfo"]),
    ("a screenshot", lambda b, url: b.bundor.key("soft1", "select"),
     ["games/chess/screens/0.png"]),
    ("open a small folder", lambda b, url: (b.bundor.key("soft2"), b.menu(PAGE_CANCEL_ID),
                                            b.choose("//puzzle")), ["games/puzzle/E2.list"]),
    ("whole-server Find", lambda b, url: (b.choose(".."), b.choose(".."), b.menu(FIND_ID)),
     ["E2.idx"]),
]
BIG_STEPS = [
    ("first choice of the server", lambda b, url: b.choose(url), ["E2.list"]),
    ("open the 1k folder", lambda b, url: b.choose("/big"), ["big/E2.list"]),
    ("package page", lambda b, url: b.choose("p0500"), ["big/p0500/i.nfo"]),
    ("open a small folder", lambda b, url: (b.menu(PAGE_CANCEL_ID), b.choose(".."),
                                            b.choose("/small")), ["small/E2.list"]),
    ("whole-server Find", lambda b, url: (b.choose(".."), b.menu(FIND_ID)), ["E2.idx"]),
]


def return_tree(root, screenshot=None):
    """The 1k tree at root, p0500 with a screenshot (a plain one unless
    given), signed."""
    os.makedirs(f"{root}/big/p0500/screens")
    with open(f"{root}/big/p0500/screens/0.png", "wb") as file:
        file.write(screenshot or pngfiles.solid(240, 320, (10, 20, 30)))
    big_tree(root)
    with open(f"{root}/big/p0500/i.nfo", "a") as file:
        file.write("screens=1\n")
    sign(root)
    return root


def release(root, version):
    """p0300 of the 1k tree at root at version, indexed and signed again."""
    info = f"{root}/big/p0300/i.nfo"
    with open(info) as file:
        lines = [line if not line.startswith("version=") else f"version={version}\n"
                 for line in file]
    with open(info, "w") as file:
        file.writelines(lines)
    sign(root)


INSTALLED = [{"icon": "res/img/warning.png", "id": ""}, {"text": "Installed", "id": ""}]


def visit(driver, url, install=(), install_shown=False):
    """Choose, the 1k folder, p0500's page and its screenshot (after
    installing each of install), p0500 installed when install_shown,
    whole-server Find; back at the root."""
    driver.choose(url)
    driver.choose("/big")
    for name in install:
        driver.choose(name)
        driver.bundor.key("soft2")
        driver.bundor.until(lambda screen: screen["info"] == INSTALLED)
    driver.choose("p0500")
    driver.bundor.key("soft1", "select")
    if driver.bundor.dump()["window"] != "sWidget":
        raise AssertionError("the screenshot is not shown")
    driver.bundor.key("soft2")
    if install_shown:
        driver.bundor.key("soft2")
        driver.bundor.until(lambda screen: screen["info"] == INSTALLED)
    else:
        driver.menu(PAGE_CANCEL_ID)
    driver.choose("..")
    driver.menu(MainMenu.Find)
    driver.bundor.key("back")


VISITS = ("first", "again, nothing changed", "again, one other package changed")


def return_visits(root, keys, counter):
    """[(visit, requests, bytes)] of the visit on the return tree at root
    (p0500 installed) trusting keys, through counter (a proxy or relay in
    front of the server with requests and wire): the first, again after a
    restart, again after a restart once p0300 changed."""
    rows = []
    with HttpServer(root) as server, counter(server.url) as proxy:
        driver = Driver(proxy.url, keys)
        try:
            for name in VISITS:
                if name == VISITS[2]:
                    release(root, "2.0")
                if name != VISITS[0]:
                    driver.bundor.restart()
                requests, wire = len(proxy.requests), proxy.wire
                visit(driver, proxy.url, install_shown=True)
                rows.append((name, len(proxy.requests) - requests, proxy.wire - wire))
        finally:
            driver.stop()
    return rows


class Driver:
    """Bundor with a key list (none: every server unsigned) and one server."""

    def __init__(self, url, keys):
        self.bundor = Bundor()
        self.bundor.write("Bundor.cfg", "[Setting]\nInstallerLine = true %1\nLanguage = en\n")
        self.bundor.write("server.ini", url + "\n")
        for pub in keys:
            with open(pub, "rb") as file:
                self.bundor.write("keys/" + os.path.basename(pub), file.read())
        self.bundor.start()

    def choose(self, text):
        screen = self.bundor.dump()
        texts = [entry["text"] for entry in screen["list"]["items"]]
        if text not in texts:
            raise AssertionError(f"{text!r} not in {texts}")
        steps = texts.index(text) - screen["list"]["current"]
        self.bundor.key(*["down" if steps > 0 else "up"] * abs(steps))
        self.bundor.key("select")

    def menu(self, entry):
        self.bundor.key("soft1")
        while self.bundor.dump()["menu"]["current"] != entry:
            self.bundor.key("down")
        self.bundor.key("select")

    def stop(self):
        self.bundor.stop()


def measure(root, steps, keys, counter=TamperProxy):
    """[(step, requests, bytes, the files' own bytes)] of browsing root's
    tree through steps, trusting keys, counted by counter."""
    rows = []
    with HttpServer(root) as server, counter(server.url) as proxy:
        driver = Driver(proxy.url, keys)
        try:
            for name, step, files in steps:
                requests, wire = len(proxy.requests), proxy.wire
                step(driver, proxy.url)
                driver.bundor.dump()
                own = sum(os.path.getsize(os.path.join(root, f)) for f in files)
                rows.append((name, len(proxy.requests) - requests, proxy.wire - wire, own))
        finally:
            driver.stop()
    return rows


def gprs_seconds(requests, wire):
    return requests * GPRS_ROUND_TRIP + wire / GPRS_BYTES_PER_SECOND
