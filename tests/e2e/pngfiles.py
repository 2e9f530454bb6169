# SPDX-License-Identifier: GPL-2.0-or-later
"""PNG files for end-to-end tests: written as screenshots for the viewer, read
back from the display's shots. 8-bit RGB and RGBA, not interlaced."""

import random
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def _chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data)))


def _png(width, height, rows):
    """A PNG of 8-bit RGB rows (each the bytes of one row), compressed as they come."""
    compressor = zlib.compressobj(9)
    idat = b"".join(compressor.compress(b"\0" + row) for row in rows) + compressor.flush()
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (SIGNATURE + _chunk(b"IHDR", header) + _chunk(b"IDAT", idat)
            + _chunk(b"IEND", b""))


def solid(width, height, colour):
    """A picture of one colour (r, g, b)."""
    row = bytes(colour) * width
    return _png(width, height, (row for _ in range(height)))


def pattern(width, height, colour_at):
    """A picture whose pixel (x, y) has the colour colour_at(x, y)."""
    return _png(width, height, (b"".join(bytes(colour_at(x, y)) for x in range(width))
                                for y in range(height)))


def noisy(width, height, seed):
    """A picture of pseudo-random pixels, as large as a PNG of its size gets;
    the same one for a seed."""
    rng = random.Random(seed)
    return _png(width, height, (rng.randbytes(3 * width) for _ in range(height)))


def bomb(side):
    """A well-formed black square that is small as a file and huge once decoded."""
    row = bytes(3 * side)
    return _png(side, side, (row for _ in range(side)))


def truncated(png):
    """The first half of a PNG file, as a broken transfer leaves it."""
    return png[:len(png) // 2]


class Picture:
    """A decoded PNG: size and pixel colours as (r, g, b), alpha dropped."""

    def __init__(self, data):
        if data[:8] != SIGNATURE:
            raise ValueError("not a PNG file")
        offset, idat = 8, b""
        while offset < len(data):
            length, kind = struct.unpack(">I4s", data[offset:offset + 8])
            body = data[offset + 8:offset + 8 + length]
            if kind == b"IHDR":
                self.width, self.height, depth, colour_type, _, _, interlace = \
                    struct.unpack(">IIBBBBB", body)
                if depth != 8 or colour_type not in (2, 6) or interlace:
                    raise ValueError(f"unsupported PNG: depth {depth}, colour type {colour_type}")
                channels = 3 if colour_type == 2 else 4
            elif kind == b"IDAT":
                idat += body
            offset += 12 + length
        self._channels = channels
        self._rows = self._unfilter(zlib.decompress(idat), channels)

    def _unfilter(self, raw, channels):
        stride = self.width * channels
        rows, previous = [], bytearray(stride)
        for y in range(self.height):
            start = y * (stride + 1)
            kind, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
            for i in range(stride):
                left = row[i - channels] if i >= channels else 0
                up = previous[i]
                corner = previous[i - channels] if i >= channels else 0
                if kind == 1:
                    row[i] = (row[i] + left) & 255
                elif kind == 2:
                    row[i] = (row[i] + up) & 255
                elif kind == 3:
                    row[i] = (row[i] + (left + up) // 2) & 255
                elif kind == 4:
                    estimate = left + up - corner
                    nearest = min((abs(estimate - left), 0, left), (abs(estimate - up), 1, up),
                                  (abs(estimate - corner), 2, corner))[2]
                    row[i] = (row[i] + nearest) & 255
            rows.append(bytes(row))
            previous = row
        return rows

    @classmethod
    def load(cls, path):
        with open(path, "rb") as file:
            return cls(file.read())

    def pixel(self, x, y):
        start = x * self._channels
        return tuple(self._rows[y][start:start + 3])

    def region(self, left, top, width, height):
        """The colours of a rectangle, row by row."""
        return [[self.pixel(x, y) for x in range(left, left + width)]
                for y in range(top, top + height)]

    def __eq__(self, other):
        return (self.width, self.height) == (other.width, other.height) and \
            self.region(0, 0, self.width, self.height) == other.region(0, 0, other.width,
                                                                          other.height)
