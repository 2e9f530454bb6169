# SPDX-License-Identifier: GPL-2.0-or-later
"""The README's screenshots: tools/screenshots.py still walks the program
through every screen it shows, and a browser through the demo's web page,
and writes each picture the README names. The pictures are not compared
with the ones in doc/."""

import os
import re
import sys
import tempfile
import unittest

from bundor_remote import build_dir
from pngfiles import Picture

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, "tools"))

import screenshots  # noqa: E402


class ScreenshotsTest(unittest.TestCase):
    def test_tour_writes_every_screenshot_of_the_readme(self):
        with open(os.path.join(TOP, "README.md"), encoding="utf-8") as readme:
            named = re.findall(r"\]\(doc/([^)]+\.png)\)", readme.read())
        self.assertTrue(named, "the README shows no screenshot")
        with tempfile.TemporaryDirectory(prefix="bundor-shots-test-") as doc:
            taken = screenshots.take(doc, build_dir())
            self.assertEqual(sorted(os.path.relpath(path, doc) for path in taken), sorted(named))
            for path in taken:
                with self.subTest(path=os.path.basename(path)):
                    picture = Picture.load(path)
                    self.assertEqual((picture.width, picture.height),
                                     screenshots.SITE_SIZE if path.endswith("site.png")
                                     else (240, 320))


if __name__ == "__main__":
    unittest.main()
