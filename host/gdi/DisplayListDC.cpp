// Recording printer DCs: the drawing calls written as the driver's display-list records, page by page.
#include "host/gdi/DisplayListDC.h"

#include "host/gdi/Bitmaps.h"
#include "host/gdi/BrushCells.h"
#include "host/gdi/DisplayListRecorder.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/ObjectTable.h"
#include "host/gdi/Printing.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace host {

namespace {

// Records with 32-bit coordinates: flag 0x80, with 0x08 to fill and 0x04 to stroke.
constexpr const char* kFill = "0x88";
constexpr const char* kStroke = "0x84";

// What a recording DC draws on: nothing. A surface without pixels (a recording surface of one pixel),
// so that drawing that reaches pixels directly on other DCs finds none here: the page is the list's.
SurfacePtr StandIn() {
    const cairo_rectangle_t extents{0, 0, 1, 1};
    return SurfacePtr(cairo_recording_surface_create(CAIRO_CONTENT_COLOR, &extents));
}

std::shared_ptr<DisplayListRecorder> RecorderOf(HDC hdc) {
    auto dc = DCOf(hdc);
    return dc ? dc->recorder : nullptr;
}

bool HasPen(const DeviceContext& dc) {
    return dc.pen && dc.pen->as<PenObject>().style != PS_NULL;
}
bool HasBrush(const DeviceContext& dc) {
    return dc.brush && dc.brush->as<BrushObject>().style != BS_NULL;
}

// The ternary operation of a binary one on pattern and destination, as the driver's mix table gives it.
int Rop3Of(int rop2) {
    static constexpr int kRop3[16] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                      0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
    return rop2 >= 1 && rop2 <= 16 ? kRop3[rop2 - 1] : 0xF0;
}

// A dash array that starts `phase` pixels into `dashes`: the rest of the entry the phase falls in, the
// entries after it, those before it and the part already gone, with zero-length entries where needed to
// keep dashes and gaps alternating from a dash.
std::vector<double> DashesFrom(const std::vector<double>& dashes, std::int64_t phase) {
    double total = 0;
    for (const double length : dashes)
        total += length;
    if (dashes.empty() || total <= 0)
        return dashes;
    double offset = static_cast<double>(phase % static_cast<std::int64_t>(total));
    if (offset == 0)
        return dashes;
    std::size_t k = 0;
    while (offset >= dashes[k])
        offset -= dashes[k++];
    std::vector<double> rotated;
    if (k % 2 == 1)
        rotated.push_back(0); // the line starts in a gap
    rotated.push_back(dashes[k] - offset);
    for (std::size_t i = 1; i < dashes.size(); ++i)
        rotated.push_back(dashes[(k + i) % dashes.size()]);
    rotated.push_back(offset);
    if (rotated.size() % 2 == 1)
        rotated.push_back(0);
    return rotated;
}

// Host strokes with flat ends and mitred corners; the pen word says so (flat 0x200, miter 0x2000).
// A styled pen goes as a user dash array (style 7) of host's lengths in pixels (0x10), from the dash
// phase a line continues (LineTo after LineTo continues the pattern).
std::string PenCommand(const DeviceContext& dc, const PenObject& pen, COLORREF color, bool dashed,
                       std::int64_t phase = 0) {
    const std::vector<double> dashes =
        dashed ? DashesFrom(PenDashes(pen, dc.recorder->dpi), phase) : std::vector<double>{};
    const int style =
        (dashes.empty() ? (pen.style == PS_NULL ? PS_NULL : PS_SOLID) : 7 | 0x10) | 0x200 | 0x2000;
    std::string command = "pen " + std::to_string(style) + " 10 " + std::to_string(std::max(pen.width, 1)) +
                          " " + displaylist::Colour(dc, color) + " " + displaylist::Colour(dc, dc.bkColor);
    for (const double length : dashes)
        command += " " + std::to_string(static_cast<int>(length));
    return command;
}

// Adds a stroke with the DC's pen. Styled pens draw their gaps in the background colour when the
// background is opaque; the driver strokes the gaps only of its own dash styles, so the line goes
// twice: solid in the background colour, then dashed in the pen's.
void AddStroke(DisplayListRecorder& r, const DeviceContext& dc, const std::string& command, int top,
               int bottom, std::int64_t phase = 0) {
    const PenObject& pen = dc.pen->as<PenObject>();
    if (!PenDashes(pen, r.dpi).empty() && dc.bkMode == OPAQUE) {
        r.pen = PenCommand(dc, pen, dc.bkColor, false);
        r.Add(command, top, bottom);
    }
    r.pen = PenCommand(dc, pen, pen.color, true, phase);
    r.Add(command, top, bottom);
}

// Sets the DC's brush for a fill; a transparent hatch changes the raster operation of the mix.
void UseBrush(DisplayListRecorder& r, const DeviceContext& dc) {
    int rop3 = Rop3Of(dc.rop2);
    const int copy = rop3;
    r.brush = displaylist::BrushCommand(dc, dc.brush->as<BrushObject>(), dc.bkMode == TRANSPARENT, rop3);
    if (rop3 != copy) {
        const int rop2 = rop3 == 0xFA ? R2_MERGEPEN : R2_MASKPEN;
        r.mix = "mix " + std::to_string(rop2 | rop2 << 8);
    }
}

std::string Points(const DeviceContext& dc, const POINT* points, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text +=
            " " + std::to_string(points[i].x + dc.origin.x) + " " + std::to_string(points[i].y + dc.origin.y);
    return text;
}

// The page rows a figure through these points touches, with its pen.
std::pair<int, int> Rows(const DeviceContext& dc, const POINT* points, int count) {
    int top = points[0].y, bottom = points[0].y;
    for (int i = 1; i < count; ++i)
        top = std::min(top, static_cast<int>(points[i].y)),
        bottom = std::max(bottom, static_cast<int>(points[i].y));
    const int reach = dc.pen ? std::max(dc.pen->as<PenObject>().width, 1) : 1;
    return {top + dc.origin.y - reach, bottom + dc.origin.y + reach};
}

} // namespace

namespace displaylist {

std::string Colour(const DeviceContext& dc, COLORREF color) {
    const std::uint32_t rgb = dc.Pixel(color);
    const std::uint32_t value = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", value);
    return text;
}

std::string Box(int left, int top, int right, int bottom) {
    return std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) + " " +
           std::to_string(bottom);
}

namespace {

void AppendNumber(std::string& words, long long value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    words += ' ';
    words.append(digits, end);
}
void AppendU32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The driver's bitmap layout: kind, compression, width, height, stride, palette size, run-length size,
// the palette (blue, green, red, 0) and the rows.
std::vector<std::uint8_t> BitmapBytes(int kind, int width, int height, int stride,
                                      const std::vector<std::uint32_t>& palette) {
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(kind), 0, 0, 0};
    AppendU32(bytes, static_cast<std::uint32_t>(width));
    AppendU32(bytes, static_cast<std::uint32_t>(height));
    AppendU32(bytes, static_cast<std::uint32_t>(stride));
    AppendU32(bytes, static_cast<std::uint32_t>(palette.size() * 4));
    AppendU32(bytes, 0);
    for (const std::uint32_t rgb : palette)
        AppendU32(bytes, rgb & 0xFFFFFF);
    return bytes;
}

std::string Words(const std::vector<std::uint8_t>& bytes) {
    std::string words;
    words.reserve(bytes.size() * 4);
    for (const std::uint8_t byte : bytes)
        AppendNumber(words, byte);
    return words;
}

} // namespace

std::string OneBitWords(int width, int height, const std::function<bool(int, int)>& set, std::uint32_t zero,
                        std::uint32_t one) {
    const int stride = (width + 7) / 8;
    std::vector<std::uint8_t> bytes = BitmapBytes(0, width, height, stride, {zero, one});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 8) {
            int byte = 0;
            for (int bit = 0; bit < 8 && x + bit < width; ++bit)
                byte |= set(x + bit, y) ? 0x80 >> bit : 0;
            bytes.push_back(static_cast<std::uint8_t>(byte));
        }
    }
    return Words(bytes);
}

std::string BrushCommand(const DeviceContext& dc, const BrushObject& brush, bool transparent, int& rop3) {
    const std::string colours = Colour(dc, brush.color) + " " + Colour(dc, dc.bkColor);
    if (brush.style == BS_NULL)
        return "brush 1 0 " + colours;
    if (brush.style == BS_HATCHED) {
        // The driver's own hatch cells are not host's: the brush goes as a pattern of host's cell, tiled
        // from the page's (0, 0) as host tiles it. The background of a pattern is always painted, so a
        // transparent hatch over a copying mix becomes the lines merged into the page: black lines ANDed
        // (white around them), white lines ORed (black around them).
        std::uint32_t line = dc.Pixel(brush.color), gap = dc.Pixel(dc.bkColor);
        if (transparent && rop3 == 0xF0) {
            const bool light = ((line >> 16) & 0xFF) >= 128;
            gap = light ? 0x000000 : 0xFFFFFF;
            rop3 = light ? 0xFA : 0xA0;
        }
        const int hatch = std::clamp(brush.hatch, 0, static_cast<int>(kHatchCells.size()) - 1);
        return "brush 3 0 " + colours +
               OneBitWords(
                   8, 8, [&](int x, int y) { return HatchCovers(hatch, x, y); }, gap, line);
    }
    if ((brush.style == BS_PATTERN || brush.style == BS_DIBPATTERNPT) && brush.pattern &&
        brush.pattern->width > 0 && brush.pattern->height > 0) {
        const BrushPattern& cell = *brush.pattern;
        const auto at = [&](int x, int y) {
            return cell.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(cell.width) +
                               static_cast<std::size_t>(x)];
        };
        if (cell.monochrome) {
            // Black cell pixels in the text colour, white ones in the background colour.
            return "brush 3 0 " + colours +
                   OneBitWords(
                       cell.width, cell.height, [&](int x, int y) { return (at(x, y) & 0xFFFFFF) == 0; },
                       dc.Pixel(dc.bkColor), dc.Pixel(dc.textColor));
        }
        PixelImage image{cell.width, cell.height, cell.pixels};
        return "brush 3 0 " + colours + BitmapWords(image, 0, cell.height);
    }
    return "brush 0 0 " + colours;
}

std::string BitmapWords(const PixelImage& image, int top, int bottom) {
    const auto level = [&](int x, int y) {
        return static_cast<int>(
            (image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                          static_cast<std::size_t>(x)] >>
             16) &
            0xFF);
    };
    int low = -1, high = -1;
    bool two = true;
    for (int y = top; y < bottom && two; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const int l = level(x, y);
            if (low < 0 || l == low)
                low = l;
            else if (high < 0 || l == high)
                high = l;
            else {
                two = false;
                break;
            }
        }
    }
    const int rows = bottom - top;
    if (two) {
        // Bit 1 where the level is `high`; a palette of the two levels (grey entries).
        if (low < 0)
            low = 255;
        if (high < 0)
            high = low;
        const auto grey = [](int l) { return static_cast<std::uint32_t>(l) * 0x010101u; };
        const int stride = (image.width + 7) / 8;
        std::vector<std::uint8_t> bytes = BitmapBytes(0, image.width, rows, stride, {grey(low), grey(high)});
        bytes.reserve(bytes.size() + static_cast<std::size_t>(stride) * rows);
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < image.width; x += 8) {
                int byte = 0;
                for (int bit = 0; bit < 8 && x + bit < image.width; ++bit)
                    byte |= level(x + bit, y) == high && high != low ? 0x80 >> bit : 0;
                bytes.push_back(static_cast<std::uint8_t>(byte));
            }
        }
        return Words(bytes);
    }
    std::vector<std::uint8_t> bytes = BitmapBytes(3, image.width, rows, image.width, {});
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width; ++x)
            bytes.push_back(static_cast<std::uint8_t>(level(x, y)));
    return Words(bytes);
}

} // namespace displaylist

using displaylist::Box;
using displaylist::Colour;

bool DisplayListRecorder::Begin(const DeviceContext& dc) {
    if (IsEmpty(dc.clip))
        return false;
    // The band's default clip is the page; anything less goes as a clip rectangle.
    const RECT page{0, 0, width, height};
    const RECT c = Intersect(dc.clip, page);
    if (IsEmpty(c))
        return false;
    clip = c.left == 0 && c.top == 0 && c.right == width && c.bottom == height
               ? ""
               : "clip 0x81 " + Box(c.left, c.top, c.right, c.bottom);
    // Foreground operation in the low byte; the background one leaves the page alone when transparent.
    const int background = dc.bkMode == OPAQUE ? dc.rop2 : R2_NOP;
    const int value = (dc.rop2 & 0xFF) | (background & 0xFF) << 8;
    mix = value == (R2_COPYPEN | R2_COPYPEN << 8) ? "" : "mix " + std::to_string(value);
    return true;
}

namespace {

// Whether the DC's mix gives a result that depends on the page (so a pixel mixed twice differs).
bool MixReadsPage(const DeviceContext& dc) {
    return !(dc.rop2 == R2_BLACK || dc.rop2 == R2_WHITE || dc.rop2 == R2_COPYPEN ||
             dc.rop2 == R2_NOTCOPYPEN || dc.rop2 == R2_NOP);
}

} // namespace

bool DisplayListRecorder::FillBesidePen(DeviceContext& dc, const RECT& box,
                                        const std::function<void(HDC)>& shape) {
    // Host mixes a figure's outline over its fill once. The driver paints fill and pen one after the
    // other, so where a mix reads the page the fill goes as spans of the pixels host fills beside the pen:
    // the figure drawn as host draws it, pen and brush in two colours, on a scratch page of its box.
    const RECT part = Intersect(box, Intersect(dc.clip, RECT{0, 0, width, height}));
    if (IsEmpty(part))
        return true;
    const int w = part.right - part.left, h = part.bottom - part.top;
    constexpr COLORREF kPen = 0x000000, kFillColour = 0x808080;
    HDC scratch = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(w, h, 1, 32, nullptr);
    if (scratch == nullptr || bitmap == nullptr) {
        DeleteObject(bitmap);
        DeleteDC(scratch);
        return false;
    }
    HGDIOBJ oldBitmap = SelectObject(scratch, bitmap);
    host::PatBlt(scratch, 0, 0, w, h, WHITENESS);
    const PenObject& pen = dc.pen->as<PenObject>();
    HPEN scratchPen = CreatePen(pen.style, pen.width, kPen);
    HBRUSH scratchBrush = CreateSolidBrush(kFillColour);
    HGDIOBJ oldPen = SelectObject(scratch, scratchPen);
    HGDIOBJ oldBrush = SelectObject(scratch, scratchBrush);
    SetPolyFillMode(scratch, dc.polyFillMode);
    SetBkMode(scratch, dc.bkMode);
    SetBkColor(scratch, kPen); // the gaps of a styled pen are the pen's when opaque
    SetViewportOrgEx(scratch, dc.origin.x - part.left, dc.origin.y - part.top, nullptr);
    shape(scratch);
    SelectObject(scratch, oldPen);
    SelectObject(scratch, oldBrush);
    DeleteObject(scratchPen);
    DeleteObject(scratchBrush);
    const auto scratchDC = DCOf(scratch);
    const PixelImage drawn = scratchDC ? GetPixels(scratchDC->surface.get()) : PixelImage{};
    SelectObject(scratch, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(scratch);
    if (drawn.width != w || drawn.height != h)
        return false;
    const std::vector<std::uint32_t>& pixels = drawn.pixels;
    // A span group of the fill's runs, row by row, painted with the brush.
    UseBrush(*this, dc);
    Add(std::string("record 80 ") + kFill + " 0", part.top, part.bottom - 1);
    for (int y = 0; y < h; ++y) {
        std::string runs;
        int count = 0;
        for (int x = 0; x < w;) {
            const auto filled = [&](int at) {
                return (pixels[static_cast<std::size_t>(y) * w + at] & 0xFFFFFF) == kFillColour;
            };
            if (!filled(x)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < w && filled(x))
                ++x;
            runs += " " + std::to_string(part.left + start) + " " + std::to_string(part.left + x);
            ++count;
        }
        if (count > 0)
            Add("record 4 0x80 " + std::to_string(count + 1) + " 0 " + std::to_string(part.top + y) + runs,
                part.top + y, part.top + y);
    }
    Add(std::string("record 81 ") + kFill + " 0", part.top, part.bottom - 1);
    Begin(dc);
    return true;
}

BOOL DisplayListRecorder::Rectangle(DeviceContext& dc, int left, int top, int right, int bottom) {
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    if (!Begin(dc))
        return TRUE;
    left += dc.origin.x, right += dc.origin.x, top += dc.origin.y, bottom += dc.origin.y;
    const bool pen = HasPen(dc);
    if (HasBrush(dc)) {
        // The brush fills inside the pen, so that a mix touches each pixel once; without a pen the
        // filled area is one pixel smaller at the right and bottom.
        const int w = pen ? std::max(dc.pen->as<PenObject>().width, 1) : 0;
        const int l = left + w, t = top + w, r = pen ? right - w : right - 1,
                  b = pen ? bottom - w : bottom - 1;
        if (r > l && b > t) {
            UseBrush(*this, dc);
            Add(std::string("record 6 ") + kFill + " 2 " + Box(l, t, r, b), t, b);
            Begin(dc);
        }
    }
    if (!pen)
        return TRUE;
    // The pen lies inside the rectangle. The driver centres odd widths on pixels and even ones between
    // them, so the stroked box lies w / 2 in at the top left and (w + 1) / 2 in at the bottom right.
    const int width = std::max(dc.pen->as<PenObject>().width, 1);
    const int in = width / 2, out = (width + 1) / 2;
    if (right - out > left + in && bottom - out > top + in) {
        AddStroke(*this, dc,
                  std::string("record 6 ") + kStroke + " 2 " +
                      Box(left + in, top + in, right - out, bottom - out),
                  top, bottom);
    } else if (right > left && bottom > top) {
        // A pen as wide as the rectangle covers it: a fill in the pen's colour with the mix.
        brush = "brush 0 0 " + Colour(dc, dc.pen->as<PenObject>().color) + " 0xFFFFFF";
        const int rop3 = Rop3Of(dc.rop2);
        Add("bitblt " + std::to_string(rop3) + " " + std::to_string(rop3) + " " +
                Box(left, top, right, bottom) + " 0 0 0 0 0 0",
            top, bottom);
    }
    return TRUE;
}

BOOL DisplayListRecorder::Ellipse(DeviceContext& dc, int left, int top, int right, int bottom) {
    if (!Begin(dc))
        return TRUE;
    left += dc.origin.x, right += dc.origin.x, top += dc.origin.y, bottom += dc.origin.y;
    if (right <= left || bottom <= top)
        return TRUE;
    if (HasBrush(dc)) {
        const int l = left - dc.origin.x, t = top - dc.origin.y, r = right - dc.origin.x,
                  b = bottom - dc.origin.y;
        if (!HasPen(dc) || !MixReadsPage(dc) ||
            !FillBesidePen(dc, RECT{left, top, right, bottom},
                           [&](HDC scratch) { host::Ellipse(scratch, l, t, r, b); })) {
            UseBrush(*this, dc);
            Add(std::string("record 7 ") + kFill + " 0 " + Box(left, top, right, bottom), top, bottom);
            Begin(dc);
        }
    }
    if (HasPen(dc)) {
        // Host strokes the ellipse half a pen inside its box; the box of that line as for Rectangle.
        const int width = std::max(dc.pen->as<PenObject>().width, 1);
        const int in = width / 2, out = (width + 1) / 2;
        AddStroke(*this, dc,
                  std::string("record 7 ") + kStroke + " 0 " +
                      Box(left + in, top + in, right - out, bottom - out),
                  top, bottom);
    }
    return TRUE;
}

BOOL DisplayListRecorder::Polygon(DeviceContext& dc, const POINT* points, int count) {
    if (!Begin(dc))
        return TRUE;
    const std::string list = " " + std::to_string(count) + Points(dc, points, count);
    const auto [top, bottom] = Rows(dc, points, count);
    if (HasBrush(dc)) {
        int x0 = points[0].x, x1 = x0;
        for (int i = 1; i < count; ++i)
            x0 = std::min(x0, static_cast<int>(points[i].x)),
            x1 = std::max(x1, static_cast<int>(points[i].x));
        const int reach = std::max(dc.pen->as<PenObject>().width, 1);
        const RECT box{x0 + dc.origin.x - reach, top, x1 + dc.origin.x + reach + 1, bottom + 1};
        if (!HasPen(dc) || !MixReadsPage(dc) ||
            !FillBesidePen(dc, box, [&](HDC scratch) { host::Polygon(scratch, points, count); })) {
            UseBrush(*this, dc);
            Add(std::string("record ") + (dc.polyFillMode == WINDING ? "22 " : "20 ") + kFill + list, top,
                bottom);
            Begin(dc);
        }
    }
    if (HasPen(dc))
        AddStroke(*this, dc, std::string("record 20 ") + kStroke + list, top, bottom);
    return TRUE;
}

BOOL DisplayListRecorder::Line(DeviceContext& dc, POINT from, POINT to) {
    if (!HasPen(dc) || !Begin(dc))
        return TRUE;
    const POINT points[2] = {from, to};
    const auto [top, bottom] = Rows(dc, points, 2);
    // The dash goes on where the last LineTo left it, as host's own lines do.
    const std::int64_t phase = dc.dashPhase;
    dc.dashPhase += std::max(std::abs(std::int64_t{to.x} - from.x), std::abs(std::int64_t{to.y} - from.y));
    AddStroke(*this, dc, std::string("record 18 ") + kStroke + " 2" + Points(dc, points, 2), top, bottom,
              phase);
    return TRUE;
}

int DisplayListRecorder::FillRect(DeviceContext& dc, const RECT& rect, const BrushObject& fill) {
    if (IsEmpty(rect) || fill.style == BS_NULL || !Begin(dc))
        return 1;
    const RECT box{rect.left + dc.origin.x, rect.top + dc.origin.y, rect.right + dc.origin.x,
                   rect.bottom + dc.origin.y};
    // FillRect copies its brush whatever the mix: a solid one as the driver's colour fill, others as a
    // pattern transfer.
    mix = kAnyMix;
    if (fill.style == BS_SOLID) {
        Add("fillrect " + Box(box.left, box.top, box.right, box.bottom) + " " + Colour(dc, fill.color),
            box.top, box.bottom - 1);
        return 1;
    }
    int rop3 = 0xF0;
    brush = displaylist::BrushCommand(dc, fill, dc.bkMode == TRANSPARENT, rop3);
    Add("bitblt " + std::to_string(rop3) + " " + std::to_string(rop3) + " " +
            Box(box.left, box.top, box.right, box.bottom) + " 0 0 0 0 0 0",
        box.top, box.bottom - 1);
    return 1;
}

COLORREF DisplayListRecorder::Pixel(DeviceContext& dc, int x, int y, COLORREF color) {
    // A pixel outside the clip is not set: CLR_INVALID, as on a memory DC.
    const POINT device{x + dc.origin.x, y + dc.origin.y};
    if (!Begin(dc) || device.x < dc.clip.left || device.x >= dc.clip.right || device.y < dc.clip.top ||
        device.y >= dc.clip.bottom || device.x < 0 || device.y < 0 || device.x >= width || device.y >= height)
        return CLR_INVALID;
    // The driver sets the pixel with the copying operation, whatever the mix, as SetPixel does.
    mix.clear();
    Add("record 256 0x80 0 " + std::to_string(x + dc.origin.x) + " " + std::to_string(y + dc.origin.y) + " " +
            Colour(dc, color),
        y + dc.origin.y, y + dc.origin.y);
    return color;
}

namespace {

int FontHeight(const DeviceContext& dc) {
    const int height = dc.font ? std::abs(dc.font->as<FontObject>().log.lfHeight) : 0;
    return height == 0 ? 16 : height;
}

} // namespace

BOOL DisplayListRecorder::Text(DeviceContext& dc, int y, const RECT* rect,
                               const std::function<BOOL()>& draw) {
    // A strip of the page's width around the text's line, twice the font's height above and below, and
    // the text's rectangle (an opaque one is painted) within the page.
    const int fontHeight = FontHeight(dc);
    int top = y + dc.origin.y - 2 * fontHeight - 8, bottom = top + 4 * fontHeight + 16;
    if (rect != nullptr && !IsEmpty(*rect)) {
        top = std::min(top, std::max(rect->top + dc.origin.y, 0));
        bottom = std::max(bottom, std::min(rect->bottom + dc.origin.y, height));
    }
    return Strip(dc, top, bottom - top, draw);
}

int DisplayListRecorder::DrawText(DeviceContext& dc, const RECT& rect, const std::function<int()>& draw) {
    // The rectangle's rows and a line more on either side (text drawn without clipping may leave it),
    // within the page.
    const int fontHeight = FontHeight(dc);
    const int top = std::max(rect.top + dc.origin.y - 2 * fontHeight, -fontHeight);
    const int bottom = std::min(rect.bottom + dc.origin.y + 2 * fontHeight, height + fontHeight);
    return Strip(dc, top, std::max(bottom - top, 1), draw);
}

int DisplayListRecorder::Strip(DeviceContext& dc, int top, int stripHeight,
                               const std::function<int()>& draw) {
    if (!Begin(dc))
        return TRUE;
    mix = kAnyMix; // glyphs are set in their colour, whatever the mix
    const std::uint32_t rgb = dc.Pixel(dc.textColor);
    const bool lightText = ((rgb >> 16) & 0xFF) >= 128;
    // Host's drawing on a strip of paper of the colour opposite the text's, and once more on paper of
    // the other colour, to tell what host painted (the same on both: an opaque background) from paper.
    const auto drawOn = [&](double paper, int& answer) {
        SurfacePtr strip(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, stripHeight));
        cairo_t* cr = cairo_create(strip.get());
        cairo_set_source_rgb(cr, paper, paper, paper);
        cairo_paint(cr);
        cairo_destroy(cr);
        SurfacePtr saved = std::move(dc.surface);
        const RECT savedClip = dc.clip;
        const POINT savedOrigin = dc.origin;
        dc.origin.y -= top;
        dc.Retarget(std::move(strip), RECT{0, 0, width, stripHeight});
        drawingText = true;
        answer = draw();
        drawingText = false;
        strip = std::move(dc.surface);
        dc.origin = savedOrigin;
        dc.Retarget(std::move(saved), savedClip);
        cairo_surface_flush(strip.get());
        return strip;
    };
    int drawn = 0, again = 0;
    const SurfacePtr strip = drawOn(lightText ? 0.0 : 1.0, drawn);
    const SurfacePtr other = drawOn(lightText ? 1.0 : 0.0, again); // ETO_OPAQUE paints in either mode
    const int stride = cairo_image_surface_get_stride(strip.get());
    const auto pixel = [&](const SurfacePtr& surface, int x, int row) {
        return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface.get()) +
                                                      static_cast<std::ptrdiff_t>(row) * stride)[x] &
               0xFFFFFF;
    };
    const auto textSide = [&](int x, int row) {
        return (((pixel(strip, x, row) >> 16) & 0xFF) >= 128) == lightText;
    };
    const auto painted = [&](int x, int row) {
        return other && pixel(strip, x, row) == pixel(other, x, row);
    };
    // What host painted on the other side (an opaque background) in the background colour, then the
    // pixels on the text's side in the text colour, each as one glyph image.
    Glyph(Colour(dc, dc.bkColor), top, stripHeight,
          [&](int x, int row) { return painted(x, row) && !textSide(x, row); });
    Glyph(Colour(dc, dc.textColor), top, stripHeight, textSide);
    return drawn;
}

void DisplayListRecorder::Glyph(const std::string& colour, int top, int stripHeight,
                                const std::function<bool(int, int)>& ink) {
    int x0 = width, y0 = stripHeight, x1 = -1, y1 = -1;
    for (int row = 0; row < stripHeight; ++row) {
        for (int x = 0; x < width; ++x) {
            if (ink(x, row)) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, row), y1 = std::max(y1, row);
            }
        }
    }
    if (x1 < 0)
        return;
    textColour = "textcolor " + colour;
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    std::string line = "glyph " + std::to_string(x0) + " " + std::to_string(top + y0) + " 0 " +
                       std::to_string(w) + " " + std::to_string(h);
    for (int row = y0; row <= y1; ++row) {
        for (int x = x0; x <= x1; x += 8) {
            int byte = 0;
            for (int bit = 0; bit < 8 && x + bit <= x1; ++bit)
                byte |= ink(x + bit, row) ? 0x80 >> bit : 0;
            line += " " + std::to_string(byte);
        }
    }
    Add(line, top + y0, top + y1);
}

void DisplayListRecorder::WritePage() {
    int last = -1;
    for (const Entry& entry : entries)
        last = std::max(last, entry.bottom);
    // What an empty clip or mix stands for: the band's defaults, written again when a record before
    // changed them.
    const std::string defaults[5] = {"", "", "", "clip 0x81 " + Box(0, 0, width, height), "mix 3341"};
    for (int band = 0; band * 64 <= last; ++band) {
        const int top = band * 64, bottom = top + 63;
        std::string written[5];
        bool any = false;
        for (const Entry& entry : entries) {
            if (entry.bottom < top || entry.top > bottom)
                continue;
            if (!any)
                Write("band " + std::to_string(band));
            any = true;
            const std::string* wanted[5] = {&entry.pen, &entry.brush, &entry.textColour, &entry.clip,
                                            &entry.mix};
            for (int i = 0; i < 5; ++i) {
                if (*wanted[i] == written[i] || *wanted[i] == kAnyMix)
                    continue;
                if (!wanted[i]->empty())
                    Write(written[i] = *wanted[i]);
                else if (i >= 3)
                    Write(defaults[i]), written[i].clear();
            }
            Write(entry.banded ? entry.banded(std::max(top, entry.top), std::min(bottom, entry.bottom))
                               : entry.command);
        }
    }
    entries.clear();
}

HDC CreateDisplayListDC(int width, int height, int dpi) {
    if (width < 1 || height < 1 || dpi < 1)
        return nullptr;
    auto dc = MakeDeviceContext(DeviceContext::Kind::Memory);
    dc->Retarget(StandIn(), RECT{0, 0, width, height});
    dc->recorder = std::make_shared<DisplayListRecorder>();
    dc->recorder->width = width;
    dc->recorder->height = height;
    dc->recorder->dpi = dpi;
    dc->logPixelsX = dc->logPixelsY = dpi;
    return ObjectTable::Instance().AddDC(std::move(dc));
}

BOOL StartDisplayListPage(HDC hdc) {
    auto recorder = RecorderOf(hdc);
    if (!recorder || recorder->pageOpen)
        return FALSE;
    recorder->Write("page");
    recorder->pageOpen = true;
    recorder->pen.clear(), recorder->brush.clear(), recorder->textColour.clear();
    recorder->clip.clear(), recorder->mix.clear();
    return TRUE;
}

BOOL EndDisplayListPage(HDC hdc) {
    auto recorder = RecorderOf(hdc);
    if (!recorder || !recorder->pageOpen)
        return FALSE;
    recorder->WritePage();
    recorder->Write("endpage");
    recorder->pageOpen = false;
    return TRUE;
}

bool RecordsPrinting() {
    const char* folder = std::getenv("ORB_PRINT_DISPLAY_LIST");
    return folder != nullptr && *folder != '\0';
}

int StartRecordedDocument(DeviceContext& dc, const char* documentName) {
    auto recorder = std::make_shared<DisplayListRecorder>();
    recorder->width = dc.printer->width;
    recorder->height = dc.printer->height;
    recorder->dpi = dc.printer->dpiX;
    // The document's name as a file name: letters, digits, '.', '-' and '_' kept, anything else '_'.
    std::string name = documentName == nullptr ? "" : documentName;
    for (char& ch : name) {
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                           ch == '.' || ch == '-' || ch == '_';
        if (!plain)
            ch = '_';
    }
    if (name.empty() || name[0] == '.')
        name = "document" + name;
    recorder->file = std::string(std::getenv("ORB_PRINT_DISPLAY_LIST")) + "/" + name + ".dspl";
    recorder->Write("# " + std::to_string(recorder->width) + " x " + std::to_string(recorder->height) +
                    " pixels at " + std::to_string(recorder->dpi) + " dpi");
    // The page's clip, as on a printer's page; nothing is drawn on the DC itself.
    dc.Retarget(StandIn(), RECT{0, 0, recorder->width, recorder->height});
    dc.recorder = std::move(recorder);
    return 1;
}

int EndRecordedDocument(DeviceContext& dc, HDC hdc) {
    const std::string list = DisplayListText(hdc);
    const std::string file = dc.recorder->file;
    dc.recorder.reset();
    dc.Retarget(SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1)), RECT{0, 0, 1, 1});
    FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr)
        return SP_ERROR;
    const bool written = std::fwrite(list.data(), 1, list.size(), out) == list.size();
    return std::fclose(out) == 0 && written ? 1 : SP_ERROR;
}

std::string DisplayListText(HDC hdc) {
    auto recorder = RecorderOf(hdc);
    if (!recorder)
        return {};
    if (recorder->pageOpen)
        EndDisplayListPage(hdc);
    return recorder->text + "enddoc\n";
}

} // namespace host
