// Recording DCs: bitmap transfers, pattern fills, frames, edges and focus rectangles as the driver's
// bitblt records.
#include "host/gdi/DisplayListRecorder.h"

#include "host/gdi/Dib.h"
#include "host/gdi/EdgeParts.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/IconObject.h"
#include "host/gdi/ObjectTable.h"
#include "host/gdi/Raster.h"
#include "host/window/WindowApi.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace host {

namespace {

using displaylist::Box;

constexpr int kRopPatInvert = 0x5A;

int Rop3Byte(DWORD rop) {
    return static_cast<int>((rop >> 16) & 0xFF);
}

std::string Rops(int foreground, int background) {
    return std::to_string(foreground) + " " + std::to_string(background);
}

// The page rectangle a logical rectangle covers on the DC: within its clip and the page.
RECT DevicePart(const DisplayListRecorder& r, const DeviceContext& dc, const RECT& logical) {
    return Intersect(dc.DeviceRect(logical), RECT{0, 0, r.width, r.height});
}

bool ReadsPattern(int rop3) {
    return RopUsesPattern(static_cast<DWORD>(rop3) << 16);
}

// The DC's brush as transfers read it when `read`: host takes any brush (a null one too) for its colour
// and pattern. A transparent hatch may change `rop3`, the operation that copies it.
void UseTransferBrush(DisplayListRecorder& r, const DeviceContext& dc, bool read, int& rop3) {
    if (!read) {
        r.brush = "brush 0 0 0x000000 0xFFFFFF"; // not read, but the driver draws nothing with a null one
        return;
    }
    BrushObject brush = dc.brush ? dc.brush->as<BrushObject>() : BrushObject{};
    if (brush.style == BS_NULL)
        brush.style = BS_SOLID;
    r.brush = displaylist::BrushCommand(dc, brush, dc.bkMode == TRANSPARENT, rop3);
}

// The source of a transfer as host samples it: each destination pixel takes the nearest source pixel
// of the source rectangle (HALFTONE: a blend of the four nearest), mirrored when the two sizes differ
// in sign.
struct Sampling {
    const PixelImage* source;
    int srcX, srcY, srcWidth, srcHeight;
    int width, height; // the destination's, signed
    bool filtered = false;
};

std::uint32_t SampleAt(const Sampling& s, int ox, int oy) {
    const int outWidth = std::abs(s.width), outHeight = std::abs(s.height);
    const bool mirrorX = (s.width < 0) != (s.srcWidth < 0), mirrorY = (s.height < 0) != (s.srcHeight < 0);
    const int sw = std::abs(s.srcWidth), sh = std::abs(s.srcHeight);
    const int x0 = s.srcWidth < 0 ? s.srcX - sw : s.srcX, y0 = s.srcHeight < 0 ? s.srcY - sh : s.srcY;
    if (mirrorX)
        ox = outWidth - 1 - ox;
    if (mirrorY)
        oy = outHeight - 1 - oy;
    const auto at = [&](int x, int y) {
        x = std::clamp(x, 0, s.source->width - 1);
        y = std::clamp(y, 0, s.source->height - 1);
        return s.source->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.source->width) +
                                static_cast<std::size_t>(x)];
    };
    if (!s.filtered || (sw == outWidth && sh == outHeight))
        return at(x0 + static_cast<int>((static_cast<long long>(ox) * sw) / outWidth),
                  y0 + static_cast<int>((static_cast<long long>(oy) * sh) / outHeight));
    const double fx = x0 + (ox + 0.5) * sw / outWidth - 0.5, fy = y0 + (oy + 0.5) * sh / outHeight - 0.5;
    const int px = static_cast<int>(std::floor(fx)), py = static_cast<int>(std::floor(fy));
    const double ax = fx - px, ay = fy - py;
    std::uint32_t pixel = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const auto c = [&](int x, int y) { return static_cast<double>((at(x, y) >> shift) & 0xFF); };
        const double top = c(px, py) * (1 - ax) + c(px + 1, py) * ax;
        const double bottom = c(px, py + 1) * (1 - ax) + c(px + 1, py + 1) * ax;
        const auto v = static_cast<std::uint32_t>(std::lround(top * (1 - ay) + bottom * ay));
        pixel |= std::min<std::uint32_t>(v, 255) << shift;
    }
    return pixel;
}

// Adds one transfer onto the page rectangle `device` (not empty): `image` holds its pixels, `mask` (if
// any) one bit per pixel; each band gets the rows of both that fall into it.
void AddTransfer(DisplayListRecorder& r, const RECT& device, std::shared_ptr<const PixelImage> image,
                 std::shared_ptr<const std::vector<bool>> mask, int foreground, int background) {
    r.mix = DisplayListRecorder::kAnyMix; // transfers carry their own raster operations
    r.AddBanded(
        [device, image, mask, foreground, background](int top, int bottom) {
            const int first = std::max(top, static_cast<int>(device.top)) - device.top;
            const int end = std::min(bottom + 1, static_cast<int>(device.bottom)) - device.top;
            const int width = device.right - device.left, rows = end - first;
            std::string command = "bitblt " + Rops(foreground, background) + " " +
                                  Box(device.left, device.top + first, device.right, device.top + end) +
                                  " 0 0 " + std::to_string(width) + " " + std::to_string(rows) +
                                  " 0 0 source" + displaylist::BitmapWords(*image, first, end);
            if (mask) {
                command += " mask" + displaylist::OneBitWords(
                                         width, rows,
                                         [&](int x, int y) {
                                             return (*mask)[static_cast<std::size_t>(first + y) * width +
                                                            static_cast<std::size_t>(x)];
                                         },
                                         0x000000, 0xFFFFFF);
            }
            return command;
        },
        device.top, device.bottom - 1);
}

// A transfer of width × height at logical (x, y) (negative sizes: mirrored to the left and up) from a
// source, with a ternary operation, or two and a mask.
struct Transfer {
    int x, y, width, height;
    Sampling sampling;
    bool monochromeSource;
    int foreground, background;
    const PixelImage* mask = nullptr; // pixels not black: the foreground operation
    int maskX = 0, maskY = 0;
};

void Record(DisplayListRecorder& r, DeviceContext& dc, const Transfer& t) {
    if (t.width == 0 || t.height == 0 || !r.Begin(dc))
        return;
    const int left = t.width < 0 ? t.x + t.width : t.x, top = t.height < 0 ? t.y + t.height : t.y;
    const int outWidth = std::abs(t.width), outHeight = std::abs(t.height);
    const RECT device = DevicePart(r, dc, RECT{left, top, left + outWidth, top + outHeight});
    if (IsEmpty(device))
        return;
    const int w = device.right - device.left, h = device.bottom - device.top;
    const int offsetX = device.left - (left + dc.origin.x), offsetY = device.top - (top + dc.origin.y);
    auto image = std::make_shared<PixelImage>(PixelImage{w, h, {}});
    image->pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // A monochrome source paints its 0 bits in the text colour and its 1 bits in the background colour.
    const std::uint32_t fore = dc.Pixel(dc.textColor), back = dc.Pixel(dc.bkColor);
    for (int row = 0; row < h; ++row) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t pixel = SampleAt(t.sampling, offsetX + x, offsetY + row) & 0xFFFFFF;
            if (t.monochromeSource)
                pixel = pixel != 0 ? back : fore;
            image->pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(w) +
                          static_cast<std::size_t>(x)] = pixel;
        }
    }
    std::shared_ptr<std::vector<bool>> mask;
    int foreground = t.foreground, background = t.background;
    if (t.mask != nullptr) {
        mask = std::make_shared<std::vector<bool>>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (int row = 0; row < h; ++row) {
            for (int x = 0; x < w; ++x) {
                const int mx = t.maskX + offsetX + x, my = t.maskY + offsetY + row;
                const bool set =
                    mx >= 0 && my >= 0 && mx < t.mask->width && my < t.mask->height &&
                    (t.mask->pixels[static_cast<std::size_t>(my) * static_cast<std::size_t>(t.mask->width) +
                                    static_cast<std::size_t>(mx)] &
                     0xFFFFFF) != 0;
                (*mask)[static_cast<std::size_t>(row) * static_cast<std::size_t>(w) +
                        static_cast<std::size_t>(x)] = set;
            }
        }
    }
    // The brush is realised once for both operations, when either reads it: a transparent hatch can change
    // only a copying one.
    int rop = foreground;
    UseTransferBrush(r, dc, ReadsPattern(foreground) || (mask != nullptr && ReadsPattern(background)), rop);
    if (rop != foreground && (mask == nullptr || background == foreground))
        foreground = background = rop;
    if (mask == nullptr)
        background = foreground;
    AddTransfer(r, device, std::move(image), std::move(mask), foreground, background);
}

} // namespace

BOOL DisplayListRecorder::PatBlt(DeviceContext& dc, int x, int y, int width, int height, DWORD rop) {
    if (width < 0)
        x += width, width = -width;
    if (height < 0)
        y += height, height = -height;
    if (!Begin(dc))
        return TRUE;
    const RECT device = DevicePart(*this, dc, RECT{x, y, x + width, y + height});
    if (IsEmpty(device))
        return TRUE;
    int rop3 = Rop3Byte(rop);
    UseTransferBrush(*this, dc, ReadsPattern(rop3), rop3);
    mix = kAnyMix;
    Add("bitblt " + Rops(rop3, rop3) + " " + Box(device.left, device.top, device.right, device.bottom) +
            " 0 0 0 0 0 0",
        device.top, device.bottom - 1);
    return TRUE;
}

BOOL DisplayListRecorder::StretchBlt(DeviceContext& dc, int x, int y, int width, int height, HDC source,
                                     int srcX, int srcY, int srcWidth, int srcHeight, DWORD rop) {
    if (!RopUsesSource(rop))
        return PatBlt(dc, x, y, width, height, rop);
    auto src = DCOf(source);
    if (!src || srcWidth == 0 || srcHeight == 0 || !src->HasPixels())
        return FALSE;
    const PixelImage pixels = GetPixels(src->surface.get());
    const bool filtered = dc.stretchMode == HALFTONE;
    const int fromX = srcX + src->origin.x, fromY = srcY + src->origin.y;
    const Sampling sampling{&pixels, fromX, fromY, srcWidth, srcHeight, width, height, filtered};
    const Transfer t{.x = x,
                     .y = y,
                     .width = width,
                     .height = height,
                     .sampling = sampling,
                     .monochromeSource = IsMonochrome(*src),
                     .foreground = Rop3Byte(rop),
                     .background = Rop3Byte(rop)};
    Record(*this, dc, t);
    return TRUE;
}

int DisplayListRecorder::StretchDIBits(DeviceContext& dc, int x, int y, int width, int height, int srcX,
                                       int srcY, int srcWidth, int srcHeight, LPCVOID bits,
                                       const BITMAPINFO* info, UINT usage, DWORD rop) {
    constexpr std::size_t kUnknown = std::numeric_limits<std::size_t>::max() / 4;
    auto layout = ReadDibLayout(info, kUnknown, usage, &dc);
    if (!layout)
        return 0;
    auto image = DecodeDib(*layout, bits, kUnknown);
    if (!image)
        return 0;
    if (srcWidth == 0 || srcHeight == 0 || image->width == 0 || image->height == 0)
        return std::abs(srcHeight);
    // Source coordinates of a bottom-up DIB count from its bottom row.
    const int top = layout->topDown ? srcY : layout->height - srcY - srcHeight;
    if (!RopUsesSource(rop)) {
        PatBlt(dc, x, y, width, height, rop);
        return std::abs(srcHeight);
    }
    const Sampling sampling{&*image,   srcX,  top,    srcWidth,
                            srcHeight, width, height, dc.stretchMode == HALFTONE};
    const Transfer t{.x = x,
                     .y = y,
                     .width = width,
                     .height = height,
                     .sampling = sampling,
                     .monochromeSource = false,
                     .foreground = Rop3Byte(rop),
                     .background = Rop3Byte(rop)};
    Record(*this, dc, t);
    return std::abs(srcHeight);
}

BOOL DisplayListRecorder::MaskBlt(DeviceContext& dc, int x, int y, int width, int height, HDC source,
                                  int srcX, int srcY, HBITMAP mask, int maskX, int maskY, DWORD rop4) {
    const DWORD foregroundRop = rop4 & 0x00FFFFFF;
    if (mask == nullptr)
        return StretchBlt(dc, x, y, width, height, source, srcX, srcY, width, height, foregroundRop);
    auto object = ObjectTable::Instance().Find(reinterpret_cast<HGDIOBJ>(mask));
    if (!object || object->type != OBJ_BITMAP)
        return FALSE;
    const int foreground = Rop3Byte(rop4), background = static_cast<int>((rop4 >> 24) & 0xFF);
    const bool needsSource =
        RopUsesSource(foregroundRop) || RopUsesSource(static_cast<DWORD>(background) << 16);
    auto src = DCOf(source);
    if (needsSource && (!src || !src->HasPixels()))
        return FALSE;
    // Without a source read, the driver still needs one to take the mask: a white one.
    const PixelImage pixels =
        src && src->HasPixels() ? GetPixels(src->surface.get()) : PixelImage{1, 1, {0xFFFFFF}};
    const PixelImage maskPixels = GetPixels(object->as<BitmapObject>().surface.get());
    const int ox = src ? src->origin.x : 0, oy = src ? src->origin.y : 0;
    const Sampling sampling{&pixels, srcX + ox, srcY + oy, width, height, width, height, false};
    const Transfer t{.x = x,
                     .y = y,
                     .width = width,
                     .height = height,
                     .sampling = sampling,
                     .monochromeSource = src && IsMonochrome(*src),
                     .foreground = foreground,
                     .background = background,
                     .mask = &maskPixels,
                     .maskX = maskX,
                     .maskY = maskY};
    Record(*this, dc, t);
    return TRUE;
}

BOOL DisplayListRecorder::DrawIcon(DeviceContext& dc, int x, int y, const IconObject& icon, int cx, int cy,
                                   UINT flags) {
    if (cx == 0)
        cx = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : icon.width;
    if (cy == 0)
        cy = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : icon.height;
    if (cx <= 0 || cy <= 0 || (flags & DI_NORMAL) == 0)
        return TRUE;
    const auto scaled = ScaleIcon(icon, cx, cy);
    // Host puts the colours where the AND mask is clear and XORs them into the page where it is set
    // (DI_MASK alone: black where clear); an icon with alpha is copied where it is at least half opaque
    // (the page has one bit to blend into).
    const PixelImage colours{cx, cy, scaled->colors};
    PixelImage mask{cx, cy,
                    std::vector<std::uint32_t>(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy))};
    const bool alpha = scaled->hasAlpha && (flags & DI_IMAGE);
    for (std::size_t i = 0; i < mask.pixels.size(); ++i) {
        const bool set = alpha ? scaled->alpha[i] < 128 : scaled->mask[i] != 0;
        mask.pixels[i] = set ? 0xFFFFFF : 0;
    }
    int foreground = 0x66, background = 0xCC; // mask set: S xor D; clear: S
    if (alpha)
        foreground = 0xAA;
    else if ((flags & DI_MASK) == 0)
        foreground = background = 0xCC;
    else if ((flags & DI_IMAGE) == 0)
        foreground = 0xAA, background = 0x00;
    const Sampling sampling{&colours, 0, 0, cx, cy, cx, cy, false};
    const Transfer t{.x = x,
                     .y = y,
                     .width = cx,
                     .height = cy,
                     .sampling = sampling,
                     .monochromeSource = false,
                     .foreground = foreground,
                     .background = background,
                     .mask = foreground == background ? nullptr : &mask};
    Record(*this, dc, t);
    return TRUE;
}

int DisplayListRecorder::FrameRect(DeviceContext& dc, const RECT& rect, const BrushObject& brush) {
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return 1;
    // The frame's four one-pixel sides, each filled with the brush.
    const RECT& r = rect;
    FillRect(dc, RECT{r.left, r.top, r.right, r.top + 1}, brush);
    FillRect(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, brush);
    FillRect(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, brush);
    FillRect(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, brush);
    return 1;
}

BOOL DisplayListRecorder::DrawEdge(DeviceContext& dc, RECT& rect, UINT edge, UINT flags) {
    RECT r = rect;
    // The same parts as host paints on other DCs.
    for (const EdgePart& part : EdgeParts(r, edge, flags))
        FillRect(dc, part.rect, BrushObject{BS_SOLID, GetSysColor(part.colour), 0, nullptr});
    if (flags & BF_ADJUST)
        rect = r;
    return TRUE;
}

BOOL DisplayListRecorder::DrawFocusRect(DeviceContext& dc, const RECT& rect) {
    if (!Begin(dc))
        return TRUE;
    mix = kAnyMix;
    // Every other pixel of the frame inverted, counted from its top-left corner: each side an inverting
    // fill with a two-pixel pattern (white inverts, black keeps) in the phase of that corner.
    const int left = rect.left + dc.origin.x, top = rect.top + dc.origin.y;
    const auto side = [&](const RECT& logical, bool across) {
        const RECT device = DevicePart(*this, dc, logical);
        if (IsEmpty(device))
            return;
        const int phase = across ? left & 1 : top & 1;
        brush = "brush 3 0 0xFFFFFF 0x000000" +
                displaylist::OneBitWords(
                    across ? 2 : 1, across ? 1 : 2,
                    [&](int x, int y) { return ((across ? x : y) & 1) == phase; }, 0x000000, 0xFFFFFF);
        Add("bitblt " + Rops(kRopPatInvert, kRopPatInvert) + " " +
                Box(device.left, device.top, device.right, device.bottom) + " 0 0 0 0 0 0",
            device.top, device.bottom - 1);
    };
    const RECT& r = rect;
    side(RECT{r.left, r.top, r.right, r.top + 1}, true);
    if (r.bottom - 1 > r.top)
        side(RECT{r.left, r.bottom - 1, r.right, r.bottom}, true);
    side(RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, false);
    if (r.right - 1 > r.left)
        side(RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, false);
    return TRUE;
}

} // namespace host
