// Ternary raster operations combining pattern, source and destination pixels of a DC.
#include "host/gdi/Raster.h"

#include "host/gdi/Gdi.h"
#include "host/gdi/ObjectTable.h"

#include <algorithm>

namespace host {

// Raster operations are evaluated per pixel from an eight-bit truth table, on image surfaces in
// place and on pages against assumed white paper. ApplyRop is the case of ApplyMaskedRop without a
// mask; that function splits the operation into foreground and background codes once, then loops
// over the pixels or hands over to PaintMaskedRopOnPage. Both routes get their results from
// CombineRop and leave a pixel alone where the brush yields 0 and the chosen code reads the
// pattern. Whether a code reads an input is found by comparing the halves of its table for that
// input's 0 and 1.
bool RopUsesSource(DWORD rop) {
    BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
    // The source matters when the result differs between S = 0 and S = 1 for some P and D.
    return ((code >> 2) & 0x33) != (code & 0x33);
}

bool RopUsesPattern(DWORD rop) {
    BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
    // The high four bits are the results for P = 1, the low four for P = 0. PATCOPY (0xF0) has F
    // against 0 and reads the pattern; SRCCOPY (0xCC) has C against C and does not.
    return ((code >> 4) & 0x0F) != (code & 0x0F);
}

// Bit i of the code is the result for P = bit 2 of i, S = bit 1, D = bit 0.
std::uint32_t CombineRop(BYTE code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    std::uint32_t result = 0;
    for (int i = 0; i < 8; ++i) {
        // Each set bit adds the positions where P, S and D have exactly that combination, for all
        // bits of the pixel at once. 0x66 has bits 1, 2, 5 and 6 set, which comes to S xor D
        // whatever P is.
        if ((code >> i) & 1)
            result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    // The complements also set the top byte, which is no part of the colour.
    return result & 0xFFFFFF;
}

namespace {

std::uint32_t SourcePixel(const PixelImage* source, int sx, int sy) {
    // A missing source or a position outside it reads as 0: black for a source, and the background
    // operation for a mask.
    if (!source || sx < 0 || sy < 0 || sx >= source->width || sy >= source->height)
        return 0;
    return source->pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(source->width) +
                          static_cast<std::size_t>(sx)];
}

// The codes of a raster operation with a mask: the foreground's where the mask has 1, the background's
// where 0 (all foreground without a mask).
struct MaskedCodes {
    // Taken from bytes 2 and 3 of rop4. MAKEROP4(SRCCOPY, PATCOPY) is 0xF0CC0020, so fore is 0xCC
    // and back 0xF0, and only the background reads the pattern.
    BYTE fore, back;
    bool foreReadsPattern, backReadsPattern;
    const PixelImage* mask;

    MaskedCodes(DWORD rop4, const PixelImage* maskImage)
        : fore(static_cast<BYTE>((rop4 >> 16) & 0xFF)), back(static_cast<BYTE>((rop4 >> 24) & 0xFF)),
          foreReadsPattern(RopUsesPattern(rop4 & 0x00FF0000)),
          backReadsPattern(RopUsesPattern((rop4 >> 8) & 0x00FF0000)), mask(maskImage) {
        // Byte 3 means nothing without a mask; copying the foreground keeps it from influencing
        // the checks that look at both codes.
        if (!mask) {
            back = fore;
            backReadsPattern = foreReadsPattern;
        }
    }
    // Whether the foreground applies at (x, y) of the mask, which lies over the rectangle as the source does.
    bool Foreground(int x, int y) const { return !mask || SourcePixel(mask, x, y) != 0; }
};

void PaintMaskedRopOnPage(DeviceContext& dc, const RECT& r, const MaskedCodes& codes,
                          const BrushPaint& pattern, const PixelImage* source, int sourceX, int sourceY) {
    constexpr std::uint32_t kPaper = 0xFFFFFF;
    const DWORD foreRop = DWORD{codes.fore} << 16, backRop = DWORD{codes.back} << 16;
    // With no source image this is false even for an operation that reads one, and S then counts
    // as 0.
    const bool readsSource = source && (RopUsesSource(foreRop) || RopUsesSource(backRop));
    cairo_t* cr = dc.cairo.get();
    cairo_save(cr);
    // r is in device pixels: draw without the logical origin.
    cairo_identity_matrix(cr);
    // Turns device pixels into the surface's units, which are points on a PDF page.
    cairo_scale(cr, dc.scaleX, dc.scaleY);
    // When nothing varies across the rectangle, one filled rectangle replaces an image of every
    // pixel.
    if (!readsSource && !codes.mask && (pattern.IsSolid() || !codes.foreReadsPattern)) {
        const std::uint32_t p = pattern.At(0, 0);
        // A brush without colour that the operation reads leaves the whole rectangle as it is; the
        // restore must still match the save above.
        if (codes.foreReadsPattern && p == 0) {
            cairo_restore(cr);
            return;
        }
        std::uint32_t c = CombineRop(codes.fore, p, 0, kPaper);
        cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_fill(cr);
        cairo_restore(cr);
        return;
    }
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // Premultiplied ARGB where a pattern leaves pixels alone (they stay transparent); else RGB24, which a
    // PDF page keeps as a plain image.
    bool holes = false;
    // Only the first 8 by 8 pixels are searched, which relies on patterns repeating within that
    // size. A hole found nowhere in them would come out black, as RGB24 has no transparency.
    if (codes.foreReadsPattern || codes.backReadsPattern)
        for (int y = 0; y < std::min(height, 8) && !holes; ++y)
            for (int x = 0; x < std::min(width, 8) && !holes; ++x)
                holes = pattern.At(r.left + x, r.top + y) == 0;
    SurfacePtr image(
        cairo_image_surface_create(holes ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height));
    cairo_surface_flush(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    unsigned char* data = cairo_image_surface_get_data(image.get());
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const bool fore = codes.Foreground(sourceX + x, sourceY + y);
            const std::uint32_t p = pattern.At(r.left + x, r.top + y);
            if (p == 0 && (fore ? codes.foreReadsPattern : codes.backReadsPattern)) {
                row[x] = 0;
                continue;
            }
            const std::uint32_t s = readsSource ? SourcePixel(source, sourceX + x, sourceY + y) : 0;
            // Full alpha makes the premultiplied value equal the plain colour, so the same word
            // suits both formats.
            row[x] = 0xFF000000u | CombineRop(fore ? codes.fore : codes.back, p, s, kPaper);
        }
    }
    cairo_surface_mark_dirty(image.get());
    cairo_set_source_surface(cr, image.get(), r.left, r.top);
    // Interpolation would blur neighbouring pixels into each other when the page is scaled.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
}

} // namespace

void ApplyRop(DeviceContext& dc, const RECT& r, DWORD rop, const BrushPaint& pattern,
              const PixelImage* source, int sourceX, int sourceY) {
    // Byte 3 is cut off so that it cannot pass for a background operation.
    ApplyMaskedRop(dc, r, rop & 0x00FFFFFF, pattern, source, sourceX, sourceY, nullptr);
}

void ApplyMaskedRop(DeviceContext& dc, const RECT& r, DWORD rop4, const BrushPaint& pattern,
                    const PixelImage* source, int sourceX, int sourceY, const PixelImage* mask) {
    if (IsEmpty(r))
        return;
    const MaskedCodes codes(rop4, mask);
    if (!dc.HasPixels()) {
        PaintMaskedRopOnPage(dc, r, codes, pattern, source, sourceX, sourceY);
        return;
    }
    cairo_surface_t* surface = dc.surface.get();
    // Cairo's pending drawing must reach the memory before it is read as the destination;
    // mark_dirty afterwards tells cairo that the pixels were changed behind its back.
    cairo_surface_flush(surface);
    int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // x and y index the surface's memory directly, which is why r must already be clipped to it.
    for (int y = r.top; y < r.bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = r.left; x < r.right; ++x) {
            // Mask and source count from the rectangle's corner: with r.left 10 and sourceX 3, x =
            // 12 reads column 5.
            const bool fore = codes.Foreground(sourceX + (x - r.left), sourceY + (y - r.top));
            const BYTE code = fore ? codes.fore : codes.back;
            // Asked for by device position, not by offset in r, so adjoining rectangles get a
            // continuous pattern.
            const std::uint32_t p = pattern.At(x, y);
            // 0 stands for no colour, so a brush's black has to differ from 0 in its top byte,
            // which CombineRop discards.
            if (p == 0 && (fore ? codes.foreReadsPattern : codes.backReadsPattern))
                continue;
            std::uint32_t d = row[x];
            std::uint32_t s = SourcePixel(source, sourceX + (x - r.left), sourceY + (y - r.top));
            row[x] = CombineRop(code, p, s, d);
        }
    }
    cairo_surface_mark_dirty(surface);
}

void PaintRopOnPage(DeviceContext& dc, const RECT& r, DWORD rop, const BrushPaint& pattern,
                    const PixelImage* source, int sourceX, int sourceY) {
    if (IsEmpty(r))
        return;
    // Goes to the page painter without asking HasPixels, so the destination counts as white
    // whatever the DC is.
    PaintMaskedRopOnPage(dc, r, MaskedCodes(rop & 0x00FFFFFF, nullptr), pattern, source, sourceX, sourceY);
}

std::shared_ptr<GdiObject> BrushOf(HBRUSH brush) {
    auto value = reinterpret_cast<UINT_PTR>(brush);
    // Small values are colour indexes plus one: 6 is COLOR_WINDOW (5). The offset keeps index 0
    // distinct from a null handle.
    if (value >= 1 && value <= static_cast<UINT_PTR>(COLOR_COUNT))
        return ObjectTable::Instance().Find(
            reinterpret_cast<HGDIOBJ>(GetSysColorBrush(static_cast<int>(value - 1))));
    auto object = ObjectTable::Instance().Find(reinterpret_cast<HGDIOBJ>(brush));
    // A handle of another object type gives null, so callers have to check the result.
    return object && object->type == OBJ_BRUSH ? object : nullptr;
}

} // namespace host
