# SPDX-License-Identifier: GPL-2.0-or-later
"""The scaffolding of the tests' own HTTP servers on loopback: one thread a
connection, no request log, and a closing event that ends every wait."""

import http.server
import re
import threading


class LoopbackHttpServer:
    """http://127.0.0.1:PORT as a context manager; a subclass answers each GET
    in get(handler, path), path as a server sees it ("//" written once).
    With refuses_empty_segments it answers 404 to a path holding "//", as an
    object store that maps paths to keys does."""

    def __init__(self):
        self.closing = threading.Event()  # set when the server goes
        self.httpd = None
        self.refuses_empty_segments = False

    @property
    def url(self):
        return f"http://127.0.0.1:{self.httpd.server_address[1]}"

    def get(self, handler, path):
        raise NotImplementedError

    def __enter__(self):
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.0"

            def log_message(self, *args):
                pass

            def do_GET(self):
                if server.refuses_empty_segments and "//" in self.path:
                    self.send_error(404)
                    return
                # As busybox wget asks for them: "//" written once.
                server.get(self, re.sub("/+", "/", self.path))

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self.closing.set()
        self.httpd.shutdown()
        self.httpd.server_close()
