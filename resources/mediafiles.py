"""Writes and reads the picture and sound files the generators under resources/ and packaging/ make.

Writers: 24-bit and palette BITMAPINFOHEADER bitmaps, 32-bit icons with their AND mask, 8-bit RGBA PNG
files, 16-bit PCM WAVE files. Readers decode what a file shows, not how its bytes are laid out, so
that a committed file can be compared with what its script draws now: a bitmap to its rows of
(r, g, b), an icon to its images of (r, g, b, a, masked), a PNG to rows of (r, g, b, a), a WAVE file to
its samples.

Pictures are given as rows, top row first; in a Canvas a pixel of None is transparent.
"""
import struct
import wave
import zlib


class Canvas:
    """A picture of w x h pixels, px[y][x] a colour (r, g, b) or None; the generators add their shapes."""

    def __init__(self, width, height, background=None):
        self.w, self.h = width, height
        self.px = [[background] * width for _ in range(height)]

    def dot(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = colour


def _bitmap_file(info, table, bits):
    """A bitmap file: the file header in front of the info header, colour table and bits."""
    body = info + table + bits
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, 14 + len(info) + len(table)) + body


def write_bmp(path, canvas):
    """A 24-bit bitmap of the canvas (no pixel may be None)."""
    stride = (canvas.w * 3 + 3) & ~3
    bits = b""
    for y in reversed(range(canvas.h)):
        row = b"".join(struct.pack("<BBB", p[2], p[1], p[0]) for p in canvas.px[y])
        bits += row + b"\0" * (stride - len(row))
    info = struct.pack("<IiiHHIIiiII", 40, canvas.w, canvas.h, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(_bitmap_file(info, b"", bits))


def write_bmp_indexed(path, rows, palette):
    """A 4-bit bitmap: rows of indices into the palette of 16 colours (r, g, b)."""
    height, width = len(rows), len(rows[0])
    stride = ((width * 4 + 31) // 32) * 4
    bits = b""
    for row in reversed(rows):
        packed = bytes((row[x] << 4) | (row[x + 1] if x + 1 < width else 0) for x in range(0, width, 2))
        bits += packed + b"\0" * (stride - len(packed))
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(bits), 2835, 2835, len(palette), 0)
    with open(path, "wb") as f:
        f.write(_bitmap_file(info, table, bits))


def _icon_image(canvas):
    """One 32-bit icon image: colours with alpha, and the AND mask (1 where the screen shows)."""
    colour = b""
    mask = b""
    mask_stride = ((canvas.w + 31) // 32) * 4
    for y in reversed(range(canvas.h)):
        bits = bytearray(mask_stride)
        for x in range(canvas.w):
            p = canvas.px[y][x]
            if p is None:
                colour += b"\0\0\0\0"
                bits[x // 8] |= 0x80 >> (x % 8)
            else:
                colour += struct.pack("<BBBB", p[2], p[1], p[0], 255)
        mask += bytes(bits)
    header = struct.pack("<IiiHHIIiiII", 40, canvas.w, canvas.h * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + mask


def write_ico(path, *canvases):
    """An icon file with one 32-bit image per canvas, in the order given."""
    images = [_icon_image(c) for c in canvases]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for c, image in zip(canvases, images):
        out += struct.pack("<BBBBHHII", c.w % 256, c.h % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


def write_png(path, rows):
    """An 8-bit RGBA PNG of rows of (r, g, b, a)."""

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in rows)
    head = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_wav(path, rate, samples):
    """A 16-bit mono PCM WAVE file; samples beyond the 16-bit range are clipped."""
    with wave.open(path, "wb") as sound:
        sound.setnchannels(1)
        sound.setsampwidth(2)
        sound.setframerate(rate)
        sound.writeframes(b"".join(struct.pack("<h", max(-32768, min(32767, v))) for v in samples))


class Decoded:
    """What a file shows: its kind, a description of its format and its content, comparable with ==."""

    def __init__(self, kind, format, content):
        self.kind, self.format, self.content = kind, format, content


def _dib_rows(data, offset, width, height, bpp, table_at, colours):
    """The rows (top first) of (r, g, b) of a DIB's bits at offset; bottom-up unless height < 0."""
    palette = [tuple(data[table_at + 4 * i : table_at + 4 * i + 3][::-1]) for i in range(colours)]
    stride = ((width * bpp + 31) // 32) * 4
    rows = []
    for y in range(abs(height)):
        start = offset + (abs(height) - 1 - y if height > 0 else y) * stride
        line = data[start : start + stride]
        if len(line) < stride:
            raise ValueError("the bits end before row %d" % y)
        row = []
        for x in range(width):
            if bpp in (24, 32):
                b, g, r = line[x * bpp // 8 : x * bpp // 8 + 3]
                row.append((r, g, b))
            else:
                per_byte = 8 // bpp
                index = (line[x // per_byte] >> (8 - bpp * (x % per_byte + 1))) & ((1 << bpp) - 1)
                # Without a colour table (an icon's mask) the indices themselves.
                row.append(palette[index] if index < len(palette) else index)
        rows.append(row)
    return rows


def read_bmp(path):
    """A bitmap file (1, 4, 8, 24 or 32 bits, uncompressed): its size, depth and colours (r, g, b)."""
    data = open(path, "rb").read()
    if data[:2] != b"BM":
        raise ValueError("not a bitmap file")
    (bits_at,) = struct.unpack_from("<I", data, 10)
    size, width, height, _, bpp, compression = struct.unpack_from("<IiiHHI", data, 14)
    if compression != 0:
        raise ValueError("compressed bitmaps are not read")
    (used,) = struct.unpack_from("<I", data, 14 + 32)
    colours = (used or 1 << bpp) if bpp <= 8 else 0
    rows = _dib_rows(data, bits_at, width, height, bpp, 14 + size, colours)
    return Decoded("bitmap", "%d x %d, %d bits" % (width, abs(height), bpp), rows)


def read_ico(path):
    """An icon file: per image its size, depth and pixels (r, g, b, a, masked) top row first."""
    data = open(path, "rb").read()
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    if kind != 1:
        raise ValueError("not an icon file")
    images = []
    for i in range(count):
        _, _, _, _, _, _, _, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        header, width, height2, _, bpp = struct.unpack_from("<IiiHH", data, offset)
        height = height2 // 2
        (used,) = struct.unpack_from("<I", data, offset + 32)
        colours = (used or 1 << bpp) if bpp <= 8 else 0
        table_at = offset + header
        colour_at = table_at + 4 * colours
        rows = _dib_rows(data, colour_at, width, height, bpp, table_at, colours)
        mask_at = colour_at + ((width * bpp + 31) // 32) * 4 * height
        mask = _dib_rows(data, mask_at, width, height, 1, 0, 0)
        pixels = []
        for y in range(height):
            row = []
            for x in range(width):
                r, g, b = rows[y][x]
                alpha = 255
                if bpp == 32:
                    line = colour_at + (height - 1 - y) * width * 4
                    alpha = data[line + 4 * x + 3]
                row.append((r, g, b, alpha, mask[y][x] == 1))
            pixels.append(row)
        images.append(("%d x %d, %d bits" % (width, height, bpp), pixels))
    return Decoded("icon", "%d images: %s" % (count, "; ".join(f for f, _ in images)), [p for _, p in images])


def _unfilter(raw, width, height, channels):
    """The PNG scanlines without their filters (8 bits per channel)."""
    stride = width * channels
    rows, previous, at = [], bytes(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1 : at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
            elif kind != 0:
                raise ValueError("unknown PNG filter %d" % kind)
        rows.append(bytes(line))
        previous = line
    return rows


def read_png(path):
    """A PNG file of 8-bit RGB or RGBA, not interlaced: its size, kind and pixels (r, g, b, a)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    at, idat, head = 8, b"", None
    while at < len(data):
        (length,) = struct.unpack_from(">I", data, at)
        kind, body = data[at + 4 : at + 8], data[at + 8 : at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = head
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError("only 8-bit RGB or RGBA PNG files without interlacing are read")
    rows = []
    for line in _unfilter(zlib.decompress(idat), width, height, channels):
        pixels = [tuple(line[x * channels : (x + 1) * channels]) for x in range(width)]
        rows.append([p if channels == 4 else p + (255,) for p in pixels])
    return Decoded("PNG", "%d x %d, %d bits, %s" % (width, height, depth, "RGBA" if channels == 4 else "RGB"), rows)


def read_wav(path):
    """A PCM WAVE file: its format and its samples, frame by frame."""
    with wave.open(path, "rb") as sound:
        channels, width, rate = sound.getnchannels(), sound.getsampwidth(), sound.getframerate()
        frames = sound.readframes(sound.getnframes())
    if width == 1:
        values = [b - 128 for b in frames]
    elif width == 2:
        values = list(struct.unpack("<%dh" % (len(frames) // 2), frames))
    else:
        raise ValueError("only 8- and 16-bit samples are read")
    content = [tuple(values[i : i + channels]) for i in range(0, len(values), channels)]
    return Decoded("sound", "%d channels, %d bits, %d Hz, %d frames" % (channels, width * 8, rate, len(content)), content)


READERS = {".bmp": read_bmp, ".ico": read_ico, ".png": read_png, ".wav": read_wav}
