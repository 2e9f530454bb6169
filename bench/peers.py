# SPDX-License-Identifier: GPL-2.0-or-later
"""The two peer formats, built for the same tree Bundor serves, and their
clients as scripted fetch sequences (busybox wget, as on the phone):

- a feed fetched whole: `feed/Packages.gz` (a stanza a package) and its
  signature `feed/Packages.gz.minisig`, both fetched on every visit;
- a signed JSON index with diffs: `store/entry.json` (small, signed, naming
  the index's and each diff's hash), `store/index.json.gz` on a first visit,
  `store/diff/SERIAL.json.gz` (the packages changed since SERIAL) on a
  return visit after a change, nothing more when nothing changed.

A page and Find come from the index either client holds. A screenshot and a
package file are fetched unless a file kept from an earlier visit has the
hash the index now gives: the rule Bundor keeps to.

    formats = PeerFormats(tree, key, root)   # root: what the server serves
    formats.publish()                         # again after each release
    FeedClient(work).visit(url, "big", "p0500")  # [paths fetched]
"""

import gzip
import hashlib
import json
import os
import subprocess

FEED = "feed/Packages.gz"
ENTRY = "store/entry.json"
INDEX = "store/index.json.gz"


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def read(path):
    with open(path, "rb") as file:
        return file.read()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as file:
        file.write(data)


def packed(data):
    # mtime 0: the same bytes for the same index.
    return gzip.compress(data, mtime=0)


def packages(tree):
    """{name: entry} of every package folder of tree (one holding an
    i.nfo): its folder, version, description, package file and screenshots
    with their hashes and sizes."""
    found = {}
    for folder, _, names in sorted(os.walk(tree)):
        if "i.nfo" not in names:
            continue
        text = read(os.path.join(folder, "i.nfo")).decode()
        fields = dict(line.split("=", 1) for line in text.splitlines() if "=" in line)
        relative = os.path.relpath(folder, tree)

        def entry(name):
            data = read(os.path.join(folder, name))
            return {"name": f"{relative}/{name}", "sha256": sha256(data), "size": len(data)}
        found[os.path.basename(folder)] = {
            "folder": os.path.dirname(relative), "version": fields["version"],
            "description": fields["info"], "file": entry(fields["E2"]),
            "screenshots": [entry(f"screens/{n}.png")
                            for n in range(int(fields.get("screens", 0)))],
        }
    return found


def stanza(name, entry):
    lines = [f"Package: {name}", f"Version: {entry['version']}", f"Section: {entry['folder']}",
             f"Filename: {entry['file']['name']}", f"Size: {entry['file']['size']}",
             f"SHA256: {entry['file']['sha256']}"]
    lines += [f"Screenshot: {shot['name']} {shot['sha256']}" for shot in entry["screenshots"]]
    lines.append(f"Description: {entry['description']}")
    return "\n".join(lines) + "\n\n"


def parse_feed(text):
    found = {}
    for block in text.split("\n\n"):
        fields = dict(line.split(": ", 1) for line in block.splitlines() if ": " in line)
        if not fields:
            continue
        shots = [line.split(": ", 1)[1].split(" ") for line in block.splitlines()
                 if line.startswith("Screenshot: ")]
        found[fields["Package"]] = {
            "folder": fields["Section"], "version": fields["Version"],
            "file": {"name": fields["Filename"], "sha256": fields["SHA256"]},
            "screenshots": [{"name": name, "sha256": digest} for name, digest in shots],
        }
    return found


class PeerFormats:
    """Both formats of tree under root, which also links the tree's folders
    so that one server serves the indexes and the files they name."""

    def __init__(self, tree, key, root):
        self.tree = tree
        self.key = key
        self.root = root
        self.serial = 0
        self.index = None
        os.makedirs(root, exist_ok=True)
        for name in os.listdir(tree):
            if os.path.isdir(os.path.join(tree, name)):
                os.symlink(os.path.join(tree, name), os.path.join(root, name))

    def sign(self, path):
        subprocess.run(["minisign", "-S", "-s", self.key, "-m", path, "-x", path + ".minisig",
                        "-t", f"serial:{self.serial}"], check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL)

    def publish(self):
        """Writes both formats for the tree as it is now: the next serial."""
        self.serial += 1
        found = packages(self.tree)
        feed = "".join(stanza(name, entry) for name, entry in sorted(found.items()))
        write(os.path.join(self.root, FEED), packed(feed.encode()))
        self.sign(os.path.join(self.root, FEED))
        index = {"serial": self.serial, "packages": found}
        entry = {"serial": self.serial, "index": self.file(INDEX, self.json(index))}
        if self.index is not None:
            # A merge patch: each package changed or added whole, one removed null.
            old = self.index["packages"]
            changed = {name: value for name, value in found.items() if old.get(name) != value}
            changed.update({name: None for name in old if name not in found})
            diff = {"serial": self.serial, "packages": changed}
            entry["diffs"] = {str(self.index["serial"]): self.file(
                f"store/diff/{self.index['serial']}.json.gz", self.json(diff))}
        self.index = index
        self.sign_entry(self.json(entry).decode())

    def sign_entry(self, text):
        """entry.json: the entry's text and its signature in one file, as
        one request brings them."""
        unsigned = os.path.join(self.root, ENTRY + ".text")
        write(unsigned, text.encode())
        self.sign(unsigned)
        signature = read(unsigned + ".minisig").decode()
        os.remove(unsigned)
        os.remove(unsigned + ".minisig")
        write(os.path.join(self.root, ENTRY),
              json.dumps({"entry": text, "signature": signature}).encode())

    def file(self, name, data):
        data = packed(data)
        write(os.path.join(self.root, name), data)
        return {"name": name, "sha256": sha256(data), "size": len(data)}

    @staticmethod
    def json(value):
        return json.dumps(value, sort_keys=True, separators=(",", ":")).encode()


class ScriptedClient:
    """A peer's client: fetches with busybox wget into work, keeps what it
    fetched, by the hash its index gave, across visits."""

    def __init__(self, work):
        self.work = work
        self.kept = {}
        self.fetched = []

    def fetch(self, url, path):
        target = os.path.join(self.work, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        subprocess.run(["busybox", "wget", "-q", "-O", target, f"{url}/{path}"], check=True,
                       stdin=subprocess.DEVNULL)
        self.fetched.append(path)
        return read(target)

    def fetch_unless_kept(self, url, file):
        if self.kept.get(file["name"]) != file["sha256"]:
            if sha256(self.fetch(url, file["name"])) != file["sha256"]:
                raise RuntimeError(f"{file['name']} is not the file its index gives")
            self.kept[file["name"]] = file["sha256"]

    def visit(self, url, folder, name):
        """Choose the server, open folder, name's page, its first screenshot,
        install it, whole-server Find; [paths fetched]."""
        self.fetched = []
        found = self.choose(url)
        if found[name]["folder"] != folder:
            raise RuntimeError(f"{name} is not in {folder}")
        self.fetch_unless_kept(url, found[name]["screenshots"][0])
        self.fetch_unless_kept(url, found[name]["file"])
        return self.fetched

    def choose(self, url):
        raise NotImplementedError


class FeedClient(ScriptedClient):
    def choose(self, url):
        feed = self.fetch(url, FEED)
        self.fetch(url, FEED + ".minisig")
        return parse_feed(gzip.decompress(feed).decode())


class StoreClient(ScriptedClient):
    def __init__(self, work):
        super().__init__(work)
        self.index = None

    def choose(self, url):
        entry = json.loads(json.loads(self.fetch(url, ENTRY))["entry"])
        held = self.index and self.index["serial"]
        diff = entry.get("diffs", {}).get(str(held))
        if held == entry["serial"]:
            pass
        elif diff is not None:
            patch = self.unpacked(url, diff)
            for name, value in patch["packages"].items():
                if value is None:
                    self.index["packages"].pop(name, None)
                else:
                    self.index["packages"][name] = value
            self.index["serial"] = patch["serial"]
        else:
            self.index = self.unpacked(url, entry["index"])
        return self.index["packages"]

    def unpacked(self, url, file):
        data = self.fetch(url, file["name"])
        if sha256(data) != file["sha256"]:
            raise RuntimeError(f"{file['name']} is not the file the entry gives")
        return json.loads(gzip.decompress(data))
