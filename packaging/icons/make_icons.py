#!/usr/bin/env python3
"""Writes the desktop icons (PNG, the hicolor theme's usual sizes) from the suite's own icons.

orb-monitor is the status window's icon (resources/orbmon/pictures/621.ico), orb-preferences the
preferences' first tray icon (resources/orbmon/pictures/prefs/700.ico). Each size comes from the icon's
own 16 x 16 or 32 x 32 image, enlarged by whole pixels (the pictures are pixel drawings, so they stay
sharp). Run it after a change of the pictures and commit the files it writes (into this folder, or the
folder given as its argument); it needs nothing beyond Python.
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = sys.argv[1] if len(sys.argv) > 1 else HERE
PICTURES = os.path.join(HERE, "..", "..", "resources", "orbmon", "pictures")
ICONS = {"orb-monitor": os.path.join(PICTURES, "621.ico"), "orb-preferences": os.path.join(PICTURES, "prefs", "700.ico")}
# size: (source image size, factor)
SIZES = {16: (16, 1), 32: (32, 1), 48: (16, 3), 64: (32, 2), 128: (32, 4), 256: (32, 8)}


def read_ico(path):
    """The 32-bit images of an icon file, by width: rows of (r, g, b, a), top row first."""
    data = open(path, "rb").read()
    _, _, count = struct.unpack_from("<HHH", data, 0)
    images = {}
    for i in range(count):
        _, _, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        header, width, height2, _, bpp = struct.unpack_from("<IiiHH", data, offset)
        if bpp != 32:
            continue
        height = height2 // 2
        pixels = offset + header
        rows = []
        for y in range(height):
            start = pixels + (height - 1 - y) * width * 4
            row = []
            for x in range(width):
                b, g, r, a = data[start + 4 * x : start + 4 * x + 4]
                row.append((r, g, b, a))
            rows.append(row)
        images[width] = rows
    return images


def write_png(path, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in rows)
    head = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


for name, source in ICONS.items():
    images = read_ico(source)
    for size, (base, factor) in SIZES.items():
        rows = [[p for p in row for _ in range(factor)] for row in images[base] for _ in range(factor)]
        os.makedirs(os.path.join(OUT, str(size)), exist_ok=True)
        write_png(os.path.join(OUT, str(size), name + ".png"), rows)
