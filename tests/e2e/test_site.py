# SPDX-License-Identifier: GPL-2.0-or-later
"""bundor-repo html's web pages as a real browser shows them (Chromium,
headless, tests/e2e/headless.py): the demo's index, folder and package
pages read from the browser's own DOM against the tree's files, every link
of every page followed, the layout at a phone's width and a desktop's, a
screenshot; and a tree whose names and descriptions hold markup, quotes,
ampersands and Cyrillic shows them as text and runs no script."""

import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

import headless
from bundor_remote import repo_tool
from pngfiles import Picture

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), os.pardir, os.pardir))
TOOL = repo_tool()
URL = "http://127.0.0.1:8080/demo"

WORK = None
DEMO = None  # the demo tree, signed, with its pages


def setUpModule():
    global WORK, DEMO
    headless.chromium()
    WORK = tempfile.mkdtemp(prefix="bundor-site-")
    DEMO = os.path.join(WORK, "demo")
    subprocess.run([sys.executable, os.path.join(SOURCE, "demo", "make-repo.py"), DEMO,
                    "--sign", subprocess.list2cmdline(TOOL), "--url", URL + "/"],
                   check=True, stdout=subprocess.DEVNULL)


def tearDownModule():
    shutil.rmtree(WORK, ignore_errors=True)


def info_value(path, key):
    """The value of key in the i.nfo at path ("key=value", "key = value")."""
    with open(path, encoding="utf-8") as file:
        match = re.search(rf"(?m)^{re.escape(key)}(?: = |=)(.*)$", file.read())
    return match[1] if match else None


def png_size(path):
    with open(path, "rb") as file:
        return struct.unpack(">II", file.read(24)[16:24])


class SiteCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = headless.Browser(360, 640)
        cls.addClassCleanup(cls.browser.close)

    def open(self, root, path):
        self.browser.open("file://" + urllib.parse.quote(os.path.join(root, path)))

    def texts(self, selector):
        return self.browser.evaluate(
            f"[...document.querySelectorAll({selector!r})].map(e => e.textContent)")

    def local(self, root, url):
        """The file a link of a page below root leads to; fails if it leaves the tree."""
        prefix = "file://" + urllib.parse.quote(root) + "/"
        self.assertTrue(url.startswith(prefix), url)
        path = urllib.parse.unquote(url[len(prefix):].split("#")[0])
        self.assertTrue(os.path.isfile(os.path.join(root, path)), url)
        return path

    def crawl(self, root):
        """Follows every link of every page from the index: the pages reached."""
        pages, queue = set(), ["index.html"]
        while queue:
            page = queue.pop()
            if page in pages:
                continue
            pages.add(page)
            self.open(root, page)
            targets = self.browser.evaluate(
                "[...document.querySelectorAll('a[href]')].map(a => a.href)"
                ".concat([...document.images].map(i => i.src))")
            for url in targets:
                with self.subTest(page=page, link=url):
                    path = self.local(root, url)
                    if path.endswith(".html"):
                        queue.append(path)
            # One column at a phone's width: nothing reaches past the screen's side.
            self.assertLessEqual(self.browser.evaluate("document.documentElement.scrollWidth"),
                                 360, page)
        return pages


class DemoSite(SiteCase):
    def test_index_names_the_folders_the_key_and_the_line(self):
        self.open(DEMO, "index.html")
        self.assertEqual(self.browser.evaluate("document.title"), "demo")
        self.assertEqual(self.texts("ul.folders a"), ["games", "tools", "themes"])
        self.assertEqual(self.texts("ul.folders li")[3], "archive (no listing)")
        with open(os.path.join(DEMO, "E2.pub"), encoding="ascii") as pub:
            comment, key = pub.read().splitlines()
        self.assertEqual(self.texts("code.key-id"), [comment.split()[-1]])
        self.assertEqual(self.texts("pre.server-line"), [f"{URL} key={key}"])
        with open(os.path.join(DEMO, "E2.root"), encoding="utf-8") as root:
            expires = re.search(r"(?m)^expires=(.*)$", root.read())[1]
        self.assertEqual(self.browser.evaluate("document.querySelector('time').dateTime"),
                         expires)
        self.assertEqual(self.local(DEMO, self.browser.evaluate(
            "document.querySelector('a.public-key').href")), "E2.pub")

    def test_folder_lists_its_packages_with_versions_and_sizes(self):
        self.open(DEMO, "games/index.html")
        self.assertEqual(self.texts("nav a"), ["demo"])
        self.assertEqual(self.texts("ul.folders a"), ["arcade", "puzzle"])
        self.assertEqual(self.texts("ul.packages a"), ["chess", "solitaire"])
        for kind, key in (("version", "version"), ("size", "size"), ("languages", "lng")):
            with self.subTest(kind):
                self.assertEqual(self.texts(f"ul.packages .{kind}"),
                                 [info_value(os.path.join(DEMO, "games", name, "i.nfo"), key)
                                  for name in ("chess", "solitaire")])
        self.assertTrue(self.texts("ul.packages .summary")[0].startswith(
            "Chess against the phone"))

    def test_package_page_shows_its_description_screenshots_and_file(self):
        self.open(DEMO, "games/chess/index.html")
        descriptions = self.texts("div.description")
        self.assertTrue(descriptions[0].startswith("Chess against the phone"), descriptions)
        self.assertTrue(descriptions[1].startswith("Шахматы против телефона"), descriptions)
        images = self.browser.evaluate(
            "[...document.images].map(i => [i.src, i.complete, i.naturalWidth, i.naturalHeight,"
            " i.width, i.height])")
        shots = sorted(os.listdir(os.path.join(DEMO, "games", "chess", "screens")))
        self.assertEqual(len(images), len([name for name in shots if name.endswith(".png")]))
        for src, complete, *sizes in images:
            with self.subTest(src):
                path = self.local(DEMO, src)
                self.assertTrue(complete)
                natural = png_size(os.path.join(DEMO, path))
                self.assertEqual(tuple(sizes[:2]), natural)
                # The page says each picture's size before it loads.
                self.assertEqual(self.browser.evaluate(
                    f"[document.querySelector('img[src$=\"{os.path.basename(path)}\"]')"
                    ".getAttribute('width'), document.querySelector("
                    f"'img[src$=\"{os.path.basename(path)}\"]').getAttribute('height')]"),
                    [str(size) for size in natural])
        package = self.local(DEMO, self.browser.evaluate("document.querySelector('a.package').href"))
        with open(os.path.join(DEMO, package), "rb") as file:
            data = file.read()
        self.assertEqual(self.texts(".download .bytes"), [str(len(data))])
        self.assertEqual(self.texts(".download .sha256"), [hashlib.sha256(data).hexdigest()])

    def test_every_link_resolves_inside_the_tree(self):
        written = {os.path.relpath(os.path.join(folder, "index.html"), DEMO)
                   for folder, _, files in os.walk(DEMO) if "index.html" in files}
        self.assertEqual(self.crawl(DEMO), written)
        self.assertEqual(len(written), 20)  # the root, 6 folders, 13 packages

    def test_screenshot_at_a_phone_and_a_desktop_width(self):
        for width, height in ((360, 640), (1280, 800)):
            with self.subTest(width=width):
                self.browser.resize(width, height)
                self.addCleanup(self.browser.resize, 360, 640)
                self.open(DEMO, "index.html")
                shot = Picture(self.browser.screenshot())
                self.assertEqual((shot.width, shot.height), (width, height))
                # Text on a white page, in one column no wider than the screen
                # (and no wider than reads well on a desktop's).
                column = self.browser.evaluate(
                    "document.body.getBoundingClientRect().width")
                self.assertLessEqual(column, min(width, 800))
                inked = sum(1 for y in range(0, height, 4) for x in range(0, width, 4)
                            if sum(shot.pixel(x, y)) < 3 * 128)
                self.assertGreater(inked, 50)
                self.assertEqual(shot.pixel(width - 1, height - 1), (255, 255, 255))


class HostileSite(SiteCase):
    """Names and descriptions from package authors, holding what a page must not
    take as its own: markup, quotes, ampersands, and text in Cyrillic."""

    FOLDER = 'Игры&<i>"'
    PACKAGE = '"Q&A"<script>alert(1)<'
    DESCRIPTION = ('<script>window.pwned = 1</script><img src=x onerror="window.pwned = 2">'
                   '<b>Шахматы</b> & "кавычки" &lt;script&gt; <a href="javascript:1">ссылка</a>'
                   '</div></body><b>не закрыто')

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.root = os.path.join(WORK, "hostile")
        package = os.path.join(cls.root, cls.FOLDER, cls.PACKAGE)
        os.makedirs(package)
        with open(os.path.join(package, "p.pkg"), "wb") as file:
            file.write(b"package")
        with open(os.path.join(package, "i.nfo"), "w", encoding="utf-8") as file:
            file.write(f"info={cls.DESCRIPTION}\nversion=1.0 <b>&\nsize=\"1\" Kb\n"
                       f"lng=Русский & <English>\nE2=p.pkg\n")
        for command in ("index", "add-hashes", "html"):
            subprocess.run([*TOOL, command, cls.root], check=True, stdout=subprocess.DEVNULL)

    def test_names_and_descriptions_show_as_text_and_run_no_script(self):
        pages = self.crawl(self.root)
        self.assertEqual(len(pages), 3)
        self.open(self.root, "index.html")
        self.assertEqual(self.texts("ul.folders a"), [self.FOLDER])
        self.open(self.root, os.path.join(self.FOLDER, "index.html"))
        self.assertEqual(self.browser.evaluate("document.title"), self.FOLDER)
        self.assertEqual(self.texts("ul.packages a"), [self.PACKAGE])
        self.assertEqual(self.texts("ul.packages .version"), ["1.0 <b>&"])
        # The script's text stays text, as on the phone; the summary ends where a block does.
        self.assertEqual(self.texts("ul.packages .summary"),
                         ['window.pwned = 1Шахматы & "кавычки" <script> ссылка'])
        self.open(self.root, os.path.join(self.FOLDER, self.PACKAGE, "index.html"))
        self.assertEqual(self.texts("h1"), [self.PACKAGE])
        self.assertEqual(self.texts("nav a"), ["hostile", self.FOLDER])
        self.assertEqual(self.texts("dd"), ["1.0 <b>&", '"1" Kb', "Русский & <English>"])
        self.assertEqual(self.texts("div.description"),
                         ['window.pwned = 1Шахматы & "кавычки" <script> ссылкане закрыто'])
        # Only the formatting stays; what is left open is closed inside the description.
        self.assertEqual(self.browser.evaluate(
            "[...document.querySelectorAll('div.description *')].map(e => e.localName)"),
            ["b", "b"])
        self.assertEqual(self.browser.evaluate(
            "getComputedStyle(document.querySelector('footer')).fontWeight"), "400")
        self.assertEqual(self.texts("a.package"), ["p.pkg"])
        for page in pages:
            with self.subTest(page):
                self.open(self.root, page)
                self.assertEqual(self.browser.evaluate(
                    "[document.scripts.length, typeof window.pwned,"
                    " [...document.querySelectorAll('*')].some(e => [...e.attributes].some("
                    "a => a.name.startsWith('on') || a.value.startsWith('javascript:')))]"),
                    [0, "undefined", False])


if __name__ == "__main__":
    unittest.main()
