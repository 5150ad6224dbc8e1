// ROP2 mixes: computed per pixel from a layer holding the figure, or against white paper on a page.
#include "host/gdi/PenMix.h"

namespace host {

std::uint32_t MixPen(int rop2, std::uint32_t p, std::uint32_t d) {
    // R2_* - 1 is a truth table: bit (P << 1 | D) is the result for pen bit P and destination bit D.
    const unsigned code = static_cast<unsigned>(rop2 - 1) & 0x0F;
    std::uint32_t result = 0;
    for (unsigned i = 0; i < 4; ++i) {
        if ((code >> i) & 1)
            result |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
    }
    return result & 0xFFFFFF;
}

PenMix::PenMix(DeviceContext& dc) : dc_(dc) {
    if (dc.rop2 == R2_COPYPEN || !dc.HasPixels() || IsEmpty(dc.clip))
        return;
    const RECT& clip = dc.clip;
    layer_.reset(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, clip.right - clip.left, clip.bottom - clip.top));
    cairo_surface_set_device_offset(layer_.get(), -clip.left, -clip.top);
    CairoPtr cr(cairo_create(layer_.get()));
    cairo_matrix_t matrix;
    cairo_get_matrix(dc.cairo.get(), &matrix);
    cairo_set_matrix(cr.get(), &matrix);
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
    saved_ = std::move(dc.cairo);
    dc.cairo = std::move(cr);
}

PenMix::~PenMix() {
    if (!layer_)
        return;
    dc_.cairo = std::move(saved_);
    cairo_surface_t* layer = layer_.get();
    cairo_surface_flush(layer);
    cairo_surface_t* target = dc_.surface.get();
    cairo_surface_flush(target);
    const RECT& clip = dc_.clip;
    const int layerStride = cairo_image_surface_get_stride(layer);
    const int targetStride = cairo_image_surface_get_stride(target);
    const unsigned char* from = cairo_image_surface_get_data(layer);
    unsigned char* to = cairo_image_surface_get_data(target);
    for (int y = 0; y < clip.bottom - clip.top; ++y) {
        const auto* in =
            reinterpret_cast<const std::uint32_t*>(from + static_cast<std::ptrdiff_t>(y) * layerStride);
        auto* out =
            reinterpret_cast<std::uint32_t*>(to + static_cast<std::ptrdiff_t>(y + clip.top) * targetStride);
        for (int x = 0; x < clip.right - clip.left; ++x) {
            // Without antialiasing a covered pixel is opaque; anything else is left alone.
            if ((in[x] >> 24) != 0xFF)
                continue;
            std::uint32_t& d = out[x + clip.left];
            d = MixPen(dc_.rop2, in[x] & 0xFFFFFF, d & 0xFFFFFF);
        }
    }
    cairo_surface_mark_dirty(target);
}

std::uint32_t PenMix::Color(std::uint32_t p) const {
    if (dc_.rop2 == R2_COPYPEN || dc_.HasPixels())
        return p;
    constexpr std::uint32_t kPaper = 0xFFFFFF;
    return MixPen(dc_.rop2, p, kPaper);
}

} // namespace host
