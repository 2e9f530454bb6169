# SPDX-License-Identifier: GPL-2.0-or-later
"""A small HTTP server of the tests' own on loopback, for downloads that take
their time: each file is sent at a set rate, may stall after some bytes or go
on forever, and a Range request is honoured.

    files = {"/E2.list": Route(b"game\\n"), "/game/x.mpkg": Route(data, rate=20000)}
    with SlowHttpServer(files) as server:
        ...server.url, server.ranges("/game/x.mpkg")
"""

import threading

from loopbackhttp import LoopbackHttpServer

CHUNK = 1024


class Route:
    """One file: its bytes, the rate in bytes per second (None: at once),
    the byte after which it stalls for good (None: never), whether it
    goes on forever after its bytes, and the byte at which it waits until
    release() (None: never)."""

    def __init__(self, data=b"", rate=None, stall_after=None, endless=False, hold_at=None):
        self.data = data
        self.rate = rate
        self.stall_after = stall_after
        self.endless = endless
        self.hold_at = hold_at
        self.released = threading.Event()

    def release(self):
        """Lets a held file go on, now and in later requests."""
        self.released.set()


class SlowHttpServer(LoopbackHttpServer):
    """The routes (path: Route, paths as requested) on http://127.0.0.1:PORT."""

    def __init__(self, routes):
        super().__init__()
        self.routes = routes
        self.requests = []  # (path, Range header or None), in order

    def ranges(self, path):
        """The Range headers of the requests for path, None where there was none."""
        return [header for asked, header in self.requests if asked == path]

    def get(self, handler, path):
        self.requests.append((path, handler.headers.get("Range")))
        route = self.routes.get(path)
        if route is None:
            handler.send_error(404)
            return
        start = 0
        asked = handler.headers.get("Range", "")
        if asked.startswith("bytes=") and asked.endswith("-"):
            start = min(int(asked[6:-1]), len(route.data))
        handler.send_response(206 if start else 200)
        if not route.endless:
            handler.send_header("Content-Length", str(len(route.data) - start))
        if start:
            handler.send_header("Content-Range",
                                f"bytes {start}-{len(route.data) - 1}/{len(route.data)}")
        handler.end_headers()
        try:
            self.send_body(handler.wfile, route, start)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def send_body(self, out, route, offset):
        # Twenty chunks a second at most, so that even a small file takes its time.
        chunk_size = min(CHUNK, max(1, route.rate // 20)) if route.rate else CHUNK
        while not self.closing.is_set():
            if route.stall_after is not None and offset >= route.stall_after:
                self.closing.wait()
                return
            if route.hold_at is not None and offset >= route.hold_at:
                while not route.released.wait(0.05):
                    if self.closing.is_set():
                        return
            if offset < len(route.data):
                end = min(offset + chunk_size, len(route.data))
                if route.stall_after is not None:
                    end = min(end, route.stall_after)
                if route.hold_at is not None and offset < route.hold_at:
                    end = min(end, route.hold_at)
                chunk = route.data[offset:end]
            elif route.endless:
                chunk = b"x" * chunk_size
            else:
                return
            out.write(chunk)
            out.flush()
            offset += len(chunk)
            if route.rate:
                self.closing.wait(len(chunk) / route.rate)
