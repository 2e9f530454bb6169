#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Serves a directory over HTTP on 127.0.0.1 at a set rate, as a phone's slow
link brings it, for demo/run.sh --slow: every file, listings too, comes at
RATE bytes a second, and a download cut short is continued from where it
was (a Range of "bytes=N-").

    demo/throttled-http.py DIR PORT RATE
"""

import argparse
import http.server
import os
import sys
import time

CHUNKS_A_SECOND = 8


class Arguments(argparse.ArgumentParser):
    """What is wrong first, then the usage, as the other tools say it."""

    def error(self, message):
        self.exit(2, f"{self.prog}: {message}\n{self.format_usage()}")


class Throttled(http.server.SimpleHTTPRequestHandler):
    rate = 4096

    def log_message(self, *args):
        pass

    def send_head(self):
        path = self.translate_path(self.path)
        asked = self.headers.get("Range", "")
        if not os.path.isfile(path) or not asked.startswith("bytes=") or not asked.endswith("-"):
            return super().send_head()
        size = os.path.getsize(path)
        start = min(int(asked[6:-1] or 0), size)
        source = open(path, "rb")
        source.seek(start)
        self.send_response(206)
        self.send_header("Content-Length", str(size - start))
        self.send_header("Content-Range", f"bytes {start}-{size - 1}/{size}")
        self.end_headers()
        return source

    def copyfile(self, source, outputfile):
        chunk = max(1, self.rate // CHUNKS_A_SECOND)
        while True:
            data = source.read(chunk)
            if not data:
                return
            outputfile.write(data)
            outputfile.flush()
            time.sleep(len(data) / self.rate)


def main():
    parser = Arguments(prog="demo/throttled-http.py", description="Serves DIR at RATE bytes a "
                       "second on 127.0.0.1:PORT, for demo/run.sh --slow.")
    parser.add_argument("dir", help="the directory served")
    parser.add_argument("port", type=int, help="the port on 127.0.0.1")
    parser.add_argument("rate", type=int, help="bytes a second")
    args = parser.parse_args()
    if args.rate < 1:
        parser.error("the rate is at least 1 byte a second")
    Throttled.rate = args.rate
    handler = lambda *a, **k: Throttled(*a, directory=args.dir, **k)  # noqa: E731
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    server.daemon_threads = True
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        sys.exit(0)


if __name__ == "__main__":
    main()
