// A device context's helpers: cairo state over its target, pixels and rectangles, a new one.
#include "host/gdi/DeviceContext.h"

#include "host/base/LastError.h"
#include "host/gdi/ObjectTable.h"

#include <algorithm>

namespace host {

// Keeps a DC's cairo context in step with its own fields and turns logical colours and rectangles
// into device ones. MakeDeviceContext supplies the stock objects, and Retarget must then provide a
// surface and clip before anything uses cairo. Code that changes origin or clip afterwards has to
// call ResetCairo, which rebuilds cairo's transform and clip from the fields.
void DeviceContext::Retarget(SurfacePtr target, const RECT& deviceClip) {
    surface = std::move(target);
    clip = deviceClip;
    baseClip = deviceClip;
    cairo.reset(cairo_create(surface.get()));
    ResetCairo();
}

// Order matters: the clip is in device coordinates, so it is applied after the scale but before
// the translation to the logical origin. Cairo clips only ever narrow, hence the reset first.
void DeviceContext::ResetCairo() {
    cairo_t* cr = cairo.get();
    cairo_identity_matrix(cr);
    cairo_scale(cr, scaleX, scaleY);
    cairo_reset_clip(cr);
    cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(cr);
    cairo_translate(cr, origin.x, origin.y);
    // Pixels, as a raster device draws them: no blending of edges.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
}

std::uint32_t DeviceContext::Pixel(COLORREF color) const {
    // A top byte of 1 marks a palette index in the low 16 bits; an index past the palette's end
    // gives black. Other values are taken as RGB with red in the low byte, so 0x00563412 becomes
    // 0x123456.
    if ((color & 0xFF000000u) == 0x01000000u) {
        auto index = color & 0xFFFF;
        if (palette) {
            auto& entries = palette->as<PaletteObject>().entries;
            if (index < entries.size()) {
                auto& e = entries[index];
                return (std::uint32_t{e.peRed} << 16) | (std::uint32_t{e.peGreen} << 8) | e.peBlue;
            }
        }
        return 0;
    }
    return (std::uint32_t{GetRValue(color)} << 16) | (std::uint32_t{GetGValue(color)} << 8) |
           GetBValue(color);
}

RECT DeviceContext::DeviceRect(const RECT& logical) const {
    RECT r{logical.left + origin.x, logical.top + origin.y, logical.right + origin.x,
           logical.bottom + origin.y};
    // The result never reaches outside the current clip, and is all zeros when nothing is left.
    return Intersect(r, clip);
}

int DeviceContext::SurfaceWidth() const {
    return cairo_image_surface_get_width(surface.get());
}
int DeviceContext::SurfaceHeight() const {
    return cairo_image_surface_get_height(surface.get());
}
bool DeviceContext::HasPixels() const {
    return cairo_surface_get_type(surface.get()) == CAIRO_SURFACE_TYPE_IMAGE;
}

std::shared_ptr<DeviceContext> DCOf(HDC hdc) {
    auto dc = ObjectTable::Instance().FindDC(hdc);
    // Sets the last error here, so callers need only return their failure value.
    if (!dc)
        SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

void SetSourceColor(DeviceContext& dc, COLORREF color) {
    auto p = dc.Pixel(color);
    cairo_set_source_rgb(dc.cairo.get(), ((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0,
                         (p & 0xFF) / 255.0);
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (IsEmpty(r))
        return RECT{0, 0, 0, 0};
    return r;
}

} // namespace host

namespace host {

std::shared_ptr<DeviceContext> MakeDeviceContext(DeviceContext::Kind kind) {
    auto dc = std::make_shared<DeviceContext>();
    dc->kind = kind;
    auto& table = ObjectTable::Instance();
    dc->pen = table.Find(table.Stock(BLACK_PEN));
    dc->brush = table.Find(table.Stock(WHITE_BRUSH));
    dc->font = table.Find(table.Stock(SYSTEM_FONT));
    dc->palette = table.Find(table.Stock(DEFAULT_PALETTE));
    return dc;
}

} // namespace host
