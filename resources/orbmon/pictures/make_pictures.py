#!/usr/bin/python3
"""Writes the pictures and icons of the status window into this folder (or the one given as argument).

Printer pictures (bitmaps 6000-6002, 75 x 60, 24 bits on the dialog face colour): the printer with its
status lamp red (error), green (ready) or amber (warning). Overlays (icons 5015, 5028, 5034, 75 x 60):
a red frame and mark over the part of the printer the status concerns, transparent elsewhere, blinking
over the picture. Status icons (32 x 32, 32 bits with mask), the consumables icon 730, the blink phase
765 (an empty icon) and the window icon 621 (32 x 32 and 16 x 16).

Everything is drawn with a few filled shapes on a pixel grid, so the script needs nothing beyond Python;
resources/mediafiles.py writes the files.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
import mediafiles  # noqa: E402

FACE = (212, 208, 200)  # the dialog's button-face colour
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
LIGHT = (236, 234, 228)
BODY = (200, 198, 192)
MID = (150, 148, 142)
DARK = (96, 94, 90)
SLOT = (60, 60, 64)
PAPER = (252, 252, 250)
RED = (220, 30, 30)
GREEN = (20, 170, 50)
AMBER = (240, 170, 0)
YELLOW = (255, 214, 0)
BLUE = (40, 90, 200)


class Canvas(mediafiles.Canvas):
    def rect(self, x0, y0, x1, y1, colour):
        """Fills x0..x1, y0..y1 (inclusive)."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour, width=1):
        for i in range(width):
            self.rect(x0 + i, y0 + i, x1 - i, y0 + i, colour)
            self.rect(x0 + i, y1 - i, x1 - i, y1 - i, colour)
            self.rect(x0 + i, y0 + i, x0 + i, y1 - i, colour)
            self.rect(x1 - i, y0 + i, x1 - i, y1 - i, colour)

    def bevel(self, x0, y0, x1, y1, fill, light=LIGHT, shade=DARK):
        """A raised box with a one-pixel outline, in the classic look."""
        self.rect(x0, y0, x1, y1, fill)
        self.rect(x0, y0, x1, y0, light)
        self.rect(x0, y0, x0, y1, light)
        self.rect(x0, y1, x1, y1, shade)
        self.rect(x1, y0, x1, y1, shade)

    def polygon(self, points, colour):
        """Fills a polygon by pixel centres (even-odd rule)."""
        ys = [p[1] for p in points]
        for y in range(max(0, int(min(ys))), min(self.h, int(max(ys)) + 1)):
            cy = y + 0.5
            xs = []
            for i in range(len(points)):
                (ax, ay), (bx, by) = points[i], points[(i + 1) % len(points)]
                if (ay <= cy < by) or (by <= cy < ay):
                    xs.append(ax + (cy - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(int(a + 0.5), int(b + 0.5)):
                    self.dot(x, y, colour)

    def disc(self, cx, cy, r, colour):
        for y in range(self.h):
            for x in range(self.w):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.dot(x, y, colour)

    def ring(self, cx, cy, r, width, colour):
        for y in range(self.h):
            for x in range(self.w):
                d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
                if r - width <= d <= r:
                    self.dot(x, y, colour)

    def line(self, x0, y0, x1, y1, colour, width=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1) * 2
        for i in range(steps + 1):
            x = x0 + (x1 - x0) * i / steps
            y = y0 + (y1 - y0) * i / steps
            for dx in range(width):
                for dy in range(width):
                    self.dot(int(round(x)) + dx - width // 2, int(round(y)) + dy - width // 2, colour)


# The printer, 75 x 60: the layout the overlays refer to.
TRAY_BOX = (10, 44, 64, 56)   # paper tray drawer at the foot
INSIDE_BOX = (8, 20, 66, 42)  # front cover, behind which the paper runs
EXIT_BOX = (14, 4, 60, 17)    # output tray on top


def printer(lamp):
    c = Canvas(75, 60, FACE)
    # Floor shadow.
    c.rect(7, 57, 69, 58, MID)
    # Sheet in the output tray.
    c.polygon([(22, 4), (52, 4), (55, 13), (19, 13)], PAPER)
    c.line(22, 4, 52, 4, MID)
    c.line(22, 4, 19, 13, MID)
    c.line(52, 4, 55, 13, MID)
    # Top cover with the output recess.
    c.bevel(6, 12, 68, 19, BODY)
    c.rect(17, 13, 57, 15, SLOT)
    c.line(20, 14, 54, 14, PAPER)
    # Body with the front cover.
    c.bevel(5, 19, 69, 43, BODY)
    c.frame(9, 22, 46, 40, MID)
    c.rect(10, 23, 45, 23, LIGHT)
    c.rect(22, 37, 33, 38, DARK)  # the cover's grip
    # Control panel: display, two keys, the lamp.
    c.bevel(50, 23, 65, 40, LIGHT, WHITE, MID)
    c.rect(52, 25, 63, 29, (120, 150, 110))
    c.frame(52, 25, 63, 29, DARK)
    c.bevel(52, 33, 56, 37, BODY)
    c.disc(61.0, 35.0, 2.6, DARK)
    c.disc(61.0, 35.0, 2.0, lamp)
    # Paper tray drawer.
    c.bevel(5, 43, 69, 56, BODY)
    c.frame(10, 45, 64, 54, MID)
    c.rect(30, 49, 44, 51, DARK)  # the drawer's handle
    c.rect(11, 46, 63, 46, LIGHT)
    # Outline.
    c.frame(5, 12, 69, 56, DARK)
    return c


def overlay(box, mark):
    c = Canvas(75, 60)
    x0, y0, x1, y1 = box
    c.frame(x0, y0, x1, y1, RED, 2)
    mx, my = mark
    # A red disc with a white exclamation mark beside the part concerned.
    c.disc(mx, my, 6.5, RED)
    c.rect(int(mx) - 1, int(my) - 4, int(mx), int(my) + 1, WHITE)
    c.rect(int(mx) - 1, int(my) + 3, int(mx), int(my) + 4, WHITE)
    return c


def icon_ready():
    c = Canvas(32, 32)
    c.disc(16, 16, 14.5, (10, 110, 30))
    c.disc(16, 16, 13, GREEN)
    c.line(9, 16, 14, 22, WHITE, 3)
    c.line(14, 22, 24, 10, WHITE, 3)
    return c


def icon_warning():
    c = Canvas(32, 32)
    c.polygon([(16, 1), (31.5, 29.5), (0.5, 29.5)], (120, 90, 0))
    c.polygon([(16, 4), (29, 28), (3, 28)], YELLOW)
    c.rect(15, 11, 17, 21, BLACK)
    c.rect(15, 24, 17, 26, BLACK)
    return c


def sheet_stack(c, x, y):
    for i in range(3):
        c.rect(x + i * 2, y - i * 3, x + 13 + i * 2, y + 2 - i * 3, PAPER)
        c.frame(x + i * 2, y - i * 3, x + 13 + i * 2, y + 2 - i * 3, MID)


def icon_tray_full():
    c = Canvas(32, 32)
    c.bevel(2, 18, 29, 29, BODY)
    c.frame(2, 18, 29, 29, DARK)
    c.rect(6, 20, 25, 22, SLOT)
    for i in range(4):
        c.rect(7, 15 - i * 3, 24, 16 - i * 3, PAPER)
        c.frame(7, 14 - i * 3, 24, 16 - i * 3, MID)
    c.polygon([(27, 2), (32, 9), (29, 9), (29, 15), (25, 15), (25, 9), (22, 9)], RED)
    return c


def icon_no_connection():
    c = Canvas(32, 32)
    c.rect(2, 14, 9, 17, DARK)        # cable
    c.bevel(9, 10, 15, 21, MID)       # plug
    c.rect(15, 12, 18, 13, DARK)
    c.rect(15, 18, 18, 19, DARK)
    c.bevel(22, 9, 28, 22, MID)       # socket
    c.rect(28, 14, 31, 17, DARK)
    c.line(18, 4, 26, 27, RED, 3)
    c.line(26, 4, 18, 27, RED, 3)
    return c


def cartridge(c, x, y):
    """A toner cartridge of 26 x 12 pixels from (x, y)."""
    c.bevel(x, y, x + 25, y + 11, (70, 70, 76), (130, 130, 136), BLACK)
    c.rect(x + 3, y + 3, x + 18, y + 5, (40, 40, 44))
    c.bevel(x + 20, y + 2, x + 24, y + 9, (150, 150, 156))
    c.rect(x + 2, y + 8, x + 18, y + 9, (24, 24, 26))


def icon_toner():
    c = Canvas(32, 32)
    cartridge(c, 2, 16)
    c.disc(24, 9, 7.5, RED)
    c.rect(23, 4, 24, 10, WHITE)
    c.rect(23, 12, 24, 13, WHITE)
    return c


def icon_consumables():
    c = Canvas(32, 32)
    cartridge(c, 3, 10)
    c.rect(5, 24, 26, 25, MID)  # its shadow
    return c


def icon_cover_open():
    c = Canvas(32, 32)
    c.bevel(3, 14, 28, 29, BODY)
    c.frame(3, 14, 28, 29, DARK)
    c.rect(7, 16, 24, 20, SLOT)
    # The opened top cover, raised at its back edge.
    c.polygon([(3, 13), (28, 13), (22, 2), (7, 2)], LIGHT)
    c.line(3, 13, 7, 2, DARK)
    c.line(28, 13, 22, 2, DARK)
    c.line(7, 2, 22, 2, DARK)
    c.polygon([(13, 5), (18, 5), (15.5, 10)], RED)
    return c


def icon_jam():
    c = Canvas(32, 32)
    c.bevel(2, 18, 29, 29, BODY)
    c.frame(2, 18, 29, 29, DARK)
    c.rect(6, 20, 25, 22, SLOT)
    # A crumpled sheet caught in the slot.
    c.polygon([(8, 21), (6, 12), (11, 14), (13, 5), (17, 11), (22, 4), (23, 13), (26, 10), (24, 21)], PAPER)
    c.line(6, 12, 11, 14, MID)
    c.line(11, 14, 13, 5, MID)
    c.line(13, 5, 17, 11, MID)
    c.line(17, 11, 22, 4, MID)
    c.line(22, 4, 23, 13, MID)
    c.line(23, 13, 26, 10, MID)
    c.line(14, 13, 19, 19, RED, 2)
    c.line(19, 13, 14, 19, RED, 2)
    return c


def icon_window(size):
    s = size / 32
    c = Canvas(size, size)

    def r(v):
        return int(round(v * s))

    c.rect(r(9), r(2), r(23), r(11), PAPER)
    c.frame(r(9), r(2), r(23), r(11), MID)
    c.bevel(r(2), r(10), r(29), r(26), BODY)
    c.frame(r(2), r(10), r(29), r(26), DARK)
    c.rect(r(7), r(12), r(24), r(13), SLOT)
    c.rect(r(5), r(22), r(26), r(23), DARK)
    c.disc(r(25) + 0.5, r(17) + 0.5, max(1.0, 1.8 * s), GREEN)
    c.rect(r(7), r(26), r(24), r(28), PAPER)
    c.frame(r(7), r(26), r(24), r(28), MID)
    return c


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))

    def out(name):
        return os.path.join(directory, name)

    mediafiles.write_bmp(out("6000.bmp"), printer(RED))
    mediafiles.write_bmp(out("6001.bmp"), printer(GREEN))
    mediafiles.write_bmp(out("6002.bmp"), printer(AMBER))
    mediafiles.write_ico(out("5015.ico"), overlay(TRAY_BOX, (70, 50)))
    mediafiles.write_ico(out("5028.ico"), overlay(INSIDE_BOX, (70, 30)))
    mediafiles.write_ico(out("5034.ico"), overlay(EXIT_BOX, (67, 9)))
    mediafiles.write_ico(out("5000.ico"), icon_ready())
    mediafiles.write_ico(out("5001.ico"), icon_tray_full())
    mediafiles.write_ico(out("5002.ico"), icon_no_connection())
    mediafiles.write_ico(out("5003.ico"), icon_toner())
    mediafiles.write_ico(out("5004.ico"), icon_cover_open())
    mediafiles.write_ico(out("5006.ico"), icon_jam())
    mediafiles.write_ico(out("5008.ico"), icon_warning())
    mediafiles.write_ico(out("730.ico"), icon_consumables())
    mediafiles.write_ico(out("765.ico"), Canvas(32, 32))
    mediafiles.write_ico(out("621.ico"), icon_window(32), icon_window(16))


if __name__ == "__main__":
    main()
