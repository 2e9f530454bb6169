#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Runs Bundor's benchmarks and prints one table: every figure beside the
floor measured in the same run, their ratio and the goal.

    bench/run.py BUILD_DIR

BUILD_DIR is a build with -DBUNDOR_BENCH=ON (tools/bench.sh makes one). The
in-process figures come from the Google Benchmark binary bench/bundor_bench,
the whole-process ones from the installed program driven through its remote
control, with package servers (busybox httpd) on 127.0.0.1.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from bundor_remote import Bundor, HttpServer  # noqa: E402

# Repetitions of each in-process benchmark, of which the median counts. They
# are interleaved at random, so that a busy moment of the machine does not
# fall on one figure alone.
REPETITIONS = 9
# Starts of each program, of which the median counts.
STARTS = 11
# How long the package page is watched for CPU use, in ms.
WAIT_MS = 3000
# The notices' timers run out within this many ms; then nothing is due.
NOTICES_MS = 2100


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


def server_tree(root):
    """Listings of 1,000 and 100,000 entries ("l" + count), and a folder
    "pkg" whose root lists one package."""
    for entries in (1000, 100000):
        write(root, f"l{entries}/E2.list", listing(entries))
    write(root, "pkg/E2.list", "game\n")
    write(root, "pkg/game/i.nfo", "info=A game\nversion=1.0\nsize=1 Kb\nE2=game.mpkg\n")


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


def median_start(start):
    """The median of STARTS timed starts, after one that warms the caches."""
    start()
    return statistics.median(start() for _ in range(STARTS))


def bundor_start():
    """Seconds from starting Bundor to the server list on screen: the remote
    control answers its first command once the program is idle."""
    with Bundor() as bundor:
        began = time.perf_counter()
        bundor.start()
        screen = bundor.dump()
        took = time.perf_counter() - began
        if not screen.get("list", {}).get("items"):
            sys.exit(f"Bundor showed no server list: {screen}")
        bundor.close()
    return took


def bare_start(build):
    """Seconds from starting the bare Qt program to its window on screen."""
    began = time.perf_counter()
    process = subprocess.Popen(
        [os.path.join(build, "bench", "bare_start"), "-platform", "offscreen"],
        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
        # The dispatcher the remote control makes Bundor use.
        env={**Bundor.environment(None), "QT_NO_GLIB": "1"})
    line = process.stdout.readline()
    took = time.perf_counter() - began
    process.wait()
    if line != b"shown\n":
        sys.exit(f"bare_start said {line!r}")
    return took


def vm_rss(pid):
    """Resident memory of a process in bytes."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    raise RuntimeError("no VmRSS")


def cpu_ticks(pid):
    """User and system time of a process (all its threads), in clock ticks."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def memory(server, root):
    """(RSS with the 100,000-entry root shown, RSS at start + the listing's
    size, the number of entries shown)."""
    with Bundor() as bundor:
        bundor.write("server.ini", server.url + "/l100000\n")
        bundor.start()
        bundor.dump()
        at_start = vm_rss(bundor.process.pid)
        bundor.key("select")
        shown = vm_rss(bundor.process.pid)
        # Its rows after the back item.
        entries = len(bundor.dump()["list"]["items"]) - 1
        bundor.close()
    return shown, at_start + os.path.getsize(os.path.join(root, "l100000", "E2.list")), entries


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
    """A row of the table; cut says how many of its entries were shown when
    the program showed fewer than it was given, which fails the row."""
    ratio = measured / floor
    ok = "yes" if ratio <= goal else "NO"
    if cut is not None:
        ok = f"NO: {cut:,} shown"
    return [figure, show(measured), show(floor), f"{ratio:.2f}×", f"≤ {goal}×", ok]


def table(rows):
    header = ["figure", "measured", "floor", "ratio", "goal", "ok"]
    widths = [max(len(line[i]) for line in [header] + rows) for i in range(len(header))]

    def line(cells):
        return "| " + " | ".join(c.ljust(w) for c, w in zip(cells, widths)) + " |"

    return "\n".join([line(header), line(["-" * w for w in widths])] + [line(r) for r in rows])


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    os.environ["BUNDOR_BUILD_DIR"] = build
    rows = []
    with tempfile.TemporaryDirectory(prefix="bundor-bench-") as root:
        server_tree(root)
        with HttpServer(root) as server:
            bench, shown = in_process(build, server.url)
            starts = (median_start(bundor_start), median_start(lambda: bare_start(build)))
            resident, expected, listed = memory(server, root)
            cpu = waiting_cpu(server)

    def cut(entries, shown):
        return shown if shown < entries else None

    for entries in (1000, 10000, 100000):
        name = f"setDirCached/{entries}"
        rows.append(row(f"setDir, cached listing of {entries:,} entries", bench[name],
                        bench[f"readLinesFloor/{entries}"], 2,
                        cut=cut(entries, int(shown[name]))))
    growth = bench["setDirCached/100000"] / bench["setDirCached/10000"]
    rows.append(row("setDir growth, 10,000 to 100,000 entries", growth, 10, 1.25,
                    lambda times: f"{times:.2f}×",
                    cut=cut(100000, int(shown["setDirCached/100000"]))))
    rows.append(row("RSS with 100,000 entries shown", resident, expected, 2, mib,
                    cut=cut(100000, listed)))
    for length in (50, 500, 5000):
        rows.append(row(f"shortenPath, {length:,}-character path",
                        bench[f"shortenPathText/{length}"],
                        bench[f"horizontalAdvanceFloor/{length}"], 2))
    for lines in (20, 2000):
        rows.append(row(f"info page, {lines:,}-line i.nfo",
                        bench[f"infoPage/{lines}"], bench[f"readInfoFloor/{lines}"], 2))
    rows.append(row("viewer frame (draw) from the cache",
                    bench["viewerFrame"], bench["drawPixmapFloor"], 2))
    rows.append(row("start to the server list on screen", *starts, 2))
    for entries in (1000, 100000):
        rows.append(row(f"fetch of a {entries:,}-entry listing over HTTP",
                        bench[f"fetchCommand/{entries}"], bench[f"wgetFloor/{entries}"], 1.1))
    rows.append(["CPU while the package page waits", f"{cpu:.1%}", "0", "—", "0",
                 "yes" if cpu == 0 else "NO"])
    print(table(rows))


if __name__ == "__main__":
    main()
