#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""What signing costs the phone: the same browse of the demo repository
(server choice, two folders, one package page, one install) on the installed
program, once from the tree as it is and once from the tree signed with the
demo key and Bundor trusting it. A pass-through proxy in front of busybox
httpd on loopback counts the requests and bytes; the time runs from the
server choice to the install's outcome. Pairs alternate which goes first.

    bench/signing.py BUILD_DIR [PAIRS]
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

from bundor_remote import Bundor, HttpServer  # noqa: E402
from tamperproxy import TamperProxy  # noqa: E402

STEPS = ["/games", "//arcade", "snake"]


def choose(bundor, text):
    screen = bundor.dump()
    texts = [entry["text"] for entry in screen["list"]["items"]]
    steps = texts.index(text) - screen["list"]["current"]
    bundor.key(*["down" if steps > 0 else "up"] * abs(steps))
    bundor.key("select")


def browse(tree, keys):
    """(seconds, requests, bytes) of one browse of tree."""
    with HttpServer(tree) as server, TamperProxy(server.url) as proxy, Bundor() as bundor:
        bundor.write("Bundor.cfg", "[Setting]\nInstallerLine = true %1\nLanguage = en\n")
        bundor.write("server.ini", proxy.url + "\n")
        if keys:
            with open(os.path.join(TOP, "demo", "demo.pub"), "rb") as key:
                bundor.write("keys/demo.pub", key.read())
        bundor.start()
        bundor.dump()
        began = time.monotonic()
        choose(bundor, proxy.url)
        for step in STEPS:
            choose(bundor, step)
        bundor.key("soft2")
        took = time.monotonic() - began
        info = bundor.dump()["info"]
        # The installer's outcome takes the place of "Start installing package".
        if info[-1].get("text") != "Installed":
            raise SystemExit(f"signing: the install did not succeed: {info}")
        return took, len(proxy.requests), proxy.sent


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "build")
    pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    os.environ["BUNDOR_BUILD_DIR"] = os.path.abspath(build)
    work = tempfile.mkdtemp(prefix="bundor-bench-signing-")
    try:
        plain, signed = os.path.join(work, "plain"), os.path.join(work, "signed")
        maker = os.path.join(TOP, "demo", "make-repo.py")
        subprocess.run(["/usr/bin/python3", maker, plain], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["/usr/bin/python3", maker, signed, "--sign",
                        os.path.join(build, "src", "repo", "bundor-repo")],
                       check=True, stdout=subprocess.DEVNULL)
        runs = {"unsigned": [], "signed": []}
        for pair in range(pairs):
            order = [("unsigned", plain, False), ("signed", signed, True)]
            for name, tree, keys in order if pair % 2 == 0 else reversed(order):
                runs[name].append(browse(tree, keys))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    median = {name: statistics.median(run[0] for run in result) for name, result in runs.items()}
    extra = statistics.median(s[0] - u[0] for s, u in zip(runs["signed"], runs["unsigned"]))
    print(f"{pairs} pairs: server choice, {', '.join(STEPS[:-1])}, the page of {STEPS[-1]}, "
          "its install")
    print("| browse   | time       | requests | bytes  |")
    print("| -------- | ---------- | -------- | ------ |")
    for name, result in runs.items():
        _, requests, sent = result[0]
        print(f"| {name:8} | {median[name] * 1000:7.1f} ms | {requests:8} | {sent:6} |")
    _, plain_requests, plain_bytes = runs["unsigned"][0]
    _, signed_requests, signed_bytes = runs["signed"][0]
    print(f"extra for signing: {extra * 1000:.1f} ms (median of the pairs' differences), "
          f"{signed_requests - plain_requests} requests, {signed_bytes - plain_bytes} bytes "
          f"({(signed_bytes - plain_bytes) / plain_bytes:.1%})")


if __name__ == "__main__":
    main()
