# SPDX-License-Identifier: GPL-2.0-or-later
"""A real S3-compatible object store (s3rver, from npm) on 127.0.0.1 with a
tree uploaded into its bucket: a key is the whole path, so "/repo//games"
names no key and answers 404, as object stores and CDNs do.

    with BucketServer(tree) as server:   # server.url: http://127.0.0.1:PORT/repo
"""

import http.client
import os
import shutil
import subprocess
import tempfile
import unittest
import urllib.parse

from bundor_remote import RemoteError, _Server, build_dir

VERSION = "3.7.1"
BUCKET = "repo"
INSTALL_TIMEOUT = 300


def unavailable(message):
    """Skips the test, but under CI (CI=true), which installs npm, fails."""
    if os.environ.get("CI") == "true":
        raise RemoteError(message)
    raise unittest.SkipTest(message)


def s3rver():
    """The s3rver program, installed with npm into the build's npm/ on first
    use; an install cut short leaves nothing there."""
    prefix = os.path.join(build_dir(), "npm", f"s3rver-{VERSION}")
    program = os.path.join(prefix, "node_modules", ".bin", "s3rver")
    if os.path.exists(program):
        return program
    if shutil.which("npm") is None or shutil.which("node") is None:
        unavailable("s3rver needs node and npm (tools/deps.sh e2e)")
    os.makedirs(os.path.dirname(prefix), exist_ok=True)
    partial = tempfile.mkdtemp(prefix=f"s3rver-{VERSION}-", dir=os.path.dirname(prefix))
    try:
        # What npm's cache holds is taken as it is; an unreachable registry
        # gives up in seconds, not a minute.
        done = subprocess.run(["npm", "install", "--no-save", "--no-audit", "--no-fund",
                               "--prefer-offline", "--fetch-retry-maxtimeout=5000",
                               "--prefix", partial, f"s3rver@{VERSION}"],
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, timeout=INSTALL_TIMEOUT)
        if done.returncode != 0:
            unavailable(f"npm could not install s3rver@{VERSION}:\n{done.stdout[-2000:]}")
        os.rename(partial, prefix)
    except subprocess.TimeoutExpired:
        unavailable(f"npm did not install s3rver@{VERSION} within {INSTALL_TIMEOUT} s")
    finally:
        shutil.rmtree(partial, ignore_errors=True)
    return program


class BucketServer(_Server):
    """s3rver holding the files under root in its bucket, uploaded by plain
    PUTs (it takes unsigned requests), at url = http://127.0.0.1:PORT/repo."""

    scheme = "http"

    def __init__(self, root):
        super().__init__(root)
        self.program = s3rver()
        self.store = None

    @property
    def url(self):
        return f"{super().url}/{BUCKET}"

    def command(self):
        return [self.program, "--silent", "--directory", self.store, "--address", "127.0.0.1",
                "--port", str(self.port), "--configure-bucket", BUCKET]

    def __enter__(self):
        self.store = tempfile.mkdtemp(prefix="bundor-bucket-")
        try:
            super().__enter__()
        except BaseException:
            shutil.rmtree(self.store, ignore_errors=True)
            raise
        try:
            self.upload()
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        super().__exit__(*exc)
        shutil.rmtree(self.store, ignore_errors=True)

    def upload(self):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        try:
            for folder, _, names in os.walk(self.root):
                for name in names:
                    path = os.path.join(folder, name)
                    key = urllib.parse.quote(os.path.relpath(path, self.root))
                    with open(path, "rb") as file:
                        connection.request("PUT", f"/{BUCKET}/{key}", body=file.read())
                    answer = connection.getresponse()
                    answer.read()
                    if answer.status != 200:
                        raise RuntimeError(f"PUT {key}: {answer.status} {answer.reason}")
        finally:
            connection.close()
