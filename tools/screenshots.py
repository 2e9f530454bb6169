#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Takes the README's screenshots, doc/*.png, from the real program: Bundor
built and installed as usual, driven through -remote on the demo repository,
which is served on 127.0.0.1 over HTTP and FTP; and the demo's web page
(bundor-repo html) as headless Chromium shows it at a phone's width.

    tools/screenshots.py        (BUILD_DIR chooses the build directory)

The end-to-end suite runs the same tour into a temporary directory
(tests/e2e/test_screenshots.py), so a change of the screens that breaks it
shows there.
"""

import argparse
import os
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TOP, "tests", "e2e"))

import headless  # noqa: E402
from bundor_remote import Bundor, FtpServer, HttpServer, free_port  # noqa: E402


class TourError(RuntimeError):
    """The program did not show what the tour expected."""


# A notice stays this long before the path text comes back (the longest, "Sucess").
NOTICE_MS = 1600


class Tour:
    """Walks Bundor through its screens and photographs them."""

    def __init__(self, bundor, doc, servers):
        self.bundor = bundor
        self.doc = doc
        self.servers = servers
        self.taken = []

    def expect(self, check, what):
        screen = self.bundor.dump()
        if not check(screen):
            raise TourError(f"expected {what}, the screen is {screen}")
        return screen

    def shot(self, name):
        path = os.path.join(self.doc, name)
        reply = self.bundor.shot(path)
        if reply != "ok":
            raise TourError(f"{name}: {reply}")
        self.taken.append(path)

    def choose(self, text):
        """Moves the list's cursor onto the item with this text and selects it."""
        def texts(screen):
            return [item["text"] for item in screen.get("list", {}).get("items", [])]

        screen = self.expect(lambda s: text in texts(s), f"a list with {text!r}")
        moves = texts(screen).index(text) - max(0, screen["list"]["current"])
        self.bundor.key(*["down" if moves > 0 else "up"] * abs(moves), "select")

    def settle(self):
        self.bundor.wait(NOTICE_MS)

    def run(self):
        self.expect(lambda s: len(s.get("list", {}).get("items", [])) == len(self.servers),
                    "the server list")
        self.shot("servers.png")

        self.choose(self.servers[0])
        self.choose("/games")
        self.settle()
        self.expect(lambda s: any(i["text"] == "//arcade" for i in s["list"]["items"]),
                    "the folder games")
        self.shot("folder.png")

        self.choose("//arcade")
        self.choose("asteroids")
        self.expect(lambda s: s["window"] == "iWidget", "the page of asteroids")
        self.shot("package.png")

        self.bundor.key("soft1", "select")
        self.expect(lambda s: s["window"] == "sWidget", "the screenshot viewer")
        self.shot("viewer.png")

        # Back out: close the viewer, cancel on the page, up to the root.
        self.bundor.key("soft2", "soft1", "down", "select")
        self.expect(lambda s: s["window"] == "mainWidget", "the main window")
        self.bundor.key("back", "back")
        self.settle()
        self.choose("/archive")
        self.expect(lambda s: any(e.get("text") == "Error of getting package list"
                                  for e in s.get("info", [])), "the missing listing's notice")
        self.shot("notice.png")


# The web page's shot: a phone-sized browser window.
SITE_SIZE = (360, 640)


def shoot_site(doc, repo, url, tool):
    """The demo's index page, written for url and served there, into doc/site.png."""
    subprocess.run([tool, "html", repo, "--url", url], check=True, stdout=subprocess.DEVNULL)
    path = os.path.join(doc, "site.png")
    with headless.Browser(*SITE_SIZE) as browser:
        browser.open(url + "/")
        if browser.evaluate("document.title") != "demo":
            raise TourError(f"{url}/ is no page of the demo")
        with open(path, "wb") as file:
            file.write(browser.screenshot())
    return path


def take(doc, build):
    """Takes the screenshots into the folder doc with the program built in
    build; the paths of the files written, in the order taken."""
    os.environ["BUNDOR_BUILD_DIR"] = build
    os.makedirs(doc, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="bundor-shots-") as work:
        repo = os.path.join(work, "repo")
        tool = os.path.join(build, "src", "repo", "bundor-repo")
        subprocess.run(["/usr/bin/python3", os.path.join(TOP, "demo", "make-repo.py"), repo,
                        "--sign", tool], check=True, stdout=subprocess.DEVNULL)
        with HttpServer(repo) as http, FtpServer(repo) as ftp, Bundor() as bundor:
            # As in the demo: Bundor trusts the demo key.
            with open(os.path.join(TOP, "demo", "demo.pub"), "rb") as key:
                bundor.write("keys/demo.pub", key.read())
            servers = [http.url, ftp.url, f"http://127.0.0.1:{free_port()}/nowhere"]
            bundor.write("server.ini", "".join(url + "\n" for url in servers))
            bundor.start()
            tour = Tour(bundor, doc, servers)
            tour.run()
            status = bundor.close()
            if status != 0:
                raise TourError(f"Bundor exited with status {status}")
            tour.taken.append(shoot_site(doc, repo, http.url, tool))
    return tour.taken


class Arguments(argparse.ArgumentParser):
    """What is wrong first, then the usage, as the other tools say it."""

    def error(self, message):
        self.exit(2, f"{self.prog}: {message}\n{self.format_usage()}")


def main():
    Arguments(prog="tools/screenshots.py",
              description="Takes the README's screenshots, doc/*.png, from Bundor built in "
                          "$BUILD_DIR (build/) on the demo repository.").parse_args()
    build = os.environ.get("BUILD_DIR", os.path.join(TOP, "build"))
    subprocess.run([os.path.join(TOP, "tools", "deps.sh"), "screenshots"], check=True)
    subprocess.run([os.path.join(TOP, "tools", "build.sh")], check=True,
                   env={**os.environ, "BUILD_DIR": build})
    try:
        taken = take(os.path.join(TOP, "doc"), build)
    except TourError as error:
        sys.exit(f"screenshots: {error}")
    for path in taken:
        print(f"screenshots: {os.path.relpath(path, TOP)}")


if __name__ == "__main__":
    main()
