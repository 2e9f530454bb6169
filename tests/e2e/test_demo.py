# SPDX-License-Identifier: GPL-2.0-or-later
"""The demo as a user runs it: demo/run.sh on the build, on a display of the
test's own, its Bundor driven through -remote. With --slow a package takes
seconds to come, so its download can be hidden and watched in the queue;
the demo quits cleanly with Bundor."""

import os
import shutil
import unittest

from bundor_remote import Bundor, build_dir
from test_realwindow import TOOLS, VirtualDisplay

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), os.pardir, os.pardir))


class DemoRun(Bundor):
    """demo/run.sh in a run directory of its own (DEMO_RUN_DIR), its Bundor on
    the script's standard input and output."""

    def __init__(self, *options):
        super().__init__(install=False)
        # The demo's run directory: its Bundor's program directory is bundor/.
        self.dir = os.path.join(self.base, "bundor")
        self.options = options

    def command(self, *args, by_name=False):
        return ["sh", os.path.join(SOURCE, "demo", "run.sh"), *self.options, "--", "-remote"]

    def start(self, env):
        env = {**env, "BUILD_DIR": build_dir(), "DEMO_RUN_DIR": self.base}
        env.pop("QT_QPA_PLATFORM", None)
        super().start(env=env, cwd=SOURCE)


class Demo(unittest.TestCase):
    def setUp(self):
        missing = [tool for tool in TOOLS if not shutil.which(tool)]
        if missing:
            self.skipTest("missing " + ", ".join(missing))

    def choose(self, demo, text):
        listing = demo.dump()["list"]
        steps = [item["text"] for item in listing["items"]].index(text) - listing["current"]
        demo.key(*["down" if steps > 0 else "up"] * abs(steps), "select")

    def test_slow_demo_shows_a_hidden_download_in_the_queue(self):
        with VirtualDisplay() as display, DemoRun("--slow") as demo:
            demo.start(display.env)
            self.assertEqual(len(demo.dump()["list"]["items"]), 3)
            demo.key("select")
            self.choose(demo, "/games")
            self.choose(demo, "chess")
            self.assertIn("Kb", demo.dump()["labels"][1])
            demo.post("key soft2")
            progress = demo.until(lambda screen: screen.get("progress", {}).get("received"))
            self.assertGreater(progress["progress"]["total"], 32 * 1024)
            self.assertEqual(demo.urgent("key soft1"), "ok")
            self.assertEqual(demo.reply(), "ok")
            [entry] = demo.dump()["queue"]
            self.assertEqual(entry["state"], "downloading")
            self.assertLess(entry["received"], entry["total"])
            demo.until(lambda screen: [e["state"] for e in screen["queue"]] == ["installed"])
            self.assertTrue(os.path.isfile(os.path.join(demo.base, "installed", "chess", "VERSION")))
            self.assertEqual(demo.close(), 0)
            log = demo.stderr()
        self.assertIn("(4096 bytes a second)", log)
        self.assertNotIn("X connection", log)


if __name__ == "__main__":
    unittest.main()
