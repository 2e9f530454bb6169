#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Downloads as the user meets them, on the installed program driven through
its remote control against busybox httpd on loopback:

- Bundor's own CPU while a 20 MB package downloads at full loopback speed
  and installs, against the CPU of the fetch command (busybox wget) doing the
  transfer, and against the floor's (bench/bundor_floor: the same wget
  started without waiting, its file looked at four times a second, a
  progress strip repainted, the file renamed, the installer run and the
  install recorded), install for install in turn;
- how long an urgent remote command waits for the event loop while a slow
  package download runs (the key-press-to-repaint path: each urgent command
  is carried out at the loop's next idle point, after any pending repaint);
- how long an urgent `!dump` waits in the 2.5 s after Cancel of a package
  download whose fetcher ignores SIGTERM (SIGKILL follows after 2 s from a
  timer, so nothing may wait for the fetcher's end);
- the fetch of a 100,000-entry listing through Bundor (opening the folder
  less opening it again from the cache) against busybox wget alone.

    bench/downloads.py BUILD_DIR
"""

import glob
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from bundor_remote import Bundor, HttpServer  # noqa: E402
from slowhttp import Route, SlowHttpServer  # noqa: E402

PACKAGE_BYTES = 20 * 1000 * 1000
ENTRIES = 100000
INSTALLS = 20


def cpu(pid):
    """(user, system, children's) CPU seconds of pid."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    tick = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) / tick, int(fields[12]) / tick,
            (int(fields[13]) + int(fields[14])) / tick)


def cpu_ns(pid):
    """CPU nanoseconds pid's threads have run so far, as the scheduler counts
    them (not in ticks)."""
    total = 0
    for path in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(path) as stat:
                total += int(stat.read().split()[0])
        except (OSError, ValueError):
            pass  # a thread that ended meanwhile
    return total


def start(server_url, config=""):
    bundor = Bundor()
    bundor.write("Bundor.cfg", "[Setting]\nInstallerLine = true %1\nLanguage = en\n" + config)
    bundor.write("server.ini", server_url + "\n")
    bundor.start()
    return bundor


def open_package(bundor):
    bundor.key("select")
    bundor.wait(1600)
    listing = bundor.dump()["list"]
    bundor.key(*["down"] * (1 - listing["current"]))
    bundor.key("select")


def package_cpu(root):
    with open(os.path.join(root, "E2.list"), "w") as listing:
        listing.write("big\n")
    os.makedirs(os.path.join(root, "big"))
    with open(os.path.join(root, "big", "big.mpkg"), "wb") as package:
        package.write(os.urandom(PACKAGE_BYTES))
    with open(os.path.join(root, "big", "i.nfo"), "w") as info:
        info.write(f"info=Big\nE2=big.mpkg\nbytes={PACKAGE_BYTES}\n")
    # run imports this module: its Program is taken once both are loaded.
    from run import Program
    # CPU time comes in ticks of 10 ms: the figures are summed over several installs.
    took, used = 0, [0, 0, 0]
    # Each install's CPU in ns, Bundor's and the floor's, one after the other.
    installs = {False: [], True: []}
    with HttpServer(root) as server, Program(False, server.url) as bundor, \
            Program(True, server.url) as floor:
        for program in (bundor, floor):
            program.start()
            open_package(program)
        for _ in range(INSTALLS):
            before = cpu(bundor.process.pid)
            began = time.monotonic()
            for program in (bundor, floor):
                ran = cpu_ns(program.process.pid)
                program.key("soft2")
                installs[program.floor].append(cpu_ns(program.process.pid) - ran)
                if program is bundor:
                    took += time.monotonic() - began
                    used = [total + after - earlier for total, after, earlier
                            in zip(used, cpu(bundor.process.pid), before)]
                program.key("select")
    ratios = [b / f for b, f in zip(installs[False], installs[True])]
    return ((took / INSTALLS, *(seconds / INSTALLS for seconds in used)),
            (statistics.median(installs[False]) / 1e9, statistics.median(installs[True]) / 1e9,
             statistics.median(ratios), min(ratios)))


def urgent_latency():
    routes = {"/E2.list": Route(b"big\n"),
              "/big/i.nfo": Route(b"info=Big\nE2=big.mpkg\nbytes=400000\n"),
              "/big/big.mpkg": Route(b"x" * 400000, rate=50000)}
    with SlowHttpServer(routes) as server, start(server.url) as bundor:
        open_package(bundor)
        bundor.post("key soft2")
        while not bundor.progress():
            pass
        waits = []
        while True:
            began = time.perf_counter()
            screen = bundor.urgent_dump()
            waits.append(time.perf_counter() - began)
            if "progress" not in screen:
                break
            bundor.urgent("key down")
        bundor.reply()
    waits.sort()
    return len(waits), waits[len(waits) // 2], waits[int(len(waits) * 0.99)]


def cancel_latency(scripts):
    """(commands, the longest wait) of urgent dumps in the 2.5 s after Cancel
    of a download whose fetcher ignores SIGTERM, in seconds."""
    script = os.path.join(scripts, "deaf.sh")
    with open(script, "w") as file:
        file.write('case "$2" in *.mpkg) ;; *) exec busybox wget -q -O "$1" "$2" ;; esac\n'
                   "trap '' TERM\n"
                   'busybox wget -q -O "$1" "$2"\n'
                   "while :; do sleep 0.1; done\n")
    routes = {"/E2.list": Route(b"big\n"),
              "/big/i.nfo": Route(b"info=Big\nE2=big.mpkg\nbytes=400000\n"),
              "/big/big.mpkg": Route(b"x" * 400000, rate=50000)}
    with SlowHttpServer(routes) as server, \
            start(server.url, f"WgetLine = sh {script} %1 %2\n") as bundor:
        open_package(bundor)
        bundor.urgent("key soft2")
        while not bundor.progress():
            pass
        began = time.perf_counter()
        bundor.urgent("key soft2")
        waits = [time.perf_counter() - began]
        while time.perf_counter() - began < 2.5:
            asked = time.perf_counter()
            bundor.urgent_dump()
            waits.append(time.perf_counter() - asked)
    return len(waits), max(waits)


def listing_times(root, runs=7):
    """Medians of the listing's fetch through Bundor (opening a folder, less
    opening it again from the cache) and of busybox wget alone."""
    with open(os.path.join(root, "E2.list"), "w") as listing:
        listing.write("/big\n")
    os.makedirs(os.path.join(root, "big"))
    with open(os.path.join(root, "big", "E2.list"), "w") as listing:
        listing.write("".join(f"package-{i:06d}\n" for i in range(ENTRIES)))
    fetches, wget_times = [], []
    with HttpServer(root) as server:
        for _ in range(runs):
            with start(server.url) as bundor:
                bundor.key("select")
                bundor.wait(1600)
                opened = []
                for _ in range(2):
                    bundor.key(*["down"] * (1 - bundor.dump()["list"]["current"]))
                    began = time.perf_counter()
                    bundor.key("select")
                    opened.append(time.perf_counter() - began)
                    assert len(bundor.dump()["list"]["items"]) == ENTRIES + 1
                    bundor.key("back")
                fetches.append(opened[0] - opened[1])
            with tempfile.TemporaryDirectory() as scratch:
                began = time.perf_counter()
                subprocess.run(["busybox", "wget", "-q", "-O", os.path.join(scratch, "list"),
                                server.url + "/big/E2.list"], check=True)
                wget_times.append(time.perf_counter() - began)
    return statistics.median(fetches), statistics.median(wget_times)


def measure():
    """The figures: {"package": (mean time, user, system, fetcher's CPU) of an
    install in seconds, "install": (Bundor's, the floor's CPU of an install
    in seconds, medians; the median and least ratio of the pairs), "urgent":
    (commands, median, 99th percentile wait) in seconds, "cancel": (commands,
    the longest wait) after a deaf fetcher's Cancel, "listing": (fetch
    through Bundor, busybox wget alone) in seconds}."""
    with tempfile.TemporaryDirectory() as root:
        package, install = package_cpu(root)
    urgent = urgent_latency()
    with tempfile.TemporaryDirectory() as scripts:
        cancel = cancel_latency(scripts)
    with tempfile.TemporaryDirectory() as root:
        listing = listing_times(root)
    return {"package": package, "install": install, "urgent": urgent, "cancel": cancel,
            "listing": listing}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    os.environ["BUNDOR_BUILD_DIR"] = os.path.abspath(sys.argv[1])
    os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
    figures = measure()
    took, user, system, fetcher = figures["package"]
    # The system time includes removing the copy of the install before (the
    # package is fetched on every install), which frees its 20 MB.
    print(f"20 MB package at loopback speed, a mean of {INSTALLS}: {took * 1000:.0f} ms; "
          f"CPU of Bundor {user * 1000:.1f} ms user + {system * 1000:.1f} ms system, "
          f"of the fetcher {fetcher * 1000:.1f} ms "
          f"({100 * user / max(fetcher, 1e-9):.1f} % + {100 * system / max(fetcher, 1e-9):.1f} %)")
    bundor_cpu, floor_cpu, ratio, least = figures["install"]
    print(f"20 MB install, CPU, median of {INSTALLS}: Bundor {bundor_cpu * 1000:.2f} ms, "
          f"the floor {floor_cpu * 1000:.2f} ms ({ratio:.2f}x, the least {least:.2f}x)")
    count, median, p99 = figures["urgent"]
    print(f"urgent command during a download: {count} commands, median {median * 1000:.1f} ms, "
          f"99th percentile {p99 * 1000:.1f} ms")
    count, longest = figures["cancel"]
    print(f"urgent command after a deaf fetcher's Cancel: {count} commands in 2.5 s, "
          f"the longest {longest * 1000:.1f} ms")
    through_bundor, alone = figures["listing"]
    print(f"100,000-entry listing: fetched through Bundor {through_bundor * 1000:.0f} ms, "
          f"busybox wget alone {alone * 1000:.0f} ms ({through_bundor / alone:.2f}x)")


if __name__ == "__main__":
    main()
