# SPDX-License-Identifier: GPL-2.0-or-later
"""The GPRS switch in the options menu, with link commands that record what
they are asked to do and hold on until the test lets them end."""

import os
import shutil
import tempfile
import time
import unittest

from bundor_remote import Bundor, HttpServer, MainMenu

ON = "GPRS switch on"
OFF = "GPRS switch off"
PATH = (None, "Choise server")
CONNECTING = ("res/img/open_with.png", "GPRS connecting..")
CONNECTED = ("res/img/warning.png", "GPRS connected")
FAILED = ("res/img/error.png", "GPRS connect false")

POLL_TIMEOUT = 20
# How late the path text may be seen back after a notice was first seen: the
# time between two looks at the screen, on a busy machine. Less than the
# 500 ms that tell the notices' delays apart.
LATE = 0.3


def timer_slack(ms):
    """How early or late Qt may fire a single-shot timer of ms: timers of two
    seconds and more are coarse, up to 5 %."""
    return ms * 0.05 / 1000 if ms >= 2000 else 0.01


# link.sh DIR NAME PROFILE appends "LINK_ID:[PROFILE]" to DIR/NAME.log, then
# waits for the test to write an exit status into DIR/NAME-LINK_ID.
LINK_SCRIPT = """#!/bin/sh
dir=$1
name=$2
printf '%s\\n' "$EZX_LINK_ID:[$3]" >>"$dir/$name.log"
release="$dir/$name-$EZX_LINK_ID"
while [ -d "$dir" ] && [ ! -e "$release" ]; do sleep 0.02; done
exit "$(cat "$release" 2>/dev/null || echo 1)"
"""


def notice(screen):
    """What area 1 of the info area shows: (icon, text) of a notice, or
    (None, text) for the path text."""
    entries = screen["info"]
    if [entry["id"] for entry in entries] == ["path"]:
        return None, entries[0]["text"]
    icon = next((entry["icon"] for entry in entries if "icon" in entry), "")
    return icon, "".join(entry.get("text", "") for entry in entries)


def link_item(screen):
    return next(item["text"] for item in screen["menu"]["items"] if item["id"] == MainMenu.Link)


class DataLinkTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="bundor-link-")
        # Removed last: held commands end once their directory is gone.
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        self.script = os.path.join(self.dir, "link.sh")
        with open(self.script, "w") as file:
            file.write(LINK_SCRIPT)
        self.bundor = Bundor()
        self.addCleanup(self.bundor.stop)

    def start(self, **env):
        command = f'/bin/sh "{self.script}" "{self.dir}" '
        self.bundor.start(env={"EZX_LINK_UP_COMMAND": command + "up",
                               "EZX_LINK_DOWN_COMMAND": command + "down", **env})
        self.assertEqual(link_item(self.bundor.dump()), ON)

    def choose_link_item(self):
        self.bundor.key("soft1", "down", "select")
        return self.bundor.dump()

    def release(self, name, link_id, status):
        """Lets the held command name of link_id end with status."""
        path = os.path.join(self.dir, f"{name}-{link_id}")
        with open(path + ".new", "w") as file:
            file.write(str(status))
        os.replace(path + ".new", path)

    def log(self, name):
        try:
            with open(os.path.join(self.dir, name + ".log")) as file:
                return file.read().splitlines()
        except FileNotFoundError:
            return []

    def running(self, name):
        """Whether a link command called name is still running."""
        wanted = [self.script.encode(), name.encode()]
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as file:
                    args = file.read().split(b"\0")
            except OSError:
                continue
            if all(arg in args for arg in wanted):
                return True
        return False

    def poll(self, probe, what):
        """Repeats probe until it returns something true, and returns that."""
        deadline = time.monotonic() + POLL_TIMEOUT
        while True:
            found = probe()
            if found:
                return found
            if time.monotonic() > deadline:
                self.fail(f"still waiting for {what}")
            time.sleep(0.02)

    def until(self, test, what):
        """The first screen that passes test."""
        def passing():
            screen = self.bundor.dump()
            return screen if test(screen) else None
        return self.poll(passing, what)

    def wait_for_log(self, name, lines):
        self.poll(lambda: self.log(name) == lines, f"{name}.log to read {lines}")

    def assert_notice_lasts(self, shown, ms, since):
        """shown is on the screen and gives way to the path text ms after its
        cause, which came after the time since."""
        seen = time.monotonic()
        self.assertEqual(notice(self.bundor.dump()), shown)
        screen = self.until(lambda screen: notice(screen) != shown, f"the end of {shown}")
        gone = time.monotonic()
        self.assertEqual(notice(screen), PATH)
        self.assertGreaterEqual(gone - since, ms / 1000 - timer_slack(ms))
        self.assertLess(gone - seen, ms / 1000 + timer_slack(ms) + LATE)
        return screen

    def test_connect_then_switch_off(self):
        profile = "My GPRS \"$(touch x)\""
        self.start(EZX_DATA_PROFILE=profile)

        screen = self.choose_link_item()
        self.assertEqual(notice(screen), CONNECTING)
        self.assertEqual(link_item(screen), ON)
        self.wait_for_log("up", [f"0:[{profile}]"])
        # Longer than any notice lasts: the connecting notice stays.
        self.bundor.wait(2100)
        self.assertEqual(notice(self.bundor.dump()), CONNECTING)

        since = time.monotonic()
        self.release("up", 0, 0)
        screen = self.until(lambda screen: notice(screen) == CONNECTED, "the connected notice")
        self.assertEqual(link_item(screen), OFF)
        self.assertEqual(link_item(self.assert_notice_lasts(CONNECTED, 1500, since)), OFF)

        # The down command is still held while the screen already shows the
        # link as down, without a notice.
        screen = self.choose_link_item()
        self.assertEqual(link_item(screen), ON)
        self.assertEqual(notice(screen), PATH)
        self.wait_for_log("down", [f"0:[{profile}]"])
        self.assertTrue(self.running("down"))
        self.assertFalse(os.path.exists(os.path.join(self.bundor.dir, "x")))

    def test_refused_at_once(self):
        self.start(EZX_DATA_PROFILE="")
        since = time.monotonic()
        screen = self.choose_link_item()
        self.assertEqual(notice(screen), FAILED)
        self.assertEqual(link_item(screen), ON)
        self.assertEqual(link_item(self.assert_notice_lasts(FAILED, 2000, since)), ON)
        self.assertEqual(self.log("up"), [])

    def test_failed_later_leaves_the_link_down(self):
        self.start()
        self.choose_link_item()
        self.wait_for_log("up", ["0:[Internet]"])

        since = time.monotonic()
        self.release("up", 0, 1)
        screen = self.until(lambda screen: notice(screen) == FAILED, "the failure notice")
        self.assertEqual(link_item(screen), ON)
        self.assertEqual(link_item(self.assert_notice_lasts(FAILED, 2000, since)), ON)

        # Down: choosing the item opens a new link.
        self.assertEqual(notice(self.choose_link_item()), CONNECTING)
        self.wait_for_log("up", ["0:[Internet]", "1:[Internet]"])

    def test_second_opening_replaces_the_first(self):
        self.start()
        self.choose_link_item()
        self.assertEqual(notice(self.choose_link_item()), CONNECTING)
        self.wait_for_log("up", ["0:[Internet]", "1:[Internet]"])

        self.release("up", 1, 0)
        screen = self.until(lambda screen: link_item(screen) == OFF, "the link to come up")
        self.assertEqual(notice(screen), CONNECTED)
        self.assertEqual(link_item(self.choose_link_item()), ON)
        self.wait_for_log("down", ["1:[Internet]"])

        # The first opening still runs; when it comes up too, the link counts
        # as up again, whatever its id.
        self.release("up", 0, 0)
        screen = self.until(lambda screen: link_item(screen) == OFF, "the first link to come up")
        self.assertEqual(notice(screen), CONNECTED)

    def test_quit_with_the_link_up_closes_it_first(self):
        self.start()
        self.choose_link_item()
        self.wait_for_log("up", ["0:[Internet]"])
        self.release("up", 0, 0)
        self.until(lambda screen: link_item(screen) == OFF, "the link to come up")

        self.bundor.key("soft2")
        self.assertEqual(self.bundor.exit_status(), 0)
        self.wait_for_log("down", ["0:[Internet]"])

    def assert_quit_closes_nothing(self):
        self.bundor.key("soft2")
        self.assertEqual(self.bundor.exit_status(), 0)
        # A down command started before the end would have logged by now, or
        # would still be running.
        self.assertEqual(self.log("down"), [])
        self.assertFalse(self.running("down"))

    def test_quit_with_the_link_down_closes_nothing(self):
        self.start()
        self.assert_quit_closes_nothing()

    def test_quit_while_opening_closes_nothing(self):
        self.start()
        self.choose_link_item()
        self.wait_for_log("up", ["0:[Internet]"])
        self.assert_quit_closes_nothing()

    def test_link_comes_up_while_a_package_page_waits(self):
        root = os.path.join(self.dir, "repo")
        os.makedirs(os.path.join(root, "pkg"))
        with open(os.path.join(root, "E2.list"), "w") as file:
            file.write("pkg\n")
        with open(os.path.join(root, "pkg", "i.nfo"), "w") as file:
            file.write("info=A package\nE2=pkg.mpkg\n")
        with HttpServer(root) as server:
            self.bundor.write("server.ini", server.url + "\n")
            self.start()
            self.choose_link_item()
            self.wait_for_log("up", ["0:[Internet]"])
            self.bundor.key("select")
            self.until(lambda screen: len(screen["list"]["items"]) == 2, "the package listing")
            self.bundor.key("down", "select")
            self.assertEqual(self.bundor.dump()["window"], "iWidget")

            self.release("up", 0, 0)
            self.poll(lambda: not self.running("up"), "the up command to end")
            # The program learns of the end from its event loop, here the page's wait.
            self.bundor.wait(300)
            self.bundor.key("soft1")
            self.assertEqual(self.bundor.dump()["menu"]["current"], MainMenu.Link)
            self.bundor.key("select")

            # Handled inside the wait: the notice that leaving the page shows
            # is the last one, not the connected notice.
            screen = self.bundor.dump()
            self.assertEqual(screen["window"], "mainWidget")
            self.assertEqual(link_item(screen), OFF)
            self.assertEqual(notice(screen), ("res/img/warning.png", "Cancel of downloading"))


if __name__ == "__main__":
    unittest.main()
