# SPDX-License-Identifier: GPL-2.0-or-later
"""Each step on the air through a counting proxy: on a signed server as many
requests as on an unsigned one once the server is chosen, and choosing it at
most one more (none more than a phone without keys would ask for); the
bytes of a step near those of the unsigned one."""

import os
import shutil
import tempfile
import unittest

from bundor_remote import HttpServer, MainMenu
from tamperproxy import TamperProxy, flip
from wiresteps import (BIG_STEPS, DEMO_PUB, DEMO_STEPS, INSTALLED, Driver, big_tree, demo_tree,
                       measure, release, return_tree, visit)

ABOUT_ID = 3


class Wire(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="bundor-wire-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def check(self, root, steps, byte_ratio):
        signed = measure(root, steps, [DEMO_PUB])
        unsigned = measure(root, steps, [])
        for (name, requests, wire, _), (_, plain_requests, plain_wire, _) in zip(signed,
                                                                                   unsigned):
            with self.subTest(name):
                if name == "first choice of the server":
                    self.assertLessEqual(requests, plain_requests + 1)
                else:
                    self.assertEqual(requests, plain_requests)
                    self.assertLessEqual(wire, plain_wire * byte_ratio)
        return signed, unsigned

    def test_demo_tree(self):
        root = demo_tree(f"{self.work}/demo")
        signed, unsigned = self.check(root, DEMO_STEPS, 1.25)
        # Each step is one request, on either server.
        self.assertEqual([row[1] for row in signed], [1] * len(DEMO_STEPS))

    def test_a_folder_of_a_thousand_packages(self):
        root = big_tree(f"{self.work}/big")
        signed, _ = self.check(root, BIG_STEPS, 3)
        folder = dict((row[0], row) for row in signed)["open the 1k folder"]
        # A path of hashes, not a hash a package: near the listing itself.
        self.assertLessEqual(folder[2], folder[3] * 1.25)

    def test_unsigned_server_with_a_trusted_key_asks_one_more_on_choice(self):
        root = demo_tree(f"{self.work}/plain")
        os.remove(f"{root}/E2.root")
        with_key = measure(root, DEMO_STEPS[:2], [DEMO_PUB])
        without = measure(root, DEMO_STEPS[:2], [])
        self.assertEqual([row[1] for row in with_key], [2, 1])
        self.assertEqual([row[1] for row in without], [1, 1])


class ReturnVisit(unittest.TestCase):
    """The 1k tree visited again after a restart, once a package other than
    the one looked at changed: what is fetched is what changed."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="bundor-return-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        self.root = return_tree(f"{self.work}/big")

    def updates(self, driver):
        driver.menu(MainMenu.Updates)
        texts = [item["text"] for item in driver.bundor.dump()["list"]["items"]]
        driver.bundor.key("back")
        return texts

    def test_visit_after_one_change_costs_the_change(self):
        with HttpServer(self.root) as server, TamperProxy(server.url) as proxy:
            driver = Driver(proxy.url, [DEMO_PUB])
            self.addCleanup(driver.stop)
            visit(driver, proxy.url, install=["p0300", "p0500"])
            # Nothing changed: the root alone.
            driver.bundor.restart()
            proxy.requests.clear()
            visit(driver, proxy.url)
            self.assertEqual(proxy.requests, ["/E2.root"])
            release(self.root, "2.0")
            driver.bundor.restart()
            proxy.requests.clear()
            wire = proxy.wire
            visit(driver, proxy.url)
            # The root, the page shown (its folder's node changed) and the
            # index's diff: the 1k folder's listing, whose hash is the same,
            # and the screenshot, whose hash the new page gives, are kept.
            self.assertEqual(proxy.requests, ["/E2.root", "/big/p0500/i.signed", "/E2.idx.diff"])
            self.assertLessEqual(proxy.wire - wire, 10000)
            # The package file kept is the one the page gives: installed unfetched.
            driver.choose("/big")
            driver.choose("p0500")
            driver.bundor.key("soft2")
            driver.bundor.until(lambda screen: screen["info"] == INSTALLED)
            driver.choose("..")
            # The index the diff brought up to date has p0300's new version.
            self.assertEqual(self.updates(driver), ["p0300 · big"])
            self.assertEqual(len(proxy.requests), 3, proxy.requests)

    def test_skipped_release_or_tampered_diff_falls_back_to_the_whole_index(self):
        other = f"{self.work}/other"
        shutil.copytree(self.root, other)
        release(other, "7.0")
        with open(f"{other}/E2.idx.diff", "rb") as file:
            other_diff = file.read()
        cases = {"skipped release": None, "wrong hash": flip,
                 "another tree's diff": lambda data: other_diff}
        with HttpServer(self.root) as server:
            for version, (case, edit) in enumerate(cases.items(), start=2):
                with self.subTest(case), TamperProxy(server.url, "/E2.idx.diff",
                                                     edit or (lambda data: data)) as proxy:
                    driver = Driver(proxy.url, [DEMO_PUB])
                    visit(driver, proxy.url, install=["p0300"])
                    release(self.root, f"{version}.0")
                    if edit is None:
                        release(self.root, f"{version}.1")
                    driver.bundor.restart()
                    proxy.requests.clear()
                    visit(driver, proxy.url)
                    self.assertEqual(proxy.requests[-2:], ["/E2.idx.diff", "/E2.idx.gz"])
                    self.assertEqual(self.updates(driver), ["p0300 · big"])
                    driver.stop()


class DataUsed(unittest.TestCase):
    def test_counted_for_the_run_and_kept_in_total(self):
        work = tempfile.mkdtemp(prefix="bundor-data-")
        self.addCleanup(shutil.rmtree, work, True)
        root = demo_tree(f"{work}/demo")
        with HttpServer(root) as server, TamperProxy(server.url) as proxy:
            driver = Driver(proxy.url, [DEMO_PUB])
            self.addCleanup(driver.stop)
            driver.choose(proxy.url)
            driver.choose("/games")
            # What the files brought: the bodies, as the cache sees them.
            self.assertEqual(driver.bundor.dump()["data"], {"run": proxy.sent, "total": proxy.sent})
            first = proxy.sent
            # The total outlives the run; a new run starts from nothing.
            driver.bundor.restart()
            self.assertEqual(driver.bundor.dump()["data"], {"run": 0, "total": first})
            driver.choose(proxy.url)
            run = proxy.sent - first
            self.assertEqual(driver.bundor.dump()["data"], {"run": run, "total": proxy.sent})
            driver.menu(ABOUT_ID)
            # Below a megabyte: bytes below a kilobyte, else rounded to the nearest Kb.
            size = lambda n: f"{n} bytes" if n < 1024 else f"{(n + 512) // 1024} Kb"  # noqa: E731
            self.assertIn(f">Data used: this run {size(run)}, in all {size(proxy.sent)}</p>",
                          driver.bundor.dump()["labels"][1])


if __name__ == "__main__":
    unittest.main()
