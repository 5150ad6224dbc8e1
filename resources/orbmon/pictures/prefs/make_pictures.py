#!/usr/bin/python3
"""Writes the pictures and icons of the monitoring preferences dialog into this folder (or the one given).

- 400.bmp: the notification states for the event list, three 16 x 16 images side by side (off: a grey
  ring, on: a green disc with a bell, once a day: an amber disc with a "1"); navy (0, 0, 128) is the
  mask colour and stands around each mark.
- 500.bmp - 503.bmp: what the taskbar shows (120 x 40): 501-503 a tray with icon 700, 701 or 702 beside
  the clock, 500 the tray without an icon.
- 611.ico, 612.ico: the small pictures of the tray and sound groups (16 x 16).
- 700.ico - 702.ico: the three tray icons to choose from (32 x 32 and 16 x 16): a printer in blue,
  green or orange.

The bitmaps are 24-bit BITMAPINFOHEADER files, the icons 32-bit with a mask (resources/mediafiles.py
writes them). Run it again after a change and commit the files it writes.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
import mediafiles  # noqa: E402

MASK = (0x00, 0x00, 0x80)
WHITE = (0xFF, 0xFF, 0xFF)
INK = (0x20, 0x24, 0x2C)
GREY = (0x90, 0x94, 0x9C)
GREEN = (0x2E, 0x9A, 0x3A)
AMBER = (0xE8, 0xA0, 0x18)
TASKBAR = (0xC0, 0xC0, 0xC0)
SHADE = (0x80, 0x80, 0x80)
ICON_COLOURS = [(0x2F, 0x6F, 0xCF), (0x2E, 0x9A, 0x3A), (0xE8, 0x60, 0x1C)]


class Canvas(mediafiles.Canvas):
    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.dot(x, y, colour)

    def disc(self, cx, cy, r, colour, inner=-1.0):
        for y in range(self.h):
            for x in range(self.w):
                d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
                if inner < d <= r:
                    self.dot(x, y, colour)

    def blit(self, other, x0, y0):
        for y in range(other.h):
            for x in range(other.w):
                if other.px[y][x] is not None:
                    self.dot(x0 + x, y0 + y, other.px[y][x])


def state_strip():
    c = Canvas(48, 16, MASK)
    c.disc(8, 8, 6.5, GREY, inner=4.5)
    c.disc(24, 8, 7, GREEN)
    c.rect(21, 5, 27, 10, WHITE)  # the bell
    c.rect(20, 10, 28, 11, WHITE)
    c.rect(23, 11, 25, 13, WHITE)
    c.disc(40, 8, 7, AMBER)
    c.rect(40, 4, 42, 12, WHITE)  # the "1"
    c.rect(38, 5, 40, 7, WHITE)
    c.rect(38, 11, 44, 13, WHITE)
    return c


def printer_icon(size, body):
    s = size / 32.0
    c = Canvas(size, size)
    c.rect(int(9 * s), int(3 * s), int(23 * s), int(12 * s), WHITE)       # paper in
    c.rect(int(3 * s), int(11 * s), int(29 * s), int(24 * s), INK)         # outline
    c.rect(int(4 * s), int(12 * s), int(28 * s), int(23 * s), body)        # body
    c.rect(int(8 * s), int(20 * s), int(24 * s), int(29 * s), WHITE)      # paper out
    c.rect(int(22 * s), int(14 * s), int(25 * s), int(17 * s), (0x7C, 0xE0, 0x7C))  # lamp
    return c


def tray_preview(icon):
    c = Canvas(120, 40, TASKBAR)
    c.rect(0, 0, 120, 1, WHITE)
    c.rect(50, 10, 118, 11, SHADE)  # the sunken tray
    c.rect(50, 10, 51, 32, SHADE)
    c.rect(50, 31, 118, 32, WHITE)
    c.rect(117, 10, 118, 32, WHITE)
    for i, x in enumerate(range(86, 112, 6)):  # the clock's digits, as bars
        c.rect(x, 16, x + 4, 26, INK if i != 2 else TASKBAR)
    if icon is not None:
        c.blit(printer_icon(16, ICON_COLOURS[icon]), 60, 13)
    return c


def tray_picture():
    c = Canvas(16, 16)
    c.rect(0, 9, 16, 16, TASKBAR)
    c.rect(0, 9, 16, 10, WHITE)
    c.blit(printer_icon(16, ICON_COLOURS[0]), 0, -4)
    return c


def sound_picture():
    c = Canvas(16, 16)
    c.disc(6, 8, 7.5, (0x2F, 0x6F, 0xCF), inner=6.5)  # the waves right of the speaker
    c.disc(6, 8, 4.5, (0x2F, 0x6F, 0xCF), inner=3.5)
    c.rect(0, 0, 8, 16, None)
    c.rect(1, 6, 4, 10, INK)  # the speaker
    for y in range(3, 13):
        c.rect(4, y, 5 + min(y - 2, 13 - y, 3), y + 1, INK)
    return c


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))

    def out(name):
        return os.path.join(directory, name)

    mediafiles.write_bmp(out("400.bmp"), state_strip())
    mediafiles.write_bmp(out("500.bmp"), tray_preview(None))
    for i in range(3):
        mediafiles.write_bmp(out("%d.bmp" % (501 + i)), tray_preview(i))
        mediafiles.write_ico(out("%d.ico" % (700 + i)), printer_icon(32, ICON_COLOURS[i]), printer_icon(16, ICON_COLOURS[i]))
    mediafiles.write_ico(out("611.ico"), tray_picture())
    mediafiles.write_ico(out("612.ico"), sound_picture())


if __name__ == "__main__":
    main()
