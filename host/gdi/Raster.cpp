// Ternary raster operations combining pattern, source and destination pixels of a DC.
#include "host/gdi/Raster.h"

#include "host/gdi/Gdi.h"
#include "host/gdi/ObjectTable.h"

namespace host {

bool RopUsesSource(DWORD rop) {
    BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
    // The source matters when the result differs between S = 0 and S = 1 for some P and D.
    return ((code >> 2) & 0x33) != (code & 0x33);
}

namespace {

// Bit i of the code is the result for P = bit 2 of i, S = bit 1, D = bit 0.
std::uint32_t Combine(BYTE code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    std::uint32_t result = 0;
    for (int i = 0; i < 8; ++i) {
        if ((code >> i) & 1)
            result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return result & 0xFFFFFF;
}

std::uint32_t SourcePixel(const PixelImage* source, int sx, int sy) {
    if (!source || sx < 0 || sy < 0 || sx >= source->width || sy >= source->height)
        return 0;
    return source->pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(source->width) +
                          static_cast<std::size_t>(sx)];
}

} // namespace

void ApplyRop(DeviceContext& dc, const RECT& r, DWORD rop, std::uint32_t pattern, const PixelImage* source,
              int sourceX, int sourceY) {
    if (IsEmpty(r))
        return;
    if (!dc.HasPixels()) {
        PaintRopOnPage(dc, r, rop, pattern, source, sourceX, sourceY);
        return;
    }
    BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
    cairo_surface_t* surface = dc.surface.get();
    cairo_surface_flush(surface);
    int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = r.top; y < r.bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = r.left; x < r.right; ++x) {
            std::uint32_t d = row[x];
            std::uint32_t s = SourcePixel(source, sourceX + (x - r.left), sourceY + (y - r.top));
            row[x] = Combine(code, pattern, s, d);
        }
    }
    cairo_surface_mark_dirty(surface);
}

void PaintRopOnPage(DeviceContext& dc, const RECT& r, DWORD rop, std::uint32_t pattern,
                    const PixelImage* source, int sourceX, int sourceY) {
    if (IsEmpty(r))
        return;
    constexpr std::uint32_t kPaper = 0xFFFFFF;
    BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
    cairo_t* cr = dc.cairo.get();
    cairo_save(cr);
    // r is in device pixels: draw without the logical origin.
    cairo_identity_matrix(cr);
    cairo_scale(cr, dc.scaleX, dc.scaleY);
    if (!source || !RopUsesSource(rop)) {
        std::uint32_t c = Combine(code, pattern, 0, kPaper);
        cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_fill(cr);
        cairo_restore(cr);
        return;
    }
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    SurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    cairo_surface_flush(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    unsigned char* data = cairo_image_surface_get_data(image.get());
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x)
            row[x] = Combine(code, pattern, SourcePixel(source, sourceX + x, sourceY + y), kPaper);
    }
    cairo_surface_mark_dirty(image.get());
    cairo_set_source_surface(cr, image.get(), r.left, r.top);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
}

std::shared_ptr<GdiObject> BrushOf(HBRUSH brush) {
    auto value = reinterpret_cast<UINT_PTR>(brush);
    if (value >= 1 && value <= static_cast<UINT_PTR>(COLOR_COUNT))
        return ObjectTable::Instance().Find(
            reinterpret_cast<HGDIOBJ>(GetSysColorBrush(static_cast<int>(value - 1))));
    auto object = ObjectTable::Instance().Find(reinterpret_cast<HGDIOBJ>(brush));
    return object && object->type == OBJ_BRUSH ? object : nullptr;
}

} // namespace host
