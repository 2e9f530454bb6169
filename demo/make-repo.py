#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes the demo package repository into the directory given as argument:
listing files, package pages, screenshots and installable package files.

    demo/make-repo.py DIR [--update] [--large] [--hashes BUNDOR_REPO] [--sign BUNDOR_REPO] [--url URL]

With --hashes, the tool BUNDOR_REPO (a built bundor-repo, or a shell-quoted
command line that runs one, as through an emulator) writes each page's
sha256= and bytes= lines (add-hashes), as a maintainer does before signing.
With --sign it does that too, writes the server's
index E2.idx (for Find on the whole server and for Updates) and signs the
tree with the demo key demo/demo.key; a Bundor that has demo/demo.pub in its
keys/ trusts it. The demo's deliberate faults are signed as they are
(--force). Then it writes the tree's web pages (html), whose line to add the
server names URL when --url gives it.

With --update the repository is the demo's next release: "hello" comes in
version 1.1, so a Bundor that installed hello 1.0 lists it in Updates. With
--large each package carries some 32 KiB more (demo/run.sh --slow), so that
its download takes seconds on a slow link.

Everything is drawn and packed here, with the standard library only, so the
repository is the same on every machine. The folder "archive" is listed but
has no listing file, and the package "blocks" has no package file: both show
the program's error paths.
"""

import argparse
import gzip
import io
import os
import random
import shlex
import struct
import subprocess
import sys
import tarfile
import zlib

# Listing of each folder: subfolders (by their full path) and packages. A
# subfolder without a listing of its own here ("archive") gets no listing file.
FOLDERS = {
    "": (["games", "tools", "themes", "archive"], ["hello"]),
    "games": (["games/arcade", "games/puzzle"], ["chess", "solitaire"]),
    "games/arcade": ([], ["asteroids", "snake"]),
    "games/puzzle": ([], ["sudoku", "blocks"]),
    "tools": (["tools/network"], ["calculator", "notes"]),
    "tools/network": ([], ["pinger", "weather"]),
    "themes": ([], ["night", "sunrise"]),
}
UNPACKED = {"blocks"}
# What the next release (--update) changes: name -> (version, changes, Russian changes).
UPDATES = {"hello": ("1.1", "Greets you in Russian too.", "Приветствует и по-русски.")}

# What --large adds to each package: at demo/run.sh --slow's rate, seconds to watch.
LARGE_KIB = 32

SCREEN = (240, 320)
SMALL = (200, 150)
LARGE = (320, 480)

# name: version, languages, screenshots (size, caption), description, Russian description.
PACKAGES = {
    "hello": ("1.0", "English, Russian", [],
              "<b>Hello</b> greets you by name when the phone starts.<br/>"
              "A tiny first package to try the installer with.",
              "<b>Hello</b> приветствует вас по имени при включении телефона.<br/>"
              "Маленький пакет, чтобы испытать установщик."),
    "chess": ("2.1", "English", [(SCREEN, "NEW GAME"), ((240, 240), "YOUR MOVE"),
                                 ((480, 640), "ANALYSIS"), ((120, 160), "MINI BOARD")],
              "<b>Chess</b> against the phone, with <i>three levels</i> of play.<br/>"
              "Saves the game when a call comes in.",
              "<b>Шахматы</b> против телефона, <i>три уровня</i> сложности.<br/>"
              "Партия сохраняется, если позвонили."),
    "solitaire": ("1.4", "English, Russian", [(SCREEN, "KLONDIKE"), ((176, 208), "SOLVED")],
                  "<b>Solitaire</b>: the patient card game, one card or three at a time.",
                  "<b>Пасьянс</b> «Косынка»: по одной карте или по три."),
    "asteroids": ("1.2", "English", [(SCREEN, "LEVEL 1"), (SMALL, "LEVEL 2"),
                                     ((176, 220), "LEVEL 3"), (LARGE, "BOSS"),
                                     (SCREEN, "HIGH SCORES")],
                  "<b>Asteroids</b>: steer a small ship through a field of drifting rocks."
                  "<br/><font color=\"#a03010\">Five levels</font> and a high-score table.",
                  "<b>Астероиды</b>: проведите кораблик через поле летящих камней."
                  "<br/><font color=\"#a03010\">Пять уровней</font> и таблица рекордов."),
    "snake": ("0.9", "English, Russian", [(SCREEN, "START"), (SCREEN, "LONGER"),
                                          (SMALL, "GAME OVER")],
              "<b>Snake</b>: eat the apples, grow longer, never bite your tail.",
              "<b>Змейка</b>: ешьте яблоки, растите и не кусайте свой хвост."),
    "sudoku": ("3.0", "English", [(SCREEN, "EASY"), (LARGE, "HARD")],
              "<b>Sudoku</b> with a thousand puzzles and pencil marks.",
              "<b>Судоку</b>: тысяча головоломок и пометки карандашом."),
    "blocks": ("0.1", "English", [(SCREEN, "FALLING")],
               "<b>Blocks</b>: turn and drop the falling pieces.<br/>"
               "<i>Its package file is missing on the server.</i>",
               "<b>Блоки</b>: вращайте и роняйте падающие фигуры.<br/>"
               "<i>Файла пакета на сервере нет.</i>"),
    "calculator": ("1.1", "English, Russian", [(SCREEN, "0.5 + 0.25")],
                   "<b>Calculator</b> with memory and percentages.",
                   "<b>Калькулятор</b> с памятью и процентами."),
    "notes": ("2.0", "English, Russian", [],
              "<b>Notes</b>: short texts you keep on the phone, sorted by date.",
              "<b>Заметки</b>: короткие тексты в телефоне, по датам."),
    "pinger": ("0.3", "English", [(SCREEN, "ROUND TRIP")],
               "<b>Pinger</b> tells how quickly a host answers, as a bar chart.",
               "<b>Пингер</b> показывает, как быстро отвечает узел сети."),
    "weather": ("1.5", "English, Russian", [(SCREEN, "TODAY"), ((176, 208), "TOMORROW"),
                                            (SCREEN, "WEEK")],
                "<b>Weather</b>: today, tomorrow and the week ahead.",
                "<b>Погода</b>: сегодня, завтра и на неделю."),
    "night": ("1.0", "-", [(SCREEN, "HOME"), (SMALL, "MENU")],
              "<b>Night</b>: a dark theme with a quiet moon.",
              "<b>Ночь</b>: тёмная тема с тихой луной."),
    "sunrise": ("1.0", "-", [(SCREEN, "HOME"), (SCREEN, "MENU"), (SMALL, "CALL"),
                             (LARGE, "WALLPAPER")],
                "<b>Sunrise</b>: a warm theme in the colours of the morning.",
                "<b>Рассвет</b>: тёплая тема в красках утра."),
}

# A 5×7 pixel font: seven rows of five bits each, as hex pairs.
FONT = {
    "A": "0E11111F111111", "B": "1E11111E11111E", "C": "0E11101010110E",
    "D": "1E11111111111E", "E": "1F10101E10101F", "F": "1F10101E101010",
    "G": "0E11101711110F", "H": "1111111F111111", "I": "0E04040404040E",
    "J": "0702020202120C", "K": "11121418141211", "L": "1010101010101F",
    "M": "111B1515111111", "N": "11111915131111", "O": "0E11111111110E",
    "P": "1E11111E101010", "Q": "0E11111115120D", "R": "1E11111E141211",
    "S": "0F10100E01011E", "T": "1F040404040404", "U": "1111111111110E",
    "V": "11111111110A04", "W": "1111111515150A", "X": "11110A040A1111",
    "Y": "11110A04040404", "Z": "1F01020408101F",
    "0": "0E11131519110E", "1": "040C040404040E", "2": "0E11010204081F",
    "3": "1F02040201110E", "4": "02060A121F0202", "5": "1F101E0101110E",
    "6": "0608101E11110E", "7": "1F010204080808", "8": "0E11110E11110E",
    "9": "0E11110F01020C", " ": "00000000000000", ".": "00000000000C0C",
    ":": "000C0C000C0C00", "-": "0000001F000000", "/": "01010204081010",
    "+": "0004041F040400", "%": "18190204081303", "=": "00001F001F0000",
}


class Picture:
    """An RGB picture that can be drawn on with flat shapes and written as PNG."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.rows = [bytearray(width * 3) for _ in range(height)]

    def span(self, y, x0, x1, colour):
        """Fills row y from x0 up to, not including, x1 (clipped)."""
        x0, x1 = max(0, int(x0)), min(self.width, int(x1))
        if 0 <= y < self.height and x0 < x1:
            self.rows[y][x0 * 3:x1 * 3] = bytes(colour) * (x1 - x0)

    def rect(self, x, y, w, h, colour):
        for row in range(max(0, int(y)), min(self.height, int(y + h))):
            self.span(row, x, x + w, colour)

    def frame(self, x, y, w, h, colour):
        self.rect(x, y, w, 1, colour)
        self.rect(x, y + h - 1, w, 1, colour)
        self.rect(x, y, 1, h, colour)
        self.rect(x + w - 1, y, 1, h, colour)

    def disc(self, cx, cy, r, colour):
        for row in range(max(0, int(cy - r)), min(self.height, int(cy + r) + 1)):
            half = (r * r - (row - cy) ** 2) ** 0.5 if abs(row - cy) <= r else -1
            if half >= 0:
                self.span(row, cx - half, cx + half + 1, colour)

    def triangle(self, cx, top, half_base, height, colour):
        """An upright isosceles triangle with its apex at (cx, top)."""
        for i in range(int(height)):
            half = half_base * (i + 1) / height
            self.span(int(top) + i, cx - half, cx + half + 1, colour)

    def gradient(self, top, bottom):
        """Fills the picture, fading from the top colour to the bottom one."""
        for row in range(self.height):
            t = row / max(1, self.height - 1)
            self.span(row, 0, self.width, [round(a + (b - a) * t) for a, b in zip(top, bottom)])

    def text(self, x, y, string, colour, scale=1):
        for char in string.upper():
            glyph = FONT.get(char, FONT[" "])
            for row in range(7):
                bits = int(glyph[row * 2:row * 2 + 2], 16)
                for column in range(5):
                    if bits & (0x10 >> column):
                        self.rect(x + column * scale, y + row * scale, scale, scale, colour)
            x += 6 * scale

    @staticmethod
    def text_width(string, scale=1):
        return max(0, len(string) * 6 - 1) * scale

    def png(self):
        raw = b"".join(b"\0" + bytes(row) for row in self.rows)

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


WHITE = (255, 255, 255)
BLACK = (20, 20, 24)


def draw_asteroids(p, rng, k):
    p.gradient((8, 10, 40), (30, 20, 70))
    for _ in range(p.width * p.height // 300):
        p.rect(rng.randrange(p.width), rng.randrange(p.height), 1 + rng.random() * 1.5, 1,
               (200, 200, 230))
    for _ in range(4 + k):
        x, y, r = rng.randrange(p.width), rng.randrange(30, p.height - 60), rng.randrange(8, 24)
        p.disc(x, y, r, (120, 110, 100))
        p.disc(x - r / 3, y - r / 4, r / 4, (90, 82, 75))
    p.triangle(p.width / 2, p.height - 70, 10, 24, (240, 200, 60))
    p.rect(p.width / 2 - 1, p.height - 44, 3, 6, (255, 120, 40))


def draw_snake(p, rng, k):
    cell = 12
    for y in range(0, p.height, cell):
        for x in range(0, p.width, cell):
            p.rect(x, y, cell, cell, (40, 110, 50) if (x + y) // cell % 2 else (50, 125, 60))
    x, y = 3, 6
    for step in range(6 + k * 6):
        p.rect(x * cell + 1, y * cell + 1, cell - 2, cell - 2,
               (250, 220, 80) if step == 5 + k * 6 else (230, 190, 40))
        x, y = (x + 1, y) if step % 8 < 5 else (x, y + 1)
    p.disc(p.width * 2 // 3, p.height // 3, 5, (220, 40, 40))


def draw_chess(p, rng, k):
    side = min(p.width, p.height - 40) // 8
    left, top = (p.width - side * 8) // 2, 32
    p.gradient((70, 50, 40), (40, 30, 25))
    for row in range(8):
        for column in range(8):
            colour = (235, 215, 180) if (row + column) % 2 == 0 else (160, 110, 70)
            p.rect(left + column * side, top + row * side, side, side, colour)
            if row in (0, 1, 6, 7) and rng.random() > 0.15 * k:
                piece = BLACK if row < 2 else (250, 245, 235)
                cx, cy = left + column * side + side / 2, top + row * side + side / 2
                p.disc(cx, cy + side / 8, side / 3, piece)
                p.disc(cx, cy - side / 5, side / 6, piece)


def draw_solitaire(p, rng, k):
    p.gradient((20, 110, 60), (10, 70, 40))
    width, height = p.width // 8, p.width // 6
    for column in range(7):
        x = 4 + column * (width + 3)
        for card in range(column + 1 if k == 0 else 1):
            y = 40 + card * 10
            p.rect(x, y, width, height, WHITE)
            p.frame(x, y, width, height, (120, 120, 120))
            p.disc(x + width / 2, y + height / 2, width / 5,
                   (200, 30, 40) if (column + card) % 2 else BLACK)


def draw_sudoku(p, rng, k):
    p.rect(0, 0, p.width, p.height, (250, 248, 240))
    side = (min(p.width, p.height - 40) - 8) // 9
    left, top = (p.width - side * 9) // 2, 34
    digits = list("123456789")
    for row in range(9):
        rng.shuffle(digits)
        for column in range(9):
            if rng.random() < 0.45 - 0.1 * k:
                x = left + column * side + (side - 5) // 2
                p.text(x, top + row * side + (side - 7) // 2, digits[column], (40, 60, 140))
    for i in range(10):
        line = 2 if i % 3 == 0 else 1
        p.rect(left + i * side, top, line, side * 9 + 1, (60, 60, 60))
        p.rect(left, top + i * side, side * 9 + 1, line, (60, 60, 60))


def draw_blocks(p, rng, k):
    p.gradient((30, 30, 50), (10, 10, 20))
    colours = [(230, 80, 70), (80, 180, 230), (240, 200, 60), (120, 200, 90)]
    cell = p.width // 12
    for column in range(12):
        for row in range(rng.randrange(2, 8)):
            p.rect(column * cell + 1, p.height - 24 - (row + 1) * cell + 1, cell - 2, cell - 2,
                   rng.choice(colours))


def draw_calculator(p, rng, k):
    p.gradient((60, 64, 72), (30, 32, 36))
    p.rect(12, 36, p.width - 24, 44, (200, 220, 190))
    p.text(p.width - 24 - Picture.text_width("0.75", 3), 46, "0.75", BLACK, 3)
    keys = "789/456-123+0.=%"
    width, height = (p.width - 24 - 12) // 4, (p.height - 116) // 4 - 6
    for i, key in enumerate(keys):
        x, y = 12 + i % 4 * (width + 4), 92 + i // 4 * (height + 6)
        p.rect(x, y, width, height, (240, 150, 50) if key in "/-+=%" else (90, 95, 105))
        p.text(x + (width - 10) // 2, y + (height - 14) // 2, key, WHITE, 2)


def draw_pinger(p, rng, k):
    p.rect(0, 0, p.width, p.height, (10, 20, 15))
    for i in range(0, p.height, 20):
        p.rect(0, i, p.width, 1, (30, 60, 40))
    bar = p.width // 16
    for i in range(14):
        height = rng.randrange(20, p.height - 80)
        p.rect(bar + i * bar, p.height - 30 - height, bar - 3, height, (60, 220, 110))


def draw_weather(p, rng, k):
    p.gradient((70, 140, 220), (180, 215, 245))
    unit = p.width / 240
    p.disc(p.width * 0.7, p.height * 0.28, 30 * unit, (255, 210, 60))
    for cx, cy in ((p.width * 0.35, p.height * 0.38), (p.width * 0.55, p.height * 0.47)):
        for dx, r in ((-18, 16), (0, 22), (20, 15)):
            p.disc(cx + dx * unit, cy, r * unit, WHITE)
    p.text(14, p.height - 70, "%d" % (18 + k * 3), WHITE, 5 if unit == 1 else 3)


def draw_landscape(p, sky_top, sky_bottom, body, body_y, hills):
    p.gradient(sky_top, sky_bottom)
    p.disc(p.width * 0.65, p.height * body_y, p.width / 9, body)
    for i, colour in enumerate(hills):
        p.disc(p.width * (0.2 + 0.5 * i), p.height * 1.25, p.height * 0.55, colour)


def draw_night(p, rng, k):
    draw_landscape(p, (10, 10, 40), (60, 30, 90), (240, 240, 210), 0.25,
                   [(25, 20, 50), (35, 25, 65)])
    for _ in range(60):
        p.rect(rng.randrange(p.width), rng.randrange(p.height // 2), 1, 1, (220, 220, 255))


def draw_sunrise(p, rng, k):
    draw_landscape(p, (250, 150, 90), (255, 220, 150), (255, 245, 200), 0.6,
                   [(170, 90, 80), (130, 70, 70)])


DRAWINGS = {
    "chess": draw_chess, "solitaire": draw_solitaire, "asteroids": draw_asteroids,
    "snake": draw_snake, "sudoku": draw_sudoku, "blocks": draw_blocks,
    "calculator": draw_calculator, "pinger": draw_pinger, "weather": draw_weather,
    "night": draw_night, "sunrise": draw_sunrise,
}


def screenshot(name, index, size, caption):
    """One screenshot: the package's picture below a title bar with its name
    and a caption (at the top, as the viewer draws its own bar at the bottom)."""
    p = Picture(*size)
    DRAWINGS[name](p, random.Random(f"{name}/{index}"), index)
    scale = 2 if p.width >= 160 else 1
    p.rect(0, 0, p.width, 9 * scale + 11, (25, 25, 30))
    p.text(4, 2 + scale, name, (250, 250, 250), scale)
    p.text(4, 8 * scale + 3, caption, (255, 210, 90))
    return p.png()


def package_file(name, version, large):
    """The package as a gzip tar holding one folder named after it, made the
    same way on every run (fixed times and owners); large adds LARGE_KIB of
    data that does not pack, the same on every run too."""
    files = {
        f"{name}/VERSION": f"{version}\n",
        f"{name}/README": f"{name} {version}: a demo package of Bundor.\n",
        f"{name}/bin/{name}": f"#!/bin/sh\necho '{name} {version} says hello.'\n",
    }
    if large:
        files[f"{name}/data"] = random.Random(name).randbytes(LARGE_KIB * 1024)
    data = io.BytesIO()
    with gzip.GzipFile(fileobj=data, mode="wb", mtime=0) as packed:
        with tarfile.open(fileobj=packed, mode="w", format=tarfile.USTAR_FORMAT) as tar:
            for folder in (name, f"{name}/bin"):
                entry = tarfile.TarInfo(folder)
                entry.type, entry.mode, entry.mtime = tarfile.DIRTYPE, 0o755, 946684800
                tar.addfile(entry)
            for path, text in files.items():
                entry = tarfile.TarInfo(path)
                content = text.encode("utf-8") if isinstance(text, str) else text
                entry.size, entry.mtime = len(content), 946684800
                entry.mode = 0o755 if "/bin/" in path else 0o644
                tar.addfile(entry, io.BytesIO(content))
    return data.getvalue()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as file:
        file.write(data.encode("utf-8") if isinstance(data, str) else data)


def folder_entry(parent, child):
    # The program appends what follows the entry's "/" to the current path:
    # at the root "/games" gives games, in games "//arcade" gives games/arcade.
    return "/" + child[len(parent):]


def size_text(size):
    """A size as Bundor writes one: bytes under a kilobyte, else kilobytes
    rounded, so that the page says what the progress strip does."""
    return f"{size} bytes" if size < 1024 else f"{(size + 512) // 1024} Kb"


def write_package(root, name, update, large):
    version, languages, shots, description, description_ru = PACKAGES[name]
    changes = []
    if update and name in UPDATES:
        version, change, change_ru = UPDATES[name]
        changes = [f"changes={change}", f"changes.ru={change_ru}"]
    archive = f"{name}-{version}.tar.gz"
    packed = package_file(name, version, large)
    if name not in UNPACKED:
        write(os.path.join(root, name, archive), packed)
    for index, (size, caption) in enumerate(shots):
        write(os.path.join(root, name, "screens", f"{index}.png"),
              screenshot(name, index, size, caption))
    # "chess" writes its version with blanks round "=", which the program accepts too.
    version_line = f"version = {version}" if name == "chess" else f"version={version}"
    write(os.path.join(root, name, "i.nfo"), "\n".join([
        f"info={description}",
        f"info.ru={description_ru}",
        version_line,
        f"size={size_text(len(packed))}",
        f"lng={languages}",
        f"E2={archive}",
        f"screens={len(shots)}",
    ] + changes) + "\n")


def index(tool, target):
    """E2.idx from the tree. index writes the listings too, sorted; the
    demo's own then take their place, in their order and with the folder
    "archive" that is missing on purpose."""
    subprocess.run([*shlex.split(tool), "index", "--force", target], check=True,
                   stdout=subprocess.DEVNULL)


def add_hashes(tool, target):
    """Each page's sha256= and bytes= lines: a signed page then ties its
    package file to the root with them and needs no entry of its own. The
    one failure expected is blocks's, which has no package file."""
    run = subprocess.run([*shlex.split(tool), "add-hashes", target], stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True, check=False)
    unexpected = [line for line in run.stderr.splitlines()
                  if not any(f"/{name}/" in line for name in UNPACKED)]
    if unexpected:
        sys.exit("\n".join(unexpected))


def sign(tool, target):
    key = os.path.join(os.path.dirname(os.path.abspath(__file__)), "demo.key")
    subprocess.run([*shlex.split(tool), "sign", "--force", target, "--key", key, "--name", "demo"],
                   check=True, stdout=subprocess.DEVNULL)


class Arguments(argparse.ArgumentParser):
    """What is wrong first, then the usage, as the other tools say it."""

    def error(self, message):
        self.exit(2, f"{self.prog}: {message}\n{self.format_usage()}")


def html(tool, target, url):
    subprocess.run([*shlex.split(tool), "html", target, *(["--url", url] if url else [])],
                   check=True, stdout=subprocess.DEVNULL)


def main(argv):
    parser = Arguments(prog="demo/make-repo.py", description="Writes the demo package repository.")
    parser.add_argument("dir", help="where to write it")
    parser.add_argument("--update", action="store_true", help="the next release: hello 1.1")
    parser.add_argument("--large", action="store_true",
                        help=f"packages of some {LARGE_KIB} KiB each, to watch them download")
    parser.add_argument("--hashes", metavar="BUNDOR_REPO",
                        help="write the pages' sha256= and bytes= lines with this tool")
    parser.add_argument("--sign", metavar="BUNDOR_REPO",
                        help="write those lines, index, sign and write the web pages with this "
                             "tool")
    parser.add_argument("--url", help="the server's address on the web pages")
    args = parser.parse_args(argv[1:])
    for folder, (subfolders, packages) in FOLDERS.items():
        for name in packages:
            write_package(os.path.join(args.dir, folder), name, args.update, args.large)
    if args.hashes or args.sign:
        add_hashes(args.hashes or args.sign, args.dir)
    if args.sign:
        index(args.sign, args.dir)
    for folder, (subfolders, packages) in FOLDERS.items():
        lines = [folder_entry(folder, child) for child in subfolders] + packages
        write(os.path.join(args.dir, folder, "E2.list"), "\n".join(lines) + "\n")
    if args.sign:
        sign(args.sign, args.dir)
        html(args.sign, args.dir, args.url)
    print(f"demo repository written to {args.dir}" + (" and signed" if args.sign else ""))


if __name__ == "__main__":
    main(sys.argv)
