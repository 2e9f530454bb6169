#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Signed browsing on the air and on the CPU: the requests and bytes of each
step (headers included, through a counting proxy) on the demo tree and on a
tree with a 1,000-package folder, signed, unsigned and the file itself, with
the seconds they would take on GPRS (requests x 0.7 s + bytes / 5,000 B/s);
then the visit of the 1k tree three times (first, again after a restart,
again once another package changed); then Bundor's own instructions (callgrind) to open the 1k folder signed and
unsigned, and their ratio.

    bench/wire.py BUILD_DIR
"""

import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
if len(sys.argv) == 2:
    os.environ["BUNDOR_BUILD_DIR"] = os.path.abspath(sys.argv[1])

import run  # noqa: E402
import wiresteps  # noqa: E402
from bundor_remote import HttpServer  # noqa: E402

OPENS = 3


def cell(requests, wire):
    return f"{requests}, {wire:,} B, {wiresteps.gprs_seconds(requests, wire):.1f} s"


def wire_table(title, root, steps):
    signed = wiresteps.measure(root, steps, [wiresteps.DEMO_PUB])
    unsigned = wiresteps.measure(root, steps, [])
    print(f"\n{title}\n")
    print("| step | signed | unsigned | the file itself | signed / unsigned |")
    print("|---|---|---|---|---|")
    for (name, requests, wire, own), (_, plain_requests, plain_wire, _) in zip(signed, unsigned):
        print(f"| {name} | {cell(requests, wire)} | {cell(plain_requests, plain_wire)} | "
              f"{cell(1, own)} | {wire / plain_wire:.2f} |")


def return_table(root):
    """The visit (choose, the 1k folder, a page, its screenshot, whole-server
    Find) three times, signed and unsigned."""
    signed = wiresteps.return_visits(wiresteps.return_tree(root + "-signed"), [wiresteps.DEMO_PUB])
    unsigned = wiresteps.return_visits(wiresteps.return_tree(root + "-unsigned"), [])
    print("\nThe visit on the 1k tree: choose, open the 1k folder, a page, its screenshot, "
          "whole-server Find\n")
    print("| visit | Bundor signed | Bundor unsigned |")
    print("|---|---|---|")
    for (name, requests, wire), (_, plain_requests, plain_wire) in zip(signed, unsigned):
        print(f"| {name} | {cell(requests, wire)} | {cell(plain_requests, plain_wire)} |")


def folder_instructions(root, keys, out):
    """Bundor's instructions to open /big, the median of OPENS runs."""
    counts = []
    with HttpServer(root) as server:
        for _ in range(OPENS):
            measure = run.Instructions(out)
            program = run.Program(False, server.url, wrap=measure.wrap())
            for pub in keys:
                with open(pub, "rb") as file:
                    program.write("keys/" + os.path.basename(pub), file.read())
            try:
                measure.start(program)
                measure.step("server", program, ["key select"])
                measure.step("open", program, ["key down", "key select"])
                counts.append(measure.samples["open"][0])
            finally:
                program.stop()
    return sorted(counts)[len(counts) // 2]


def main():
    with tempfile.TemporaryDirectory(prefix="bundor-wire-") as work:
        demo = wiresteps.demo_tree(os.path.join(work, "demo"))
        big = wiresteps.big_tree(os.path.join(work, "big"))
        wire_table("The demo tree", demo, wiresteps.DEMO_STEPS)
        wire_table("A tree with a 1,000-package folder", big, wiresteps.BIG_STEPS)
        return_table(os.path.join(work, "return"))
        out = os.path.join(work, "callgrind")
        os.mkdir(out)
        signed = folder_instructions(big, [wiresteps.DEMO_PUB], out)
        unsigned = folder_instructions(big, [], out)
        print("\nOpening the 1k folder, Bundor's own instructions (callgrind)\n")
        print("| signed | unsigned | ratio | goal |")
        print("|---|---|---|---|")
        print(f"| {signed:,} | {unsigned:,} | {signed / unsigned:.2f} | 1.30 |")


if __name__ == "__main__":
    main()
