#include "host/gdi/Raster.h"

#include "host/gdi/Gdi.h"
#include "host/gdi/ObjectTable.h"

namespace host {

bool RopUsesSource(DWORD rop) {
    BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
    // The source matters when the result differs between S = 0 and S = 1 for some P and D.
    return ((code >> 2) & 0x33) != (code & 0x33);
}

void ApplyRop(DeviceContext& dc, const RECT& r, DWORD rop, std::uint32_t pattern, const PixelImage* source,
              int sourceX, int sourceY) {
    if (IsEmpty(r))
        return;
    BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
    cairo_surface_t* surface = dc.surface.get();
    cairo_surface_flush(surface);
    int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = r.top; y < r.bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = r.left; x < r.right; ++x) {
            std::uint32_t d = row[x];
            std::uint32_t s = 0;
            if (source) {
                int sx = sourceX + (x - r.left);
                int sy = sourceY + (y - r.top);
                if (sx >= 0 && sy >= 0 && sx < source->width && sy < source->height)
                    s = source
                            ->pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(source->width) +
                                     static_cast<std::size_t>(sx)];
            }
            std::uint32_t p = pattern;
            std::uint32_t result = 0;
            // Bit i of the code is the result for P = bit 2 of i, S = bit 1, D = bit 0.
            for (int i = 0; i < 8; ++i) {
                if ((code >> i) & 1)
                    result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
            }
            row[x] = result & 0xFFFFFF;
        }
    }
    cairo_surface_mark_dirty(surface);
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
