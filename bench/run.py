#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Runs Bundor's benchmarks and prints two tables: every figure beside the
floor measured in the same run, their ratio and the goal.

    bench/run.py BUILD_DIR [ARMEL_BUILD_DIR]
    bench/run.py --armel BUILD_DIR ARMEL_BUILD_DIR

BUILD_DIR is a build with -DBUNDOR_BENCH=ON (tools/bench.sh makes one). The
whole steps come from the installed program and the floor (bench/bundor_floor)
driven through the same remote commands, in pairs, with package servers
(busybox httpd) on 127.0.0.1; their instructions from one more run of each
under callgrind, when valgrind is there. The in-process figures come from the
Google Benchmark binary bench/bundor_bench; a figure it reports that has no
row of its own is listed at the end without a floor. The download figures
come from bench/downloads.py, in a third table. With ARMEL_BUILD_DIR, an
armel build with -DBUNDOR_FLOOR=ON, a fourth table times a few steps of both
armel programs under the emulator that BUNDOR_ARMEL_LAUNCHER names, and
gives their stripped sizes and the libraries they load at start; with
--armel, that table alone (BUILD_DIR gives bundor-repo for the signed tree).
"""

import collections
import contextlib
import json
import os
import queue
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from bundor_remote import REPLY_TIMEOUT, Bundor, HttpServer, build_dir  # noqa: E402
import pngfiles  # noqa: E402
import downloads  # noqa: E402

# The key Bundor and the floor trust on the signed server.
DEMO_PUB = os.path.join(HERE, "..", "demo", "demo.pub")

# Repetitions of each in-process benchmark, of which the median counts. They
# are interleaved at random, so that a busy moment of the machine does not
# fall on one figure alone.
REPETITIONS = 9
# Pairs of runs, Bundor and the floor, of which the median ratio counts.
PAIRS = 11
# Screenshots of the package the viewer pages through, and flips of it.
SCREENSHOTS = 8
FLIPS = 200
# How long the package page is watched for CPU use, in ms.
WAIT_MS = 3000
# The menu entry that opens the find field.
FIND_MENU_ID = 5
# Down keys pressed from the first row of the 100,000-entry list: past the
# first screen, so that the list scrolls.
DOWN_KEYS = 200
# Packages in the signed tree's big folder.
SIGNED_PACKAGES = 1000
# The big folder's sizes opened signed and unsigned, and the goal of the
# signed one's instructions against the unsigned one's.
SIGNED_SIZES = (1000, 10000, 100000)
SIGNED_GOAL = 1.2
# A return visit's steps, what they show unchanged (the folder's listing
# and the page kept), against the same steps on the first visit.
RETURN_GOAL = 1.1
# The notices' timers run out within this many ms; then nothing is due.
NOTICES_MS = 2100
# Goals of the armel steps under the emulator, against the armel floor: the
# start and a run's first step, where code runs for the first time, and a
# step after one like it.
ARMEL_COLD_GOAL = 1.2
ARMEL_WARM_GOAL = 1.1
# Start memory against the floor's: at most this much more.
START_RSS_GOAL = 1 << 20
# Goals against the floor: a step's time (median of pairs), its
# instructions, peak memory; and the most a step may take on its own.
TIME_GOAL = 1.2
INSTRUCTIONS_GOAL = 1.2
MEMORY_GOAL = 1.1
GROWTH_GOAL = 11
EXIT_GOAL = 0.05
# A keystroke in the find field over 100,000 entries, filtered and painted.
FIND_GOAL = 0.02
# During a download, an urgent command's wait (99th percentile), a
# listing's fetch against busybox wget alone.
# Bundor's CPU for a 20 MB install against the floor's.
INSTALL_CPU_GOAL = 1.2
URGENT_GOAL = 0.03
# An urgent command's wait after Cancel of a fetcher that ignores SIGTERM.
CANCEL_GOAL = 0.1
LISTING_FETCH_GOAL = 1.1


def listing(entries):
    """A listing of entries lines as bench_listing.cpp writes them."""
    return "".join(f"/folder-{i}\n" if i % 10 == 0 else f"package-{i}-1.0\n"
                   for i in range(entries))


def write(root, name, text):
    path = os.path.join(root, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)
    return path


# Every key the page knows, as bench_info.cpp writes them.
INFO_LINES = [
    "info=A puzzle of <b>falling</b> blocks for the keypad, with twelve levels",
    "info.ru=Головоломка с падающими блоками, двенадцать уровней",
    "version=1.2.3", "size=120 Kb", "lng=English, Russian", "author=The Blocks team", "",
]


def info(lines):
    head = ["E2=game.mpkg", f"screens={SCREENSHOTS}"]
    return "".join(line + "\n" for line in
                   head + [INFO_LINES[i % len(INFO_LINES)] for i in range(lines - len(head))])


def server_tree(root):
    """Listings of 1,000, 10,000 and 100,000 entries ("l" + count), and a
    folder "pkg" listing a package with a 20-line i.nfo, screenshots and a
    1 MB package file, and one with a 2,000-line i.nfo."""
    for entries in (1000, 10000, 100000):
        write(root, f"l{entries}/E2.list", listing(entries))
    # The armel run's second folder of 10,000: the first row of the first.
    write(root, "l10000/folder-0/E2.list", listing(10000))
    write(root, "pkg/E2.list", "small\nbig\n")
    write(root, "pkg/small/i.nfo", info(20))
    write(root, "pkg/big/i.nfo", info(2000))
    with open(os.path.join(root, "pkg/small/game.mpkg"), "wb") as package:
        package.write(os.urandom(1 << 20))
    for n in range(SCREENSHOTS):
        path = os.path.join(root, f"pkg/small/screens/{n}.png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as shot:
            shot.write(pngfiles.pattern(240, 320, lambda x, y, n=n: ((x * (n + 1)) % 256, y % 256,
                                                                      (x * y + n) % 256)))


def in_process(build, server_url):
    """The Google Benchmark figures: ({name: median real time in seconds},
    {name: its "shown" counter, None when it has none})."""
    with tempfile.TemporaryFile() as log:
        ran = subprocess.run(
            [os.path.join(build, "bench", "bundor_bench"), "--benchmark_format=json",
             f"--benchmark_repetitions={REPETITIONS}", "--benchmark_report_aggregates_only=true",
             "--benchmark_enable_random_interleaving=true"],
            env={**os.environ, "QT_QPA_PLATFORM": "offscreen", "BUNDOR_BENCH_SERVER": server_url},
            stdout=subprocess.PIPE, stderr=log, check=False)
        if ran.returncode != 0:
            log.seek(0)
            sys.exit("bundor_bench failed:\n" + log.read().decode("utf-8", "replace")[-4000:])
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    figures, shown = {}, {}
    for run in json.loads(ran.stdout)["benchmarks"]:
        if run.get("error_occurred"):
            sys.exit(f"{run['run_name']}: {run.get('error_message')}")
        if run.get("aggregate_name") == "median":
            name = run["run_name"].removesuffix("/real_time")
            figures[name] = run["real_time"] * scale[run["time_unit"]]
            shown[name] = run.get("shown")
    return figures, shown


class Program(Bundor):
    """One run of Bundor, or of the floor (bench/bundor_floor) in the same
    kind of program directory, optionally under a wrapper (callgrind)."""

    def __init__(self, floor, server_line, wrap=(), keys=()):
        super().__init__()
        self.floor = floor
        self.wrap = list(wrap)
        self.write("Bundor.cfg", "[Setting]\nLanguage = en\nInstallerLine = true %1\n")
        self.write("server.ini", server_line + "\n")
        for pub in keys:
            with open(pub, "rb") as key:
                self.write("keys/" + os.path.basename(pub), key.read())

    def command(self, *args, by_name=False):
        # Always started by its path: by_name is for the start-up tests.
        program = (os.path.join(build_dir(), "bench", "bundor_floor") if self.floor
                   else self.path("Bundor"))
        return self.wrap + [program, "-platform", "offscreen", "-remote", *args]

    def start(self, *args, env=None):
        # The dispatcher the remote control makes Bundor use, for both.
        super().start(*args, env={"QT_NO_GLIB": "1", **(env or {})})

    def steps(self, commands):
        """Writes the command lines at once, then reads a reply for each."""
        self.process.stdin.write("".join(c + "\n" for c in commands).encode())
        self.process.stdin.flush()
        for command in commands:
            try:
                reply = self._replies.get(timeout=REPLY_TIMEOUT)
            except queue.Empty:
                reply = None
            if reply is None or reply.startswith("error"):
                self._fail(f"{command!r} answered {reply!r}")

    def open_find(self):
        """Opens the find field: in Bundor from the menu, in the floor with soft1."""
        if self.floor:
            self.steps(["key soft1"])
            return
        self.steps(["key soft1"])
        while self.dump()["menu"]["current"] != FIND_MENU_ID:
            self.steps(["key down"])
        self.steps(["key select"])

    def rows(self):
        """The texts of the list's rows and the current one's index."""
        shown = self.dump()["list"]
        return [item["text"] for item in shown["items"]], shown["current"]

    def screen(self):
        """Which screen shows: list, page or viewer."""
        screen = self.dump()
        if self.floor:
            return ("list", "page", "viewer")[screen["screen"]]
        return {"mainWidget": "list", "iWidget": "page", "sWidget": "viewer"}[screen["window"]]

    def peak_rss(self):
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) * 1024
        raise RuntimeError("no VmHWM")


class Timer:
    """Measures steps in seconds: from writing a step's commands to reading
    its last reply."""

    def __init__(self):
        self.samples = collections.defaultdict(list)

    def start(self, program):
        began = time.perf_counter()
        program.start()
        program.steps(["wait 0"])
        self.samples["start"].append(time.perf_counter() - began)
        self.samples["rss start"].append(program.peak_rss())

    def step(self, name, program, commands):
        began = time.perf_counter()
        program.steps(commands)
        self.samples[name].append(time.perf_counter() - began)

    def exit(self, name, program):
        began = time.perf_counter()
        program.close()
        self.samples[name].append(time.perf_counter() - began)

    def memory(self, name, program):
        self.samples[name].append(program.peak_rss())


class Instructions:
    """Counts the instructions of each step under callgrind: its counters
    zeroed before the step's commands and dumped after the last reply. The
    fetch and install commands run outside it, for both programs alike."""

    def __init__(self, out):
        self.out = out
        self.samples = collections.defaultdict(list)

    def wrap(self):
        return ["valgrind", "--tool=callgrind", "--quiet",
                f"--callgrind-out-file={self.out}/cg.%p"]

    def control(self, program, option):
        subprocess.run(["callgrind_control", option, str(program.process.pid)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)

    def dumped(self, program):
        self.control(program, "-d")
        prefix = f"cg.{program.process.pid}."
        last = max((f for f in os.listdir(self.out) if f.startswith(prefix)),
                   key=lambda f: int(f[len(prefix):]))
        with open(os.path.join(self.out, last)) as dump:
            for line in dump:
                if line.startswith(("summary:", "totals:")):
                    return int(line.split()[1])
        raise RuntimeError(f"no totals in {last}")

    def start(self, program):
        program.start()
        program.steps(["wait 0"])
        self.samples["start"].append(self.dumped(program))

    def step(self, name, program, commands):
        self.control(program, "-z")
        program.steps(commands)
        self.samples[name].append(self.dumped(program))

    def exit(self, name, program):
        program.close()

    def memory(self, name, program):
        pass


def listing_run(measure, program, entries):
    measure.start(program)
    measure.step(f"open {entries}", program, ["key select"])
    if entries == 100000:
        measure.step("down", program, ["key down"] * DOWN_KEYS)
        measure.memory("rss 100k", program)
        measure.step("dump", program, ["dump"])
        program.open_find()
        # Every row holds an "a" but the folders: the most a first keystroke costs.
        measure.step("find", program, ["text a"])


def package_run(measure, program, flips):
    measure.start(program)
    # The listing's notice gives way after 1500 ms.
    program.steps(["key select", "wait 1600", "key down"])
    measure.step("page 20", program, ["key select"])
    program.steps(["key soft1", "key select"])
    if program.screen() != "viewer":
        program._fail("the viewer does not show")
    for flip in range(flips):
        measure.step("flip fetched" if flip < SCREENSHOTS - 1 else "flip cached", program,
                     ["key right"])
    measure.memory("rss viewer", program)
    program.steps(["key soft2"])
    measure.step("install", program, ["key soft2"])


def signed_run(measure, program):
    """The signed server chosen until its root is listed, then its folder
    of 1,000 packages opened."""
    measure.start(program)
    measure.step("signed root", program, ["key select"])
    texts, current = program.rows()
    if "/big" not in texts:
        program._fail(f"the signed root is not listed: {texts}")
    # The listing's notice gives way first, as on the package page's run.
    program.steps(["wait 1600"] + ["key down"] * (texts.index("/big") - current))
    measure.step("signed folder", program, ["key select"])
    if len(program.rows()[0]) != SIGNED_PACKAGES + 1:
        program._fail("the signed folder is not listed whole")


def big_folder_run(measure, program):
    """The tree's big folder opened after its root, signed or not."""
    measure.start(program)
    program.steps(["key select"])
    texts, current = program.rows()
    program.steps(["wait 1600"] + ["key down"] * (texts.index("/big") - current))
    measure.step("big folder", program, ["key select"])


def signed_costs(trees):
    """{entries: (signed, unsigned)}: Bundor's instructions opening the big
    folder of each tree, with its key trusted and with none."""
    costs = {}
    with tempfile.TemporaryDirectory(prefix="bundor-callgrind-") as out:
        for entries, server in trees.items():
            counted = []
            for keys in ((DEMO_PUB,), ()):
                measure = Instructions(out)
                run_once(measure, False, server.url, keys, big_folder_run, measure.wrap())
                counted.append(measure.samples["big folder"][0])
            costs[entries] = tuple(counted)
    return costs


def signed_cost_rows(costs):
    rows = []
    for entries, (signed, unsigned) in costs.items():
        rows.append([f"open a folder of {entries:,} packages, signed / unsigned",
                     millions(signed), millions(unsigned), f"{signed / unsigned:.2f}×",
                     f"≤ {SIGNED_GOAL}×", "yes" if signed / unsigned <= SIGNED_GOAL else "NO"])
    return rows


def visit_steps(measure, program, visit):
    """The signed server chosen, then its 1k folder and a page of it opened,
    each step counted as visit's."""
    program.steps(["key select"])
    texts, current = program.rows()
    program.steps(["wait 1600"] + ["key down"] * (texts.index("/big") - current))
    measure.step(f"{visit} folder", program, ["key select"])
    texts, current = program.rows()
    program.steps(["key down"] * (texts.index("p0001") - current))
    measure.step(f"{visit} page", program, ["key select"])
    if program.screen() != "page":
        program._fail("the package page does not show")


def return_visit_run(measure, program):
    """The first visit, then the same steps again after a restart, the tree
    unchanged: its listing and page are used from the cache."""
    measure.start(program)
    visit_steps(measure, program, "first")
    program.restart()
    program.steps(["wait 0"])
    visit_steps(measure, program, "return")


def return_costs(signed):
    """{step: (return visit, first visit)}: Bundor's instructions for the
    signed tree's steps."""
    with tempfile.TemporaryDirectory(prefix="bundor-callgrind-") as out:
        measure = Instructions(out)
        run_once(measure, False, signed.url, (DEMO_PUB,), return_visit_run, measure.wrap())
    return {step: (measure.samples[f"return {step}"][0], measure.samples[f"first {step}"][0])
            for step in ("folder", "page")}


def return_cost_rows(costs):
    names = {"folder": f"open the signed folder of {SIGNED_PACKAGES:,} again",
             "page": "a page of it again"}
    rows = []
    for step, (again, first) in costs.items():
        rows.append([names[step], millions(again), millions(first), f"{again / first:.2f}×",
                     f"≤ {RETURN_GOAL}×", "yes" if again / first <= RETURN_GOAL else "NO"])
    return rows


def big_page_run(measure, program):
    measure.start(program)
    program.steps(["key select", "wait 1600", "key down", "key down"])
    measure.step("page 2000", program, ["key select"])
    if program.screen() != "page":
        program._fail("the package page does not show")
    measure.exit("exit from the page", program)


def armel_folder_run(measure, program):
    """A run's first folder of 10,000 entries, then a second one."""
    measure.start(program)
    measure.step("first 10000", program, ["key select"])
    program.steps(["wait 1600", "key down"])
    measure.step("second 10000", program, ["key select"])
    if len(program.rows()[0]) != 10001:
        program._fail("the second folder is not listed whole")


def armel_page_run(measure, program):
    measure.start(program)
    program.steps(["key select", "wait 1600", "key down"])
    measure.step("page 20", program, ["key select"])


def armel_runs(server, signed):
    return [(f"{server.url}/l10000", (), armel_folder_run),
            (f"{server.url}/pkg", (), armel_page_run),
            (signed.url, (DEMO_PUB,), signed_run)]


def runs(server, signed, flips):
    """The runs of one pair, each as (server line, keys trusted, function of
    measure and program)."""
    return ([(f"{server.url}/l{n}", (), lambda m, p, n=n: listing_run(m, p, n))
             for n in (1000, 10000, 100000)]
            + [(f"{server.url}/pkg", (), lambda m, p: package_run(m, p, flips)),
               (f"{server.url}/pkg", (), big_page_run),
               (signed.url, (DEMO_PUB,), signed_run)])


def run_once(measure, floor, line, keys, run, wrap=()):
    program = Program(floor, line, wrap, keys)
    try:
        run(measure, program)
        if program.process.poll() is None:
            program.close()
    finally:
        program.stop()


def timed_pairs(all_runs, wrap=()):
    """{step: [(Bundor, floor) per pair]}, each pair's two runs in turn."""
    timers = (Timer(), Timer())
    for pair in range(PAIRS):
        for line, keys, run in all_runs:
            # Alternating which goes first, so that neither always finds the caches warm.
            for floor in ((False, True) if pair % 2 == 0 else (True, False)):
                # A run's value of a step: the median of its samples there.
                before = {k: len(v) for k, v in timers[floor].samples.items()}
                run_once(timers[floor], floor, line, keys, run, wrap)
                for name, values in timers[floor].samples.items():
                    fresh = values[before.get(name, 0):]
                    if len(fresh) > 1:
                        values[before.get(name, 0):] = [statistics.median(fresh)]
    return {name: list(zip(timers[0].samples[name], timers[1].samples[name]))
            for name in timers[0].samples}


def whole_steps(server, signed):
    """({step: [(Bundor, floor) per pair]}, {step: (Bundor, floor) instructions})."""
    pairs = timed_pairs(runs(server, signed, FLIPS))
    counted = (None, None)
    if shutil.which("valgrind") and shutil.which("callgrind_control"):
        with tempfile.TemporaryDirectory(prefix="bundor-callgrind-") as out:
            counted = (Instructions(out), Instructions(out))
            for line, keys, run in runs(server, signed, SCREENSHOTS):
                for floor in (False, True):
                    run_once(counted[floor], floor, line, keys, run, counted[floor].wrap())
    instructions = {}
    if counted[0]:
        instructions = {name: (statistics.median(counted[0].samples[name]),
                               statistics.median(counted[1].samples[name]))
                        for name in counted[0].samples}
    return pairs, instructions


def cpu_ticks(pid):
    """User and system time of a process (all its threads), in clock ticks."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def waiting_cpu(server):
    """Share of one CPU the program uses while its package page waits."""
    with Bundor() as bundor:
        bundor.write("server.ini", server.url + "/pkg\n")
        bundor.start()
        bundor.key("select", "down", "select")
        bundor.wait(NOTICES_MS)
        if bundor.dump()["window"] != "iWidget":
            sys.exit("the package page is not shown")
        before = cpu_ticks(bundor.process.pid)
        bundor.wait(WAIT_MS)
        used = cpu_ticks(bundor.process.pid) - before
        bundor.close()
    return used / os.sysconf("SC_CLK_TCK") / (WAIT_MS / 1000)


def duration(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:.3g} {unit}"
    return f"{seconds / 1e-9:.3g} ns"


def mib(size):
    return f"{size / 2**20:.1f} MiB"


def row(figure, measured, floor, goal, show=duration, cut=None):
    """A row of the in-process table; cut says how many of its entries were
    shown when the program showed fewer than it was given, which fails the row."""
    ratio = measured / floor
    ok = "yes" if ratio <= goal else "NO"
    if cut is not None:
        ok = f"NO: {cut:,} shown"
    return [figure, show(measured), show(floor), f"{ratio:.2f}×", f"≤ {goal}×", ok]


def table(header, rows):
    widths = [max(len(line[i]) for line in [header] + rows) for i in range(len(header))]

    def line(cells):
        return "| " + " | ".join(c.ljust(w) for c, w in zip(cells, widths)) + " |"

    return "\n".join([line(header), line(["-" * w for w in widths])] + [line(r) for r in rows])


STEPS = [
    ("start", "start to the server list"),
    ("open 1000", "open a folder of 1,000 entries over HTTP"),
    ("open 10000", "open a folder of 10,000 entries over HTTP"),
    ("open 100000", "open a folder of 100,000 entries over HTTP"),
    ("down", f"{DOWN_KEYS} Down keys in the 100,000-entry list, scrolling"),
    ("dump", "dump of the 100,000-entry list's screen"),
    ("find", "find keystroke over the 100,000-entry list, filtered and painted"),
    ("page 20", "open a package page, 20-line i.nfo"),
    ("page 2000", "open a package page, 2,000-line i.nfo"),
    ("flip fetched", "screenshot page flip, fetched"),
    ("flip cached", "screenshot page flip, cached"),
    ("install", "whole install of a 1 MB package"),
    ("signed root", "signed server chosen, until its root is listed"),
    ("signed folder", f"open a signed folder of {SIGNED_PACKAGES:,} packages"),
]


# What the floor does in each step, printed under the tables: the same
# visible work as Bundor, in the plainest way, and no more.
FLOORS = {
    "start": "a QApplication, its window of three bars (notices, screens, soft keys) in "
             "Bundor's fonts, server.ini read into a QStringListModel shown by a QListView "
             "(long rows cut, no horizontal bar, as Bundor's), the list's icons decoded",
    "open 1000": "busybox wget of E2.list (QProcess, waited for), the lines split into a "
                 "QStringListModel with \"..\", the notices painted, Cancel on the soft key "
                 "during the fetch",
    "down": "QListView moving its current row",
    "dump": "the screen and every row with its icon written as JSON, each name appended "
            "whole unless it needs an escape",
    "find": "the rows holding the text (and \"..\") set as the model's list and painted",
    "page 20": "i.nfo fetched, split into keys, the page composed as Bundor composes it, "
               "laid out once at its width in a QTextDocument (Bundor's page font) below "
               "the header laid out the same way on its first show, and painted",
    "flip fetched": "busybox wget of the screenshot, QPixmap::load and one drawPixmap, "
                    "the bar's five icons and counter drawn over it",
    "flip cached": "QPixmap::load of the cached file and the same paint",
    "install": "busybox wget without waiting, the file looked at four times a second and "
               "a progress strip painted, renamed into place, the installer (true) run, "
               "the record written whole (QSaveFile), three notices and the installed icon",
    "signed root": "E2.root fetched, its two minisign signatures checked with libsodium "
                   "(Ed25519 over BLAKE2b-512), the root listing shown",
    "signed folder": "E2.signed fetched, hashed once with libcrypto's SHA-256, its "
                     "listing shown",
    "rss": "VmHWM of the floor in the same state",
    "exit": "the floor's own end when its input ends",
}
for name in ("open 10000", "open 100000"):
    FLOORS[name] = FLOORS["open 1000"]
FLOORS["page 2000"] = FLOORS["page 20"]
ARMEL_FLOORS = {
    "start": FLOORS["start"], "first 10000": FLOORS["open 1000"],
    "second 10000": FLOORS["open 1000"] + ", after one like it", "page 20": FLOORS["page 20"],
    "signed root": FLOORS["signed root"], "signed folder": FLOORS["signed folder"],
}


def floor_notes(names, floors):
    return "\n".join(f"- {figure}: {floors[name]}." for name, figure in names)


def millions(count):
    return f"{count / 1e6:.3g} M"


def step_rows(pairs, instructions):
    """The whole-step table: per step the medians of Bundor and the floor, the
    median and least of the ratios per pair, the instructions, the goal."""
    rows = []
    for name, figure in STEPS:
        ratios = [b / f for b, f in pairs[name]]
        median = statistics.median(ratios)
        cells = [figure, duration(statistics.median(b for b, _ in pairs[name])),
                 duration(statistics.median(f for _, f in pairs[name])),
                 f"{median:.2f}×", f"{min(ratios):.2f}×"]
        if name in instructions:
            bundor, floor = instructions[name]
            cells += [millions(bundor), millions(floor), f"{bundor / floor:.2f}×"]
            instr_ok = bundor / floor <= INSTRUCTIONS_GOAL
        else:
            cells += ["—", "—", "—"]
            instr_ok = True
        time_ok = median <= TIME_GOAL
        misses = [what for what, ok in (("time", time_ok), ("instructions", instr_ok)) if not ok]
        rows.append(cells + [f"≤ {TIME_GOAL}× / ≤ {INSTRUCTIONS_GOAL}×",
                             "yes" if not misses else "NO: " + ", ".join(misses)])
    starts = pairs["rss start"]
    start_rss = statistics.median(b - f for b, f in starts)
    rows.append(["RSS at the end of the start, more than the floor's",
                 mib(statistics.median(b for b, _ in starts)),
                 mib(statistics.median(f for _, f in starts)), "", "", "", "", "",
                 f"≤ + {mib(START_RSS_GOAL)}", "yes" if start_rss <= START_RSS_GOAL else "NO"])
    for name, figure in (("rss 100k", "peak RSS, 100,000 entries shown"),
                         ("rss viewer", f"peak RSS, the viewer after {FLIPS} flips")):
        bundor = statistics.median(b for b, _ in pairs[name])
        floor = statistics.median(f for _, f in pairs[name])
        ratios = [b / f for b, f in pairs[name]]
        rows.append([figure, mib(bundor), mib(floor), f"{statistics.median(ratios):.2f}×",
                     f"{min(ratios):.2f}×", "", "", "", f"≤ {MEMORY_GOAL}×",
                     "yes" if statistics.median(ratios) <= MEMORY_GOAL else "NO"])
    growth = [b100 / b10 for (b100, _), (b10, _) in zip(pairs["open 100000"], pairs["open 10000"])]
    floor_growth = [f100 / f10 for (_, f100), (_, f10) in
                    zip(pairs["open 100000"], pairs["open 10000"])]
    rows.append(["growth, 10,000 to 100,000 entries", f"{statistics.median(growth):.2f}×",
                 f"{statistics.median(floor_growth):.2f}×", "", "", "", "", "",
                 f"≤ {GROWTH_GOAL}×",
                 "yes" if statistics.median(growth) <= GROWTH_GOAL else "NO"])
    exits = pairs["exit from the page"]
    bundor_exit = statistics.median(b for b, _ in exits)
    rows.append(["exit when input ends on the package page", duration(bundor_exit),
                 duration(statistics.median(f for _, f in exits)), "", "", "", "", "",
                 f"≤ {duration(EXIT_GOAL)}", "yes" if bundor_exit <= EXIT_GOAL else "NO"])
    return rows


ARMEL_STEPS = [
    ("start", "start to the server list", ARMEL_COLD_GOAL),
    ("first 10000", "the first folder of a run, 10,000 entries", ARMEL_COLD_GOAL),
    ("second 10000", "a second folder of 10,000 entries in the run", ARMEL_WARM_GOAL),
    # The page's and the signed folder's code runs for the first time in their run.
    ("page 20", "open a package page, 20-line i.nfo", ARMEL_COLD_GOAL),
    ("signed root", "signed server chosen, until its root is listed", ARMEL_COLD_GOAL),
    ("signed folder", f"open a signed folder of {SIGNED_PACKAGES:,} packages", ARMEL_COLD_GOAL),
]


def armel_figures(armel, server, signed):
    """The armel programs under the emulator: ({step: pairs}, {program: (stripped
    size, libraries loaded at start)})."""
    wrap = shlex.split(os.environ.get("BUNDOR_ARMEL_LAUNCHER", ""))
    host = os.environ["BUNDOR_BUILD_DIR"]
    os.environ["BUNDOR_BUILD_DIR"] = armel
    try:
        pairs = timed_pairs(armel_runs(server, signed), wrap)
        loaded = {}
        for floor in (False, True):
            program = Program(floor, f"{server.url}/l1000", wrap)
            try:
                program.start()
                program.steps(["wait 0"])
                with open(f"/proc/{program.process.pid}/maps") as maps:
                    libraries = {os.path.basename(line.split()[-1]) for line in maps
                                 if ".so" in line.split()[-1]}
                binary = program.command()[len(wrap)]
                with tempfile.TemporaryDirectory() as out:
                    stripped = os.path.join(out, "stripped")
                    subprocess.run(["arm-linux-gnueabi-strip", "-o", stripped, binary], check=True)
                    loaded[floor] = (os.path.getsize(stripped), libraries)
                program.close()
            finally:
                program.stop()
    finally:
        os.environ["BUNDOR_BUILD_DIR"] = host
    return pairs, loaded


def armel_rows(pairs, loaded):
    rows = []
    for name, figure, goal in ARMEL_STEPS:
        ratios = [b / f for b, f in pairs[name]]
        median = statistics.median(ratios)
        rows.append([figure, duration(statistics.median(b for b, _ in pairs[name])),
                     duration(statistics.median(f for _, f in pairs[name])), f"{median:.2f}×",
                     f"{min(ratios):.2f}×", f"≤ {goal}×", "yes" if median <= goal else "NO"])
    (bundor_size, bundor_libs), (floor_size, floor_libs) = loaded[False], loaded[True]
    rows.append(["the program file, stripped", f"{bundor_size:,} B", f"{floor_size:,} B",
                 f"{bundor_size / floor_size:.2f}×", "", "—", "—"])
    extra = ", ".join(sorted(bundor_libs - floor_libs)) or "none"
    rows.append([f"shared objects loaded at start (Bundor's own: {extra})",
                 str(len(bundor_libs)), str(len(floor_libs)), "", "", "—", "—"])
    return rows


def in_process_rows(bench, shown):
    rows = []

    def cut(entries, count):
        return count if count < entries else None

    for entries in (1000, 10000, 100000):
        name = f"setDirCached/{entries}"
        rows.append(row(f"setDir, cached listing of {entries:,} entries", bench[name],
                        bench[f"listViewFloor/{entries}"], 2,
                        cut=cut(entries, int(shown[name]))))
    growth = bench["setDirCached/100000"] / bench["setDirCached/10000"]
    rows.append(row("setDir growth, 10,000 to 100,000 entries", growth, 10, 1.1,
                    lambda times: f"{times:.2f}×",
                    cut=cut(100000, int(shown["setDirCached/100000"]))))
    for lines in (20, 2000):
        rows.append(row(f"info page, {lines:,}-line i.nfo",
                        bench[f"infoPage/{lines}"], bench[f"labelPageFloor/{lines}"], 2))
    rows.append(row("viewer flip to another cached screenshot",
                    bench["viewerFlip"], bench["loadAndPaintFloor"], 2))
    for entries in (1000, 100000):
        rows.append(row(f"fetch of a {entries:,}-entry listing over HTTP",
                        bench[f"fetchCommand/{entries}"], bench[f"wgetFloor/{entries}"], 1.1))
    # The goal of a keystroke in the find field is a time of its own: its
    # floor, a bare loop of contains with no model and no paint, did other work.
    keystroke = bench["findKeystroke/100000"]
    rows.append(["find keystroke, 100,000 entries", duration(keystroke), "—", "—",
                 f"≤ {duration(FIND_GOAL)}", "yes" if keystroke <= FIND_GOAL else "NO"])
    # Figures without a row: added to bundor_bench since, or without a fair
    # floor (the dump's floor wrote a character at a time, shortenPath's
    # measured the text once), listed with no floor.
    shown_names = {"setDirCached", "listViewFloor", "infoPage", "labelPageFloor", "viewerFlip",
                   "loadAndPaintFloor", "fetchCommand", "wgetFloor", "findKeystroke",
                   "containsFloor", "horizontalAdvanceFloor", "plainJsonRows"}
    for name in sorted(bench):
        if name.split("/")[0] not in shown_names:
            rows.append([name, duration(bench[name]), "—", "—", "—", "—"])
    return rows


def download_rows(figures):
    """The rows of bench/downloads.py's figures, in the in-process table's columns."""
    _, user, system, fetcher = figures["package"]
    share = (user + system) / fetcher
    bundor_cpu, floor_cpu, ratio, least = figures["install"]
    count, _, p99 = figures["urgent"]
    cancels, longest = figures["cancel"]
    through_bundor, alone = figures["listing"]
    return [
        # The fetcher moves the bytes, Bundor watches: no floor, so no goal.
        # The install's CPU below is against a floor that does Bundor's work.
        ["Bundor's CPU during a 20 MB download (user + system), beside the fetcher's",
         f"{duration(user + system)} ({duration(user)} + {duration(system)})",
         duration(fetcher) + " (fetcher)", f"{share:.1%}", "—", "—"],
        [f"Bundor's CPU for a 20 MB install, median of {downloads.INSTALLS} (least ratio "
         f"{least:.2f}×)", duration(bundor_cpu), duration(floor_cpu) + " (floor)",
         f"{ratio:.2f}×", f"≤ {INSTALL_CPU_GOAL}×", "yes" if ratio <= INSTALL_CPU_GOAL else "NO"],
        [f"urgent command during a slow download, 99th percentile of {count}", duration(p99),
         "—", "—", f"≤ {duration(URGENT_GOAL)}", "yes" if p99 <= URGENT_GOAL else "NO"],
        [f"urgent command after Cancel of a fetcher deaf to SIGTERM, the longest of {cancels}",
         duration(longest), "—", "—", f"≤ {duration(CANCEL_GOAL)}",
         "yes" if longest <= CANCEL_GOAL else "NO"],
        row("fetch of a 100,000-entry listing, opening the folder", through_bundor, alone,
            LISTING_FETCH_GOAL),
    ]


def machine():
    """The machine and its load, as the table's header names them."""
    model = "unknown CPU"
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as info:
        memory = int(info.readline().split()[1]) * 1024
    qt = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "libqt6core6"],
                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    return (f"{os.cpu_count()} CPUs ({model}), {memory / 2**30:.1f} GiB, Qt {qt or 'unknown'}, "
            f"load average {os.getloadavg()[0]:.1f}")


def print_armel(armel):
    print(f"\narmel under the emulator ({os.environ.get('BUNDOR_ARMEL_LAUNCHER', '')}): "
          f"{PAIRS} pairs of runs, Bundor and the floor built for armel alternating.\n")
    print(table(["step", "Bundor", "floor", "ratio", "least", "goal", "ok"], armel_rows(*armel)))
    print("\nWhat the armel floor does in each step:\n")
    print(floor_notes([(name, figure) for name, figure, _ in ARMEL_STEPS], ARMEL_FLOORS))


def main():
    arguments = sys.argv[1:]
    armel_only = arguments[:1] == ["--armel"]
    if armel_only:
        arguments = arguments[1:]
    if len(arguments) not in ((2,) if armel_only else (1, 2)):
        sys.exit(__doc__)
    print(f"Machine at the start: {machine()}")
    build = os.path.abspath(arguments[0])
    os.environ["BUNDOR_BUILD_DIR"] = build
    with tempfile.TemporaryDirectory(prefix="bundor-bench-") as root:
        server_tree(os.path.join(root, "plain"))
        # The signed tree: a root of two folders, one of them of 1,000
        # packages. wiresteps finds bundor-repo in the build when imported.
        import wiresteps
        wiresteps.big_tree(os.path.join(root, "signed"), SIGNED_PACKAGES)
        for entries in () if armel_only else SIGNED_SIZES[1:]:
            wiresteps.big_tree(os.path.join(root, f"signed{entries}"), entries)
        with HttpServer(os.path.join(root, "plain")) as server, \
                HttpServer(os.path.join(root, "signed")) as signed, \
                contextlib.ExitStack() as more:
            if armel_only:
                armel = armel_figures(os.path.abspath(arguments[1]), server, signed)
                print(f"Machine at the end: {machine()}")
                print_armel(armel)
                return
            trees = {SIGNED_SIZES[0]: signed}
            for entries in SIGNED_SIZES[1:]:
                trees[entries] = more.enter_context(
                    HttpServer(os.path.join(root, f"signed{entries}")))
            bench, shown = in_process(build, server.url)
            pairs, instructions = whole_steps(server, signed)
            cpu = waiting_cpu(server)
            costs = signed_costs(trees) if shutil.which("valgrind") else {}
            returns = return_costs(signed) if shutil.which("valgrind") else {}
            armel = (armel_figures(os.path.abspath(arguments[1]), server, signed)
                     if len(arguments) == 2 else None)
    download_figures = downloads.measure()
    print(f"Machine at the end: {machine()}\n")
    print(f"Whole steps: {PAIRS} pairs of runs, Bundor and the floor alternating.\n")
    print(table(["step", "Bundor", "floor", "ratio", "least", "Bundor instr.", "floor instr.",
                 "instr. ratio", "goal", "ok"], step_rows(pairs, instructions)))
    print("\nWhat the floor does in each step:\n")
    print(floor_notes(STEPS, FLOORS))
    print(f"- the memory rows: {FLOORS['rss']}; the exit: {FLOORS['exit']}.")
    rows = in_process_rows(bench, shown)
    rows.append(["CPU while the package page waits", f"{cpu:.1%}", "0", "—", "0",
                 "yes" if cpu == 0 else "NO"])
    if costs:
        print("\nSigned against unsigned: Bundor's instructions opening the same tree's "
              "folder, its key trusted or none (callgrind).\n")
        print(table(["step", "signed", "unsigned", "ratio", "goal", "ok"],
                    signed_cost_rows(costs)))
    if returns:
        print("\nA return visit against the first: Bundor's instructions for the same steps "
              "after a restart, the tree unchanged (callgrind).\n")
        print(table(["step", "return visit", "first visit", "ratio", "goal", "ok"],
                    return_cost_rows(returns)))
    print("\nIn-process (median of 9 repetitions):\n")
    print(table(["figure", "measured", "floor", "ratio", "goal", "ok"], rows))
    print("\nDownloads (bench/downloads.py):\n")
    print(table(["figure", "measured", "floor", "ratio", "goal", "ok"],
                download_rows(download_figures)))
    if armel:
        print_armel(armel)


if __name__ == "__main__":
    main()
