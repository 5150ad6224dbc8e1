// The raster drawing module's page: one page of grey levels in the printer's orientation, drawn band by
// band with the paths, attributes, raster operations, bitmaps and glyphs the rendering module sends.
//
// Geometry: the drawing module's calls give points in the page's logical orientation; the page transform
// (m11, m12, m21, m22, dx, dy) turns a logical pixel into a device pixel. The page-size block adds the
// printer's offset g to both sides of the logical page; the image here holds the page proper, so g (a
// thirtieth of the resolution, as the transform uses it) is taken off again. The band origin names the
// band being drawn: only the device pixels of logical rows [oy, oy + 64) change while it is current, so
// that the records, played once per band, draw each pixel once.
//
// Pixels are bytes, 0 black to 255 white. A one-bit page keeps only 0 and 255: a grey level is screened
// (Halftone.h) on each device pixel as it is written, before any raster operation, so that raster
// operations act on bits, as on a one-bit band.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace driver {

// A one-bit, palette-indexed or level image the rendering module describes.
struct RasterBitmap {
    const std::uint8_t* rows = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int bitsPerPixel = 1; // 1, 4, 8 (through the palette) or 255 (levels)
};

class RasterCanvas {
public:
    // depth 1 or 8; `resolution` the horizontal dots per inch (for the printer's offset).
    RasterCanvas(int depth, int resolution);
    ~RasterCanvas();
    RasterCanvas(const RasterCanvas&) = delete;
    RasterCanvas& operator=(const RasterCanvas&) = delete;

    // Page start: the page-size block's width and height (offset included). False when it cannot be held.
    bool StartPage(int width, int height);
    // The page transform; the image takes the page's size turned by it.
    bool SetTransform(const std::int32_t m[6]);
    // Moves the band origin by (dx, dy) device pixels: the next band, without a clip.
    void MoveOrigin(int dx, int dy);
    // Tone curve (0,0) (a,b) (c,d) (255,255) applied to every level set afterwards; null: none.
    void SetToneCurve(const std::int32_t* points);

    // Path building, logical coordinates.
    void BeginPath();
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void CurveTo(const double p[6]);
    void ClosePath();
    void Rectangle(double x, double y, double w, double h);
    void RoundRect(double x, double y, double w, double h, double rx, double ry);
    // Spans on line y: `count` pairs of x values [x0, x1). A path of spans is filled when it is stroked.
    void Spans(int y, const std::int32_t* pairs, int count);
    // The ellipse inside the box (x0, y0)-(x1, y1).
    void Ellipse(double x0, double y0, double x1, double y1);
    // An arc of the ellipse in the box p0-p1 from the ray through p2 to the ray through p3, counter-
    // clockwise unless `clockwise`; `join` continues the figure with a line to its start, `kind` 0 open
    // arc, 1 chord (closed), 2 pie (through the centre, closed).
    void Arc(const std::int32_t points[8], bool clockwise, bool join, int kind);

    // Painting: the path is used up unless KeepPath was called for this operation.
    void KeepPath() { keepPath_ = true; }
    void Stroke();
    // fillMode 1: alternate (even-odd); any other: winding.
    void Fill(int fillMode);
    void Pixel(int x, int y);

    // Attributes.
    void SetLineWidth(int width) { lineWidth_ = width <= 0 ? 1 : width; }
    void SetDashes(const std::int32_t* entries, int count);
    void SetCap(int code) { cap_ = code; }
    void SetJoin(int code) { join_ = code; }
    void SetMiterLimit(int limit) { miterLimit_ = limit; }
    void SetColour(int level, int which);
    // A one-bit pattern (1 = foreground, 0 = background, or untouched unless opaque) or an 8-bit level
    // pattern; null for a solid brush of the foreground colour.
    void SetPattern(const RasterBitmap* pattern, bool opaque);
    void SetRop(int rop3) { rop_ = rop3 & 0xFF; }
    void SetMaskRop(int rop3) { maskRop_ = rop3 & 0xFF; }

    // Clips: the path becomes the clip (fillMode as Fill); saved and restored as a stack.
    void ClipToPath(int fillMode);
    void SaveClip();
    bool RestoreClip();

    // Bitmaps: palette levels for the next transfer; the source scaled to the destination rectangle.
    void SetPalette(const std::uint8_t* levels, int count);
    void Bitmap(const RasterBitmap& source, int x, int y, int w, int h);
    // Mask bit 1: the raster operation; 0: the mask raster operation. The mask is not scaled.
    void MaskedBitmap(const RasterBitmap& source, const RasterBitmap& mask, int x, int y, int w, int h);
    // One-bit image at (x, y): its 1 bits in the foreground colour.
    void GlyphBitmap(const RasterBitmap& glyph, int x, int y);
    bool StoreGlyph(int width, int height, int byteCount, const std::uint8_t* rows, int slot);
    bool PrintGlyph(int x, int y, int slot);
    void ReleaseGlyph(int slot) { glyphs_.erase(slot); }

    // The finished page, device orientation.
    int width() const { return width_; }
    int height() const { return height_; }
    int depth() const { return depth_; }
    // Row y packed as the page's depth: one bit per pixel (1 = black, most significant bit leftmost) or
    // one byte per pixel (0 = black).
    void PackRow(int y, std::vector<std::uint8_t>& out) const;

private:
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // device pixels, x1 and y1 outside
        bool Empty() const { return x1 <= x0 || y1 <= y0; }
    };
    struct Clip {
        cairo_path_t* path = nullptr; // logical coordinates; null: none
        cairo_fill_rule_t rule = CAIRO_FILL_RULE_WINDING;
    };
    struct Glyph {
        int width, height, stride;
        std::vector<std::uint8_t> rows;
    };
    using PathPtr = std::unique_ptr<cairo_path_t, void (*)(cairo_path_t*)>;

    // A level through the tone curve.
    int Level(int level) const;
    // What a level writes on device pixel (dx, dy): itself on a grey page, its screen's bit on a one-bit one.
    std::uint8_t Ink(int level, int dx, int dy) const;
    void EnsureCleared() const;
    // Notes the rows of a box as drawn on, for the next page's clearing and the rows' packing.
    void MarkDrawn(const Box& box) const;
    bool OutsideBand(double x0, double y0, double x1, double y1) const;
    std::uint8_t* Pixels() const;
    int Stride() const;
    Box BandBox() const;
    Box Intersect(Box a, Box b) const;
    Box DeviceBoxOf(double x0, double y0, double x1, double y1) const;
    void LogicalOf(int dx, int dy, int& lx, int& ly) const;
    void SetLogicalMatrix(cairo_t* cr, bool pixelCentres) const;
    void ApplyClip(cairo_t* cr, const Box& box) const;
    // The coverage surface cleared in `box`, with a context clipped to it drawing full coverage.
    cairo_t* CoverageContext(const Box& box);
    PathPtr TakePath();
    void EndPaint();
    void StrokePath(cairo_path_t* path);
    void StrokeThin(cairo_path_t* path);
    // The pattern's level at a logical pixel; false where a transparent pattern leaves the page alone.
    bool PatternAt(int lx, int ly, std::uint8_t& level) const;
    // Paints the shape drawn by `shape` (on a context set up for it) with the current brush and raster
    // operation, or the fast way when the brush is solid and copied.
    template <typename Shape>
    void PaintShape(const Box& extent, Shape shape, bool stroke = false);
    // Combines, for each covered device pixel, the brush P, the source S and the page D by `ropAt`.
    template <typename SourceAt, typename RopAt>
    void Combine(const Box& box, SourceAt sourceAt, RopAt ropAt);
    // The same where `coveredAt(x, y, lx, ly)` says which device pixels the shape covers.
    template <typename CoveredAt, typename SourceAt, typename RopAt>
    void Combine(const Box& box, CoveredAt coveredAt, SourceAt sourceAt, RopAt ropAt);
    std::uint8_t SourceLevel(const RasterBitmap& bitmap, int sx, int sy) const;
    void Transfer(const RasterBitmap& source, const RasterBitmap* mask, int x, int y, int w, int h);

    int depth_;
    int resolution_;
    int width_ = 0, height_ = 0;
    cairo_surface_t* page_ = nullptr;
    cairo_surface_t* coverage_ = nullptr;
    // Strokes: the current band's logical rows with a margin (kMargin) around them.
    static constexpr int kMargin = 8;
    cairo_surface_t* strokeCover_ = nullptr;
    bool logicalTarget_ =
        false; // drawing on strokeCover_, whose pixel (0, 0) is logical (targetX_, targetY_)
    int targetX_ = 0, targetY_ = 0;
    cairo_t* builder_ = nullptr; // holds the current path, logical coordinates
    std::int32_t m_[4] = {1, 0, 0, 1};
    double shiftX_ = 0, shiftY_ = 0; // device = m × logical + shift (pixel to pixel)
    int originX_ = 0, originY_ = 0;  // accumulated band origin, device
    bool keepPath_ = false;
    mutable bool clearPending_ = false;
    mutable std::vector<std::uint8_t> dirtyRows_; // device rows drawn on since the page was cleared
    bool spanPath_ = false;
    bool shapePath_ = false; // holds a rectangle or an ellipse, whose pen lies inside it
    int lineWidth_ = 1;
    std::vector<double> dashes_;
    int cap_ = 0, join_ = 0, miterLimit_ = 10;
    std::uint8_t foreground_ = 0, background_ = 255;
    bool solid_ = true, opaque_ = true;
    RasterBitmap pattern_;
    std::vector<std::uint8_t> patternRows_;
    int rop_ = 0xF0, maskRop_ = 0xF0;
    Clip clip_;
    std::vector<Clip> savedClips_;
    std::array<std::uint8_t, 256> palette_{};
    std::array<std::uint8_t, 256> tone_{};
    std::map<int, Glyph> glyphs_;
};

} // namespace driver
