#!/usr/bin/python3
"""Writes the pictures of the trouble-shooting pages (bitmaps 9200-9212) into this folder (or the one given).

Each picture is a side view of the printer (front to the left, rear to the right) in flat colours with
dark outlines, drawn without words so that both languages share it: covers, the toner cartridge, the
paper tray and jammed sheets, with an orange arrow for what the user does and a yellow triangle where
parts may be hot. Pages with two pictures show them in turn (before and after the step).

The files are 16-colour BITMAPINFOHEADER bitmaps of 220 x 120 pixels (resources/mediafiles.py writes
them). Run it again after a change and commit the files it writes.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
import mediafiles  # noqa: E402

W, H = 220, 120

PALETTE = [
    (0xF4, 0xF6, 0xFA),  # 0 background
    (0x20, 0x24, 0x2C),  # 1 outline
    (0xDC, 0xDE, 0xE2),  # 2 printer body
    (0xA8, 0xAC, 0xB4),  # 3 covers and trays
    (0x60, 0x64, 0x6C),  # 4 openings
    (0x2F, 0x6F, 0xCF),  # 5 toner cartridge
    (0x9C, 0xC4, 0xF0),  # 6 cartridge label
    (0xE8, 0x60, 0x1C),  # 7 arrows
    (0xFF, 0xFF, 0xFF),  # 8 paper
    (0xF5, 0xC5, 0x18),  # 9 warning
    (0xC8, 0xCC, 0xD4),  # 10 floor
    (0x3A, 0x9A, 0x3A),  # 11 done mark
    (0x00, 0x00, 0x00),
    (0x00, 0x00, 0x00),
    (0x00, 0x00, 0x00),
    (0x00, 0x00, 0x00),
]
BACK, INK, BODY, PART, DARK, TONER, LABEL, ARROW, PAPER, WARN, FLOOR, DONE = range(12)


class Canvas:
    def __init__(self):
        self.px = [[BACK] * W for _ in range(H)]

    def polygon(self, points, colour):
        """Fills a polygon (even-odd rule, pixel centres)."""
        ys = [p[1] for p in points]
        for y in range(max(0, int(min(ys))), min(H, int(math.ceil(max(ys))) + 1)):
            cy = y + 0.5
            xs = []
            for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
                if (y0 <= cy < y1) or (y1 <= cy < y0):
                    xs.append(x0 + (cy - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for x in range(max(0, int(math.ceil(a - 0.5))), min(W, int(math.floor(b - 0.5)) + 1)):
                    self.px[y][x] = colour

    def line(self, x0, y0, x1, y1, width, colour):
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        self.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], colour)
        self.disc(x0, y0, width / 2, colour)
        self.disc(x1, y1, width / 2, colour)

    def disc(self, cx, cy, r, colour):
        for y in range(max(0, int(cy - r - 1)), min(H, int(cy + r + 2))):
            for x in range(max(0, int(cx - r - 1)), min(W, int(cx + r + 2))):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.px[y][x] = colour

    def shape(self, points, colour, outline=INK):
        self.polygon(points, colour)
        for a, b in zip(points, points[1:] + points[:1]):
            self.line(a[0], a[1], b[0], b[1], 1.6, outline)

    def box(self, x0, y0, x1, y1, colour, outline=INK):
        self.shape([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], colour, outline)

    def write(self, path):
        mediafiles.write_bmp_indexed(path, self.px, PALETTE)


# The printer: body from x 60 to 160, floor at y 110.
LEFT, RIGHT, TOP, BOTTOM = 60, 160, 28, 106


def printer(c, front_open=False, tray_out=0, rear_open=False, toner_inside=True):
    c.box(8, 108, 212, 112, FLOOR, FLOOR)
    c.box(LEFT, TOP, RIGHT, BOTTOM, BODY)
    # Output tray on top, with its paper stop.
    c.shape([(LEFT + 20, TOP), (RIGHT - 14, TOP), (RIGHT - 22, TOP - 7), (LEFT + 28, TOP - 7)], PART)
    # Paper tray (drawer) at the bottom, pulled towards the front by tray_out pixels.
    if tray_out:
        c.box(LEFT + 2, 88, RIGHT - 4, 104, DARK)
    c.box(LEFT - 4 - tray_out, 88, RIGHT - 8 - tray_out, 104, PART)
    c.box(LEFT - 4 - tray_out, 92, LEFT + 2 - tray_out, 100, DARK)
    # Rear cover, hinged at its foot.
    if rear_open:
        c.box(RIGHT - 6, 40, RIGHT, 84, DARK)
        c.shape([(RIGHT, 84), (RIGHT + 4, 86), (RIGHT + 46, 70), (RIGHT + 42, 66)], PART)
    else:
        c.box(RIGHT - 2, 40, RIGHT + 4, 84, PART)
    # Front cover, hinged at its foot; open, it lies forward.
    if front_open:
        c.box(LEFT, 38, LEFT + 34, 84, DARK)
        c.shape([(LEFT, 84), (LEFT - 4, 86), (LEFT - 50, 72), (LEFT - 46, 68)], PART)
    else:
        c.box(LEFT - 4, 38, LEFT + 2, 84, PART)
        c.box(LEFT - 6, 56, LEFT - 3, 66, DARK)
    if front_open and toner_inside:
        cartridge(c, LEFT + 4, 52)


def cartridge(c, x, y, tilt=0.0):
    """The toner cartridge: a rounded body with its label and handle, 44 x 18 pixels at (x, y)."""
    cx, cy = x + 22, y + 9

    def turned(points):
        s, k = math.sin(tilt), math.cos(tilt)
        return [(cx + (px - cx) * k - (py - cy) * s, cy + (px - cx) * s + (py - cy) * k) for px, py in points]

    c.shape(turned([(x + 4, y), (x + 44, y), (x + 44, y + 18), (x + 4, y + 18), (x, y + 14), (x, y + 4)]), TONER)
    c.shape(turned([(x + 14, y + 5), (x + 36, y + 5), (x + 36, y + 13), (x + 14, y + 13)]), LABEL, LABEL)
    c.shape(turned([(x - 6, y + 6), (x, y + 6), (x, y + 12), (x - 6, y + 12)]), DARK)


def arrow(c, points, colour=ARROW):
    """A thick arrow along the points, its head at the last one."""
    for a, b in zip(points, points[1:]):
        c.line(a[0], a[1], b[0], b[1], 5, colour)
    (x0, y0), (x1, y1) = points[-2], points[-1]
    angle = math.atan2(y1 - y0, x1 - x0)
    tip = (x1 + 6 * math.cos(angle), y1 + 6 * math.sin(angle))
    side = 8
    left = (x1 + side * math.cos(angle + math.pi / 2), y1 + side * math.sin(angle + math.pi / 2))
    right = (x1 + side * math.cos(angle - math.pi / 2), y1 + side * math.sin(angle - math.pi / 2))
    back = (x1 - 4 * math.cos(angle), y1 - 4 * math.sin(angle))
    c.polygon([tip, left, back, right], colour)


def curved_arrow(c, cx, cy, r, start, end):
    steps = 10
    points = [(cx + r * math.cos(start + (end - start) * i / steps), cy + r * math.sin(start + (end - start) * i / steps))
              for i in range(steps + 1)]
    arrow(c, points)


def warning(c, x, y):
    c.shape([(x, y + 22), (x + 13, y), (x + 26, y + 22)], WARN)
    c.box(x + 12, y + 7, x + 14, y + 15, INK, INK)
    c.box(x + 12, y + 17, x + 14, y + 19, INK, INK)


def done(c, x, y):
    c.line(x, y + 8, x + 7, y + 15, 4, DONE)
    c.line(x + 7, y + 15, x + 20, y, 4, DONE)


def sheet(c, points):
    c.shape(points, PAPER)


def picture_9200(c):  # front cover open, the cartridge inside; pull it out
    printer(c, front_open=True)
    arrow(c, [(LEFT + 2, 46), (LEFT - 22, 46)])


def picture_9201(c):  # the cartridge out in the hand
    printer(c, front_open=True, toner_inside=False)
    cartridge(c, 10, 30)
    arrow(c, [(LEFT + 28, 60), (LEFT + 6, 60)])


def picture_9202(c):  # rock the new cartridge: tilted one way
    cartridge(c, 88, 50, tilt=-0.25)
    arrow(c, [(84, 86), (58, 92)])
    arrow(c, [(136, 86), (162, 92)])


def picture_9203(c):  # ... and the other
    cartridge(c, 88, 50, tilt=0.25)
    arrow(c, [(84, 92), (58, 86)])
    arrow(c, [(136, 92), (162, 86)])
    # The sealing tape comes off to the right.
    sheet(c, [(132, 58), (196, 40), (198, 46), (134, 64)])


def picture_9204(c):  # cartridge back in, front cover closed
    printer(c)
    curved_arrow(c, LEFT - 2, 86, 44, math.pi * 1.1, math.pi * 1.45)
    done(c, 180, 14)


def picture_9205(c):  # pull the paper tray out
    printer(c, tray_out=34)
    arrow(c, [(40, 80), (12, 80)])


def picture_9206(c):  # a sheet jammed at the tray opening
    printer(c, tray_out=34)
    sheet(c, [(LEFT + 6, 86), (LEFT - 22, 74), (LEFT - 18, 68), (LEFT + 8, 80)])
    arrow(c, [(LEFT - 26, 60), (LEFT - 50, 48)])


def picture_9207(c):  # the sheet pulled out with both hands
    printer(c, tray_out=34)
    sheet(c, [(6, 36), (46, 20), (52, 34), (12, 50)])
    done(c, 180, 14)


def picture_9208(c):  # tray pushed back in
    printer(c)
    arrow(c, [(14, 96), (40, 96)])


def picture_9209(c):  # rear cover open: the fuser may be hot
    printer(c, rear_open=True)
    curved_arrow(c, RIGHT + 2, 84, 40, -math.pi * 0.45, -math.pi * 0.12)
    warning(c, RIGHT - 34, 46)


def picture_9210(c):  # the sheet pulled out at the rear
    printer(c, rear_open=True)
    sheet(c, [(RIGHT - 4, 54), (RIGHT + 30, 34), (RIGHT + 34, 40), (RIGHT - 2, 62)])
    arrow(c, [(RIGHT + 30, 26), (RIGHT + 50, 14)])


def picture_9211(c):  # front cover open, cartridge out; the inside may be hot
    printer(c, front_open=True, toner_inside=False)
    cartridge(c, 8, 30)
    warning(c, LEFT + 12, 54)


def picture_9212(c):  # the jammed sheet inside, pulled out towards the front
    printer(c, front_open=True, toner_inside=False)
    sheet(c, [(LEFT + 2, 64), (LEFT + 40, 58), (LEFT + 42, 66), (LEFT + 4, 72)])
    arrow(c, [(LEFT - 6, 58), (LEFT - 32, 54)])


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, draw in sorted(globals().items()):
        if not name.startswith("picture_"):
            continue
        canvas = Canvas()
        draw(canvas)
        canvas.write(os.path.join(directory, name.split("_")[1] + ".bmp"))


if __name__ == "__main__":
    main()
