// Device bitmaps from DIBs, and the block transfers between device contexts (BitBlt, StretchBlt).
#include "host/gdi/Bitmaps.h"

#include "host/base/LastError.h"
#include "host/gdi/DeviceContext.h"
#include "host/gdi/Dib.h"
#include "host/gdi/DisplayListRecorder.h"
#include "host/gdi/ObjectTable.h"
#include "host/gdi/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace host {
namespace {

// Moves pixels between DIB memory, device bitmaps and device contexts, by way of a PixelImage of
// 32-bit values. DIB input is read by ReadDibLayout and DecodeDib; on the way into a context
// Sample brings the image to its final size and Blit hands it to ApplyRop. StretchBlt also matches
// colours between monochrome and colour contexts before it draws. BitBlt and SetDIBitsToDevice are
// the stretching calls with equal sizes on both sides. A context with a recorder has its transfers
// passed to the recorder instead of drawn.
constexpr std::size_t Unknown = std::numeric_limits<std::size_t>::max() / 4;

// The source rectangle sampled to width x height (mirrored for negative sizes).
PixelImage Sample(const PixelImage& source, int srcX, int srcY, int srcWidth, int srcHeight, int width,
                  int height, bool filtered) {
    PixelImage out{std::abs(width), std::abs(height), {}};
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    // Only one negative size mirrors: width -10 from srcWidth 10 does, -10 from -10 does not.
    bool mirrorX = (width < 0) != (srcWidth < 0);
    bool mirrorY = (height < 0) != (srcHeight < 0);
    int sw = std::abs(srcWidth), sh = std::abs(srcHeight);
    // A negative source size reaches back from the start: srcX 10 with srcWidth -4 becomes 6,
    // covering columns 6 to 9.
    if (srcWidth < 0)
        srcX -= sw;
    if (srcHeight < 0)
        srcY -= sh;
    // Coordinates outside the source repeat its nearest edge pixel. The source needs at least one
    // pixel, since clamp requires its upper bound not to be below the lower.
    auto at = [&](int x, int y) -> std::uint32_t {
        x = std::clamp(x, 0, source.width - 1);
        y = std::clamp(y, 0, source.height - 1);
        return source.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(source.width) +
                             static_cast<std::size_t>(x)];
    };
    for (int y = 0; y < out.height; ++y) {
        int oy = mirrorY ? out.height - 1 - y : y;
        for (int x = 0; x < out.width; ++x) {
            int ox = mirrorX ? out.width - 1 - x : x;
            std::uint32_t pixel;
            // Each pixel takes a single source pixel, rounded down: 2 source columns over 4 give
            // 0, 0, 1, 1. The product is formed in long long so that large sizes do not overflow
            // an int.
            if (!filtered || (sw == out.width && sh == out.height)) {
                int sx = srcX + static_cast<int>((static_cast<long long>(ox) * sw) / out.width);
                int sy = srcY + static_cast<int>((static_cast<long long>(oy) * sh) / out.height);
                pixel = at(sx, sy);
            } else {
                // Bilinear between the four nearest source pixels.
                double fx = srcX + (ox + 0.5) * sw / out.width - 0.5;
                // The halves map pixel centres to pixel centres. With 4 source rows over 8 and
                // srcY 0, row 0 falls at 0.5 * 4 / 8 - 0.5 = -0.25.
                double fy = srcY + (oy + 0.5) * sh / out.height - 0.5;
                // floor, not a plain cast, keeps the weights between 0 and 1: -0.25 gives row -1
                // and weight 0.75, while a cast would give row 0 and a negative weight. The clamp
                // in `at` turns row -1 into row 0.
                int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
                double ax = fx - x0, ay = fy - y0;
                pixel = 0;
                // The colour bytes are blended one by one so that none carries into its neighbour;
                // the top byte stays 0.
                for (int shift = 0; shift < 24; shift += 8) {
                    auto c = [&](int px, int py) {
                        return static_cast<double>((at(px, py) >> shift) & 0xFF);
                    };
                    double top = c(x0, y0) * (1 - ax) + c(x0 + 1, y0) * ax;
                    double bottom = c(x0, y0 + 1) * (1 - ax) + c(x0 + 1, y0 + 1) * ax;
                    auto v = static_cast<std::uint32_t>(std::lround(top * (1 - ay) + bottom * ay));
                    pixel |= std::min<std::uint32_t>(v, 255) << shift;
                }
            }
            out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                       static_cast<std::size_t>(x)] = pixel;
        }
    }
    return out;
}

// Puts an image (already at the destination size) into the DC at logical (x, y) with a raster operation.
void Blit(DeviceContext& dc, int x, int y, const PixelImage& image, DWORD rop) {
    RECT wanted{x, y, x + image.width, y + image.height};
    RECT device = dc.DeviceRect(wanted);
    const BrushPaint pattern = BrushPaint::Selected(dc);
    // The offsets say how far into the image the device rectangle begins: with x 5, origin 10 and
    // device.left 20 it begins at column 5.
    int offsetX = device.left - (x + dc.origin.x);
    int offsetY = device.top - (y + dc.origin.y);
    ApplyRop(dc, device, rop, pattern, &image, offsetX, offsetY);
}

// The comparison is exact: only full white stays white, and even 0xFEFEFE turns black.
PixelImage ToMonochrome(PixelImage image) {
    for (auto& p : image.pixels)
        p = p == 0xFFFFFF ? 0xFFFFFF : 0;
    return image;
}

} // namespace

// A memory context without a bitmap counts as not monochrome; the bitmap is tested before it is
// read.
bool IsMonochrome(const DeviceContext& dc) {
    return dc.kind == DeviceContext::Kind::Memory && dc.bitmap &&
           dc.bitmap->as<BitmapObject>().bitsPixel == 1;
}

// From monochrome to colour, pixels other than 0 take the destination's background colour and the
// others its text colour. From colour to monochrome, pixels equal to the source's background turn
// white and the rest black. With the same kind on both sides, or no source context on the way to
// monochrome, the image stays as it is.
void ConvertForDestination(PixelImage& image, bool sourceMono, const DeviceContext* source,
                           DeviceContext& dest) {
    bool destMono = IsMonochrome(dest);
    if (sourceMono && !destMono) {
        std::uint32_t fore = dest.Pixel(dest.textColor), back = dest.Pixel(dest.bkColor);
        for (auto& p : image.pixels)
            p = p != 0 ? back : fore;
    } else if (!sourceMono && destMono && source) {
        std::uint32_t back = source->Pixel(source->bkColor);
        for (auto& p : image.pixels)
            p = p == back ? 0xFFFFFF : 0;
    }
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, LPCVOID bits,
                       const BITMAPINFO* info, UINT usage) {
    if (header == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto dc = ObjectTable::Instance().FindDC(hdc);
    // The call gives no buffer length, so the huge value Unknown is passed where a size belongs.
    auto layout = ReadDibLayout(header, Unknown, DIB_RGB_COLORS, nullptr);
    if (!layout && header->biSize == sizeof(BITMAPCOREHEADER))
        layout = ReadDibLayout(header, sizeof(BITMAPCOREHEADER), DIB_RGB_COLORS, nullptr);
    if (!layout) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // `header` alone decides size and depth; `info` and `bits` supply only the content. One bit
    // stays monochrome, any other depth becomes 32.
    auto object = NewBitmap(layout->width, layout->height, layout->bitCount == 1 ? 1 : 32);
    // An unreadable `info` fails the whole call, whereas bits that cannot be decoded still give a
    // bitmap, just without their pixels.
    if ((init & CBM_INIT) && bits != nullptr && info != nullptr) {
        auto full = ReadDibLayout(info, Unknown, usage, dc.get());
        if (!full) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        auto image = DecodeDib(*full, bits, Unknown);
        if (image)
            PutPixels(object->as<BitmapObject>().surface.get(), *image, 0, 0);
    }
    return reinterpret_cast<HBITMAP>(ObjectTable::Instance().Add(std::move(object)));
}

int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPCVOID bits, const BITMAPINFO* info,
              UINT usage) {
    auto object = ObjectTable::Instance().Find(reinterpret_cast<HGDIOBJ>(bitmap));
    if (!object || object->type != OBJ_BITMAP) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    auto dc = ObjectTable::Instance().FindDC(hdc);
    auto layout = ReadDibLayout(info, Unknown, usage, dc.get());
    if (!layout || bits == nullptr)
        return 0;
    lines = std::min<UINT>(lines, static_cast<UINT>(layout->height) -
                                      std::min<UINT>(start, static_cast<UINT>(layout->height)));
    auto image = DecodeDib(*layout, bits, Unknown);
    if (!image)
        return 0;
    // Only the rows asked for: the rest of the bitmap stays.
    auto& target = object->as<BitmapObject>();
    PixelImage current = GetPixels(target.surface.get());
    for (UINT line = start; line < start + lines; ++line) {
        int y = layout->topDown ? static_cast<int>(line) : layout->height - 1 - static_cast<int>(line);
        // The DIB may be taller than the bitmap; rows that fall outside are passed over but still
        // counted in the result.
        if (y < 0 || y >= current.height)
            continue;
        for (int x = 0; x < std::min(current.width, image->width); ++x)
            current.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(current.width) +
                           static_cast<std::size_t>(x)] =
                image->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image->width) +
                              static_cast<std::size_t>(x)];
    }
    // Colours just copied in are reduced to black and white before a one-bit bitmap stores them.
    if (target.bitsPixel == 1)
        current = ToMonochrome(std::move(current));
    PutPixels(target.surface.get(), current, 0, 0);
    return static_cast<int>(lines);
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT) {
    auto object = ObjectTable::Instance().Find(reinterpret_cast<HGDIOBJ>(bitmap));
    if (!object || object->type != OBJ_BITMAP || info == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& source = object->as<BitmapObject>();
    BITMAPINFOHEADER& h = info->bmiHeader;
    // Null bits make this a query: only the header is filled in, and it offers 32 bits whatever
    // the bitmap's own depth.
    if (bits == nullptr) {
        h.biWidth = source.width;
        h.biHeight = source.height;
        h.biPlanes = 1;
        h.biBitCount = 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(source.width * source.height * 4);
        return 1;
    }
    if (h.biBitCount != 24 && h.biBitCount != 32)
        return 0;
    PixelImage image = GetPixels(source.surface.get());
    int bytesPerPixel = h.biBitCount / 8;
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 15 bytes and take (120 + 31)
    // / 32 * 4 = 16.
    std::size_t stride = ((static_cast<std::size_t>(image.width) * h.biBitCount + 31) / 32) * 4;
    bool topDown = h.biHeight < 0;
    UINT copied = 0;
    // Stops at the bitmap's last row, so the result can be less than `lines`, and 0 when `start`
    // lies beyond it. Line `start` goes to the beginning of `bits`.
    for (UINT line = start; line < start + lines && line < static_cast<UINT>(image.height);
         ++line, ++copied) {
        int y = topDown ? static_cast<int>(line) : image.height - 1 - static_cast<int>(line);
        auto* row = static_cast<BYTE*>(bits) + static_cast<std::size_t>(line - start) * stride;
        for (int x = 0; x < image.width; ++x) {
            std::uint32_t p =
                image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                             static_cast<std::size_t>(x)];
            BYTE* out = row + x * bytesPerPixel;
            out[0] = static_cast<BYTE>(p);
            out[1] = static_cast<BYTE>(p >> 8);
            out[2] = static_cast<BYTE>(p >> 16);
            if (bytesPerPixel == 4)
                out[3] = 0;
        }
    }
    return static_cast<int>(copied);
}

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                  int srcHeight, LPCVOID bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    auto dc = DCOf(hdc);
    if (!dc)
        return 0;
    if (dc->recorder)
        return dc->recorder->StretchDIBits(*dc, x, y, width, height, srcX, srcY, srcWidth, srcHeight, bits,
                                           info, usage, rop);
    auto layout = ReadDibLayout(info, Unknown, usage, dc.get());
    if (!layout)
        return 0;
    auto image = DecodeDib(*layout, bits, Unknown);
    if (!image)
        return 0;
    // Source coordinates of a bottom-up DIB count from its bottom row.
    int top = layout->topDown ? srcY : layout->height - srcY - srcHeight;
    // `top` counts from the image's first row: height 10, srcY 2 and srcHeight 3 give 5, so rows 5
    // to 7 are taken. Filtering is used only in HALFTONE mode.
    PixelImage scaled =
        Sample(*image, srcX, top, srcWidth, srcHeight, width, height, dc->stretchMode == HALFTONE);
    // Sample has already mirrored the image and made its size positive, so only the corner moves:
    // x 50 with width -20 covers 30 to 49.
    if (width < 0)
        x += width;
    if (height < 0)
        y += height;
    Blit(*dc, x, y, scaled, rop);
    // The result counts source lines, not the destination's.
    return std::abs(srcHeight);
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT, UINT lines,
                      LPCVOID bits, const BITMAPINFO* info, UINT usage) {
    int drawn = StretchDIBits(hdc, x, y, static_cast<int>(width), static_cast<int>(height), srcX, srcY,
                              static_cast<int>(width), static_cast<int>(height), bits, info, usage, SRCCOPY);
    return drawn ? static_cast<int>(lines) : 0;
}

BOOL StretchBlt(HDC hdc, int x, int y, int width, int height, HDC source, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
    auto dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    if (dc->recorder)
        return dc->recorder->StretchBlt(*dc, x, y, width, height, source, srcX, srcY, srcWidth, srcHeight,
                                        rop);
    // Operations such as PATBLT need no source, so the source handle is not looked at and may be
    // null.
    if (!RopUsesSource(rop)) {
        const BrushPaint pattern = BrushPaint::Selected(*dc);
        if (width < 0)
            x += width;
        if (height < 0)
            y += height;
        ApplyRop(*dc, dc->DeviceRect(RECT{x, y, x + std::abs(width), y + std::abs(height)}), rop, pattern,
                 nullptr, 0, 0);
        return TRUE;
    }
    auto src = DCOf(source);
    if (!src || srcWidth == 0 || srcHeight == 0)
        return FALSE;
    // The pixels are copied out before anything is drawn, so a transfer within one surface reads
    // what was there before.
    PixelImage pixels = GetPixels(src->surface.get());
    // Source coordinates are logical, so the source's origin is added to reach its surface; Blit
    // accounts for the destination's.
    PixelImage scaled = Sample(pixels, srcX + src->origin.x, srcY + src->origin.y, srcWidth, srcHeight, width,
                               height, dc->stretchMode == HALFTONE);
    ConvertForDestination(scaled, IsMonochrome(*src), src.get(), *dc);
    if (width < 0)
        x += width;
    if (height < 0)
        y += height;
    Blit(*dc, x, y, scaled, rop);
    return TRUE;
}

// Equal sizes keep Sample on its unfiltered path even under HALFTONE, and a negative size, being
// negative on both sides, does not mirror.
BOOL BitBlt(HDC hdc, int x, int y, int width, int height, HDC source, int srcX, int srcY, DWORD rop) {
    return StretchBlt(hdc, x, y, width, height, source, srcX, srcY, width, height, rop);
}

} // namespace host
