# SPDX-License-Identifier: GPL-2.0-or-later
"""URLs as a server wants them: no empty path segment in any URL Bundor
hands to the fetch command, whether the server line ends with "/" or not,
shown through a server of the tests' own that answers 404 to "//" as an
object store does, and through a real S3-compatible one; browsed and
installed from, signed and unsigned."""

import shutil
import tempfile
import unittest

import test_trust as trust
from bucketserver import BucketServer
from bundor_remote import HttpServer
from tamperproxy import TamperProxy
from test_trust import DEMO_KEY, DEMO_PUB, INSTALLED, TrustCase


def setUpModule():
    trust.WORK = tempfile.mkdtemp(prefix="bundor-urls-")


def tearDownModule():
    shutil.rmtree(trust.WORK, ignore_errors=True)


class NoEmptySegment(TrustCase):
    def test_browsed_and_installed_through_a_server_refusing_double_slashes(self):
        root = trust.make_tree("strict", "--key", DEMO_KEY, hashes=True)
        with HttpServer(root) as server, TamperProxy(server.url) as proxy:
            proxy.refuses_empty_segments = True
            for keys in ((DEMO_PUB,), ()):
                for line in (proxy.url, proxy.url + "/"):
                    with self.subTest(signed=bool(keys), line=line):
                        self.start(line, keys=keys)
                        page = self.install_chess(line)
                        self.assertEqual(page["info"], INSTALLED)
                        self.assertTrue(self.cached("games/list"))
                        self.bundor.stop()

    def test_browsed_and_installed_from_a_bucket(self):
        tree = trust.make_tree("bucket", "--key", DEMO_KEY, hashes=True)
        with BucketServer(tree) as server:
            for line in (server.url, server.url + "/"):
                with self.subTest(line=line):
                    self.start(line)
                    self.assertIn("<hr>Signed: demo<br>", self.open_chess(line)["labels"][1])
                    self.bundor.key("soft2")
                    self.assertEqual(self.bundor.dump()["info"], INSTALLED)
                    self.assertInstalled(tree)
                    self.bundor.stop()


if __name__ == "__main__":
    unittest.main()
