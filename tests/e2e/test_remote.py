# SPDX-License-Identifier: GPL-2.0-or-later
"""The remote control on the installed program: the start screen, its menu,
quitting, screenshots of the display and the protocol's errors."""

import json
import os
import signal
import struct
import subprocess
import tempfile
import unittest

from bundor_remote import Bundor, MainMenu

MENU = [
    {"id": MainMenu.ClearCache, "text": "Clear cache", "enabled": True},
    {"id": MainMenu.Link, "text": "GPRS switch on", "enabled": True},
    {"id": MainMenu.Find, "text": "Find", "enabled": True},
    {"id": MainMenu.Refresh, "text": "Refresh", "enabled": False},
    {"id": MainMenu.Updates, "text": "Updates", "enabled": False},
    {"id": MainMenu.WhatsNew, "text": "What's new", "enabled": False},
    {"id": MainMenu.UpdateAll, "text": "Update all", "enabled": False},
    {"id": MainMenu.Downloads, "text": "Downloads", "enabled": True},
    {"id": MainMenu.InstalledList, "text": "Installed", "enabled": True},
    {"id": MainMenu.Favourites, "text": "Favourites", "enabled": True},
    {"id": MainMenu.AddFavourite, "text": "Add to favourites", "enabled": False},
    {"id": MainMenu.RemoveFavourite, "text": "Remove from favourites", "enabled": False},
    {"id": MainMenu.ForgetKey, "text": "Forget server key", "enabled": True},
    {"id": MainMenu.AddServer, "text": "Add server", "enabled": True},
    {"id": MainMenu.EditServer, "text": "Edit server", "enabled": True},
    {"id": MainMenu.DeleteServer, "text": "Delete server", "enabled": True},
    {"id": MainMenu.Separator, "separator": True},
    {"id": MainMenu.About, "text": "About", "enabled": True},
    {"id": MainMenu.Quit, "text": "Quit", "enabled": True},
]


class RemoteTest(unittest.TestCase):
    def setUp(self):
        self.bundor = Bundor()
        self.addCleanup(self.bundor.stop)

    def start(self):
        self.bundor.start()
        return self.bundor


class StartScreen(RemoteTest):
    def test_main_window_with_its_menu_closed(self):
        screen = self.start().dump()
        self.assertEqual(screen["window"], "mainWidget")
        self.assertEqual(screen["title"], "Bundor 0.3b")
        self.assertFalse(screen["fullscreen"])
        self.assertEqual(screen["softkeys"], ["Options", "Quit"])
        self.assertEqual(screen["menu"], {"open": False, "current": -1, "items": MENU})
        order = ["window", "title", "fullscreen", "info", "infofit", "list", "softkeys", "menu",
                 "labels", "find", "entry", "data"]
        self.assertEqual(list(screen), [key for key in order if key in screen])

    def test_server_list_or_its_notice(self):
        cases = {
            "servers": ("http://127.0.0.1:9/a\nftp://127.0.0.1:9/b\n",
                        [{"icon": "res/img/http.png", "text": "http://127.0.0.1:9/a"},
                         {"icon": "res/img/ftp.png", "text": "ftp://127.0.0.1:9/b"}],
                        [{"text": "Choise server", "id": "path"}]),
            "no server.ini": (None, [],
                              [{"icon": "res/img/error.png", "id": ""},
                               {"text": "Server list empty", "id": ""}]),
        }
        for name, (servers, items, info) in cases.items():
            with self.subTest(name), Bundor() as bundor:
                if servers is None:
                    bundor.remove("server.ini")
                else:
                    bundor.write("server.ini", servers)
                bundor.start()
                screen = bundor.dump()
                self.assertEqual(screen["list"]["items"], items)
                self.assertEqual(screen["info"], info)


    def test_banner_comes_first(self):
        bundor = self.start()
        bundor.dump()
        lines = bundor.stderr().split("\n")
        frame = "-" * 26
        self.assertEqual(lines[:2], ["", frame], lines[:8])
        for credit in lines[2:7]:
            self.assertEqual(len(credit), 26, credit)
            self.assertTrue(credit.startswith("-") and credit.endswith("-"), credit)
            self.assertNotEqual(credit.strip("-"), "", credit)
        self.assertEqual(lines[7], frame)

    def test_framework_requests_leave_it_running(self):
        bundor = self.start()
        bundor.dump()
        for request in (signal.SIGUSR1, signal.SIGUSR2):
            with self.subTest(request=request.name):
                bundor.process.send_signal(request)
                bundor.wait(100)
                self.assertEqual(bundor.dump()["window"], "mainWidget")
                self.assertIsNone(bundor.process.poll())


class Menu(RemoteTest):
    def test_opens_and_closes(self):
        bundor = self.start()
        for close in ("soft2", "back"):
            with self.subTest(close=close):
                bundor.key("soft1")
                menu = bundor.dump()["menu"]
                self.assertTrue(menu["open"])
                self.assertEqual(menu["current"], MainMenu.ClearCache)
                bundor.key(close)
                screen = bundor.dump()
                self.assertFalse(screen["menu"]["open"])
                self.assertEqual(screen["window"], "mainWidget")

    def test_quit_entry_ends_the_program(self):
        bundor = self.start()
        bundor.key("soft1", *["down"] * 11)
        self.assertEqual(bundor.dump()["menu"]["current"], MainMenu.Quit)
        bundor.key("select")
        self.assertEqual(bundor.exit_status(), 0)


class Quitting(RemoteTest):
    def test_right_soft_key(self):
        bundor = self.start()
        bundor.key("soft2")
        self.assertEqual(bundor.exit_status(), 0)

    def test_end_of_input(self):
        bundor = self.start()
        bundor.dump()
        self.assertEqual(bundor.close(), 0)

    def test_piped_session(self):
        status, replies = self.bundor.session(["dump", "key soft1", "dump", "key soft2"])
        self.assertEqual(status, 0)
        self.assertEqual(len(replies), 4, replies)
        self.assertEqual(replies[1], "ok")
        self.assertEqual(replies[3], "ok")
        self.assertFalse(json.loads(replies[0])["menu"]["open"])
        self.assertTrue(json.loads(replies[2])["menu"]["open"])


class Protocol(RemoteTest):
    def test_shot_is_a_png_of_the_display(self):
        bundor = self.start()
        path = os.path.join(self.bundor.base, "display.png")
        self.assertEqual(bundor.shot(path), "ok")
        with open(path, "rb") as file:
            header = file.read(24)
        self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(header[12:16], b"IHDR")
        self.assertEqual(struct.unpack(">II", header[16:24]), (240, 320))

    def test_shot_to_unwritable_path(self):
        bundor = self.start()
        with tempfile.TemporaryDirectory() as missing:
            pass
        reply = bundor.shot(os.path.join(missing, "display.png"))
        self.assertTrue(reply.startswith("error "), reply)
        self.assertNotEqual(reply, "error unknown command")

    def test_unknown_commands(self):
        bundor = self.start()
        for line in ("jump", "key fire", "wait", "wait soon", "DUMP", ""):
            with self.subTest(line=line):
                self.assertEqual(bundor.send(line), "error unknown command")
        self.assertEqual(bundor.dump()["window"], "mainWidget")

    def test_line_length_cap(self):
        bundor = self.start()
        cap = 64 * 1024
        # "dump" padded with blanks: a command exactly at the cap still counts.
        self.assertEqual(json.loads(bundor.send("dump".ljust(cap)))["window"], "mainWidget")
        for name, line in (("one byte over", b"dump".ljust(cap + 1)),
                           ("a mebibyte", b"x" * (1 << 20))):
            with self.subTest(name):
                bundor.process.stdin.write(line[:cap + 1])
                bundor.process.stdin.flush()
                # Answered at the cap, before the rest of the line is sent.
                self.assertEqual(bundor.reply(), "error line too long")
                bundor.process.stdin.write(line[cap + 1:] + b"\n")
                self.assertEqual(bundor.dump()["window"], "mainWidget")
        self.assertEqual(bundor.close(), 0)

    def test_urgent_line_over_the_cap_is_answered_while_busy(self):
        bundor = self.start()
        cap = 64 * 1024
        # The plain lane is held for far longer than the test takes.
        bundor.post("wait 600000")
        bundor.process.stdin.write(b"  !" + b"x" * (cap - 2))
        bundor.process.stdin.flush()
        self.assertEqual(bundor.urgent_reply(), "error line too long")
        self.assertFalse(bundor.answered())
        bundor.process.stdin.write(b"x\n")
        self.assertEqual(bundor.urgent("key soft1"), "ok")

    def test_reader_of_replies_going_away(self):
        replies, reply_end = os.pipe()
        with open(self.bundor.log_path, "ab") as log:
            process = subprocess.Popen(self.bundor.command(), cwd=self.bundor.dir,
                                       env=self.bundor.environment(None), stdin=subprocess.PIPE,
                                       stdout=reply_end, stderr=log)
        os.close(reply_end)
        os.close(replies)
        try:
            process.stdin.write(b"dump\ndump\n")
            process.stdin.flush()
            self.assertEqual(process.wait(60), 0)
        finally:
            process.kill()
            process.wait()
            process.stdin.close()

    def test_urgent_commands_when_not_busy(self):
        bundor = self.start()
        self.assertEqual(bundor.urgent_dump(), bundor.dump())
        self.assertIsNone(bundor.progress())
        self.assertEqual(bundor.urgent("key soft1"), "ok")
        bundor.until(lambda screen: screen["menu"]["open"])
        for line in ("jump", "", "!dump"):
            with self.subTest(line=line):
                self.assertEqual(bundor.urgent(line), "error unknown command")


if __name__ == "__main__":
    unittest.main()
