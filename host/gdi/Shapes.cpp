// Lines, rectangles, ellipses, polygons, fills, edges and pixels drawn through cairo with pens and brushes.
#include "host/gdi/Drawing.h"

#include "host/gdi/BrushCells.h"
#include "host/gdi/BrushPaint.h"
#include "host/gdi/DeviceContext.h"
#include "host/gdi/DisplayListRecorder.h"
#include "host/gdi/EdgeParts.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/PenMix.h"
#include "host/gdi/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace host {
namespace {

bool HasPen(const DeviceContext& dc) {
    return dc.pen && dc.pen->as<PenObject>().style != PS_NULL;
}
bool HasBrush(const DeviceContext& dc) {
    return dc.brush && dc.brush->as<BrushObject>().style != BS_NULL;
}
// Reads the pen without a check, so call it only after HasPen.
int PenWidth(const DeviceContext& dc) {
    return dc.pen->as<PenObject>().width;
}

void AddRect(cairo_t* cr, const RECT& logical) {
    // Sizes in double: the corners may be any two ints.
    cairo_rectangle(cr, logical.left, logical.top, static_cast<double>(logical.right) - logical.left,
                    static_cast<double>(logical.bottom) - logical.top);
}

void FillDeviceRect(DeviceContext& dc, const RECT& logical, COLORREF color) {
    SetSourceColor(dc, color);
    AddRect(dc.cairo.get(), logical);
    cairo_fill(dc.cairo.get());
}

void FillWithBrush(DeviceContext& dc, const RECT& logical, const BrushPaint& brush) {
    brush.SetSource(dc);
    AddRect(dc.cairo.get(), logical);
    cairo_fill(dc.cairo.get());
}

// Sources for a figure drawn under a PenMix: a colour, or the selected brush.
void SetFigureColor(DeviceContext& dc, const PenMix& mix, COLORREF color) {
    const std::uint32_t p = mix.Color(dc.Pixel(color));
    cairo_set_source_rgb(dc.cairo.get(), ((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0,
                         (p & 0xFF) / 255.0);
}
void SetFigureBrush(DeviceContext& dc, const PenMix& mix) {
    BrushPaint::Selected(dc).Mapped([&](std::uint32_t p) { return mix.Color(p); }).SetSource(dc);
}

COLORREF PenColor(const DeviceContext& dc) {
    return dc.pen->as<PenObject>().color;
}

// The dashes of the selected pen on this DC, empty for a pen drawn solid.
std::vector<double> DashesOf(HDC hdc, const DeviceContext& dc) {
    return PenDashes(dc.pen->as<PenObject>(), GetDeviceCaps(hdc, LOGPIXELSX));
}

// Strokes the path in cairo with the pen: odd widths on pixel centres.
void StrokeWithPen(DeviceContext& dc, const PenMix& mix) {
    cairo_t* cr = dc.cairo.get();
    SetFigureColor(dc, mix, PenColor(dc));
    cairo_set_line_width(cr, PenWidth(dc));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(cr);
}

// The part of the line from (x0, y0) to (x1, y1) that can touch the surface: its ends moved onto the
// clip extents widened by kLineMargin; false when the line passes outside them. A line within them is
// walked whole, so that its pixels are the same however little of it a paint shows; one from further away
// (any int) is cut there instead of being walked for billions of pixels.
constexpr double kLineMargin = 1 << 16;

bool ClipToSurface(cairo_t* cr, std::int64_t& x0, std::int64_t& y0, std::int64_t& x1, std::int64_t& y1) {
    double left = 0, top = 0, right = 0, bottom = 0;
    cairo_clip_extents(cr, &left, &top, &right, &bottom);
    left -= kLineMargin, top -= kLineMargin, right += kLineMargin, bottom += kLineMargin;
    const double dx = static_cast<double>(x1 - x0), dy = static_cast<double>(y1 - y0);
    double t0 = 0, t1 = 1;
    // Liang-Barsky: each edge limits the part of the line inside it.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1)
        return false;
    const std::int64_t fromX = x0, fromY = y0;
    if (t0 > 0) {
        x0 = fromX + std::llround(t0 * dx);
        y0 = fromY + std::llround(t0 * dy);
    }
    if (t1 < 1) {
        x1 = fromX + std::llround(t1 * dx);
        y1 = fromY + std::llround(t1 * dy);
    }
    return true;
}

// A one-pixel line from `from` up to, not including, `to`: the pixels of a Bresenham walk in the pen's
// colour, or for a styled pen its dashes from `phase` on (one unit a pixel along the line) with the gaps
// in the background colour when that is OPAQUE. phase goes on by the pixels walked.
void WalkLine(DeviceContext& dc, const PenMix& mix, POINT from, POINT to, const std::vector<double>& dashes,
              std::int64_t& phase) {
    cairo_t* cr = dc.cairo.get();
    const std::int64_t length =
        std::max(std::abs(std::int64_t{to.x} - from.x), std::abs(std::int64_t{to.y} - from.y));
    std::int64_t startX = from.x, startY = from.y, endX = to.x, endY = to.y;
    const std::int64_t start = phase;
    phase += length;
    if (!ClipToSurface(cr, startX, startY, endX, endY))
        return;
    // Which units of the dash pattern are on.
    std::vector<bool> on;
    for (std::size_t i = 0; i < dashes.size(); ++i)
        on.insert(on.end(), static_cast<std::size_t>(dashes[i]), i % 2 == 0);
    const std::int64_t skipped = std::max(std::abs(startX - from.x), std::abs(startY - from.y));
    auto walk = [&](bool wantOn) {
        std::int64_t px = startX, py = startY;
        const std::int64_t dx = std::abs(endX - px), dy = -std::abs(endY - py);
        const int sx = px < endX ? 1 : -1, sy = py < endY ? 1 : -1;
        std::int64_t error = dx + dy;
        std::int64_t unit = start + skipped;
        while (px != endX || py != endY) {
            const bool lit =
                on.empty() || on[static_cast<std::size_t>(unit % static_cast<std::int64_t>(on.size()))];
            if (lit == wantOn)
                cairo_rectangle(cr, static_cast<double>(px), static_cast<double>(py), 1, 1);
            ++unit;
            const std::int64_t e2 = 2 * error;
            if (e2 >= dy) {
                error += dy;
                px += sx;
            }
            if (e2 <= dx) {
                error += dx;
                py += sy;
            }
        }
    };
    if (!on.empty() && dc.bkMode == OPAQUE) {
        walk(false);
        SetFigureColor(dc, mix, dc.bkColor);
        cairo_fill(cr);
    }
    walk(true);
    SetFigureColor(dc, mix, PenColor(dc));
    cairo_fill(cr);
}

// The outline through points (closed), one pixel wide and dashed from its first point.
void WalkOutline(DeviceContext& dc, const PenMix& mix, const POINT* points, int count,
                 const std::vector<double>& dashes) {
    std::int64_t phase = 0;
    for (int i = 0; i < count; ++i)
        WalkLine(dc, mix, points[i], points[(i + 1) % count], dashes, phase);
}

} // namespace

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
    auto dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->current;
    dc->current = POINT{x, y};
    dc->dashPhase = 0;
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    auto dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    POINT from = dc->current;
    dc->current = POINT{x, y};
    if (dc->recorder)
        return dc->recorder->Line(*dc, from, POINT{x, y});
    if (!HasPen(*dc))
        return TRUE;
    PenMix mix(*dc);
    if (mix.DrawsNothing())
        return TRUE;
    if (PenWidth(*dc) == 1) {
        WalkLine(*dc, mix, from, POINT{x, y}, DashesOf(hdc, *dc), dc->dashPhase);
        return TRUE;
    }
    cairo_t* cr = dc->cairo.get();
    cairo_move_to(cr, from.x + 0.5, from.y + 0.5);
    cairo_line_to(cr, x + 0.5, y + 0.5);
    StrokeWithPen(*dc, mix);
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    if (points == nullptr || count < 2)
        return FALSE;
    POINT saved;
    if (!MoveToEx(hdc, points[0].x, points[0].y, &saved))
        return FALSE;
    // With a one-pixel pen each segment omits its end point and the next one draws it as its
    // start, so joints are painted once and the last point of the polyline stays unpainted.
    for (int i = 1; i < count; ++i)
        LineTo(hdc, points[i].x, points[i].y);
    // Polyline leaves the current position alone.
    MoveToEx(hdc, saved.x, saved.y, nullptr);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    if (dc->recorder)
        return dc->recorder->Rectangle(*dc, left, top, right, bottom);
    bool pen = HasPen(*dc);
    // Edges moved in by a pixel or the pen's width stay within the rectangle, even at the ends of an int.
    const auto in = [](int edge, std::int64_t by, int limit) {
        return static_cast<int>(by > 0 ? std::min<std::int64_t>(edge + by, limit)
                                       : std::max<std::int64_t>(edge + by, limit));
    };
    PenMix mix(*dc);
    if (mix.DrawsNothing())
        return TRUE;
    if (HasBrush(*dc)) {
        RECT fill =
            pen ? RECT{left, top, right, bottom} : RECT{left, top, in(right, -1, left), in(bottom, -1, top)};
        SetFigureBrush(*dc, mix);
        AddRect(dc->cairo.get(), fill);
        cairo_fill(dc->cairo.get());
    }
    if (pen) {
        if (auto dashes = DashesOf(hdc, *dc); !dashes.empty()) {
            const int r = in(right, -1, left), b = in(bottom, -1, top);
            const POINT corners[4] = {{left, top}, {r, top}, {r, b}, {left, b}};
            WalkOutline(*dc, mix, corners, 4, dashes);
            return TRUE;
        }
        // The pen inside the rectangle, its width drawn inwards.
        int w = PenWidth(*dc);
        cairo_t* cr = dc->cairo.get();
        AddRect(cr, RECT{left, top, right, in(top, w, bottom)});
        AddRect(cr, RECT{left, in(bottom, -w, top), right, bottom});
        AddRect(cr, RECT{left, top, in(left, w, right), bottom});
        AddRect(cr, RECT{in(right, -w, left), top, right, bottom});
        SetFigureColor(*dc, mix, PenColor(*dc));
        // The sides overlap at the corners: filled as one area, not as an even-odd pattern.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    }
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    if (dc->recorder)
        return dc->recorder->Ellipse(*dc, left, top, right, bottom);
    cairo_t* cr = dc->cairo.get();
    const double l = left, t = top, r = right, b = bottom; // any ints: their sums in double
    double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
    double rx = (r - l) / 2.0, ry = (b - t) / 2.0;
    if (rx <= 0 || ry <= 0)
        return TRUE;
    auto path = [&](double inset) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, std::max(rx - inset, 0.1), std::max(ry - inset, 0.1));
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    };
    PenMix mix(*dc);
    if (mix.DrawsNothing())
        return TRUE;
    cr = dc->cairo.get(); // the mix's layer, if it has one
    if (HasBrush(*dc)) {
        path(0);
        SetFigureBrush(*dc, mix);
        cairo_fill(cr);
    }
    if (HasPen(*dc)) {
        path(PenWidth(*dc) / 2.0);
        auto dashes = DashesOf(hdc, *dc);
        if (dashes.empty()) {
            StrokeWithPen(*dc, mix);
            return TRUE;
        }
        // The gaps first (OPAQUE), then the dashes over them.
        cairo_set_line_width(cr, 1);
        if (dc->bkMode == OPAQUE) {
            SetFigureColor(*dc, mix, dc->bkColor);
            cairo_stroke_preserve(cr);
        }
        cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
        SetFigureColor(*dc, mix, PenColor(*dc));
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    auto dc = DCOf(hdc);
    if (!dc || points == nullptr || count < 2)
        return FALSE;
    if (dc->recorder)
        return dc->recorder->Polygon(*dc, points, count);
    PenMix mix(*dc);
    if (mix.DrawsNothing())
        return TRUE;
    cairo_t* cr = dc->cairo.get(); // the mix's layer, if it has one
    if (HasBrush(*dc)) {
        cairo_set_fill_rule(cr,
                            dc->polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_move_to(cr, points[0].x, points[0].y);
        for (int i = 1; i < count; ++i)
            cairo_line_to(cr, points[i].x, points[i].y);
        cairo_close_path(cr);
        SetFigureBrush(*dc, mix);
        cairo_fill(cr);
    }
    if (HasPen(*dc)) {
        if (auto dashes = DashesOf(hdc, *dc); !dashes.empty()) {
            WalkOutline(*dc, mix, points, count, dashes);
            return TRUE;
        }
        cairo_move_to(cr, points[0].x + 0.5, points[0].y + 0.5);
        for (int i = 1; i < count; ++i)
            cairo_line_to(cr, points[i].x + 0.5, points[i].y + 0.5);
        cairo_close_path(cr);
        StrokeWithPen(*dc, mix);
    }
    return TRUE;
}

int FillRect(HDC hdc, LPCRECT rect, HBRUSH brush) {
    auto dc = DCOf(hdc);
    auto object = BrushOf(brush);
    if (!dc || !object || rect == nullptr)
        return 0;
    if (object->as<BrushObject>().style == BS_NULL)
        return 1;
    if (dc->recorder)
        return dc->recorder->FillRect(*dc, *rect, object->as<BrushObject>());
    FillWithBrush(*dc, *rect, BrushPaint::Of(*dc, object->as<BrushObject>()));
    return 1;
}

int FrameRect(HDC hdc, LPCRECT rect, HBRUSH brush) {
    auto dc = DCOf(hdc);
    auto object = BrushOf(brush);
    if (!dc || !object || rect == nullptr)
        return 0;
    if (dc->recorder)
        return dc->recorder->FrameRect(*dc, *rect, object->as<BrushObject>());
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return 1;
    const BrushPaint paint = BrushPaint::Of(*dc, object->as<BrushObject>());
    const RECT& r = *rect;
    FillWithBrush(*dc, RECT{r.left, r.top, r.right, r.top + 1}, paint);
    FillWithBrush(*dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, paint);
    FillWithBrush(*dc, RECT{r.left, r.top, r.left + 1, r.bottom}, paint);
    FillWithBrush(*dc, RECT{r.right - 1, r.top, r.right, r.bottom}, paint);
    return 1;
}

BOOL InvertRect(HDC hdc, LPCRECT rect) {
    if (rect == nullptr)
        return FALSE;
    return PatBlt(hdc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    auto dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    if (dc->recorder)
        return dc->recorder->PatBlt(*dc, x, y, width, height, rop);
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    ApplyRop(*dc, dc->DeviceRect(RECT{x, y, x + width, y + height}), rop, BrushPaint::Selected(*dc), nullptr,
             0, 0);
    return TRUE;
}

BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags) {
    auto dc = DCOf(hdc);
    if (!dc || rect == nullptr)
        return FALSE;
    if (dc->recorder)
        return dc->recorder->DrawEdge(*dc, *rect, edge, flags);
    RECT r = *rect;
    for (const EdgePart& part : EdgeParts(r, edge, flags))
        FillDeviceRect(*dc, part.rect, GetSysColor(part.colour));
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, LPCRECT rect) {
    auto dc = DCOf(hdc);
    if (!dc || rect == nullptr)
        return FALSE;
    if (dc->recorder)
        return dc->recorder->DrawFocusRect(*dc, *rect);
    const RECT& r = *rect;
    const BrushPaint none = BrushPaint::Solid(0);
    // Every other pixel of the frame, inverted.
    for (int x = r.left; x < r.right; ++x) {
        if (((x - r.left) & 1) == 0) {
            ApplyRop(*dc, dc->DeviceRect(RECT{x, r.top, x + 1, r.top + 1}), DSTINVERT, none, nullptr, 0, 0);
            if (r.bottom - 1 > r.top)
                ApplyRop(*dc, dc->DeviceRect(RECT{x, r.bottom - 1, x + 1, r.bottom}), DSTINVERT, none,
                         nullptr, 0, 0);
        }
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        if (((y - r.top) & 1) == 0) {
            ApplyRop(*dc, dc->DeviceRect(RECT{r.left, y, r.left + 1, y + 1}), DSTINVERT, none, nullptr, 0, 0);
            if (r.right - 1 > r.left)
                ApplyRop(*dc, dc->DeviceRect(RECT{r.right - 1, y, r.right, y + 1}), DSTINVERT, none, nullptr,
                         0, 0);
        }
    }
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    auto dc = DCOf(hdc);
    if (!dc)
        return CLR_INVALID;
    if (dc->recorder)
        return dc->recorder->Pixel(*dc, x, y, color);
    RECT r = dc->DeviceRect(RECT{x, y, x + 1, y + 1});
    if (IsEmpty(r))
        return CLR_INVALID;
    ApplyRop(*dc, r, PATCOPY, BrushPaint::Solid(dc->Pixel(color)), nullptr, 0, 0);
    return GetPixel(hdc, x, y);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    auto dc = DCOf(hdc);
    if (!dc)
        return CLR_INVALID;
    RECT r = dc->DeviceRect(RECT{x, y, x + 1, y + 1});
    if (IsEmpty(r) || !dc->HasPixels())
        return CLR_INVALID;
    cairo_surface_t* surface = dc->surface.get();
    cairo_surface_flush(surface);
    auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                       static_cast<std::ptrdiff_t>(r.top) *
                                                           cairo_image_surface_get_stride(surface));
    // The stored pixel has red in its high byte, and RGB puts it back in the low byte of a
    // COLORREF.
    std::uint32_t p = row[r.left];
    return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}

} // namespace host
