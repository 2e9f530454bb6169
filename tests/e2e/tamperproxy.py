# SPDX-License-Identifier: GPL-2.0-or-later
"""An HTTP server of the tests' own on loopback that passes every request on
to another server and rewrites one chosen file in flight, as whoever sits on
the path could; or, once broken, answers nothing at all or never ends.

    with TamperProxy(upstream.url, "/games/E2.list", flip) as proxy:
        ...proxy.url, proxy.requests
"""

import http.server
import re
import threading
import urllib.error
import urllib.request


def flip(data):
    """data with one bit of its middle byte changed."""
    middle = len(data) // 2
    return data[:middle] + bytes([data[middle] ^ 1]) + data[middle + 1:]


class TamperProxy:
    """http://127.0.0.1:PORT in front of upstream (a base URL, which may be
    changed meanwhile): the file at path (as a server sees it, "//" written
    once) goes through edit, which answers None to hide it (404)."""

    def __init__(self, upstream, path=None, edit=None):
        self.upstream = upstream
        self.path = path
        self.edit = edit
        self.broken = None  # "dead": connections close unanswered; "stalled": they hang
        self.closing = threading.Event()
        self.requests = []  # the paths asked for, in order
        self.sent = 0  # bytes of bodies sent
        self.httpd = None

    @property
    def url(self):
        return f"http://127.0.0.1:{self.httpd.server_address[1]}"

    def __enter__(self):
        proxy = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.0"

            def log_message(self, *args):
                pass

            def do_GET(self):
                path = re.sub("/+", "/", self.path)
                if proxy.broken == "stalled":
                    proxy.closing.wait(60)
                if proxy.broken:
                    # The connection closes with no answer: the fetch fails.
                    self.close_connection = True
                    return
                proxy.requests.append(path)
                try:
                    with urllib.request.urlopen(proxy.upstream + path, timeout=10) as answer:
                        data = answer.read()
                except urllib.error.HTTPError as error:
                    self.send_error(error.code)
                    return
                if path == proxy.path:
                    data = proxy.edit(data)
                if data is None:
                    # The edit hides the file.
                    self.send_error(404)
                    return
                proxy.sent += len(data)
                self.send_response(200)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self.closing.set()
        self.httpd.shutdown()
        self.httpd.server_close()
