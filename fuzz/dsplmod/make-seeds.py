#!/usr/bin/env python3
"""Writes seeds/ from the playback tests' examples, in the input form DsplmodFuzzer.cpp reads: one byte
picks the entry (its value modulo 12), its fields follow, little-endian. An odd first byte starts a page."""
import os
import struct

TYPES = [1, 3, 4, 5, 6, 7, 18, 20, 22, 23, 39, 72, 80, 81, 256, 0x4014, 0x4016, 2, 99]


def u8(*v): return bytes(x & 0xFF for x in v)
def u16(*v): return b"".join(struct.pack("<H", x & 0xFFFF) for x in v)
def u32(*v): return b"".join(struct.pack("<I", x & 0xFFFFFFFF) for x in v)


def textcolor(r=0x12, g=0x34, b=0x56): return u8(11, r, g, b)
def record(flags, rtype, count): return u8(0, flags, TYPES.index(rtype)) + u32(count)
def pen(style, width, count): return u8(1) + u16(style, 0, width) + u32(0x80, 0, count)
def brush(style, hatch, pattern=b""): return u8(2, style, hatch) + u32(0, 0xFFFFFF) + u16(len(pattern)) + pattern
def mix(fg, bg): return u8(3, fg, bg)
def path(flags, end): return u8(4, flags, end)
def clip(flags, *r): return u8(5, flags) + (u32(*r) if flags & 0x80 else u16(*r))
def fillrect(wide, *r): return u8(6, 0 if wide else 1) + (u32(*r) if wide else u16(*r)) + u32(0x10)
def origin(x, y): return u8(7) + u32(x, y)
def release(n): return u8(9) + u16(n)


def glyph(wide, number, nbytes, w, h, x=10, y=20):
    fields = u32(nbytes, w, h) if wide else u16(nbytes, w, h)
    return u8(8, 0 if wide else 1) + u16(number) + fields + u32(0, 0, x, y)


def bitmap(kind, compression, w, h, stride, palette, runlength):
    return u8(1, kind, compression) + u32(w, h, stride) + u16(palette) + u32(runlength)


NO_BITMAP = u8(0)


def bitblt(wide, f, b, dest, src, mask_origin, source=NO_BITMAP, mask=NO_BITMAP):
    values = (lambda *v: u32(*v)) if wide else (lambda *v: u16(*v))
    return u8(10, 0 if wide else 1, f, b) + values(*dest) + values(*src) + values(*mask_origin) + source + mask


SEEDS = {
    "lines-and-polygons": textcolor() + record(4, 18, 3) + record(4, 1, 7) + record(8, 20, 4) +
    record(8, 22, 5) + record(8, 0x4014, 2) + record(8, 0x4016, 1),
    "figures-and-rectangles": textcolor() + record(8, 3, 5) + record(8, 23, 5) + record(0x88, 39, 5) +
    record(8, 7, 2) + record(8, 6, 4) + record(8, 72, 6) + record(0, 256, 1),
    "spans": textcolor() + record(8, 80, 0) + record(0, 4, 2) + record(0x80, 4, 3) + record(0, 5, 1) +
    record(0, 81, 0),
    "paths-clips-origin": textcolor() + path(0, 0) + record(4, 18, 2) + path(0x04, 1) + clip(1, 0, 0, 10, 10) +
    clip(0x81, 0, 0, 20, 20) + clip(0, 0, 0, 0, 0) + origin(0, 64) + fillrect(True, 0, 0, 5, 5) +
    fillrect(False, 1, 1, 2, 3),
    "pens-and-dashes": textcolor() + pen(7, 1, 3) + record(4, 18, 2) + pen(0x77, 2, 20) + record(4, 18, 2) +
    pen(1, 0, 0) + record(4, 1, 4),
    "brushes-and-mix": textcolor() + brush(2, 1) + record(8, 6, 2) + mix(13, 13) + mix(7, 2) +
    brush(3, 0, u16(0, 0) + u32(8, 8, 1, 0, 0) + bytes(range(0xA0, 0xA8))) + record(8, 6, 2),
    "glyphs": textcolor() + glyph(True, 0, 2, 8, 2) + glyph(True, 3, 2, 8, 2) + glyph(True, 0x8003, 2, 8, 2) +
    release(3) + glyph(False, 0, 2, 16, 1) + glyph(False, 2, 2, 16, 1),
    "one-bit-and-masked-transfer": textcolor() +
    bitblt(True, 0xCC, 0xCC, (10, 20, 30, 22), (3, 0, 13, 2), (0, 0), bitmap(0, 0, 16, 2, 2, 8, 0)) +
    bitblt(True, 0xCC, 0xAA, (0, 0, 8, 1), (0, 0, 8, 1), (2, 1), bitmap(3, 0, 8, 1, 8, 0, 0),
           bitmap(0, 0, 8, 2, 1, 0, 0)),
    "run-length-transfers": textcolor() +
    bitblt(True, 0xCC, 0xCC, (0, 0, 4, 2), (0, 0, 4, 2), (0, 0), bitmap(2, 1, 4, 2, 4, 0, 8)) +
    bitblt(True, 0xCC, 0xCC, (0, 0, 3, 2), (1, 0, 4, 2), (0, 0), bitmap(1, 2, 4, 2, 4, 0, 12)),
    "brush-fill-and-16-bit-transfer": textcolor() + brush(1, 0) +
    bitblt(True, 0x5A, 0xAA, (0, 0, 5, 5), (0, 0, 0, 0), (0, 0)) +
    bitblt(False, 0xCC, 0xCC, (-1, -2, 3, 4), (0, 0, 2, 1), (0, 0), bitmap(3, 0, 2, 1, 2, 0, 0)),
}

folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")
os.makedirs(folder, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)
