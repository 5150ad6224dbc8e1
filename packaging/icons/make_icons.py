#!/usr/bin/python3
"""Writes the desktop icons (PNG, the hicolor theme's usual sizes) from the suite's own icons.

orb-monitor is the status window's icon (resources/orbmon/pictures/621.ico), orb-preferences the
preferences' first tray icon (resources/orbmon/pictures/prefs/700.ico). Each size comes from the icon's
own 16 x 16 or 32 x 32 image, enlarged by whole pixels (the pictures are pixel drawings, so they stay
sharp). Run it after a change of the pictures and commit the files it writes (into this folder, or the
folder given as its argument); it needs nothing beyond Python and resources/mediafiles.py, which reads
the icons and writes the PNG files.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "resources"))
import mediafiles  # noqa: E402

OUT = sys.argv[1] if len(sys.argv) > 1 else HERE
PICTURES = os.path.join(HERE, "..", "..", "resources", "orbmon", "pictures")
ICONS = {"orb-monitor": os.path.join(PICTURES, "621.ico"), "orb-preferences": os.path.join(PICTURES, "prefs", "700.ico")}
# size: (source image size, factor)
SIZES = {16: (16, 1), 32: (32, 1), 48: (16, 3), 64: (32, 2), 128: (32, 4), 256: (32, 8)}


def icon_images(path):
    """The images of an icon file by width: rows of (r, g, b, a), top row first."""
    return {len(rows[0]): [[p[:4] for p in row] for row in rows] for rows in mediafiles.read_ico(path).content}


for name, source in ICONS.items():
    images = icon_images(source)
    for size, (base, factor) in SIZES.items():
        rows = [[p for p in row for _ in range(factor)] for row in images[base] for _ in range(factor)]
        os.makedirs(os.path.join(OUT, str(size)), exist_ok=True)
        mediafiles.write_png(os.path.join(OUT, str(size), name + ".png"), rows)
