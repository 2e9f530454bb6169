# SPDX-License-Identifier: GPL-2.0-or-later
"""An HTTP server of the tests' own on loopback that passes every request on
to another server and rewrites one chosen file in flight, as whoever sits on
the path could; or, once broken, answers nothing at all or never ends.

    with TamperProxy(upstream.url, "/games/E2.list", flip) as proxy:
        ...proxy.url, proxy.requests
"""

import urllib.error
import urllib.request

from loopbackhttp import LoopbackHttpServer


def flip(data):
    """data with one bit of its middle byte changed."""
    middle = len(data) // 2
    return data[:middle] + bytes([data[middle] ^ 1]) + data[middle + 1:]


class TamperProxy(LoopbackHttpServer):
    """http://127.0.0.1:PORT in front of upstream (a base URL, which may be
    changed meanwhile): the file at path (as a server sees it, "//" written
    once) goes through edit, which answers None to hide it (404)."""

    def __init__(self, upstream, path=None, edit=None):
        super().__init__()
        self.upstream = upstream
        self.path = path
        self.edit = edit
        self.broken = None  # "dead": connections close unanswered; "stalled": they hang
        self.requests = []  # the paths asked for, in order
        self.sent = 0  # bytes of bodies sent

    def get(self, handler, path):
        if self.broken == "stalled":
            self.closing.wait(60)
        if self.broken:
            # The connection closes with no answer: the fetch fails.
            handler.close_connection = True
            return
        self.requests.append(path)
        try:
            with urllib.request.urlopen(self.upstream + path, timeout=10) as answer:
                data = answer.read()
        except urllib.error.HTTPError as error:
            handler.send_error(error.code)
            return
        if path == self.path:
            data = self.edit(data)
        if data is None:
            # The edit hides the file.
            handler.send_error(404)
            return
        self.sent += len(data)
        handler.send_response(200)
        handler.send_header("Content-Length", str(len(data)))
        handler.end_headers()
        handler.wfile.write(data)
