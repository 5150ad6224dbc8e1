// The raster drawing module's page: shapes through cairo without antialiasing, raster operations, brush
// patterns, bitmaps and glyphs by hand on the page's bytes.
#include "outside/driver/RasterCanvas.h"

#include "outside/driver/Halftone.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace driver {

namespace {

// Whether a path has curves (ellipses, arcs, Béziers), which are stroked whole rather than walked.
bool HasCurves(const cairo_path_t* path) {
    // An element's length counts its header and its points, so adding it steps to the next header.
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        if (path->data[i].header.type == CAIRO_PATH_CURVE_TO)
            return true;
    }
    return false;
}

// The ternary raster operation on bytes: bit i of `rop` is the result for P, S, D = bits of i (P high).
std::uint8_t Rop3(int rop, std::uint8_t p, std::uint8_t s, std::uint8_t d) {
    // For each bit set in `rop`, the pixels whose P, S and D match that bit's index are added to
    // the result. For 0xF0 the bits 4 to 7 are set, just those with P on, so the result is P; in
    // the same way 0xCC gives S and 0xAA gives D.
    std::uint8_t result = 0;
    for (int i = 0; i < 8; ++i) {
        if ((rop >> i & 1) == 0)
            continue;
        const std::uint8_t pp = (i & 4) ? p : static_cast<std::uint8_t>(~p);
        const std::uint8_t ss = (i & 2) ? s : static_cast<std::uint8_t>(~s);
        const std::uint8_t dd = (i & 1) ? d : static_cast<std::uint8_t>(~d);
        result |= static_cast<std::uint8_t>(pp & ss & dd);
    }
    return result;
}

bool Bit(const std::uint8_t* row, int x) {
    return (row[x >> 3] >> (7 - (x & 7)) & 1) != 0;
}

// C++ division rounds towards zero, this one downwards: -1 by 4 gives -1 instead of 0.
int FloorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return static_cast<int>(q);
}

// Serves both the raw paths held by clips and, as the deleter, the PathPtr copies.
void DestroyPath(cairo_path_t* path) {
    if (path != nullptr)
        cairo_path_destroy(path);
}

} // namespace

// A depth other than 8 means a one-bit page. The tone curve and palette start out as identities.
RasterCanvas::RasterCanvas(int depth, int resolution) : depth_(depth == 8 ? 8 : 1), resolution_(resolution) {
    for (int i = 0; i < 256; ++i) {
        tone_[i] = static_cast<std::uint8_t>(i);
        palette_[i] = static_cast<std::uint8_t>(i);
    }
    // cairo needs a surface for a context even if only paths are built. The context holds its own
    // reference to the scratch surface, so ours is given up at once.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    builder_ = cairo_create(scratch);
    cairo_surface_destroy(scratch);
}

// The clip paths are raw pointers owned by the canvas, the current one and those on the stack, so
// they are freed by hand.
RasterCanvas::~RasterCanvas() {
    DestroyPath(clip_.path);
    for (Clip& saved : savedClips_)
        DestroyPath(saved.path);
    cairo_destroy(builder_);
    if (coverage_ != nullptr)
        cairo_surface_destroy(coverage_);
    if (strokeCover_ != nullptr)
        cairo_surface_destroy(strokeCover_);
    if (page_ != nullptr)
        cairo_surface_destroy(page_);
}

// Resets the transform, band origin, clips, stored glyphs and path, so nothing but the surfaces,
// the colours and the pen and brush settings carries over from the page before.
bool RasterCanvas::StartPage(int width, int height) {
    // The page proper: the block's size less the printer's offset.
    const int offset = resolution_ / 30;
    // At 600 dpi the offset is 20 pixels, so a block 4960 wide gives a page 4940 wide.
    width_ = std::max(width - offset, 1);
    height_ = std::max(height - offset, 1);
    // The identity has to be in place before SetTransform, which uses the old matrix to tell
    // whether width_ is the logical width or height.
    m_[0] = 1, m_[1] = 0, m_[2] = 0, m_[3] = 1;
    shiftX_ = shiftY_ = 0;
    originX_ = originY_ = 0;
    DestroyPath(clip_.path);
    clip_ = {};
    for (Clip& saved : savedClips_)
        DestroyPath(saved.path);
    savedClips_.clear();
    glyphs_.clear();
    cairo_new_path(builder_);
    return SetTransform(std::array<std::int32_t, 6>{1, 0, 0, 1, offset, offset}.data());
}

bool RasterCanvas::SetTransform(const std::int32_t m[6]) {
    // Only quarter turns and mirrors keep pixels whole; anything else is refused.
    const bool straight = m[1] == 0 && m[2] == 0 && std::abs(m[0]) == 1 && std::abs(m[3]) == 1;
    const bool turned = m[0] == 0 && m[3] == 0 && std::abs(m[1]) == 1 && std::abs(m[2]) == 1;
    if (!straight && !turned)
        return false;
    // width_ and height_ are device sizes under the old matrix. They are turned back into logical
    // sizes before m_ is overwritten, so that a second transform on the same page starts from the
    // right size.
    const int logicalWidth = m_[0] != 0 ? width_ : height_;
    const int logicalHeight = m_[0] != 0 ? height_ : width_;
    std::copy(m, m + 4, m_);
    const int deviceWidth = turned ? logicalHeight : logicalWidth;
    const int deviceHeight = turned ? logicalWidth : logicalHeight;
    // Device = m × logical + (dx, dy); the image starts at the page's first device pixel.
    double minX = 1e18, minY = 1e18;
    // A quarter turn or a mirror can put the smallest device coordinate at a different corner, so
    // all four corner pixels are tried.
    for (const auto& [lx, ly] : {std::pair{0, 0},
                                 {logicalWidth - 1, 0},
                                 {0, logicalHeight - 1},
                                 {logicalWidth - 1, logicalHeight - 1}}) {
        minX = std::min(minX, static_cast<double>(m[0] * lx + m[2] * ly + m[4]));
        minY = std::min(minY, static_cast<double>(m[1] * lx + m[3] * ly + m[5]));
    }
    // Places the smallest device pixel at 0. With x mirrored on a page 100 wide, logical pixels 0
    // to 99 map to 0 down to -99, so the shift is 99 and logical 0 lands on device 99. The
    // translation in m[4] and m[5] cancels out.
    shiftX_ = m[4] - minX;
    shiftY_ = m[5] - minY;
    // Surfaces of the right size are used again, which saves creating them anew for each page.
    if (page_ == nullptr || width_ != deviceWidth || height_ != deviceHeight ||
        cairo_image_surface_get_width(page_) != deviceWidth ||
        cairo_image_surface_get_height(page_) != deviceHeight) {
        if (page_ != nullptr)
            cairo_surface_destroy(page_);
        if (coverage_ != nullptr)
            cairo_surface_destroy(coverage_);
        width_ = deviceWidth;
        height_ = deviceHeight;
        page_ = cairo_image_surface_create(CAIRO_FORMAT_A8, width_, height_);
        coverage_ = cairo_image_surface_create(CAIRO_FORMAT_A8, width_, height_);
        if (strokeCover_ != nullptr)
            cairo_surface_destroy(strokeCover_);
        // One band of 64 logical rows with a margin on each side, in logical orientation. It
        // starts out zero, which the strokes rely on.
        strokeCover_ =
            cairo_image_surface_create(CAIRO_FORMAT_A8, logicalWidth + 2 * kMargin, 64 + 2 * kMargin);
        // An empty list differs in size from the page height, which makes EnsureCleared whiten all
        // the rows of the new surface.
        dirtyRows_.clear();
        if (cairo_surface_status(page_) != CAIRO_STATUS_SUCCESS ||
            cairo_surface_status(coverage_) != CAIRO_STATUS_SUCCESS ||
            cairo_surface_status(strokeCover_) != CAIRO_STATUS_SUCCESS)
            return false;
    }
    // White when it is first drawn on or sent: page start and transform come one after the other.
    clearPending_ = true;
    originX_ = originY_ = 0;
    return true;
}

// Puts off the whitening until the page is first painted or read. It must run before pixels are
// touched. Afterwards a row's flag means that this page has drawn on it.
void RasterCanvas::EnsureCleared() const {
    if (!clearPending_ || page_ == nullptr)
        return;
    // Only the rows the page before drew on need white again (all of them on a new surface).
    cairo_surface_flush(page_);
    if (dirtyRows_.size() != static_cast<std::size_t>(height_))
        dirtyRows_.assign(static_cast<std::size_t>(height_), 1);
    for (int y = 0; y < height_; ++y) {
        if (dirtyRows_[y] != 0)
            std::memset(Pixels() + static_cast<std::size_t>(y) * Stride(), 255,
                        static_cast<std::size_t>(Stride()));
    }
    std::fill(dirtyRows_.begin(), dirtyRows_.end(), 0);
    // cairo has to be told after its pixels are written directly, just as it is flushed before
    // they are accessed.
    cairo_surface_mark_dirty(page_);
    clearPending_ = false;
}

// Call it after EnsureCleared, which sizes and resets the flags. PackRow sends an unmarked row as
// white without looking at its pixels, so a painting that is not marked would be lost.
void RasterCanvas::MarkDrawn(const Box& box) const {
    for (int y = std::max(box.y0, 0); y < box.y1 && y < height_; ++y)
        dirtyRows_[y] = 1;
}

// The steps are in device pixels and add up until the next transform or page start; BandBox turns
// the sum back into logical rows.
void RasterCanvas::MoveOrigin(int dx, int dy) {
    // A new band starts unclipped: a clip of the band before does not reach into it.
    originX_ += dx;
    originY_ += dy;
    DestroyPath(clip_.path);
    clip_ = {};
    for (Clip& saved : savedClips_)
        DestroyPath(saved.path);
    savedClips_.clear();
}

// Builds a curve of three straight pieces through (0, 0), (points[2], points[3]), (points[4],
// points[5]) and (255, 255). Null restores the identity.
void RasterCanvas::SetToneCurve(const std::int32_t* points) {
    for (int i = 0; i < 256; ++i)
        tone_[i] = static_cast<std::uint8_t>(i);
    if (points == nullptr)
        return;
    const int xs[4] = {0, points[2], points[4], 255};
    const int ys[4] = {0, points[3], points[5], 255};
    for (int i = 0; i < 256; ++i) {
        int k = 0;
        while (k < 2 && i > xs[k + 1])
            ++k;
        // With inner points (64, 32) and (192, 224), level 128 lies in the middle piece and gives
        // 32 + 192 * 64 / 128 = 128, while level 32 gives 16. The minimum of 1 prevents a division
        // by zero when two points share an x.
        const int span = std::max(xs[k + 1] - xs[k], 1);
        const int value = ys[k] + (ys[k + 1] - ys[k]) * (i - xs[k]) / span;
        tone_[i] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    }
}

int RasterCanvas::Level(int level) const {
    return tone_[level & 0xFF];
}

// The byte stored on the page. One-bit pages hold only 0 and 255, decided by the halftone screen
// at the device position; PackRow's fast path depends on that.
std::uint8_t RasterCanvas::Ink(int level, int dx, int dy) const {
    if (depth_ == 8)
        return static_cast<std::uint8_t>(level);
    return HalftoneBlack(level, dx, dy) ? 0 : 255;
}

std::uint8_t* RasterCanvas::Pixels() const {
    return cairo_image_surface_get_data(page_);
}

// Bytes from one row to the next, which cairo may pad beyond the width, so rows must not be taken
// as contiguous.
int RasterCanvas::Stride() const {
    return cairo_image_surface_get_stride(page_);
}

// With the matrix 0, 1, -1, 0 and a shift of (99, 0), logical (3, 5) lies on device (94, 3). Going
// back, u = -5 and v = 3 give lx = 3 and ly = 5.
void RasterCanvas::LogicalOf(int dx, int dy, int& lx, int& ly) const {
    // The page transform is a signed permutation: its inverse is its transpose.
    const int u = dx - static_cast<int>(shiftX_), v = dy - static_cast<int>(shiftY_);
    lx = m_[0] * u + m_[1] * v;
    ly = m_[2] * u + m_[3] * v;
}

RasterCanvas::Box RasterCanvas::DeviceBoxOf(double x0, double y0, double x1, double y1) const {
    // The device pixels of the logical pixels [x0, x1) × [y0, y1).
    const int lx0 = static_cast<int>(std::floor(x0)), ly0 = static_cast<int>(std::floor(y0));
    // The last pixel inside the range is transformed, not the exclusive end, which under a mirror
    // would come out one pixel off. The box is made half-open again by the + 1 below.
    const int lx1 = static_cast<int>(std::ceil(x1)) - 1, ly1 = static_cast<int>(std::ceil(y1)) - 1;
    // Starts inside out, so that the first corner replaces all four limits.
    Box box{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    for (const auto& [lx, ly] : {std::pair{lx0, ly0}, {lx1, ly0}, {lx0, ly1}, {lx1, ly1}}) {
        const int dx = m_[0] * lx + m_[2] * ly + static_cast<int>(shiftX_);
        const int dy = m_[1] * lx + m_[3] * ly + static_cast<int>(shiftY_);
        box.x0 = std::min(box.x0, dx), box.y0 = std::min(box.y0, dy);
        box.x1 = std::max(box.x1, dx + 1), box.y1 = std::max(box.y1, dy + 1);
    }
    return box;
}

// Boxes that do not meet give one with its ends crossed, so callers test Empty() before using the
// result.
RasterCanvas::Box RasterCanvas::Intersect(Box a, Box b) const {
    return Box{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// A band is 64 logical rows over the full logical width, which on a turned page is an upright
// strip of the device image. Shapes, bitmaps and glyphs are all cut to this box.
RasterCanvas::Box RasterCanvas::BandBox() const {
    // The band's logical rows, from the band origin turned back into logical coordinates.
    const int bandY = m_[2] * originX_ + m_[3] * originY_;
    const int logicalWidth = m_[0] != 0 ? width_ : height_;
    const Box band = DeviceBoxOf(0, bandY, logicalWidth, bandY + 64);
    return Intersect(band, Box{0, 0, width_, height_});
}

void RasterCanvas::SetLogicalMatrix(cairo_t* cr, bool pixelCentres) const {
    // On the stroke scratch only a translation is needed, since it is in logical orientation and
    // its first pixel is logical (targetX_, targetY_).
    if (logicalTarget_) {
        cairo_identity_matrix(cr);
        cairo_translate(cr, -targetX_ + (pixelCentres ? 0.5 : 0), -targetY_ + (pixelCentres ? 0.5 : 0));
        return;
    }
    // Points map so that logical pixel squares land on device pixel squares.
    cairo_matrix_t matrix;
    // Under a mirror the square of logical pixel 0 runs backwards, so it has to start one unit
    // further on: with m_[0] = -1 the translation is shiftX_ + 1 and [0, 1] lands on [shiftX_,
    // shiftX_ + 1]. Upright, the correction is zero.
    const double tx = shiftX_ + 0.5 - 0.5 * (m_[0] + m_[2]);
    const double ty = shiftY_ + 0.5 - 0.5 * (m_[1] + m_[3]);
    cairo_matrix_init(&matrix, m_[0], m_[1], m_[2], m_[3], tx, ty);
    cairo_set_matrix(cr, &matrix);
    if (pixelCentres)
        cairo_translate(cr, 0.5, 0.5);
}

// The box is in the target's own pixels and the clip path in logical coordinates; cairo intersects
// the two. The matrix left behind depends on whether there is a clip, so each shape sets its own.
void RasterCanvas::ApplyClip(cairo_t* cr, const Box& box) const {
    cairo_new_path(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    cairo_clip(cr);
    if (clip_.path != nullptr) {
        SetLogicalMatrix(cr, false);
        cairo_append_path(cr, clip_.path);
        cairo_set_fill_rule(cr, clip_.rule);
        cairo_clip(cr);
    }
}

// The three flags describe the path being built, so they are reset along with it.
void RasterCanvas::BeginPath() {
    cairo_new_path(builder_);
    keepPath_ = false;
    spanPath_ = false;
    shapePath_ = false;
}

void RasterCanvas::MoveTo(double x, double y) {
    cairo_move_to(builder_, x, y);
}

// The first line of a figure without a start point only sets that point, as there is nothing yet
// to draw from.
void RasterCanvas::LineTo(double x, double y) {
    if (!cairo_has_current_point(builder_))
        cairo_move_to(builder_, x, y);
    else
        cairo_line_to(builder_, x, y);
}

void RasterCanvas::CurveTo(const double p[6]) {
    if (!cairo_has_current_point(builder_))
        cairo_move_to(builder_, p[0], p[1]);
    cairo_curve_to(builder_, p[0], p[1], p[2], p[3], p[4], p[5]);
}

void RasterCanvas::ClosePath() {
    cairo_close_path(builder_);
}

// The shape flag makes StrokePath place a pen of even width differently than on open lines.
void RasterCanvas::Rectangle(double x, double y, double w, double h) {
    cairo_rectangle(builder_, x, y, w, h);
    shapePath_ = true;
}

void RasterCanvas::RoundRect(double x, double y, double w, double h, double rx, double ry) {
    if (rx <= 0 || ry <= 0) {
        Rectangle(x, y, w, h);
        return;
    }
    if (OutsideBand(x, y, x + w, y + h))
        return;
    // A quarter of a unit circle under a stretched matrix. cairo transforms points as they enter
    // the path, so restoring the matrix afterwards does not alter the corner, nor does the stretch
    // reach the pen.
    const auto corner = [&](double cx, double cy, double from) {
        cairo_save(builder_);
        cairo_translate(builder_, cx, cy);
        cairo_scale(builder_, rx, ry);
        cairo_arc(builder_, 0, 0, 1, from, from + M_PI / 2);
        cairo_restore(builder_);
    };
    shapePath_ = true;
    cairo_new_sub_path(builder_);
    // The corners go clockwise from the top right, and cairo_arc joins each to the one before with
    // a straight side.
    corner(x + w - rx, y + ry, -M_PI / 2);
    corner(x + w - rx, y + h - ry, 0);
    corner(x + rx, y + h - ry, M_PI / 2);
    corner(x + rx, y + ry, M_PI);
    cairo_close_path(builder_);
}

// Each pair is a start and an exclusive end on row y: 10, 14 covers pixels 10 to 13, and a pair
// that is empty or reversed adds nothing. The flag makes Stroke fill the spans instead of
// outlining them.
void RasterCanvas::Spans(int y, const std::int32_t* pairs, int count) {
    for (int i = 0; i < count; ++i) {
        if (pairs[2 * i + 1] > pairs[2 * i])
            cairo_rectangle(builder_, pairs[2 * i], y, pairs[2 * i + 1] - pairs[2 * i], 1);
    }
    spanPath_ = true;
}

bool RasterCanvas::OutsideBand(double x0, double y0, double x1, double y1) const {
    // A closed figure wholly outside the band adds no pixel to it, to a painting or to a clip; a pen
    // stroking it reaches out by up to its width.
    const double reach = 2 + lineWidth_;
    const Box box = DeviceBoxOf(std::min(x0, x1) - reach, std::min(y0, y1) - reach, std::max(x0, x1) + reach,
                                std::max(y0, y1) + reach);
    return Intersect(box, BandBox()).Empty();
}

void RasterCanvas::Ellipse(double x0, double y0, double x1, double y1) {
    const double rx = std::abs(x1 - x0) / 2, ry = std::abs(y1 - y0) / 2;
    // A figure left out here adds nothing to the path, which therefore holds only what the current
    // band needs.
    if (rx <= 0 || ry <= 0 || OutsideBand(x0, y0, x1, y1))
        return;
    shapePath_ = true;
    cairo_new_sub_path(builder_);
    cairo_save(builder_);
    cairo_translate(builder_, (x0 + x1) / 2, (y0 + y1) / 2);
    cairo_scale(builder_, rx, ry);
    cairo_arc(builder_, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(builder_);
    cairo_close_path(builder_);
}

// p holds two opposite corners of the ellipse's box, then a point giving the start direction and
// one giving the end. Kind 0 leaves the arc open, kind 2 starts at the centre and closes to a pie
// slice, and another kind closes it with a chord.
void RasterCanvas::Arc(const std::int32_t p[8], bool clockwise, bool join, int kind) {
    const double cx = (p[0] + p[2]) / 2.0, cy = (p[1] + p[3]) / 2.0;
    const double rx = std::abs(p[2] - p[0]) / 2.0, ry = std::abs(p[3] - p[1]) / 2.0;
    if (rx <= 0 || ry <= 0)
        return;
    // Dividing by the radii gives the angle on the unit circle that is stretched below. For a box
    // of 200 x 100 at the origin, the point (200, 100) becomes (1, 1), hence 45 degrees and not
    // the 27 seen on the page.
    const double start = std::atan2((p[5] - cy) / ry, (p[4] - cx) / rx);
    const double end = std::atan2((p[7] - cy) / ry, (p[6] - cx) / rx);
    // A new sub-path keeps cairo from drawing a line from the current point to the start of the
    // arc; with join that line is wanted.
    if (!join)
        cairo_new_sub_path(builder_);
    if (kind == 2) {
        cairo_move_to(builder_, cx, cy);
    }
    // In both directions equal angles are set a whole turn apart, so an arc whose start and end
    // directions coincide is the full ellipse.
    cairo_save(builder_);
    cairo_translate(builder_, cx, cy);
    cairo_scale(builder_, rx, ry);
    // Counter-clockwise on the page (y down) is decreasing angles.
    if (clockwise)
        cairo_arc(builder_, 0, 0, 1, start, end <= start ? end + 2 * M_PI : end);
    else
        cairo_arc_negative(builder_, 0, 0, 1, start, end >= start ? end - 2 * M_PI : end);
    cairo_restore(builder_);
    if (kind != 0)
        cairo_close_path(builder_);
}

// Copies the path; the builder keeps its own until someone clears it.
RasterCanvas::PathPtr RasterCanvas::TakePath() {
    return PathPtr(cairo_copy_path(builder_), DestroyPath);
}

// keepPath_ saves the path for one further painting, such as an outline after a fill, and is used
// up by this call.
void RasterCanvas::EndPaint() {
    if (!keepPath_) {
        cairo_new_path(builder_);
        spanPath_ = false;
        shapePath_ = false;
    }
    keepPath_ = false;
}

// cairo puts a context into an error state for a negative dash or for a list of nothing but zeros,
// so negative entries become 0 and an all-zero list means a solid line.
void RasterCanvas::SetDashes(const std::int32_t* entries, int count) {
    dashes_.clear();
    if (entries == nullptr || count <= 0)
        return;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        dashes_.push_back(std::max(entries[i], 0));
        any = any || entries[i] > 0;
    }
    if (!any)
        dashes_.clear();
}

// The tone curve is applied now, so a later change of the curve does not alter a colour already
// set.
void RasterCanvas::SetColour(int level, int which) {
    (which == 0 ? foreground_ : background_) = static_cast<std::uint8_t>(Level(level));
}

// A missing or empty pattern means a solid brush in the foreground colour.
void RasterCanvas::SetPattern(const RasterBitmap* pattern, bool opaque) {
    opaque_ = opaque;
    solid_ = pattern == nullptr || pattern->rows == nullptr || pattern->width <= 0 || pattern->height <= 0;
    if (solid_)
        return;
    pattern_ = *pattern;
    const std::size_t size = static_cast<std::size_t>(pattern->stride) * pattern->height;
    // The rows are copied so that the brush does not depend on the caller's memory; pattern_.rows
    // must always point into this copy.
    patternRows_.assign(pattern->rows, pattern->rows + size);
    pattern_.rows = patternRows_.data();
}

// Gives the brush's level at a logical pixel, or false where a transparent pattern leaves the page
// alone. The pattern repeats from the logical origin, so it joins up between bands.
bool RasterCanvas::PatternAt(int lx, int ly, std::uint8_t& level) const {
    if (solid_) {
        level = foreground_;
        return true;
    }
    // Adding the width makes a negative remainder positive: lx = -3 with a width of 8 gives 5.
    const int px = ((lx % pattern_.width) + pattern_.width) % pattern_.width;
    const int py = ((ly % pattern_.height) + pattern_.height) % pattern_.height;
    const std::uint8_t* row = pattern_.rows + static_cast<std::size_t>(py) * pattern_.stride;
    if (pattern_.bitsPerPixel == 1) {
        if (Bit(row, px)) {
            level = foreground_;
            return true;
        }
        level = background_;
        return opaque_;
    }
    level = static_cast<std::uint8_t>(Level(row[px]));
    return true;
}

// Clears only the box, which must lie inside the page. Without antialiasing a covered pixel
// becomes 255 and the others stay 0. The caller draws, destroys the context and then lets Combine
// read the mask.
cairo_t* RasterCanvas::CoverageContext(const Box& box) {
    cairo_surface_flush(coverage_);
    std::uint8_t* cover = cairo_image_surface_get_data(coverage_);
    const int stride = cairo_image_surface_get_stride(coverage_);
    for (int y = box.y0; y < box.y1; ++y)
        std::memset(cover + static_cast<std::size_t>(y) * stride + box.x0, 0, box.x1 - box.x0);
    cairo_surface_mark_dirty(coverage_);
    cairo_t* cr = cairo_create(coverage_);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    ApplyClip(cr, box);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    return cr;
}

// Paints by one of three ways: simple fills go straight to the page through cairo, strokes go
// through a scratch in logical orientation, and the rest through a coverage mask that Combine
// merges with the page.
template <typename Shape>
void RasterCanvas::PaintShape(const Box& extent, Shape shape, bool stroke) {
    const Box box = Intersect(extent, BandBox());
    if (box.Empty() || page_ == nullptr)
        return;
    EnsureCleared();
    MarkDrawn(box);
    // Operations 0x00 and 0xFF give black and white whatever the brush and the page hold, so they
    // need no look at single pixels.
    const bool constant = rop_ == 0x00 || rop_ == 0xFF;
    // A grey brush on a one-bit page is screened pixel by pixel, below.
    const bool plain = depth_ == 8 || foreground_ == 0 || foreground_ == 255;
    if (!stroke && (constant || (solid_ && rop_ == 0xF0 && plain))) {
        const int level = rop_ == 0x00 ? 0 : rop_ == 0xFF ? 255 : foreground_;
        cairo_t* cr = cairo_create(page_);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        ApplyClip(cr, box);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        // The page is an alpha-only surface, so with the SOURCE operator the alpha itself is the
        // grey level that gets stored.
        cairo_set_source_rgba(cr, 0, 0, 0, level / 255.0);
        shape(cr);
        cairo_destroy(cr);
        return;
    }
    if (stroke) {
        // Strokes are drawn in the page's logical orientation, on the band's rows and a margin around
        // them, so that edges falling on pixel centres resolve as on an upright page whatever the
        // sheet's orientation (and clear of the band's edges, along which cairo's rectilinear strokes can
        // gain a pixel).
        int lx0, ly0, lx1, ly1;
        LogicalOf(box.x0, box.y0, lx0, ly0);
        // The box ends are exclusive, hence the - 1 to reach its last pixel. A turn may swap the
        // two corners, so the lines below take the smaller and larger of each coordinate.
        LogicalOf(box.x1 - 1, box.y1 - 1, lx1, ly1);
        const int left = std::min(lx0, lx1) - kMargin, top = std::min(ly0, ly1) - kMargin;
        const int right = std::max(lx0, lx1) + 1 + kMargin, bottom = std::max(ly0, ly1) + 1 + kMargin;
        const int bandY = m_[2] * originX_ + m_[3] * originY_;
        targetX_ = -kMargin;
        targetY_ = bandY - kMargin;
        const Box area = Intersect(Box{left - targetX_, top - targetY_, right - targetX_, bottom - targetY_},
                                   Box{0, 0, cairo_image_surface_get_width(strokeCover_),
                                       cairo_image_surface_get_height(strokeCover_)});
        if (area.Empty())
            return;
        cairo_surface_flush(strokeCover_);
        std::uint8_t* scratch = cairo_image_surface_get_data(strokeCover_);
        const int scratchStride = cairo_image_surface_get_stride(strokeCover_);
        // The scratch is all zero between strokes: the pixels a stroke covers are put back to zero as
        // they are taken.
        cairo_surface_mark_dirty(strokeCover_);
        cairo_t* cr = cairo_create(strokeCover_);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        // Switches SetLogicalMatrix to the scratch for the clip and the shape alike. It has to be
        // off again before the next drawing on the page or the coverage mask.
        logicalTarget_ = true;
        ApplyClip(cr, area);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        shape(cr);
        logicalTarget_ = false;
        cairo_destroy(cr);
        cairo_surface_flush(strokeCover_);
        // The covered pixels, found eight at a time, each put on its device pixel.
        cairo_surface_flush(page_);
        std::uint8_t* pixels = Pixels();
        const int pageStride = Stride();
        const int sx = static_cast<int>(shiftX_), sy = static_cast<int>(shiftY_);
        const bool copySolid = solid_ && rop_ == 0xF0;
        for (int row = area.y0; row < area.y1; ++row) {
            std::uint8_t* line = scratch + static_cast<std::size_t>(row) * scratchStride;
            for (int x = area.x0; x < area.x1;) {
                // Uncovered stretches go by eight pixels at a time.
                std::uint32_t words[2];
                // Near the end of the row fewer than eight pixels remain, and those are looked at
                // one by one. memcpy lets the words start at an unaligned byte.
                if (x + 8 <= area.x1) {
                    std::memcpy(words, line + x, sizeof words);
                    if ((words[0] | words[1]) == 0) {
                        x += 8;
                        continue;
                    }
                }
                for (const int end = std::min(x + 8, area.x1); x < end; ++x) {
                    if (line[x] == 0)
                        continue;
                    // Reset before the box test, so that covered pixels in the margin do not show
                    // up in the next stroke.
                    line[x] = 0;
                    const int lx = x + targetX_, ly = row + targetY_;
                    const int dx = m_[0] * lx + m_[2] * ly + sx, dy = m_[1] * lx + m_[3] * ly + sy;
                    if (dx < box.x0 || dy < box.y0 || dx >= box.x1 || dy >= box.y1)
                        continue;
                    std::uint8_t& d = pixels[static_cast<std::size_t>(dy) * pageStride + dx];
                    if (copySolid) {
                        d = Ink(foreground_, dx, dy);
                        continue;
                    }
                    std::uint8_t p;
                    if (PatternAt(lx, ly, p)) {
                        p = Ink(p, dx, dy);
                        // A stroke has no source bitmap, so S is 0 and only the brush and the page
                        // take part.
                        d = rop_ == 0xF0 ? p : Rop3(rop_, p, 0, d);
                    }
                }
            }
        }
        cairo_surface_mark_dirty(page_);
        return;
    }
    cairo_t* cr = CoverageContext(box);
    shape(cr);
    cairo_destroy(cr);
    const int rop = rop_;
    // A shape has no source bitmap either, so the source is a constant 0 and the operation is the
    // same for all pixels.
    Combine(
        box, [](int, int) { return std::uint8_t{0}; }, [rop](int, int) { return rop; });
}

// Takes the coverage from the mask CoverageContext drew, whose pixels lie at the same positions as
// the page's.
template <typename SourceAt, typename RopAt>
void RasterCanvas::Combine(const Box& box, SourceAt sourceAt, RopAt ropAt) {
    cairo_surface_flush(coverage_);
    const std::uint8_t* cover = cairo_image_surface_get_data(coverage_);
    const int coverStride = cairo_image_surface_get_stride(coverage_);
    Combine(
        box,
        [&](int x, int y, int, int) { return cover[static_cast<std::size_t>(y) * coverStride + x] != 0; },
        sourceAt, ropAt);
}

// Applies the raster operation to each covered pixel of the box. The tests are asked in logical
// coordinates, except that coverage also gets the device position, while Ink needs the device
// position for its screen.
template <typename CoveredAt, typename SourceAt, typename RopAt>
void RasterCanvas::Combine(const Box& box, CoveredAt coveredAt, SourceAt sourceAt, RopAt ropAt) {
    cairo_surface_flush(page_);
    std::uint8_t* pixels = Pixels();
    const int stride = Stride();
    // Logical coordinates step by the transform's columns along a device row.
    const int stepX = m_[0], stepY = m_[2];
    for (int y = box.y0; y < box.y1; ++y) {
        std::uint8_t* d = pixels + static_cast<std::size_t>(y) * stride;
        int lx, ly;
        LogicalOf(box.x0, y, lx, ly);
        // Starts one step early because the loop advances at its top, which keeps the coordinates
        // right when a pixel is skipped with continue.
        lx -= stepX, ly -= stepY;
        for (int x = box.x0; x < box.x1; ++x) {
            lx += stepX, ly += stepY;
            if (!coveredAt(x, y, lx, ly))
                continue;
            const int rop = ropAt(lx, ly);
            // 0xAA keeps the page as it is.
            if (rop == 0xAA)
                continue;
            // 0xCC copies the source without asking the brush, so a transparent pattern does not
            // hold back a plain bitmap copy.
            if (rop == 0xCC) {
                d[x] = Ink(sourceAt(lx, ly), x, y);
                continue;
            }
            std::uint8_t p;
            // For the other operations, pixels where the brush is transparent stay untouched.
            if (!PatternAt(lx, ly, p))
                continue;
            p = Ink(p, x, y);
            d[x] = rop == 0xF0 ? p : Rop3(rop, p, Ink(sourceAt(lx, ly), x, y), d[x]);
        }
    }
    cairo_surface_mark_dirty(page_);
}

void RasterCanvas::Stroke() {
    // Spans already describe the area to paint, so they are filled rather than outlined.
    if (spanPath_) {
        Fill(0);
        return;
    }
    PathPtr path = TakePath();
    if (lineWidth_ == 1 && (dashes_.empty() || !HasCurves(path.get()))) {
        // One-pixel lines of open figures by the Windows line rule: each segment's pixels without its end;
        // dashed figures of straight lines so too, the dash counted in pixels along them.
        StrokeThin(path.get());
        EndPaint();
        return;
    }
    StrokePath(path.get());
    EndPaint();
}

void RasterCanvas::StrokePath(cairo_path_t* path) {
    // The path is loaded into the builder only to measure it, which replaces what the builder
    // held.
    cairo_new_path(builder_);
    cairo_append_path(builder_, path);
    double x0, y0, x1, y1;
    cairo_path_extents(builder_, &x0, &y0, &x1, &y1);
    // Leaves room for mitred corners and square ends: width 4 with a miter limit of 10 reaches 42
    // pixels.
    const double reach = lineWidth_ * std::max(miterLimit_, 2) + 2;
    const Box extent = DeviceBoxOf(x0 - reach, y0 - reach, x1 + reach, y1 + reach);
    const int width = lineWidth_;
    // Lines lie on pixel centres; the pen of a rectangle or an ellipse lies inside it, so an even width
    // there is centred between pixels and covers whole pixels.
    const bool centred = width % 2 == 1 || !shapePath_;
    PaintShape(
        extent,
        [&](cairo_t* cr) {
            SetLogicalMatrix(cr, centred);
            cairo_append_path(cr, path);
            cairo_set_line_width(cr, width);
            cairo_set_line_cap(cr, cap_ == 1   ? CAIRO_LINE_CAP_ROUND
                                   : cap_ == 2 ? CAIRO_LINE_CAP_SQUARE
                                               : CAIRO_LINE_CAP_BUTT);
            cairo_set_line_join(cr, join_ == 0   ? CAIRO_LINE_JOIN_ROUND
                                    : join_ == 1 ? CAIRO_LINE_JOIN_BEVEL
                                                 : CAIRO_LINE_JOIN_MITER);
            cairo_set_miter_limit(cr, std::max(miterLimit_, 1));
            cairo_set_dash(cr, dashes_.data(), static_cast<int>(dashes_.size()), 0);
            cairo_stroke(cr);
        },
        true);
}

// Walks open and dashed figures pixel by pixel and hands solid closed ones to StrokePath, then
// puts the given path back into the builder.
void RasterCanvas::StrokeThin(cairo_path_t* path) {
    // The figures of the path, flattened: open ones become pixels, closed ones are stroked.
    cairo_new_path(builder_);
    cairo_append_path(builder_, path);
    PathPtr flat(cairo_copy_path_flat(builder_), DestroyPath);
    cairo_new_path(builder_);
    std::vector<std::pair<int, int>> pixels;
    std::vector<std::pair<double, double>> figure;
    bool closedAny = false;
    // A styled one-pixel line is on or off per pixel of its length (the longer of its two extents), as a
    // cosmetic pen's style advances, from the start of each figure on; a closed figure is walked round
    // from its first point.
    std::vector<bool> lit;
    // Spreads the dash lengths out to one flag per pixel: 3, 2 becomes on, on, on, off, off.
    // Entries at even places are dashes, those at odd places gaps.
    for (std::size_t i = 0; i < dashes_.size(); ++i)
        lit.insert(lit.end(), static_cast<std::size_t>(dashes_[i]), i % 2 == 0);
    const auto endFigure = [&](bool closed) {
        // The first point is added again so that the walk includes the closing side.
        if (closed && !lit.empty() && figure.size() > 1)
            figure.push_back(figure.front());
        // Runs on across the corners of a figure and starts anew with each figure.
        std::size_t unit = 0;
        if (closed && lit.empty() && figure.size() > 1) {
            cairo_move_to(builder_, figure[0].first, figure[0].second);
            for (std::size_t i = 1; i < figure.size(); ++i)
                cairo_line_to(builder_, figure[i].first, figure[i].second);
            cairo_close_path(builder_);
            closedAny = true;
        } else {
            // The end pixel of a segment is left out: (0, 0) to (3, 0) gives x = 0, 1, 2. The next
            // segment begins with that pixel, so a corner is walked once and uses up one dash
            // step.
            for (std::size_t i = 0; i + 1 < figure.size(); ++i) {
                int x = static_cast<int>(std::lround(figure[i].first));
                int y = static_cast<int>(std::lround(figure[i].second));
                const int tx = static_cast<int>(std::lround(figure[i + 1].first));
                const int ty = static_cast<int>(std::lround(figure[i + 1].second));
                const int dx = std::abs(tx - x), dy = -std::abs(ty - y);
                const int sx = x < tx ? 1 : -1, sy = y < ty ? 1 : -1;
                // Bresenham's line walk, which keeps the error for both axes in one number. From
                // (0, 0) to (4, 2) it starts at 4 - 2 = 2 and yields (0, 0), (1, 1), (2, 1) and
                // (3, 2).
                int error = dx + dy;
                while (x != tx || y != ty) {
                    if (lit.empty() || lit[unit++ % lit.size()])
                        pixels.emplace_back(x, y);
                    const int e2 = 2 * error;
                    if (e2 >= dy)
                        error += dy, x += sx;
                    if (e2 <= dx)
                        error += dx, y += sy;
                }
            }
        }
        figure.clear();
    };
    // cairo follows a closed figure with a move, so endFigure is also called with an empty figure,
    // which does nothing.
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
        const cairo_path_data_t& d = flat->data[i];
        switch (d.header.type) {
        case CAIRO_PATH_MOVE_TO:
            endFigure(false);
            figure.emplace_back(flat->data[i + 1].point.x, flat->data[i + 1].point.y);
            break;
        case CAIRO_PATH_LINE_TO:
            figure.emplace_back(flat->data[i + 1].point.x, flat->data[i + 1].point.y);
            break;
        case CAIRO_PATH_CLOSE_PATH:
            endFigure(true);
            break;
        default:
            break;
        }
    }
    endFigure(false);
    // The closed figures are taken out of the builder here because StrokePath overwrites it.
    PathPtr closed = TakePath();
    cairo_new_path(builder_);
    if (closedAny)
        StrokePath(closed.get());
    if (!pixels.empty()) {
        int x0 = pixels[0].first, x1 = x0, y0 = pixels[0].second, y1 = y0;
        for (const auto& [x, y] : pixels) {
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
        // All pixels go into one fill as unit squares, so a pixel crossed twice is painted once,
        // which matters for operations that depend on the page. As a fill it also takes the brush,
        // clip and raster operation.
        PaintShape(DeviceBoxOf(x0, y0, x1 + 1, y1 + 1), [&](cairo_t* cr) {
            SetLogicalMatrix(cr, false);
            for (const auto& [x, y] : pixels)
                cairo_rectangle(cr, x, y, 1, 1);
            cairo_fill(cr);
        });
    }
    // The path stays as it was for a painting that keeps it.
    cairo_new_path(builder_);
    cairo_append_path(builder_, path);
}

void RasterCanvas::Fill(int fillMode) {
    PathPtr path = TakePath();
    double x0, y0, x1, y1;
    cairo_path_extents(builder_, &x0, &y0, &x1, &y1);
    // One pixel more on each side allows for edges that round outwards; the box only limits the
    // work.
    const Box extent = DeviceBoxOf(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
    PaintShape(extent, [&](cairo_t* cr) {
        SetLogicalMatrix(cr, false);
        cairo_append_path(cr, path.get());
        cairo_set_fill_rule(cr, fillMode == 1 ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    });
    EndPaint();
}

void RasterCanvas::Pixel(int x, int y) {
    // A pixel takes the foreground colour, whatever the brush's pattern.
    const bool solid = solid_;
    // Switched for this one painting and restored below. The path under construction is not
    // touched.
    solid_ = true;
    PaintShape(DeviceBoxOf(x, y, x + 1, y + 1), [&](cairo_t* cr) {
        SetLogicalMatrix(cr, false);
        cairo_rectangle(cr, x, y, 1, 1);
        cairo_fill(cr);
    });
    solid_ = solid;
}

// Replaces the current clip rather than narrowing it, and uses up the path. An empty path lets
// nothing through, while a null clip path means there is no clip.
void RasterCanvas::ClipToPath(int fillMode) {
    DestroyPath(clip_.path);
    clip_.path = cairo_copy_path(builder_);
    clip_.rule = fillMode == 1 ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
    cairo_new_path(builder_);
}

// Copying an existing clip goes through the builder and clears it, so save clips between figures,
// not while one is being built.
void RasterCanvas::SaveClip() {
    Clip copy;
    copy.rule = clip_.rule;
    if (clip_.path != nullptr) {
        // A copy through a path context: cairo paths have no copy of their own.
        cairo_new_path(builder_);
        cairo_append_path(builder_, clip_.path);
        copy.path = cairo_copy_path(builder_);
        cairo_new_path(builder_);
    }
    savedClips_.push_back(copy);
}

bool RasterCanvas::RestoreClip() {
    if (savedClips_.empty())
        return false;
    DestroyPath(clip_.path);
    // The path pointer passes from the stack to clip_, so the popped entry must not be freed. With
    // an empty stack the current clip stays.
    clip_ = savedClips_.back();
    savedClips_.pop_back();
    return true;
}

// Entries past `count` go back to the identity, so nothing of an earlier, longer palette remains.
void RasterCanvas::SetPalette(const std::uint8_t* levels, int count) {
    for (int i = 0; i < 256; ++i)
        palette_[i] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < count && i < 256; ++i)
        palette_[i] = levels[i];
}

std::uint8_t RasterCanvas::SourceLevel(const RasterBitmap& bitmap, int sx, int sy) const {
    const std::uint8_t* row = bitmap.rows + static_cast<std::size_t>(sy) * bitmap.stride;
    switch (bitmap.bitsPerPixel) {
    case 1:
        return static_cast<std::uint8_t>(Level(palette_[Bit(row, sx) ? 1 : 0]));
    case 4:
        // Two pixels a byte, the left one in the high half: 0x3A holds index 3, then index 10.
        return static_cast<std::uint8_t>(Level(palette_[(row[sx >> 1] >> ((sx & 1) ? 0 : 4)) & 0x0F]));
    case 8:
        return static_cast<std::uint8_t>(Level(palette_[row[sx]]));
    default:
        // At other depths the byte is taken as a grey level itself, without the palette.
        return static_cast<std::uint8_t>(Level(row[sx]));
    }
}

// The common route for bitmaps and for glyphs under a clip: it cuts the target to the band, picks
// a source level and an operation for each pixel, and leaves the merging to Combine.
void RasterCanvas::Transfer(const RasterBitmap& source, const RasterBitmap* mask, int x, int y, int w,
                            int h) {
    if (w == 0 || h == 0 || source.width <= 0 || source.height <= 0 || page_ == nullptr)
        return;
    // A negative size moves the corner and turns positive without mirroring the picture: x = 100,
    // w = -20 becomes x = 80, w = 20.
    if (w < 0)
        x += w, w = -w;
    if (h < 0)
        y += h, h = -h;
    const Box box = Intersect(DeviceBoxOf(x, y, x + w, y + h), BandBox());
    if (box.Empty())
        return;
    EnsureCleared();
    MarkDrawn(box);
    // Nearest source pixel for each destination pixel (the same pixel when the size is the same).
    const bool scaled = w != source.width || h != source.height;
    const auto sourceAt = [&](int lx, int ly) {
        if (!scaled)
            return SourceLevel(source, std::clamp(lx - x, 0, source.width - 1),
                               std::clamp(ly - y, 0, source.height - 1));
        // Stretching 3 source pixels to 6, target pixel 4 takes source pixel 4 * 3 / 6 = 2. The
        // wide type keeps the product from overflowing.
        const int sx =
            std::clamp(FloorDiv(static_cast<long long>(lx - x) * source.width, w), 0, source.width - 1);
        const int sy =
            std::clamp(FloorDiv(static_cast<long long>(ly - y) * source.height, h), 0, source.height - 1);
        return SourceLevel(source, sx, sy);
    };
    const int rop = rop_, maskRop = maskRop_;
    const auto ropAt = [&, rop, maskRop](int lx, int ly) {
        if (mask == nullptr)
            return rop;
        // The mask is read in target pixels and is not stretched with the source. Pixels beyond
        // its edge count as unset and take maskRop.
        const int mx = lx - x, my = ly - y;
        const bool set = mx >= 0 && my >= 0 && mx < mask->width && my < mask->height &&
                         Bit(mask->rows + static_cast<std::size_t>(my) * mask->stride, mx);
        return set ? rop : maskRop;
    };
    if (clip_.path == nullptr) {
        // Unclipped, the destination rectangle's pixels in the band are the box itself.
        Combine(
            box, [](int, int, int, int) { return true; }, sourceAt, ropAt);
        return;
    }
    // With a clip, cairo draws the target rectangle into the mask so that only its pixels inside
    // the clip are merged.
    cairo_t* cr = CoverageContext(box);
    SetLogicalMatrix(cr, false);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_destroy(cr);
    Combine(box, sourceAt, ropAt);
}

void RasterCanvas::Bitmap(const RasterBitmap& source, int x, int y, int w, int h) {
    Transfer(source, nullptr, x, y, w, h);
}

void RasterCanvas::MaskedBitmap(const RasterBitmap& source, const RasterBitmap& mask, int x, int y, int w,
                                int h) {
    Transfer(source, &mask, x, y, w, h);
}

void RasterCanvas::GlyphBitmap(const RasterBitmap& glyph, int x, int y) {
    if (clip_.path == nullptr && page_ != nullptr) {
        // Unclipped: the glyph's set bits on the band's rows, in the glyph colour.
        const Box box = Intersect(DeviceBoxOf(x, y, x + glyph.width, y + glyph.height), BandBox());
        if (box.Empty())
            return;
        EnsureCleared();
        MarkDrawn(box);
        cairo_surface_flush(page_);
        std::uint8_t* pixels = Pixels();
        const int stride = Stride();
        const int bandY = m_[2] * originX_ + m_[3] * originY_;
        const int sx = static_cast<int>(shiftX_), sy = static_cast<int>(shiftY_);
        const int rowBytes = (glyph.width + 7) / 8;
        // Visits only the glyph rows inside the band: with the band at 64 and y = 60 it starts at
        // glyph row 4.
        for (int gy = std::max(0, bandY - y); gy < glyph.height && y + gy < bandY + 64; ++gy) {
            const std::uint8_t* row = glyph.rows + static_cast<std::size_t>(gy) * glyph.stride;
            const int ly = y + gy;
            for (int i = 0; i < rowBytes; ++i) {
                // Most bytes of a glyph can be blank, and skipping them saves eight tests each.
                if (row[i] == 0)
                    continue;
                for (int bit = 0; bit < 8 && 8 * i + bit < glyph.width; ++bit) {
                    if ((row[i] >> (7 - bit) & 1) == 0)
                        continue;
                    const int lx = x + 8 * i + bit;
                    const int dx = m_[0] * lx + m_[2] * ly + sx, dy = m_[1] * lx + m_[3] * ly + sy;
                    // The rows were already cut to the band; this test also keeps out pixels
                    // beyond the page's edges.
                    if (dx >= box.x0 && dy >= box.y0 && dx < box.x1 && dy < box.y1)
                        pixels[static_cast<std::size_t>(dy) * stride + dx] = Ink(foreground_, dx, dy);
                }
            }
        }
        cairo_surface_mark_dirty(page_);
        return;
    }
    // The glyph is its own mask: its 1 bits take the brush (the glyph colour), its 0 bits leave the page.
    const int rop = rop_, maskRop = maskRop_;
    const bool solid = solid_;
    // Set bits take the foreground through 0xF0 and unset ones leave the page through 0xAA. The
    // caller's settings come back after the transfer.
    rop_ = 0xF0, maskRop_ = 0xAA, solid_ = true;
    Transfer(glyph, &glyph, x, y, glyph.width, glyph.height);
    rop_ = rop, maskRop_ = maskRop, solid_ = solid;
}

// The rows are packed without padding beyond whole bytes: a width of 10 needs 2 bytes a row. Too
// few bytes are refused before the slot is touched; otherwise the slot's former glyph is replaced
// by a copy.
bool RasterCanvas::StoreGlyph(int width, int height, int byteCount, const std::uint8_t* rows, int slot) {
    if (width <= 0 || height <= 0 || rows == nullptr)
        return false;
    const int stride = (width + 7) / 8;
    if (byteCount < stride * height)
        return false;
    Glyph& glyph = glyphs_[slot];
    glyph.width = width;
    glyph.height = height;
    glyph.stride = stride;
    glyph.rows.assign(rows, rows + static_cast<std::size_t>(stride) * height);
    return true;
}

// False when nothing is stored under the slot. StartPage empties the store, so glyphs have to be
// stored again for each page.
bool RasterCanvas::PrintGlyph(int x, int y, int slot) {
    const auto found = glyphs_.find(slot);
    if (found == glyphs_.end())
        return false;
    const Glyph& glyph = found->second;
    GlyphBitmap(RasterBitmap{glyph.rows.data(), glyph.width, glyph.height, glyph.stride, 1}, x, y);
    return true;
}

// Writes one device row in PageImage's form: a level per byte for grey, or packed bits with 1 for
// black. The row y must lie on the page.
void RasterCanvas::PackRow(int y, std::vector<std::uint8_t>& out) const {
    EnsureCleared();
    if (dirtyRows_[y] == 0) {
        // A row nothing was drawn on is white paper.
        out.assign(depth_ == 8 ? static_cast<std::size_t>(width_) : static_cast<std::size_t>(width_ + 7) / 8,
                   depth_ == 8 ? 255 : 0);
        return;
    }
    const std::uint8_t* row = Pixels() + static_cast<std::size_t>(y) * Stride();
    if (depth_ == 8) {
        out.assign(row, row + width_);
        return;
    }
    // Eight pixels a byte, 1 for black.
    out.assign(static_cast<std::size_t>(width_ + 7) / 8, 0);
    const int whole = width_ / 8;
    // A one-bit page holds only 0 and 255: four pixels' black bits gathered by one multiplication, the
    // first pixel highest.
    const auto nibble = [](std::uint32_t four) {
        // Inverting and masking leaves a 1 in the lowest bit of each black byte, and the
        // multiplication moves these to bits 27 down to 24. Black, white, white, black gives 1001,
        // that is 9. The order relies on the first pixel being the lowest byte of the word, as on
        // a little-endian machine.
        return ((~four & 0x01010101u) * 0x08040201u) >> 24 & 0x0Fu;
    };
    for (int i = 0; i < whole; ++i) {
        std::uint32_t half[2];
        std::memcpy(half, row + 8 * i, sizeof half);
        if ((half[0] & half[1]) == 0xFFFFFFFFu)
            continue; // white paper, the most of a page
        out[i] = static_cast<std::uint8_t>(nibble(half[0]) << 4 | nibble(half[1]));
    }
    // The pixels after the last whole byte: at width 4940 there are 617 whole bytes and 4 pixels
    // left. The unused low bits stay 0, which is white.
    for (int x = 8 * whole; x < width_; ++x) {
        if (row[x] < 128)
            out[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
    }
}

} // namespace driver
