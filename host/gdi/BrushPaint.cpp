// Brushes resolved into the colours they paint on a DC, per device pixel or as a cairo source.
#include "host/gdi/BrushPaint.h"

#include "host/gdi/BrushCells.h"

#include <algorithm>

namespace host {

// Resolves a GDI brush against a DC into a small tile of pixels and can install that tile as the
// DC's cairo source. Cells picks the colours, Of adds the grid origin that anchors the tile, and
// SetSource turns the result into a repeating cairo pattern. Painted cells carry 0xFF in the top
// byte, so opaque black (0xFF000000) stays distinct from 0, which marks a hole where the page
// shows through.
BrushPaint BrushPaint::Solid(std::uint32_t pixel) {
    return BrushPaint(1, 1, {0xFF000000u | (pixel & 0xFFFFFFu)});
}

// Cells leaves the grid at (0, 0); setting it here to the DC's window origin makes hatches and
// patterns start at a window's corner, not at the corner of the surface it shares.
BrushPaint BrushPaint::Of(const DeviceContext& dc, const BrushObject& brush) {
    BrushPaint paint = Cells(dc, brush);
    paint.gridX_ = dc.windowOrigin.x;
    paint.gridY_ = dc.windowOrigin.y;
    return paint;
}

// Colours are resolved through the DC at the time of the call, so a later change of its text
// colour, background or palette does not reach a BrushPaint already made.
BrushPaint BrushPaint::Cells(const DeviceContext& dc, const BrushObject& brush) {
    const std::uint32_t opaque = 0xFF000000u;
    switch (brush.style) {
    case BS_NULL:
        return BrushPaint(1, 1, {0});
    case BS_HATCHED: {
        const std::uint32_t line = opaque | dc.Pixel(brush.color);
        const std::uint32_t back = dc.bkMode == OPAQUE ? opaque | dc.Pixel(dc.bkColor) : 0;
        std::vector<std::uint32_t> cells(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                cells[static_cast<std::size_t>(y * 8 + x)] = HatchCovers(brush.hatch, x, y) ? line : back;
        return BrushPaint(8, 8, std::move(cells));
    }
    case BS_PATTERN:
    case BS_DIBPATTERNPT: {
        const auto& pattern = brush.pattern;
        // A missing or empty image, or a pixel count other than width * height, gives solid black,
        // so the copy below and the tile lookups stay within the vector.
        if (!pattern || pattern->width <= 0 || pattern->height <= 0 ||
            pattern->pixels.size() !=
                static_cast<std::size_t>(pattern->width) * static_cast<std::size_t>(pattern->height))
            return Solid(0);
        std::vector<std::uint32_t> cells(pattern->pixels.size());
        const std::uint32_t fore = dc.Pixel(dc.textColor), back = dc.Pixel(dc.bkColor);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const std::uint32_t p = pattern->pixels[i] & 0xFFFFFFu;
            cells[i] = opaque | (pattern->monochrome ? (p == 0 ? fore : back) : p);
        }
        return BrushPaint(pattern->width, pattern->height, std::move(cells));
    }
    default:
        return Solid(dc.Pixel(brush.color));
    }
}

BrushPaint BrushPaint::Selected(const DeviceContext& dc) {
    return dc.brush ? Of(dc, dc.brush->as<BrushObject>()) : Solid(0);
}

void BrushPaint::SetSource(DeviceContext& dc) const {
    cairo_t* cr = dc.cairo.get();
    // A null brush is also 1 by 1 but holds 0; it must take the surface path, where an ARGB32 cell
    // keeps it transparent.
    if (IsSolid() && cells_[0] != 0) {
        const std::uint32_t p = cells_[0];
        cairo_set_source_rgb(cr, ((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, (p & 0xFF) / 255.0);
        return;
    }
    // Premultiplied ARGB is what the cells hold: opaque colours and fully transparent holes. Without
    // holes the cell is RGB24, which a PDF page keeps as a plain image (no soft mask).
    const bool holes = std::find(cells_.begin(), cells_.end(), 0u) != cells_.end();
    SurfacePtr cell(
        cairo_image_surface_create(holes ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width_, height_));
    cairo_surface_flush(cell.get());
    const int stride = cairo_image_surface_get_stride(cell.get());
    unsigned char* data = cairo_image_surface_get_data(cell.get());
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width_; ++x)
            row[x] = cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                            static_cast<std::size_t>(x)];
    }
    // Cairo has to be told that the pixels were written directly, after the flush above, or it may
    // go on using stale contents.
    cairo_surface_mark_dirty(cell.get());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(cell.get());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    // Logical coordinates to the cells' grid, which starts at the device's (0, 0).
    cairo_matrix_t matrix;
    // A pattern matrix maps from drawing coordinates to the pattern. With origin.x 110 and gridX_
    // 100, logical x 0 becomes 10, column 2 of an 8-wide cell, the same column At gives for
    // surface x 110.
    cairo_matrix_init_translate(&matrix, static_cast<double>(dc.origin.x) - gridX_,
                                static_cast<double>(dc.origin.y) - gridY_);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_set_source(cr, pattern);
    // The cairo context holds its own reference to the pattern, and the pattern one to the
    // surface, so both local references can be released here.
    cairo_pattern_destroy(pattern);
}

} // namespace host
