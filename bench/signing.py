#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""What signing costs the phone: the same browse of the demo repository
(server choice, two folders, one package page, one install) on the installed
program, once from the tree as it is and once from the tree signed with the
demo key and Bundor trusting it; and the signed browse by the floor
(bench/bundor_floor), which checks the root's signature, hashes each signed
page and the package file once and reads the plain files they carry. A
pass-through proxy in front of busybox httpd on loopback counts the requests
and bytes; the time runs from the server choice to the install's outcome.
The runs of a round take turns at going first.

    bench/signing.py BUILD_DIR [ROUNDS]
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, os.path.join(TOP, "tests", "e2e"))

from bundor_remote import HttpServer  # noqa: E402
from tamperproxy import TamperProxy  # noqa: E402
from run import DEMO_PUB, Program  # noqa: E402

STEPS = ["/games", "//arcade", "snake"]
# The browses of a round: (name, signed tree, the floor).
BROWSES = [("unsigned", False, False), ("signed", True, False), ("signed, floor", True, True)]


def choose(program, text):
    screen = program.dump()
    texts = [entry["text"] for entry in screen["list"]["items"]]
    steps = texts.index(text) - screen["list"]["current"]
    program.key(*["down" if steps > 0 else "up"] * abs(steps))
    program.key("select")


def installed(program):
    """Whether the install succeeded: Bundor's outcome ("Installed", in the
    place of "Start installing package"), the floor's record."""
    if program.floor:
        return os.path.exists(program.path("installed.state"))
    return program.dump()["info"][-1].get("text") == "Installed"


def browse(tree, signed, floor):
    """(seconds, requests, bytes) of one browse of tree."""
    with HttpServer(tree) as server, TamperProxy(server.url) as proxy:
        program = Program(floor, proxy.url, keys=[DEMO_PUB] if signed else [])
        try:
            program.start()
            program.dump()
            began = time.monotonic()
            choose(program, proxy.url)
            for step in STEPS:
                choose(program, step)
            program.key("soft2")
            took = time.monotonic() - began
            if not installed(program):
                raise SystemExit(f"signing: the install did not succeed: {program.dump()}")
            return took, len(proxy.requests), proxy.sent
        finally:
            program.stop()


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "build")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    os.environ["BUNDOR_BUILD_DIR"] = os.path.abspath(build)
    work = tempfile.mkdtemp(prefix="bundor-bench-signing-")
    try:
        plain, signed = os.path.join(work, "plain"), os.path.join(work, "signed")
        maker = os.path.join(TOP, "demo", "make-repo.py")
        subprocess.run(["/usr/bin/python3", maker, plain], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["/usr/bin/python3", maker, signed, "--sign",
                        os.path.join(build, "src", "repo", "bundor-repo")],
                       check=True, stdout=subprocess.DEVNULL)
        runs = {name: [] for name, _, _ in BROWSES}
        for round_ in range(rounds):
            # Each browse goes first in turn.
            turn = round_ % len(BROWSES)
            for name, signed_tree, floor in BROWSES[turn:] + BROWSES[:turn]:
                runs[name].append(browse(signed if signed_tree else plain, signed_tree, floor))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    median = {name: statistics.median(run[0] for run in result) for name, result in runs.items()}
    extra = statistics.median(s[0] - u[0] for s, u in zip(runs["signed"], runs["unsigned"]))
    ratios = [b[0] / f[0] for b, f in zip(runs["signed"], runs["signed, floor"])]
    print(f"{rounds} rounds: server choice, {', '.join(STEPS[:-1])}, the page of {STEPS[-1]}, "
          "its install")
    print("| browse        | time       | requests | bytes  |")
    print("| ------------- | ---------- | -------- | ------ |")
    for name, result in runs.items():
        _, requests, sent = result[0]
        print(f"| {name:13} | {median[name] * 1000:7.1f} ms | {requests:8} | {sent:6} |")
    _, plain_requests, plain_bytes = runs["unsigned"][0]
    _, signed_requests, signed_bytes = runs["signed"][0]
    print(f"extra for signing: {extra * 1000:.1f} ms (median of the rounds' differences), "
          f"{signed_requests - plain_requests} requests, {signed_bytes - plain_bytes} bytes "
          f"({(signed_bytes - plain_bytes) / plain_bytes:.1%})")
    print(f"signed, Bundor / floor: {statistics.median(ratios):.2f}× (median of the rounds), "
          f"least {min(ratios):.2f}×")


if __name__ == "__main__":
    main()
