# SPDX-License-Identifier: GPL-2.0-or-later
"""A TCP relay on loopback in front of an HTTP server that forwards bytes
as they come and counts what the server sends: its answers exactly as they
leave it, its own status lines and headers included.

    with CountingRelay(server.url) as relay:
        ...relay.url, relay.requests (the paths asked for), relay.wire
"""

import socket
import threading
import urllib.parse


class CountingRelay:
    def __init__(self, upstream):
        address = urllib.parse.urlsplit(upstream)
        self.upstream = (address.hostname, address.port)
        self.requests = []
        self.wire = 0
        self.lock = threading.Lock()
        self.listener = None

    @property
    def url(self):
        return f"http://127.0.0.1:{self.listener.getsockname()[1]}"

    def __enter__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        threading.Thread(target=self._accept, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self.listener.close()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self._relay, args=(client,), daemon=True).start()

    def _relay(self, client):
        with client, socket.create_connection(self.upstream) as server:
            answer = threading.Thread(target=self._pump, args=(server, client, True),
                                      daemon=True)
            answer.start()
            self._pump(client, server, False)
            answer.join()

    def _pump(self, source, target, counted):
        first = b""
        while data := source.recv(65536):
            if counted:
                with self.lock:
                    self.wire += len(data)
            elif first is not None:
                first += data
                if b"\r\n" in first:
                    # One request a connection, as busybox wget asks.
                    with self.lock:
                        self.requests.append(first.split(b" ")[1].decode())
                    first = None
            target.sendall(data)
        try:
            target.shutdown(socket.SHUT_WR)
        except OSError:
            pass
