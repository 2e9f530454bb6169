#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Signed browsing on the air and on the CPU: the requests and bytes of each
step, counted as busybox httpd sends them (a TCP relay that forwards bytes as
they come, so its own status lines and headers are counted), on the demo
tree and on a tree with a 1,000-package folder, signed, unsigned and the
file itself, with the seconds they would take on GPRS (requests x 0.7 s +
bytes / 5,000 B/s); then the visit of the 1k tree three times (first, again
after a restart, again once another package changed), Bundor signed and
unsigned beside the two peer formats built for the same tree (bench/peers.py);
then Bundor's own instructions (callgrind) to open the 1k folder signed and
unsigned, and their ratio.

    bench/wire.py BUILD_DIR
"""

import os
import random
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
if len(sys.argv) == 2:
    os.environ["BUNDOR_BUILD_DIR"] = os.path.abspath(sys.argv[1])

import pngfiles  # noqa: E402
import run  # noqa: E402
import wiresteps  # noqa: E402
from bundor_remote import HttpServer  # noqa: E402
from countingrelay import CountingRelay  # noqa: E402
from peers import FeedClient, PeerFormats, StoreClient  # noqa: E402

OPENS = 3


def cell(requests, wire):
    return f"{requests}, {wire:,} B, {wiresteps.gprs_seconds(requests, wire):.1f} s"


def wire_table(title, root, steps):
    signed = wiresteps.measure(root, steps, [wiresteps.DEMO_PUB], CountingRelay)
    unsigned = wiresteps.measure(root, steps, [], CountingRelay)
    print(f"\n{title}\n")
    print("| step | signed | unsigned | the file itself | signed / unsigned |")
    print("|---|---|---|---|---|")
    for (name, requests, wire, own), (_, plain_requests, plain_wire, _) in zip(signed, unsigned):
        print(f"| {name} | {cell(requests, wire)} | {cell(plain_requests, plain_wire)} | "
              f"{cell(1, own)} | {wire / plain_wire:.2f} |")


def photograph():
    """A 240x320 screenshot of some 15 KB, as a photograph's PNG is: blocks
    of colours that do not repeat."""
    rng = random.Random(1)
    colours = [rng.randbytes(3) for _ in range(60 * 64)]
    return pngfiles.pattern(240, 320, lambda x, y: colours[y // 5 * 60 + x // 4])


def peer_visits(root, shot):
    """{peer: [(visit, requests, bytes)]} of the visit by each peer's client
    on the return tree at root in that peer's format."""
    tree = wiresteps.return_tree(root, shot)
    formats = PeerFormats(tree, wiresteps.DEMO_KEY, root + "-served")
    formats.publish()
    clients = {"feed": FeedClient(root + "-feed"), "store": StoreClient(root + "-store")}
    rows = {peer: [] for peer in clients}
    with HttpServer(formats.root) as server, CountingRelay(server.url) as relay:
        for name in wiresteps.VISITS:
            if name == wiresteps.VISITS[2]:
                wiresteps.release(tree, "2.0")
                formats.publish()
            for peer, client in clients.items():
                requests, wire = len(relay.requests), relay.wire
                client.visit(relay.url, "big", "p0500")
                rows[peer].append((name, len(relay.requests) - requests, relay.wire - wire))
    return rows


def return_table(root):
    """The visit (choose, the 1k folder, a page, its screenshot, install,
    whole-server Find) three times: Bundor signed and unsigned, and the
    peers' clients."""
    shot = photograph()
    columns = [wiresteps.return_visits(wiresteps.return_tree(root + "-signed", shot),
                                       [wiresteps.DEMO_PUB], CountingRelay),
               wiresteps.return_visits(wiresteps.return_tree(root + "-unsigned", shot), [],
                                       CountingRelay)]
    peers = peer_visits(root + "-peers", shot)
    columns += [peers["feed"], peers["store"]]
    print(f"\nThe visit on the 1k tree (a screenshot of {len(shot):,} B): choose, open the 1k "
          "folder, a page, its screenshot, install, whole-server Find\n")
    print("| visit | Bundor signed | Bundor unsigned | a feed fetched whole "
          "(Packages.gz + signature) | a signed JSON index (+ its diff) |")
    print("|---|---|---|---|---|")
    for rows in zip(*columns):
        print(f"| {rows[0][0]} | " + " | ".join(cell(requests, wire) for _, requests, wire in rows)
              + " |")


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
